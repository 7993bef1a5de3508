#pragma once

#include <QtPlugin>

// A second interface a plug-in may implement beside UlvoPluginInterface: the
// part of its set-up that takes long and needs no GUI (a media framework's
// initialisation, its own plug-ins' code, a probe of the sound device). The
// registry calls it for a default plug-in on a thread of its own as soon as
// it is made, while the GUI builds and shows its window; load() follows on
// the GUI thread as ever, after prepare() has returned.
class UlvoPluginPreparation
{
public:
    virtual ~UlvoPluginPreparation() = default;
    // Once at most, on a thread that is not the GUI's.
    virtual void prepare() = 0;
};

#define UlvoPluginPreparation_iid "org.ulvo.UlvoPluginPreparation/1.0"
Q_DECLARE_INTERFACE(UlvoPluginPreparation, UlvoPluginPreparation_iid)
