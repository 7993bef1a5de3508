#include "UlvoTimerPlugin.h"

#include "UlvoTimerRenderer.h"

#include <UlvoRegistry.h>

bool UlvoTimerPlugin::load(UlvoRegistry* registry)
{
    // The registry takes the renderer and deletes it when it is withdrawn,
    // at the latest before this library is unloaded.
    auto* renderer = new UlvoTimerRenderer();
    if (registry->addRenderer(renderer, this))
        return true;
    delete renderer;
    return false;
}

void UlvoTimerPlugin::unload(UlvoRegistry* registry)
{
    registry->removeRenderer(QString::fromLatin1(UlvoTimerRenderer::Uuid));
}
