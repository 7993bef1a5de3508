#pragma once

#include "UlvoGstVideoWindow.h"

#include <QString>
#include <QVariant>

class UlvoGstPipeline;

// The renderer properties that live in the pipeline or in the renderer's own
// settings: "volume" (0-99), "current-frame-on-pause", "colorkey", "xid",
// "autopaint", "render-rectangle", "playback-speed", auto-advance and policy
// override. GUI thread only.
class UlvoGstProperties
{
public:
    enum Result { Unknown, Refused, Applied };

    explicit UlvoGstProperties(UlvoGstPipeline* pipeline);

    // Applies `value`; `applied` receives the value now in force, which a
    // clamped or stream-refused request makes differ from the one asked for.
    // A value that does not fit the property is refused with a warning.
    Result set(const QString& name, const QVariant& value, QVariant* applied);
    bool get(const QString& name, QVariant* value) const;

    bool autoAdvance() const;
    uint colorKey() const;
    double speed() const;

    static constexpr int MaximumVolume = 99;

private:
    Result setVolume(const QVariant& value, QVariant* applied);
    Result setPauseFrame(const QVariant& value, QVariant* applied);
    Result setColorKey(const QVariant& value, QVariant* applied);
    Result setWindow(const QVariant& value, QVariant* applied);
    Result setAutopaint(const QVariant& value, QVariant* applied);
    Result setRectangle(const QVariant& value, QVariant* applied);
    Result setSpeed(const QVariant& value, QVariant* applied);
    Result setFlag(bool* flag, const QVariant& value, QVariant* applied);
    uint volume() const;

    UlvoGstPipeline* m_pipeline;
    UlvoGstVideoWindow m_window;
    bool m_pauseFrame;
    bool m_autopaint;
    bool m_autoAdvance;
    bool m_policyOverride;
};
