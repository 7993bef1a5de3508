#pragma once

#include "UlvoPluginInterface.h"

#include <QObject>

// The plug-in interface version this fixture claims to be built against.
#define ULVO_FIXTURE_OTHER_INTERFACE_VERSION "99.0"

// Test plug-in whose metadata says it was built against another version of
// the plug-in interface. The registry must refuse it unmapped; loaded, it
// would announce a renderer.
class UlvoFixtureOtherInterfacePlugin : public QObject, public UlvoPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID UlvoPluginInterface_iid_prefix ULVO_FIXTURE_OTHER_INTERFACE_VERSION)
    Q_INTERFACES(UlvoPluginInterface)
public:
    bool load(UlvoRegistry* registry) override;
    void unload(UlvoRegistry* registry) override;
};
