// Times the renderer against a bare playbin on the same file with the same
// sinks, interleaved in one run:
//   play: from the play command to Playing being reported;
//   seek: from a seek while playing until the pipeline plays again from there
//         and the position is reported.
// Reports the medians, the renderer's time over the bare pipeline's.
//
// Usage: bench-gst [ROUNDS [FILE]]   (no FILE: a generated 10 s Ogg)

#include "BenchClock.h"
#include "BenchReport.h"
#include "MediaFixtures.h"
#include "UlvoBenchProbe.h"
#include "UlvoGstRenderer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

#include <gst/gst.h>

namespace {

const char* const Sink = "fakesink sync=true";
const qint64 SeekTarget = 3 * GST_SECOND;
const qint64 TimeoutNs = 20LL * 1000 * 1000 * 1000;

const int DefaultRounds = 31;
const double Bound = 1.2;

struct Times
{
    QVector<double> play;
    QVector<double> seek;
};

double ms(qint64 ns)
{
    return double(ns) / 1e6;
}

QString generateSong(MediaFixtures& media)
{
    const QString file = QStringLiteral("bench.ogg");
    return media.audio(file, MediaFixtures::Tags(), 10) ? media.path(file) : QString();
}

GstElement* bareSink()
{
    return gst_parse_bin_from_description(Sink, TRUE, nullptr);
}

// Waits on the bus for a message of `type` from `from` (any source when null)
// that `accept` takes.
template <typename Accept> bool popUntil(GstElement* playbin, GstMessageType type, Accept accept)
{
    GstBus* bus = gst_element_get_bus(playbin);
    bool found = false;
    while (!found) {
        GstMessage* message = gst_bus_timed_pop_filtered(bus, TimeoutNs,
                                                         GstMessageType(type | GST_MESSAGE_ERROR));
        if (!message)
            break;
        const bool failed = GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR;
        found = !failed && accept(message);
        gst_message_unref(message);
        if (failed)
            break;
    }
    gst_object_unref(bus);
    return found;
}

bool seekFinished(GstElement* playbin)
{
    GstState current = GST_STATE_VOID_PENDING;
    GstState pending = GST_STATE_VOID_PENDING;
    gst_element_get_state(playbin, &current, &pending, 0);
    return current == GST_STATE_PLAYING && pending == GST_STATE_VOID_PENDING;
}

bool measureBare(const QUrl& uri, Times* times)
{
    GstElement* playbin = gst_element_factory_make("playbin", nullptr);
    g_object_set(playbin, "uri", uri.toEncoded().constData(), "audio-sink", bareSink(),
                 "video-sink", bareSink(), nullptr);
    QElapsedTimer clock;
    clock.start();
    gst_element_set_state(playbin, GST_STATE_PLAYING);
    const bool playing = popUntil(playbin, GST_MESSAGE_STATE_CHANGED, [playbin](GstMessage* m) {
        GstState state = GST_STATE_NULL;
        gst_message_parse_state_changed(m, nullptr, &state, nullptr);
        return GST_MESSAGE_SRC(m) == GST_OBJECT(playbin) && state == GST_STATE_PLAYING;
    });
    times->play.append(ms(clock.nsecsElapsed()));

    clock.restart();
    gst_element_seek_simple(playbin, GST_FORMAT_TIME,
                            GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), SeekTarget);
    bool sought = popUntil(playbin, GST_MESSAGE_ASYNC_DONE, [](GstMessage*) { return true; });
    // Done as the renderer's side counts it: back in PLAYING.
    if (sought && !seekFinished(playbin))
        sought = popUntil(playbin, GST_MESSAGE_STATE_CHANGED,
                          [playbin](GstMessage*) { return seekFinished(playbin); });
    gint64 position = -1;
    gst_element_query_position(playbin, GST_FORMAT_TIME, &position);
    times->seek.append(ms(clock.nsecsElapsed()));

    gst_element_set_state(playbin, GST_STATE_NULL);
    gst_object_unref(playbin);
    return playing && sought && position >= 0;
}

// Runs the event loop until `done` holds; false on time-out. It sleeps
// between events, as the bare side sleeps on its bus, so neither takes CPU
// from the streaming threads it waits for.
template <typename Done> bool spinUntil(Done done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.nsecsElapsed() > TimeoutNs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

bool measureRenderer(const QUrl& uri, Times* times)
{
    UlvoGstRenderer renderer;
    UlvoBenchProbe probe(&renderer);
    QElapsedTimer clock;
    clock.start();
    renderer.playUri(uri, 0);
    const bool playing = spinUntil([&probe]() { return probe.state == UlvoRenderer::Playing; });
    times->play.append(ms(clock.nsecsElapsed()));

    clock.restart();
    renderer.seek(int(SeekTarget / GST_SECOND), UlvoRenderer::SeekAbsolute);
    // The seek is done when the pipeline is back in PLAYING; every step of
    // that reaches the renderer as an event, which wakes the loop.
    bool sought = spinUntil([&renderer]() { return seekFinished(renderer.playbin()); });
    renderer.requestPosition(&probe, "1positionAnswered(uint)");
    sought = sought && spinUntil([&probe]() { return probe.answers > 0; })
        && probe.lastPosition == int(SeekTarget / GST_SECOND);
    times->seek.append(ms(clock.nsecsElapsed()));
    renderer.stop();
    return playing && sought;
}

void addFigure(BenchReport& report, const QString& what, const QVector<double>& bare,
               const QVector<double>& renderer)
{
    report.add({ what, QStringLiteral("ms"), BenchClock::median(renderer), BenchClock::median(bare),
                 QStringLiteral("bare playbin, same file and sinks, "
                                "median"),
                 BenchReport::RatioAtMost, Bound });
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ULVO_GST_AUDIO_SINK", Sink);
    qputenv("ULVO_GST_VIDEO_SINK", Sink);
    QGuiApplication app(argc, argv);
    gst_init(nullptr, nullptr);
    BenchReport report(QStringLiteral("renderer"));

    MediaFixtures media;
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : DefaultRounds;
    const QString file = argc > 2 ? QString::fromLocal8Bit(argv[2]) : generateSong(media);
    if (file.isEmpty() || !QFileInfo::exists(file)) {
        report.fail(QStringLiteral("a 10 s Ogg Vorbis file"),
                    media.lastError().isEmpty() ? QStringLiteral("no such file: ") + file
                                                : media.lastError());
        return report.exitCode();
    }
    const QUrl uri = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath());
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    Times bare;
    Times renderer;
    // One unmeasured round of each warms the registry and the file cache.
    Times warm;
    measureBare(uri, &warm);
    measureRenderer(uri, &warm);
    for (int round = 0; round < rounds; ++round) {
        // Alternating which goes first keeps any order effect out of the ratio.
        const bool bareFirst = round % 2 == 0;
        bool ok = bareFirst ? measureBare(uri, &bare) : measureRenderer(uri, &renderer);
        ok = (bareFirst ? measureRenderer(uri, &renderer) : measureBare(uri, &bare)) && ok;
        if (!ok) {
            report.fail(QStringLiteral("play and seek"),
                        QStringLiteral("round %1 did not play or seek").arg(round));
            return report.exitCode();
        }
    }
    addFigure(report,
              QStringLiteral("play command to Playing reported, 10 s Ogg, fakesink "
                             "(median of %1)")
                  .arg(rounds),
              bare.play, renderer.play);
    addFigure(report,
              QStringLiteral("seek to 3 s while playing until Playing there and the "
                             "position answered (median of %1)")
                  .arg(rounds),
              bare.seek, renderer.seek);
    return report.exitCode();
}
