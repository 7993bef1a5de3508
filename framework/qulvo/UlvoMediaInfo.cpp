/*
 * Immutable description of one media item: uuid, URI, title and duration. Validity rests on the
 * uuid alone, so an item with a URI but no uuid is invalid, as is a default-constructed one.
 */
#include "UlvoMediaInfo.h"

UlvoMediaInfo::UlvoMediaInfo()
    : m_duration(0)
{
}

UlvoMediaInfo::UlvoMediaInfo(const QString& uuid, const QUrl& uri, const QString& title,
                             int duration)
    : m_uuid(uuid)
    , m_uri(uri)
    , m_title(title)
    , m_duration(duration)
{
}

bool UlvoMediaInfo::isValid() const
{
    return !m_uuid.isEmpty();
}

QString UlvoMediaInfo::uuid() const
{
    return m_uuid;
}

QUrl UlvoMediaInfo::uri() const
{
    return m_uri;
}

QString UlvoMediaInfo::title() const
{
    return m_title;
}

int UlvoMediaInfo::duration() const
{
    return m_duration;
}
