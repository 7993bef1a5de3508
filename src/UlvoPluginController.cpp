#include "UlvoPluginController.h"

#include "UlvoMainWindow.h"
#include "UlvoRegistry.h"

#include <QDebug>
#include <QList>
#include <QListWidgetItem>
#include <QStringList>

namespace {

// One item per plug-in string; the dialog shortens the text for display, so
// the full string the registry understands travels in Qt::UserRole.
QList<QListWidgetItem*> pluginItems(const QStringList& plugins)
{
    QList<QListWidgetItem*> items;
    for (const QString& plugin : plugins) {
        auto* item = new QListWidgetItem(plugin);
        item->setData(Qt::UserRole, plugin);
        items.append(item);
    }
    return items;
}

} // namespace

UlvoPluginController::UlvoPluginController(UlvoMainWindow* mainWindow)
    : QObject(nullptr)
{
    qDebug() << "UlvoPluginController::UlvoPluginController";
    m_registry = UlvoRegistry::instance();
    m_mainWindow = mainWindow;
    m_mainWindow->connectPluginSignals(this);
}

UlvoPluginController::~UlvoPluginController()
{
    // Loaded plug-ins stay loaded; the window may already be gone.
    qDebug() << "UlvoPluginController::~UlvoPluginController";
}

void UlvoPluginController::showPluginsDialog()
{
    qDebug() << "UlvoPluginController::showPluginsDialog";
    const QStringList available = m_registry->availablePlugins();
    const QStringList loaded = m_registry->loadedPlugins();

    // The dialog takes ownership of every item handed to it and deletes the
    // available duplicates of loaded ones; the pointers below stay valid until
    // it is filled again, which only this slot does.
    const QList<QListWidgetItem*> loadedItems = pluginItems(loaded);
    const QList<QListWidgetItem*> chosen = m_mainWindow->showLoadPluginsDialog(
        pluginItems(available), loadedItems);

    // Items are compared by identity: a loaded plug-in that stays selected is
    // the same object and is left alone. All loads come before all unloads,
    // from the lists taken above, whatever the registry reported meanwhile.
    for (QListWidgetItem* item : chosen) {
        if (!loadedItems.contains(item))
            m_registry->loadPlugin(item->data(Qt::UserRole).toString());
    }
    for (QListWidgetItem* item : loadedItems) {
        if (!chosen.contains(item))
            m_registry->unloadPlugin(item->data(Qt::UserRole).toString());
    }
    qDebug() << "UlvoPluginController::showPluginsDialog ends";
}
