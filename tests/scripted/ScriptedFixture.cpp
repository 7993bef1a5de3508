/*
 * Parses a script and, when it has no mistake, makes and starts one device per section, through
 * which the process-wide registry then offers renderers and sources to the lookups. Taking down
 * deletes the devices first and then runs the deletions still queued. The destructor does this
 * too.
 */
#include "ScriptedFixture.h"

#include "UlvoRegistry.h"
#include "UlvoScriptParser.h"
#include "UlvoScriptedRenderer.h"
#include "UlvoScriptedSource.h"

#include <QCoreApplication>
#include <QStringList>

ScriptedFixture::~ScriptedFixture()
{
    finish();
}

bool ScriptedFixture::start(const QString& script, QString* mistakes)
{
    const UlvoScript parsed = UlvoScriptParser::parse(script);
    QStringList lines;
    for (const UlvoScript::Mistake& mistake : parsed.mistakes)
        lines << QStringLiteral("%1: %2").arg(mistake.line).arg(mistake.message);
    *mistakes = lines.join(QLatin1Char('\n'));
    // The whole script is parsed before this test, so one mistake means that no device is made at
    // all.
    if (!lines.isEmpty())
        return false;
    for (const UlvoScriptSection& section : parsed.sections) {
        auto* device = new UlvoScriptedDevice(section, UlvoRegistry::instance(), nullptr);
        m_devices << device;
        device->start();
    }
    return true;
}

UlvoScriptedRenderer* ScriptedFixture::renderer(const QString& uuid) const
{
    return qobject_cast<UlvoScriptedRenderer*>(UlvoRegistry::instance()->renderer(uuid));
}

UlvoScriptedSource* ScriptedFixture::source(const QString& uuid) const
{
    return qobject_cast<UlvoScriptedSource*>(UlvoRegistry::instance()->source(uuid));
}

void ScriptedFixture::finish()
{
    // A device destroyed elsewhere has left a null pointer here, and deleting null does nothing.
    for (const QPointer<UlvoScriptedDevice>& device : qAsConst(m_devices))
        delete device.data();
    m_devices.clear();
    // Runs pending deleteLater() calls now, for all objects of this thread, without a return to
    // the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void AnswerProbe::status(QString playlistId, uint index, int state, QString objectId)
{
    answers << QVariantList{ playlistId, index, state, objectId };
}

void AnswerProbe::position(uint seconds)
{
    answers << QVariantList{ seconds };
}

void AnswerProbe::property(QString name, QVariant value)
{
    answers << QVariantList{ name, value };
}

void AnswerProbe::sourceProperty(QString& key, QVariant& value)
{
    answers << QVariantList{ key, value };
}
