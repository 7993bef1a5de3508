#include "UlvoSource.h"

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
