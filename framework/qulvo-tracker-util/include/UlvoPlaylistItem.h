#pragma once

#include <QString>
#include <QUrl>
#include <QUuid>
#include <QVector>
#include <QtGlobal>

#include <memory>

// One item of a model-backed playlist, as mirrored from its model's row.
// Items never change once made (an edited row gets a new item with the same
// uuid), so a list of them can be handed to another thread as it is.
struct UlvoPlaylistItem
{
    QString uri;
    QString title;
    int duration = 0;
    // The item's uuid, held as 16 bytes; a uuid read with the item's row that
    // is not in the form made here is kept as it was written, in `uuidName`.
    QUuid uuid;
    QString uuidName;

    // The URI as a URL: a bare absolute path is a local file.
    QUrl url() const;
    QString uuidText() const;
    // Sets the uuid from its text form.
    void setUuid(const QString& text);
    // A fresh random (version 4) uuid, made without a system call.
    static QUuid newUuid();
    // `text` as a uuid made here, or a null uuid.
    static QUuid ownUuid(const QString& text);
};

using UlvoPlaylistItemPtr = std::shared_ptr<const UlvoPlaylistItem>;
// A shared_ptr is two pointers that nothing points into: QVector may move it
// as bytes, so removing an item from a long playlist is a memmove rather than
// a copy and a release of every item after it.
Q_DECLARE_TYPEINFO(UlvoPlaylistItemPtr, Q_MOVABLE_TYPE);
using UlvoPlaylistItems = QVector<UlvoPlaylistItemPtr>;

// Data role under which a model row may carry its playlist item's uuid (on
// column 0), so that an item keeps its uuid when a playlist is rebuilt from
// stored rows.
constexpr int UlvoPlaylistItemUuidRole = Qt::UserRole + 77;
