#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class UlvoPlaylist;
class UlvoPlaylistCopy;
class UlvoPlaylistWriter;
class UlvoStoreThread;

// The stored copies of published playlists, in the media index. Lives on the
// GUI thread; every read and write runs on a writer thread of its own, one
// transaction per change, so a crash leaves each playlist as it was before or
// after its last change. A tracked playlist is written whole: its name and
// its items in order and how it plays, at publishing and after each
// (coalesced) change.
class UlvoPlaylistStore : public QObject
{
    Q_OBJECT
public:
    explicit UlvoPlaylistStore(QObject* parent = nullptr);
    // Finishes the writes still queued.
    ~UlvoPlaylistStore() override;

    // Checks, without touching the database, that the store's file can be
    // opened for writing, then starts the writer. False with the reason.
    bool open(QString* why);
    QString path() const;

    // Reads the stored playlists off this thread and hands each back, from
    // the event loop, as a new playlist over a model of its own. `context`
    // must live as long as this store.
    void restore(QObject* context, std::function<void(UlvoPlaylist*)> announce);

    void track(UlvoPlaylist* playlist);
    void forget(const QString& id);

private:
    void saveChange(UlvoPlaylist* playlist, int from, int removed, int added);
    void save(const UlvoPlaylistCopy& copy);
    void disconnectAll(const QVector<QMetaObject::Connection>& connections);

    QString m_path;
    std::unique_ptr<UlvoStoreThread> m_writer;
    std::shared_ptr<UlvoPlaylistWriter> m_playlists;
    QHash<QString, QVector<QMetaObject::Connection>> m_watches;
    // The item count of each tracked playlist as the writer's copy will have
    // it once it has applied what it was given.
    QHash<QString, int> m_counts;
};
