/*
 * Creates the source and hands it to the registry on load, and has it removed by its UUID on
 * unload.
 */
#include "UlvoTrackerSourcePlugin.h"

#include "UlvoTrackerSource.h"

#include "UlvoRegistry.h"

UlvoTrackerSourcePlugin::UlvoTrackerSourcePlugin(QObject* parent)
    : QObject(parent)
{
}

UlvoTrackerSourcePlugin::~UlvoTrackerSourcePlugin() = default;

bool UlvoTrackerSourcePlugin::load(UlvoRegistry* registry)
{
    if (!registry)
        return false;
    auto* source = new UlvoTrackerSource;
    if (registry->addSource(source, this))
        return true;
    // A source the registry refused still belongs to this function, so it is deleted here.
    delete source;
    return false;
}

void UlvoTrackerSourcePlugin::unload(UlvoRegistry* registry)
{
    if (registry)
        registry->removeSource(QString::fromLatin1(UlvoTrackerSource::Uuid));
}
