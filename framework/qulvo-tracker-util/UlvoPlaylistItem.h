#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

// One item of a model-backed playlist, as mirrored from its model's row.
struct UlvoPlaylistItem
{
    QString uuid;
    QString uri;
    QString title;
    int duration = 0;
};

using UlvoPlaylistItemPtr = std::shared_ptr<UlvoPlaylistItem>;

// Data role under which a model row may carry its playlist item's uuid (on
// column 0), so that an item keeps its uuid when a playlist is rebuilt from
// stored rows.
constexpr int UlvoPlaylistItemUuidRole = Qt::UserRole + 77;
