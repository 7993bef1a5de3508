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

QString UlvoPlaylist::getNewPlaylistId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}
