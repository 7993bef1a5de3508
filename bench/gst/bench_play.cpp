// Play as a tester feels it, with the program's default sinks under X (the
// bench starts an X server of its own when there is none):
//   play: Stop, then Play clicked, to the first sample at the audio sink,
//         for a song and for a video clip, against a bare playbin that keeps
//         its sinks (the same sinks) from one play to the next;
//   exec: from the spawn of ulvo-test-gui with a playlist file on its command
//         line to the first sample at the audio sink, against the bare Qt
//         program's first paint of the same form.
// Both interleaved, medians, ours over the baseline.
//
// Usage: bench-play [ROUNDS]

#include "BenchClock.h"
#include "BenchReport.h"
#include "FirstSampleProbe.h"
#include "MarkProbe.h"
#include "MediaFixtures.h"
#include "UlvoBenchProbe.h"
#include "UlvoGstRenderer.h"
#include "UlvoGstSinkChooser.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gst/gst.h>

#include <unistd.h>

namespace {

const int DefaultRounds = 21;
const int SpawnRounds = 15;
const double PlayBound = 1.2;
const double ExecBound = 1.3;
const int TimeoutMs = 20000;
// A tester's Play comes a while after the Stop before it.
const int StopToPlayMs = 50;

struct Media
{
    QUrl song;
    QUrl clip;
    QString playlist;
};

bool makeMedia(MediaFixtures& files, Media* media)
{
    if (!files.audio(QStringLiteral("song.ogg"), MediaFixtures::Tags(), 10)
        || !files.video(QStringLiteral("clip.webm"), MediaFixtures::Clip(10)))
        return false;
    media->song = files.url(QStringLiteral("song.ogg"));
    media->clip = files.url(QStringLiteral("clip.webm"));
    media->playlist = files.path(QStringLiteral("song.pls"));
    return files.bytes(QStringLiteral("song.pls"),
                       QStringLiteral("[playlist]\nNumberOfEntries=1\nFile1=%1\nVersion=2\n")
                           .arg(files.path(QStringLiteral("song.ogg")))
                           .toUtf8());
}

bool settledAtMost(GstElement* element, GstState state)
{
    GstState current = GST_STATE_VOID_PENDING;
    GstState pending = GST_STATE_VOID_PENDING;
    return gst_element_get_state(element, &current, &pending, 0) != GST_STATE_CHANGE_FAILURE
        && current <= state && pending == GST_STATE_VOID_PENDING;
}

// A playbin that keeps the sinks it was given across plays: stopping takes it
// to READY, playing sets the next URI and PLAYING.
class BarePlayer
{
public:
    // The sinks the program would choose, made at once and set for good.
    BarePlayer()
        : m_playbin(GST_ELEMENT(gst_object_ref_sink(gst_element_factory_make("playbin", nullptr))))
    {
        GstElement* audio = m_sinks.makeAudioSink();
        g_object_set(m_playbin, "audio-sink", audio, "video-sink", m_sinks.makeVideoSink(),
                     nullptr);
        m_ok = m_probe.attach(audio);
    }
    ~BarePlayer()
    {
        gst_element_set_state(m_playbin, GST_STATE_NULL);
        gst_object_unref(m_playbin);
    }

    // Milliseconds from Play to the first sample; negative on failure.
    double play(const QUrl& uri)
    {
        gst_element_set_state(m_playbin, GST_STATE_READY);
        if (!m_ok || !settledAtMost(m_playbin, GST_STATE_READY))
            return -1;
        QThread::msleep(StopToPlayMs);
        m_probe.arm();
        const qint64 start = FirstSampleProbe::nowNs();
        g_object_set(m_playbin, "uri", uri.toEncoded().constData(), nullptr);
        gst_element_set_state(m_playbin, GST_STATE_PLAYING);
        QElapsedTimer waited;
        waited.start();
        while (m_probe.firstNs() < 0 && waited.elapsed() < TimeoutMs)
            QThread::usleep(200);
        return m_probe.firstNs() < 0 ? -1 : (m_probe.firstNs() - start) / 1e6;
    }

private:
    UlvoGstSinkChooser m_sinks;
    GstElement* m_playbin;
    FirstSampleProbe m_probe;
    bool m_ok = false;
};

// The renderer as the window drives it: one for the whole run, Stop, then
// Play.
class RendererPlayer
{
public:
    RendererPlayer()
        : m_probe(&m_renderer)
    {
        GstElement* audio = nullptr;
        g_object_get(m_renderer.playbin(), "audio-sink", &audio, nullptr);
        m_ok = audio && m_samples.attach(audio);
        if (audio)
            gst_object_unref(audio);
    }

    double play(const QUrl& uri)
    {
        // The renderer takes the playbin down on its state thread; Play comes
        // once that is done, as a tester's would.
        m_renderer.stop();
        const auto down = [this] {
            return m_probe.state == UlvoRenderer::Stopped
                && settledAtMost(m_renderer.playbin(), GST_STATE_READY);
        };
        if (!m_ok || !BenchClock::runUntil(down, TimeoutMs))
            return -1;
        QThread::msleep(StopToPlayMs);
        m_samples.arm();
        const qint64 start = FirstSampleProbe::nowNs();
        m_renderer.playUri(uri, 0);
        if (!BenchClock::runUntil([this] { return m_samples.firstNs() >= 0; }, TimeoutMs))
            return -1;
        return (m_samples.firstNs() - start) / 1e6;
    }

private:
    UlvoGstRenderer m_renderer;
    UlvoBenchProbe m_probe;
    FirstSampleProbe m_samples;
    bool m_ok = false;
};

void addPlayFigure(BenchReport& report, const QString& what, const QVector<double>& ours,
                   const QVector<double>& bare)
{
    report.add({ what, QStringLiteral("ms"), BenchClock::median(ours), BenchClock::median(bare),
                 QStringLiteral("bare playbin keeping the same sinks, median"),
                 BenchReport::RatioAtMost, PlayBound });
}

bool measurePlay(BenchReport& report, const QUrl& uri, const QString& what, int rounds)
{
    RendererPlayer ours;
    BarePlayer bare;
    // Unmeasured: each once, for the file cache and the sinks' first set-up.
    if (ours.play(uri) < 0 || bare.play(uri) < 0) {
        report.fail(what, QStringLiteral("did not play"));
        return false;
    }
    QVector<double> oursMs, bareMs;
    for (int round = 0; round < rounds; ++round) {
        const bool bareFirst = round % 2 == 0;
        const double a = bareFirst ? bare.play(uri) : ours.play(uri);
        const double b = bareFirst ? ours.play(uri) : bare.play(uri);
        if (a < 0 || b < 0) {
            report.fail(what, QStringLiteral("round %1 did not play").arg(round));
            return false;
        }
        (bareFirst ? bareMs : oursMs) << a;
        (bareFirst ? oursMs : bareMs) << b;
    }
    addPlayFigure(report, QString(what).arg(rounds), oursMs, bareMs);
    return true;
}

QProcessEnvironment childEnvironment(const QTemporaryDir& dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* folder : { "home", "data", "config" })
        QDir().mkpath(dir.filePath(QString::fromLatin1(folder)));
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("ULVO_STORE"), dir.filePath(QStringLiteral("data/media.db")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("ULVO_FIRST_PAINT_STAMP"), QStringLiteral("1"));
    env.insert(QStringLiteral("ULVO_FIRST_SAMPLE_STAMP"), QStringLiteral("1"));
    for (const char* name :
         { "ULVO_AUTOLOAD", "ULVO_PLUGIN_PATH", "ULVO_GST_AUDIO_SINK", "ULVO_GST_VIDEO_SINK" })
        env.remove(QString::fromLatin1(name));
    return env;
}

bool measureExec(BenchReport& report, const Media& media, const QTemporaryDir& dir)
{
    const QProcessEnvironment env = childEnvironment(dir);
    const QString url = QUrl::fromLocalFile(media.playlist).toString();
    const MarkProbe ours(QStringLiteral(ULVO_GUI_PROGRAM), { url }, env, "first-sample");
    const MarkProbe bare(QStringLiteral(ULVO_BARE_PROGRAM), {}, env, "first-paint");
    const QString what = QStringLiteral("exec of ulvo-test-gui with a one-song playlist file to "
                                        "its first sample, under X (median of %1)")
                             .arg(SpawnRounds);
    QString error;
    // Unmeasured: each program once into the page cache; ours makes its store.
    if (bare.run(&error) < 0 || ours.run(&error) < 0) {
        report.fail(what, error);
        return false;
    }
    QVector<double> oursMs, bareMs;
    for (int round = 0; round < SpawnRounds; ++round) {
        const bool bareFirst = round % 2 == 0;
        const double a = (bareFirst ? bare : ours).run(&error);
        const double b = a < 0 ? -1 : (bareFirst ? ours : bare).run(&error);
        if (b < 0) {
            report.fail(what, error);
            return false;
        }
        (bareFirst ? bareMs : oursMs) << a;
        (bareFirst ? oursMs : bareMs) << b;
    }
    report.add({ what, QStringLiteral("ms"), BenchClock::median(oursMs), BenchClock::median(bareMs),
                 QStringLiteral("bare Qt program's first paint of the same form, median"),
                 BenchReport::RatioAtMost, ExecBound });
    return true;
}

// The default video sink draws into X windows: without a server, the bench
// runs itself again under one of its own.
void ensureXServer(char** argv)
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    QByteArrayList arguments{ "xvfb-run", "-a", "-s", "-screen 0 1280x1024x24 +extension GLX" };
    for (char** argument = argv; *argument; ++argument)
        arguments << QByteArray(*argument);
    QVector<char*> pointers;
    for (QByteArray& argument : arguments)
        pointers << argument.data();
    pointers << nullptr;
    execvp("xvfb-run", pointers.data());
    perror("bench-play: xvfb-run");
    _exit(2);
}

} // namespace

int main(int argc, char** argv)
{
    ensureXServer(argv);
    qputenv("QT_QPA_PLATFORM", "xcb");
    qunsetenv("ULVO_GST_AUDIO_SINK");
    qunsetenv("ULVO_GST_VIDEO_SINK");
    QGuiApplication app(argc, argv);
    gst_init(nullptr, nullptr);
    BenchReport report(QStringLiteral("play"));
    const int rounds = argc > 1 ? qMax(1, atoi(argv[1])) : DefaultRounds;

    QTemporaryDir folder;
    MediaFixtures files(folder.path());
    Media media;
    if (!makeMedia(files, &media)) {
        report.fail(QStringLiteral("a song and a video clip"), files.lastError());
        return report.exitCode();
    }
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    measurePlay(report, media.song,
                QStringLiteral("Stop, then Play to the first sample at the audio sink, 10 s "
                               "Ogg song, default sinks under X (median of %1)"),
                rounds);
    measurePlay(report, media.clip,
                QStringLiteral("Stop, then Play to the first sample at the audio sink, 10 s "
                               "WebM clip, default sinks under X (median of %1)"),
                rounds);
    measureExec(report, media, folder);
    return report.exitCode();
}
