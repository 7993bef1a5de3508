/*
 * A playlist that also carries the uuid of its source, fixed at construction; the list itself is
 * handled by UlvoPlaylistBase.
 */
#include "UlvoGeneralSourcePlaylist.h"

UlvoGeneralSourcePlaylist::UlvoGeneralSourcePlaylist(const QString& id, const QString& name,
                                                     const QString& sourceUuid, QObject* parent)
    : UlvoPlaylistBase(id, name, parent)
    , m_sourceUuid(sourceUuid)
{
}

UlvoGeneralSourcePlaylist::~UlvoGeneralSourcePlaylist() = default;

QString UlvoGeneralSourcePlaylist::sourceUuid() const
{
    return m_sourceUuid;
}
