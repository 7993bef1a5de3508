#pragma once

#include "qulvo_export.h"

#include <QObject>
#include <QString>
#include <QVariant>

class UlvoBrowseModel;

// A content provider. Property requests answer later, from the event loop, by
// calling `member` on `receiver` with (QString& key, QVariant& value).
// A source that has content to show can be browsed: its levels are
// UlvoBrowseModels, and what it knows of an item comes on request.
class QULVO_EXPORT UlvoSource : public QObject
{
    Q_OBJECT
public:
    UlvoSource(const QString& uuid, const QString& name, QObject* parent = nullptr);
    ~UlvoSource() override;

    QString uuid() const;
    QString name() const;

    virtual bool setSourceProperty(const QString& key, const QVariant& value) = 0;
    // True when the request is accepted and an answer will follow.
    virtual bool requestSourceProperty(const QString& key, QObject* receiver,
                                       const char* member) = 0;

    // The level under the container `containerId` (empty for the source's
    // top level), a new model the caller owns, filled later. Every level
    // below the top starts with the ".." container. A source that cannot
    // browse (this implementation) gives an empty level that reports why
    // through error().
    virtual UlvoBrowseModel* browse(const QString& containerId);
    // What the source knows of a browse item, answered later by
    // `member(QString itemId, QVariantMap details)`: the keys it has among
    // "title", "artist", "album", "duration" (seconds), "uri", "playCount",
    // "lastPlayed" (local ISO date and time), "songs" (a container's), and
    // "thumbnail", the address (file: or http:) of the item's picture. False,
    // and no answer, when it has nothing to tell (this implementation).
    virtual bool requestItemDetails(const QString& itemId, QObject* receiver, const char* member);

private:
    QString m_uuid;
    QString m_name;
};
