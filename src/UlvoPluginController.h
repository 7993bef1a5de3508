#pragma once

#include <QObject>

class UlvoMainWindow;

// Loads and unloads the framework's plug-ins. Until the plug-in dialog lands,
// this is the wiring alone: Main > Plugins reaches the slot, which only logs.
class UlvoPluginController : public QObject
{
    Q_OBJECT
public:
    explicit UlvoPluginController(UlvoMainWindow* mainWindow);
    ~UlvoPluginController() override;

public slots:
    void showPluginsDialog();

private:
    UlvoMainWindow* m_mainWindow;
};
