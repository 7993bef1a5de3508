/*
 * Maps renderer properties, by name, to the pipeline, its video sink, the video window or a flag
 * kept here. set() picks a setter, which converts the value through UlvoGstPropertyValue and
 * refuses it before anything is changed; only an Applied result fills `applied`. get() asks the
 * pipeline or sink for volume, colour key and speed, and answers the rest from stored values. The
 * pipeline is borrowed and has to outlive the calls made here.
 */
#include "UlvoGstProperties.h"

#include "UlvoGstPipeline.h"
#include "UlvoGstPropertyValue.h"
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

// Property names of the sinks that carry the matching renderer properties.
const char* const SinkColorKey = "colorkey";
// The sink's names differ from the renderer's here: "autopaint" is passed on as
// "autopaint-colorkey", and "current-frame-on-pause" as "show-preroll-frame".
const char* const SinkAutopaint = "autopaint-colorkey";
const char* const SinkPrerollFrame = "show-preroll-frame";
} // namespace

// The two settings start in opposite directions: the pause frame is pushed to the sink, while
// autopaint is taken from the sink if it has that property and is otherwise true.
UlvoGstProperties::UlvoGstProperties(UlvoGstPipeline* pipeline)
    : m_pipeline(pipeline)
    , m_window(pipeline)
    , m_pauseFrame(true)
    , m_autopaint(true)
    , m_autoAdvance(true)
    , m_policyOverride(false)
{
    m_pipeline->videoOutput()->setSinkProperty(SinkPrerollFrame, m_pauseFrame);
    if (m_pipeline->videoOutput()->hasSinkProperty(SinkAutopaint))
        m_autopaint = m_pipeline->videoOutput()->sinkProperty(SinkAutopaint).toBool();
}

// A name that matches no branch stays Unknown, which is left to the caller to report; only a
// refusal is logged here.
UlvoGstProperties::Result UlvoGstProperties::set(const QString& name, const QVariant& value,
                                                 QVariant* applied)
{
    Result result = Unknown;
    if (name == Volume)
        result = setVolume(value, applied);
    else if (name == PauseFrame)
        result = setPauseFrame(value, applied);
    else if (name == ColorKey)
        result = setColorKey(value, applied);
    else if (name == Xid)
        result = setWindow(value, applied);
    else if (name == Autopaint)
        result = setAutopaint(value, applied);
    else if (name == RenderRectangle)
        result = setRectangle(value, applied);
    else if (name == PlaybackSpeed)
        result = setSpeed(value, applied);
    else if (name == AutoAdvance)
        result = setFlag(&m_autoAdvance, value, applied);
    else if (name == PolicyOverride)
        result = setFlag(&m_policyOverride, value, applied);
    if (result == Refused)
        qWarning() << "UlvoGstRenderer: refused" << name << "value" << value;
    return result;
}

// For an unknown name `value` is left as it was.
bool UlvoGstProperties::get(const QString& name, QVariant* value) const
{
    if (name == Volume)
        *value = volume();
    else if (name == PauseFrame)
        *value = m_pauseFrame;
    else if (name == ColorKey)
        *value = colorKey();
    else if (name == Xid)
        *value = uint(m_window.window());
    else if (name == Autopaint)
        *value = m_autopaint;
    else if (name == RenderRectangle)
        *value = UlvoGstPropertyValue::rectangleText(m_window.rectangle());
    else if (name == PlaybackSpeed)
        *value = speed();
    else if (name == AutoAdvance)
        *value = m_autoAdvance;
    else if (name == PolicyOverride)
        *value = m_policyOverride;
    else
        return false;
    return true;
}

bool UlvoGstProperties::autoAdvance() const
{
    return m_autoAdvance;
}

uint UlvoGstProperties::colorKey() const
{
    return m_pipeline->videoOutput()->sinkProperty(SinkColorKey).toUInt();
}

// With nothing loaded there is no rate to ask for, and normal speed is reported.
double UlvoGstProperties::speed() const
{
    return m_pipeline->isLoaded() ? m_pipeline->rate() : 1.0;
}

// Out-of-range numbers are clamped rather than refused: 120 becomes 99, which the pipeline gets as
// 1.0, and -5 becomes 0.
UlvoGstProperties::Result UlvoGstProperties::setVolume(const QVariant& value, QVariant* applied)
{
    int level = 0;
    if (!UlvoGstPropertyValue::toInt(value, &level))
        return Refused;
    level = qBound(0, level, MaximumVolume);
    m_pipeline->setVolume(double(level) / MaximumVolume);
    *applied = uint(level);
    return Applied;
}

// The sink hears of the flag only once the value was accepted.
UlvoGstProperties::Result UlvoGstProperties::setPauseFrame(const QVariant& value, QVariant* applied)
{
    const Result result = setFlag(&m_pauseFrame, value, applied);
    if (result == Applied)
        m_pipeline->videoOutput()->setSinkProperty(SinkPrerollFrame, m_pauseFrame);
    return result;
}

// Only a sink that draws through a colour key has one; for the others the key
// stays 0, whatever is asked.
UlvoGstProperties::Result UlvoGstProperties::setColorKey(const QVariant& value, QVariant* applied)
{
    // Unlike the volume, a key outside 0 to 0xffffff is refused, not clamped.
    int key = 0;
    if (!UlvoGstPropertyValue::toInt(value, &key) || key < 0 || key > 0xffffff)
        return Refused;
    // The key is read back from the sink afterwards, so `applied` tells what it holds and not what
    // was asked.
    m_pipeline->videoOutput()->setSinkProperty(SinkColorKey, uint(key));
    *applied = colorKey();
    return Applied;
}

UlvoGstProperties::Result UlvoGstProperties::setWindow(const QVariant& value, QVariant* applied)
{
    quintptr id = 0;
    if (!UlvoGstPropertyValue::toWindowId(value, &id))
        return Refused;
    m_window.setWindow(id);
    *applied = uint(id);
    return Applied;
}

// `applied` is the flag stored here, not one read back from the sink, so it also changes for a
// sink without the property.
UlvoGstProperties::Result UlvoGstProperties::setAutopaint(const QVariant& value, QVariant* applied)
{
    const Result result = setFlag(&m_autopaint, value, applied);
    if (result == Applied)
        m_pipeline->videoOutput()->setSinkProperty(SinkAutopaint, m_autopaint);
    return result;
}

// The answer is rebuilt from the parsed rectangle, so " 0, 0,640,480" comes back as "0,0,640,480".
UlvoGstProperties::Result UlvoGstProperties::setRectangle(const QVariant& value, QVariant* applied)
{
    QRect rectangle;
    if (!UlvoGstPropertyValue::toRectangle(value, &rectangle))
        return Refused;
    m_window.setRectangle(rectangle);
    *applied = UlvoGstPropertyValue::rectangleText(rectangle);
    return Applied;
}

// With nothing loaded the rate is not kept for later: asking for 2.0 is still Applied, but
// `applied` says 1.0.
UlvoGstProperties::Result UlvoGstProperties::setSpeed(const QVariant& value, QVariant* applied)
{
    // Zero is no playback rate and is refused; a negative one passes and means playing backwards.
    double rate = 0.0;
    if (!UlvoGstPropertyValue::toDouble(value, &rate) || rate == 0.0)
        return Refused;
    // A rate the stream refuses comes back from the pipeline as rateRefused.
    if (m_pipeline->isLoaded())
        m_pipeline->setRate(rate);
    *applied = speed();
    return Applied;
}

// On a refusal the flag keeps its old value, and the callers then leave the sink alone.
UlvoGstProperties::Result UlvoGstProperties::setFlag(bool* flag, const QVariant& value,
                                                     QVariant* applied)
{
    bool on = false;
    if (!UlvoGstPropertyValue::toBool(value, &on))
        return Refused;
    *flag = on;
    *applied = on;
    return Applied;
}

// Undoes the division in setVolume(). Rounding matters: 50 is stored as 50/99, and a product that
// lands just under 50 would be cut to 49 by a plain cast.
uint UlvoGstProperties::volume() const
{
    return uint(std::lround(m_pipeline->volume() * MaximumVolume));
}
