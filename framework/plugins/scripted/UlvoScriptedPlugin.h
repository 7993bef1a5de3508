#pragma once

#include "UlvoPluginInterface.h"

#include <QList>
#include <QObject>
#include <QPointer>

class UlvoScriptedDevice;

// The plug-in "ulvo-scripted": announces the renderers and sources a script
// describes (UlvoScriptLocation says where it comes from). Each load reads
// the script afresh; a script with mistakes gets one log line for each, and
// the rest of it runs. Without a script it announces nothing. Loaded at start
// only when a script is configured (its metadata tells the registry how to
// know) or ULVO_AUTOLOAD names it.
class UlvoScriptedPlugin : public QObject, public UlvoPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID UlvoPluginInterface_iid FILE "UlvoScriptedPlugin.json")
    Q_INTERFACES(UlvoPluginInterface)
public:
    explicit UlvoScriptedPlugin(QObject* parent = nullptr);
    ~UlvoScriptedPlugin() override;

    bool load(UlvoRegistry* registry) override;
    void unload(UlvoRegistry* registry) override;

private:
    QList<QPointer<UlvoScriptedDevice>> m_devices;
};
