#pragma once

#include <QMap>
#include <QString>
#include <QVariant>

// The properties of a scripted renderer: those the window uses ("volume"
// 0-99, "current-frame-on-pause", "colorkey", "xid", "autopaint",
// "render-rectangle", "playback-speed", auto-advance and policy override)
// with the values a fresh renderer has, and any other the script names.
class UlvoScriptedRendererProperties
{
public:
    enum Result { Unknown, Refused, Applied };

    UlvoScriptedRendererProperties();

    // A value the script gives: any name, taken as it is where the name is
    // not one of the window's (then as that property takes it).
    void setFromScript(const QString& name, const QVariant& value);
    // Whether the window may set `name` to `value`; `applied` receives the
    // value that would be in force, which a clamped request makes differ from
    // the one asked for. store() then puts it in force.
    Result accepts(const QString& name, const QVariant& value, QVariant* applied) const;
    void store(const QString& name, const QVariant& applied);
    bool get(const QString& name, QVariant* value) const;

    bool flag(const QString& name) const;
    double speed() const;

    static constexpr int MaximumVolume = 99;

private:
    static bool normalise(const QString& name, const QVariant& value, QVariant* normalised);

    QMap<QString, QVariant> m_values;
};
