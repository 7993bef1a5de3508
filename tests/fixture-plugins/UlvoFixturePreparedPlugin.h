#pragma once

#include "UlvoPluginInterface.h"
#include "UlvoPluginPreparation.h"

#include <QObject>
#include <QString>

// Test plug-in that prepares itself: its renderer's uuid says where and when
// prepare() ran ("fixture-prepared-off-gui" when on another thread than the
// GUI's and before load(), "fixture-prepared-on-gui" or
// "fixture-prepared-never" otherwise).
class UlvoFixturePreparedPlugin : public QObject,
                                  public UlvoPluginInterface,
                                  public UlvoPluginPreparation
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID UlvoPluginInterface_iid)
    Q_INTERFACES(UlvoPluginInterface UlvoPluginPreparation)
public:
    UlvoFixturePreparedPlugin();

    void prepare() override;
    bool load(UlvoRegistry* registry) override;
    void unload(UlvoRegistry* registry) override;

private:
    QString m_preparedWhere;
    QString m_rendererUuid;
};
