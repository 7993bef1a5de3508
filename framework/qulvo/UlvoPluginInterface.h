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

#define UlvoPluginInterface_iid "org.ulvo.UlvoPluginInterface/1.0"
Q_DECLARE_INTERFACE(UlvoPluginInterface, UlvoPluginInterface_iid)
