/*
 * Turns a script into running devices. load() finds and parses the script, logs its mistakes and a
 * count of its sections, then creates and starts one device for each section; unload() stops them
 * and leaves their deletion to the event loop. m_devices links the two calls through weak
 * pointers, so a device deleted in between is skipped.
 */
#include "UlvoScriptedPlugin.h"

#include "UlvoScriptLocation.h"
#include "UlvoScriptParser.h"
#include "UlvoScriptedDevice.h"

#include <QtDebug>

UlvoScriptedPlugin::UlvoScriptedPlugin(QObject* parent)
    : QObject(parent)
{
}

UlvoScriptedPlugin::~UlvoScriptedPlugin() = default;

bool UlvoScriptedPlugin::load(UlvoRegistry* registry)
{
    // Only a null registry fails the load. A script that is absent or unreadable still returns
    // true, with no device created.
    if (!registry)
        return false;
    const QString path = UlvoScriptLocation::path();
    if (path.isEmpty()) {
        qInfo().noquote() << "UlvoScripted: no script:" << UlvoScriptLocation::EnvironmentVariable
                          << "is not set and" << UlvoScriptLocation::configPath()
                          << "does not exist; nothing is announced";
        return true;
    }
    QString text;
    QString why;
    if (!UlvoScriptLocation::read(path, &text, &why)) {
        qWarning().noquote() << "UlvoScripted: cannot read the script" << path + QLatin1Char(':')
                             << why << "- nothing is announced";
        return true;
    }
    const UlvoScript script = UlvoScriptParser::parse(text);
    for (const UlvoScript::Mistake& mistake : script.mistakes)
        qWarning().noquote() << QStringLiteral("UlvoScripted: %1:%2: %3")
                                    .arg(path)
                                    .arg(mistake.line)
                                    .arg(mistake.message);
    if (script.moreMistakes > 0)
        qWarning().noquote() << QStringLiteral("UlvoScripted: %1: %2 more mistakes not shown")
                                    .arg(path)
                                    .arg(script.moreMistakes);
    // Sections that are not renderers count as sources: five sections with two renderers among
    // them are logged as 2 renderers, 3 sources.
    int renderers = 0;
    for (const UlvoScriptSection& section : script.sections)
        renderers += section.kind == UlvoScriptSection::Renderer ? 1 : 0;
    qInfo().noquote() << QStringLiteral("UlvoScripted: %1: %2 renderers, %3 sources")
                             .arg(path)
                             .arg(renderers)
                             .arg(script.sections.size() - renderers);
    for (const UlvoScriptSection& section : script.sections) {
        auto* device = new UlvoScriptedDevice(section, registry, this, this);
        m_devices << device;
        device->start();
    }
    return true;
}

void UlvoScriptedPlugin::unload(UlvoRegistry* registry)
{
    Q_UNUSED(registry);
    for (const QPointer<UlvoScriptedDevice>& device : qAsConst(m_devices)) {
        if (!device)
            continue;
        device->stop();
        // deleteLater() lets a call still running in the device return before the device is
        // destroyed.
        device->deleteLater();
    }
    m_devices.clear();
}
