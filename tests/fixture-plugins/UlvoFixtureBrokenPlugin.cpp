#include "UlvoFixtureBrokenPlugin.h"

// Defined nowhere. A data reference is bound when the library is loaded,
// whatever the loader's binding mode, so loading always fails.
extern "C" int ulvo_fixture_missing_value;

bool UlvoFixtureBrokenPlugin::load(UlvoRegistry* registry)
{
    return registry && ulvo_fixture_missing_value != 0;
}

void UlvoFixtureBrokenPlugin::unload(UlvoRegistry*)
{
}
