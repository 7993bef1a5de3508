/*
 * Holds a playlist's id and name and supplies default lookups built on the subclass's size() and
 * mediaInfo(). By default play order equals item order; a subclass that keeps a separate order
 * must override both position methods together.
 */
#include "UlvoPlaylist.h"

#include <QUuid>

UlvoPlaylist::UlvoPlaylist(const QString& id, const QString& name, QObject* parent)
    : QObject(parent)
    , m_id(id)
    , m_name(name)
{
    qRegisterMetaType<UlvoMediaInfo>("UlvoMediaInfo");
}

UlvoPlaylist::~UlvoPlaylist() = default;

QString UlvoPlaylist::id() const
{
    return m_id;
}

QString UlvoPlaylist::name() const
{
    return m_name;
}

int UlvoPlaylist::playPosition(int index) const
{
    return index >= 0 && index < size() ? index : -1;
}

int UlvoPlaylist::indexAtPlayPosition(int position) const
{
    return position >= 0 && position < size() ? position : -1;
}

int UlvoPlaylist::indexOfItem(const QString& uuid) const
{
    // Otherwise an empty uuid would match the first item that has none.
    if (uuid.isEmpty())
        return -1;
    const int count = size();
    for (int i = 0; i < count; ++i) {
        // Linear scan that builds a UlvoMediaInfo per item; with duplicate uuids the lowest index
        // wins.
        if (mediaInfo(i).uuid() == uuid)
            return i;
    }
    return -1;
}

QString UlvoPlaylist::getNewPlaylistId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}
