/*
 * Plain value holding a uuid, a URI and a title, fixed at construction. Either a uuid or a valid
 * URI makes it valid; a title alone does not.
 */
#include "UlvoContent.h"

UlvoContent::UlvoContent() = default;

UlvoContent::UlvoContent(const QString& uuid, const QUrl& uri, const QString& title)
    : m_uuid(uuid)
    , m_uri(uri)
    , m_title(title)
{
}

bool UlvoContent::isValid() const
{
    return !m_uuid.isEmpty() || m_uri.isValid();
}

QString UlvoContent::uuid() const
{
    return m_uuid;
}

QUrl UlvoContent::uri() const
{
    return m_uri;
}

QString UlvoContent::title() const
{
    return m_title;
}
