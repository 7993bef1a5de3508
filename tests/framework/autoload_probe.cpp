// Helper process for framework-autoload: the default plug-ins are loaded once per
// process, so each ULVO_AUTOLOAD case runs in a process of its own. Prints
// what was loaded inside instance() and what once the registry says the
// default plug-ins are all loaded.
#include "UlvoRegistry.h"
#include "UlvoRenderer.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    UlvoRegistry* registry = UlvoRegistry::instance();
    out << "sync:" << registry->loadedPlugins().join(QLatin1Char(',')) << '\n';
    QObject::connect(
        registry, &UlvoRegistry::defaultPluginsLoaded, &app,
        [&]() {
            QStringList renderers;
            for (UlvoRenderer* renderer : registry->renderers())
                renderers << renderer->uuid();
            out << "loaded:" << registry->loadedPlugins().join(QLatin1Char(',')) << '\n'
                << "renderers:" << renderers.join(QLatin1Char(',')) << '\n';
            out.flush();
            app.quit();
        },
        Qt::QueuedConnection);
    return app.exec();
}
