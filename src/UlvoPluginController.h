#pragma once

#include <QObject>

class UlvoMainWindow;
class UlvoRegistry;

// Loads and unloads the framework's plug-ins at the tester's request. Each
// "Plugins" choice starts from what the registry reports at that moment; what
// a plug-in announces or withdraws reaches the other controllers through the
// registry's own signals. GUI thread only.
class UlvoPluginController : public QObject
{
    Q_OBJECT
public:
    explicit UlvoPluginController(UlvoMainWindow* mainWindow);
    ~UlvoPluginController() override;

private slots:
    void showPluginsDialog();

private:
    UlvoRegistry* m_registry;
    UlvoMainWindow* m_mainWindow;
};
