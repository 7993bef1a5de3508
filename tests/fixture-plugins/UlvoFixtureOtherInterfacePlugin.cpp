/*
 * Hands the registry one FakeRenderer in load() and removes it by the same uuid in unload(), once
 * a compile-time comparison has passed.
 */
#include "UlvoFixtureOtherInterfacePlugin.h"

#include "FakeRenderer.h"

#include "UlvoRegistry.h"

namespace {

constexpr bool sameText(const char* a, const char* b)
{
    // Equal only if both strings end together: "1" against "1.0" fails at '\0' versus '.'.
    return *a == *b && (*a == '\0' || sameText(a + 1, b + 1));
}

// Were the framework's version the one claimed here, the fixture would prove
// nothing.
static_assert(!sameText(ULVO_PLUGIN_INTERFACE_VERSION, ULVO_FIXTURE_OTHER_INTERFACE_VERSION),
              "the fixture must claim another plug-in interface version");

const char kRenderer[] = "fixture-other-interface-renderer";

} // namespace

bool UlvoFixtureOtherInterfacePlugin::load(UlvoRegistry* registry)
{
    return registry->addRenderer(
        new FakeRenderer(QLatin1String(kRenderer), QLatin1String(kRenderer)), this);
}

void UlvoFixtureOtherInterfacePlugin::unload(UlvoRegistry* registry)
{
    registry->removeRenderer(QLatin1String(kRenderer));
}
