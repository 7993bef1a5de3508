/*
 * Records in prepare() which thread it ran on, and turns that record into the renderer's uuid in
 * load().
 */
#include "UlvoFixturePreparedPlugin.h"

#include "FakeRenderer.h"

#include "UlvoRegistry.h"

#include <QCoreApplication>
#include <QThread>

UlvoFixturePreparedPlugin::UlvoFixturePreparedPlugin()
    : m_preparedWhere(QStringLiteral("never"))
{
}

void UlvoFixturePreparedPlugin::prepare()
{
    const bool gui = QThread::currentThread() == QCoreApplication::instance()->thread();
    m_preparedWhere = gui ? QStringLiteral("on-gui") : QStringLiteral("off-gui");
}

bool UlvoFixturePreparedPlugin::load(UlvoRegistry* registry)
{
    // Fixed here and kept, since unload() must remove the renderer by the uuid it was added under,
    // even if m_preparedWhere changes later.
    m_rendererUuid = QStringLiteral("fixture-prepared-") + m_preparedWhere;
    return registry->addRenderer(new FakeRenderer(m_rendererUuid, QStringLiteral("prepared")),
                                 this);
}

void UlvoFixturePreparedPlugin::unload(UlvoRegistry* registry)
{
    registry->removeRenderer(m_rendererUuid);
}
