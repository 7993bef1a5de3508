/*
 * Publishes its two fakes under ids built from m_prefix, the source by way of a zero timer. load()
 * sets m_active and starts the timer; unload() clears the flag. announceSource() reads it when the
 * timer fires.
 */
#include "UlvoFixturePlugin.h"

#include "FakeRenderer.h"
#include "FakeSource.h"

#include "UlvoRegistry.h"

#include <QTimer>

UlvoFixturePlugin::UlvoFixturePlugin()
    : m_prefix(QStringLiteral("fixture-" ULVO_FIXTURE_NAME))
    , m_active(false)
{
}

UlvoFixturePlugin::~UlvoFixturePlugin() = default;

bool UlvoFixturePlugin::load(UlvoRegistry* registry)
{
    m_active = true;
    registry->addRenderer(new FakeRenderer(m_prefix + QStringLiteral("-renderer"),
                                           m_prefix + QStringLiteral(" renderer")),
                          this);
    // The timer belongs to this root object, which goes with the library.
    QTimer::singleShot(0, this, [this, registry]() { announceSource(registry); });
    return true;
}

void UlvoFixturePlugin::unload(UlvoRegistry* registry)
{
    m_active = false;
    if (qEnvironmentVariableIsSet("ULVO_FIXTURE_KEEP_ON_UNLOAD"))
        return;
    registry->removeRenderer(m_prefix + QStringLiteral("-renderer"));
    // The source is absent if the timer has not fired yet or addSource() refused it.
    if (registry->source(m_prefix + QStringLiteral("-source")))
        registry->removeSource(m_prefix + QStringLiteral("-source"));
}

void UlvoFixturePlugin::announceSource(UlvoRegistry* registry)
{
    // After an early unload() the pending timer must not announce a source that nobody would
    // withdraw.
    if (!m_active)
        return;
    auto* source = new FakeSource(m_prefix + QStringLiteral("-source"),
                                  m_prefix + QStringLiteral(" source"));
    // A refused source is still ours to free.
    if (!registry->addSource(source, this))
        delete source;
}
