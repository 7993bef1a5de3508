/*
 * Holds the renderer's properties in one map and decides which values they take. The window's
 * changes go through accepts(), which checks without storing, and then store(); the script's go
 * through setFromScript(), which stores in any case. Both paths share normalise(), which gives
 * each built-in property its fixed type and range. A name counts as known once it is in the map.
 */
#include "UlvoScriptedRendererProperties.h"

#include "UlvoRenderer.h"

#include <QtDebug>

#include <cmath>

namespace {
const QString Volume = QStringLiteral("volume");
const QString PauseFrame = QStringLiteral("current-frame-on-pause");
const QString ColorKey = QStringLiteral("colorkey");
const QString Xid = QStringLiteral("xid");
const QString Autopaint = QStringLiteral("autopaint");
const QString RenderRectangle = QStringLiteral("render-rectangle");
const QString PlaybackSpeed = QStringLiteral("playback-speed");
const QString AutoAdvance = QString::fromLatin1(UlvoRenderer::ULVO_RENDERER_PROPERTY_AUTO_ADVANCE);
const QString PolicyOverride = QString::fromLatin1(
    UlvoRenderer::ULVO_RENDERER_PROPERTY_POLICY_OVERRIDE);

bool isFlag(const QString& name)
{
    return name == PauseFrame || name == Autopaint || name == AutoAdvance || name == PolicyOverride;
}

bool toWhole(const QVariant& value, qlonglong* number)
{
    bool ok = false;
    // Reading through a double lets 12, 12.0 and the text "12" all pass, while 12.5, "abc",
    // infinity and NaN fail.
    const double real = value.toDouble(&ok);
    if (!ok || !std::isfinite(real) || real != std::floor(real))
        return false;
    *number = qlonglong(real);
    return true;
}
} // namespace

// These entries are also the list of names the window may set before the script adds its own, so a
// built-in property left out here would be answered with Unknown.
UlvoScriptedRendererProperties::UlvoScriptedRendererProperties()
{
    m_values.insert(Volume, 50u);
    m_values.insert(PauseFrame, true);
    m_values.insert(ColorKey, 0u);
    m_values.insert(Xid, 0u);
    m_values.insert(Autopaint, true);
    m_values.insert(RenderRectangle, QString());
    m_values.insert(PlaybackSpeed, 1.0);
    m_values.insert(AutoAdvance, true);
    m_values.insert(PolicyOverride, false);
}

void UlvoScriptedRendererProperties::setFromScript(const QString& name, const QVariant& value)
{
    QVariant normalised;
    // A new name is stored as given and from then on is known to accepts(). A built-in name with
    // an unfit value is stored raw after the warning: a "colorkey" of -1 stays -1.
    if (!m_values.contains(name) || !normalise(name, value, &normalised)) {
        if (m_values.contains(name))
            qWarning().noquote() << "UlvoScriptedRenderer: the script's value for" << name
                                 << "does not fit it; taken as it is";
        m_values.insert(name, value);
        return;
    }
    m_values.insert(name, normalised);
}

UlvoScriptedRendererProperties::Result
UlvoScriptedRendererProperties::accepts(const QString& name, const QVariant& value,
                                        QVariant* applied) const
{
    // This check has to come first, because normalise() lets any name it does not recognise
    // through.
    if (!m_values.contains(name))
        return Unknown;
    return normalise(name, value, applied) ? Applied : Refused;
}

void UlvoScriptedRendererProperties::store(const QString& name, const QVariant& applied)
{
    // Nothing is checked here; the value should be the one accepts() returned.
    m_values.insert(name, applied);
}

bool UlvoScriptedRendererProperties::get(const QString& name, QVariant* value) const
{
    const auto found = m_values.constFind(name);
    if (found == m_values.constEnd())
        return false;
    *value = found.value();
    return true;
}

bool UlvoScriptedRendererProperties::flag(const QString& name) const
{
    return m_values.value(name).toBool();
}

double UlvoScriptedRendererProperties::speed() const
{
    return m_values.value(PlaybackSpeed).toDouble();
}

// The window's properties keep the types the GStreamer renderer reports;
// names the script added take any value.
bool UlvoScriptedRendererProperties::normalise(const QString& name, const QVariant& value,
                                               QVariant* normalised)
{
    qlonglong number = 0;
    if (name == Volume) {
        // Volume is clamped rather than refused: 150 becomes 99 and -5 becomes 0, but 49.5 is
        // turned down as not whole.
        if (!toWhole(value, &number))
            return false;
        *normalised = uint(qBound<qlonglong>(0, number, MaximumVolume));
    } else if (name == ColorKey || name == Xid) {
        // Out-of-range values are refused here, not clamped: 16777215 is the highest "colorkey"
        // taken, and 16777216 fails.
        const qlonglong maximum = name == ColorKey ? 0xffffff : 0xffffffffLL;
        if (!toWhole(value, &number) || number < 0 || number > maximum)
            return false;
        *normalised = uint(number);
    } else if (isFlag(name)) {
        if (!value.canConvert<bool>())
            return false;
        *normalised = value.toBool();
    } else if (name == PlaybackSpeed) {
        bool ok = false;
        const double speed = value.toDouble(&ok);
        // Zero is refused since the item would never move on; negative speeds pass.
        if (!ok || !std::isfinite(speed) || speed == 0.0)
            return false;
        *normalised = speed;
    } else if (name == RenderRectangle) {
        *normalised = value.toString();
    } else {
        *normalised = value;
    }
    return true;
}
