#include "UlvoPluginController.h"

#include "UlvoMainWindow.h"

#include <QDebug>

UlvoPluginController::UlvoPluginController(UlvoMainWindow* mainWindow)
    : QObject(nullptr)
    , m_mainWindow(mainWindow)
{
    qDebug() << "UlvoPluginController::UlvoPluginController";
    // Wiring the window is the last step of construction.
    m_mainWindow->connectPluginSignals(this);
}

UlvoPluginController::~UlvoPluginController()
{
    qDebug() << "UlvoPluginController::~UlvoPluginController";
}

void UlvoPluginController::showPluginsDialog()
{
    qDebug() << "UlvoPluginController::showPluginsDialog";
}
