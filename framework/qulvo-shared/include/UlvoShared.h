#pragma once

#include <QObject>
#include <QString>

class UlvoPlaylist;
class UlvoRegistry;

// The framework's shared services: playlists published here are announced to
// the registry and stored, so they come back at the next start.
class UlvoShared : public QObject
{
    Q_OBJECT
public:
    static UlvoShared* instance();

    // Opens the store of published playlists and announces what it holds.
    // False, with a log line, when the store can't be opened; publishing then
    // still announces, without persistence.
    bool initTracking(UlvoRegistry* registry);

    // Refuses a null playlist, an empty name, or an id already published.
    // Otherwise takes the playlist, stores it and announces it.
    bool publishPlaylist(UlvoPlaylist* playlist);
    // Withdraws the playlist and forgets it, stored copy included.
    bool unPublishPlaylist(const QString& id);

    bool isPublished(const QString& id) const;

private:
    explicit UlvoShared(QObject* parent = nullptr);
    ~UlvoShared() override;

    class Private;
    Private* d;
};
