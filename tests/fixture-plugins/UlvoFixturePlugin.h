#pragma once

#include "UlvoPluginInterface.h"

#include <QObject>
#include <QString>

// Test plug-in: on load it announces one renderer at once and one source from
// a later event-loop turn, as device plug-ins do; on unload it withdraws both,
// unless ULVO_FIXTURE_KEEP_ON_UNLOAD is set, which leaves the withdrawal to
// the registry. Built twice (alpha, beta) with ULVO_FIXTURE_NAME.
class UlvoFixturePlugin : public QObject, public UlvoPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID UlvoPluginInterface_iid)
    Q_INTERFACES(UlvoPluginInterface)
public:
    UlvoFixturePlugin();
    ~UlvoFixturePlugin() override;

    bool load(UlvoRegistry* registry) override;
    void unload(UlvoRegistry* registry) override;

private:
    void announceSource(UlvoRegistry* registry);

    QString m_prefix;
    bool m_active;
};
