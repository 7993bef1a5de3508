#pragma once

#include <QtPlugin>

class UlvoRegistry;

// The one interface a framework plug-in implements. load() announces the
// plug-in's objects to the registry (now or later, from the event loop);
// unload() withdraws them. Whatever is still announced for the plug-in after
// unload() the registry withdraws itself before the library goes.
class UlvoPluginInterface
{
public:
    virtual ~UlvoPluginInterface() = default;
    virtual bool load(UlvoRegistry* registry) = 0;
    virtual void unload(UlvoRegistry* registry) = 0;
};

// The version of the plug-in interface. A plug-in carries the one it was
// built against at the end of its interface id (Q_PLUGIN_METADATA(IID
// UlvoPluginInterface_iid)), and the registry loads only plug-ins of its own
// version, without running any code of the others. Raise it with every
// change a built plug-in can notice: this interface, the classes a plug-in
// derives from or calls, their signals.
#define ULVO_PLUGIN_INTERFACE_VERSION "1.0"
#define UlvoPluginInterface_iid_prefix "org.ulvo.UlvoPluginInterface/"
#define UlvoPluginInterface_iid UlvoPluginInterface_iid_prefix ULVO_PLUGIN_INTERFACE_VERSION
Q_DECLARE_INTERFACE(UlvoPluginInterface, UlvoPluginInterface_iid)
