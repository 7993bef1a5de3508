/*
 * Keeps a renderer's uuid and name, signalling the name only when it really changes. The
 * constructor registers the state, content and error types by name, which queued connections need
 * to copy such arguments.
 */
#include "UlvoRenderer.h"

UlvoRenderer::UlvoRenderer(const QString& uuid, const QString& name, QObject* parent)
    : QObject(parent)
    , m_uuid(uuid)
    , m_name(name)
{
    qRegisterMetaType<UlvoRenderer::State>("UlvoRenderer::State");
    qRegisterMetaType<UlvoContent>("UlvoContent");
    qRegisterMetaType<UlvoError>("UlvoError");
}

UlvoRenderer::~UlvoRenderer() = default;

QString UlvoRenderer::uuid() const
{
    return m_uuid;
}

QString UlvoRenderer::name() const
{
    return m_name;
}

void UlvoRenderer::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged(m_name);
}
