/*
 * Holds a source's uuid and name, with fallbacks for one that offers neither browsing nor item
 * details.
 */
#include "UlvoSource.h"

#include "UlvoBrowseLevel.h"

UlvoSource::UlvoSource(const QString& uuid, const QString& name, QObject* parent)
    : QObject(parent)
    , m_uuid(uuid)
    , m_name(name)
{
}

UlvoSource::~UlvoSource() = default;

QString UlvoSource::uuid() const
{
    return m_uuid;
}

QString UlvoSource::name() const
{
    return m_name;
}

UlvoBrowseModel* UlvoSource::browse(const QString& containerId)
{
    Q_UNUSED(containerId);
    // Empty, so error() follows instead of completed(); made without a parent, so no QObject
    // deletes it.
    return new UlvoBrowseLevel({}, tr("%1 cannot be browsed").arg(name()));
}

bool UlvoSource::requestItemDetails(const QString& itemId, QObject* receiver, const char* member)
{
    Q_UNUSED(itemId);
    Q_UNUSED(receiver);
    Q_UNUSED(member);
    return false;
}
