/*
 * Sets renderer properties by name and follows what comes back on three routes: the report the
 * watcher records, the answer to a later request, and what the GStreamer pipeline itself says. The
 * media is generated once and shared, while renderer, watcher and log are inherited from the base
 * class. Reports are compared as soon as the setter returns, whereas answers, pipeline rates and
 * errors are waited for with the event loop running. The speed tests combine all of these, since a
 * reported speed alone does not show that the pipeline plays at it.
 */
#include "FakePlaylist.h"
#include "LoopbackHttpServer.h"
#include "TestEnvironment.h"
#include "UlvoGstTestSupport.h"
#include "UlvoRendererTestCase.h"

#include <QApplication>
#include <QFile>
#include <QScopedPointer>
#include <QtTest>

// The renderer's properties: every accepted value is reported back and read
// back later through the callback; malformed ones are refused with a warning.
class TestGstProperties : public UlvoRendererTestCase
{
    Q_OBJECT

private slots:
    void initTestCase();

    // Qt Test finds the rows by name, the function's own plus _data, and runs the function once
    // per row, so the two must be renamed together.
    void setIsReportedAndReadBack_data();
    void setIsReportedAndReadBack();
    void malformedValueIsRefused_data();
    void malformedValueIsRefused();
    void volumeReachesPipeline();
    void rectangleIsRememberedPerWindow();
    void playbackSpeedIsARateSeek_data();
    void playbackSpeedIsARateSeek();
    void speedAStreamCannotPlayIsAnError_data();
    void speedAStreamCannotPlayIsAnError();
    void newItemPlaysAtNormalSpeed();
    void rewindPastStartPlaysOn();
    void statusAnswersLater();
    void nameChangeIsAnnounced();

private:
    // Gives an invalid QVariant when the request is refused, when no answer comes within WaitMs,
    // or when the last answer is for another property.
    QVariant readBack(const QString& name);
    // Stays at 0.0 when the pipeline cannot answer the query, a rate that none of the tests
    // expects.
    double segmentRate() const;
    // Negative while the position runs backwards; a call blocks for about 0.8 seconds with the
    // event loop turning.
    double playedPerSecond() const;

    MediaFixtures m_media;
    QString m_ogg;
    QString m_longSong;
    QString m_clip;
};

void TestGstProperties::initTestCase()
{
    useFakeSinks();
    m_ogg = generatedSong(m_media, "song.ogg", "Song");
    // A failure in initTestCase makes Qt Test skip the test functions, so a missing file shows up
    // here with its reason and not as a playback failure later.
    QVERIFY2(!m_ogg.isEmpty(), qPrintable(m_media.lastError()));
    // Long enough to play a stretch at twice the speed either way.
    m_longSong = generatedSong(m_media, "long.ogg", "Long", 12);
    m_clip = generatedClip(m_media, "clip.webm", 12);
    QVERIFY2(!m_longSong.isEmpty() && !m_clip.isEmpty(), qPrintable(m_media.lastError()));
}

// The answer must come from the event loop, not from inside the request.
QVariant TestGstProperties::readBack(const QString& name)
{
    // Counted before the request, so that an answer delivered during the call can be told from one
    // that comes later.
    const int before = m_watcher->answers.size();
    // The leading 1 is what Qt's SLOT() macro puts before a signature; without it the string would
    // not name a slot.
    if (!m_renderer->requestRendererProperty(name, m_watcher.data(),
                                             "1propertyAnswered(QString,QVariant)"))
        return QVariant();
    // The text differs from every expected value, so the caller's comparison fails and prints the
    // reason.
    if (m_watcher->answers.size() != before)
        return QStringLiteral("answered inside the call");
    // Polled by hand because the QTRY macros leave with a bare return, which a function returning
    // a QVariant cannot use. qWait runs the event loop, without which the answer could not arrive.
    QElapsedTimer waited;
    waited.start();
    while (m_watcher->answers.size() == before && waited.elapsed() < WaitMs)
        QTest::qWait(10);
    if (m_watcher->answers.size() == before || m_watcher->answers.last().first != name)
        return QVariant();
    return m_watcher->answers.last().second;
}

// Seconds of media played per second of the clock, over a short stretch.
double TestGstProperties::playedPerSecond() const
{
    // The elapsed time is measured and not taken to be 800 ms, as qWait may overrun. Going from
    // 9.0 to 7.4 in 0.8 seconds gives -2.0.
    QElapsedTimer clock;
    const double from = pipelineSeconds(m_renderer->playbin());
    clock.start();
    QTest::qWait(800);
    const double to = pipelineSeconds(m_renderer->playbin());
    return (to - from) / (double(clock.nsecsElapsed()) / 1e9);
}

double TestGstProperties::segmentRate() const
{
    GstQuery* query = gst_query_new_segment(GST_FORMAT_TIME);
    double rate = 0.0;
    if (gst_element_query(m_renderer->playbin(), query))
        gst_query_parse_segment(query, &rate, nullptr, nullptr, nullptr);
    // gst_element_query leaves ownership with the caller, so the query is released here whether or
    // not it was answered.
    gst_query_unref(query);
    return rate;
}

void TestGstProperties::setIsReportedAndReadBack_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("volume 0") << "volume" << QVariant(0) << QVariant(0u);
    QTest::newRow("volume 99") << "volume" << QVariant(99) << QVariant(99u);
    // A number out of range is clamped to 99 and accepted, unlike a word, which is refused.
    QTest::newRow("volume above range") << "volume" << QVariant(150) << QVariant(99u);
    QTest::newRow("volume as text") << "volume" << QVariant("42") << QVariant(42u);
    QTest::newRow("pause frame off")
        << "current-frame-on-pause" << QVariant(false) << QVariant(false);
    QTest::newRow("autopaint off") << "autopaint" << QVariant(false) << QVariant(false);
    QTest::newRow("xid") << "xid" << QVariant(12345u) << QVariant(12345u);
    QTest::newRow("render rectangle")
        << "render-rectangle" << QVariant("517,84,320,240") << QVariant("517,84,320,240");
    // The rectangle comes back in a normal form without spaces, not as the text that was passed
    // in.
    QTest::newRow("render rectangle with spaces")
        << "render-rectangle" << QVariant(" 1, 2, 3, 4") << QVariant("1,2,3,4");
    QTest::newRow("auto advance off")
        << UlvoRenderer::ULVO_RENDERER_PROPERTY_AUTO_ADVANCE << QVariant(false) << QVariant(false);
    QTest::newRow("policy override on")
        << UlvoRenderer::ULVO_RENDERER_PROPERTY_POLICY_OVERRIDE << QVariant(true) << QVariant(true);
    // The call succeeds, yet the value reported is 0 and not the 255 asked for.
    QTest::newRow("colour key without a keyed sink")
        << "colorkey" << QVariant(255u) << QVariant(0u);
    // Likewise accepted but not taken up: with nothing playing, the speed reported remains 1.0.
    QTest::newRow("speed while stopped") << "playback-speed" << QVariant(2.0) << QVariant(1.0);
}

void TestGstProperties::setIsReportedAndReadBack()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);

    QVERIFY(m_renderer->setRendererProperty(name, value));
    // The report must be there when the setter returns, and exactly once; this relies on the
    // watcher being empty when a row starts.
    QCOMPARE(m_watcher->properties.size(), 1);
    QCOMPARE(m_watcher->properties.first().first, name);
    QCOMPARE(m_watcher->properties.first().second, expected);
    // Compared with the expected value, not the one set: a volume of 150 has to be read back as
    // 99.
    QCOMPARE(readBack(name), expected);
}

void TestGstProperties::malformedValueIsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("warning");
    const QString refused = "refused";
    QTest::newRow("rectangle of two numbers") << "render-rectangle" << QVariant("a,b") << refused;
    QTest::newRow("rectangle of three") << "render-rectangle" << QVariant("1,2,3") << refused;
    QTest::newRow("rectangle negative width")
        << "render-rectangle" << QVariant("1,2,-3,4") << refused;
    QTest::newRow("rectangle zero height") << "render-rectangle" << QVariant("1,2,3,0") << refused;
    QTest::newRow("rectangle not text") << "render-rectangle" << QVariant(7) << refused;
    // Its right edge would lie beyond the largest int.
    QTest::newRow("rectangle past the int range")
        << "render-rectangle" << QVariant("2147483647,0,2,1") << refused;
    // The last row, 2147483647 + 1 - 1, still fits an int, but y plus height is 2147483648 and
    // does not, so this is refused as well.
    QTest::newRow("rectangle ending at the largest int")
        << "render-rectangle" << QVariant("5,2147483647,1,1") << refused;
    QTest::newRow("volume word") << "volume" << QVariant("loud") << refused;
    QTest::newRow("negative xid") << "xid" << QVariant(-5) << refused;
    QTest::newRow("xid word") << "xid" << QVariant("window") << refused;
    QTest::newRow("auto advance maybe")
        << UlvoRenderer::ULVO_RENDERER_PROPERTY_AUTO_ADVANCE << QVariant("maybe") << refused;
    QTest::newRow("speed zero") << "playback-speed" << QVariant(0.0) << refused;
    QTest::newRow("speed word") << "playback-speed" << QVariant("fast") << refused;
    // One more than 0xFFFFFF, the largest value that fits in 24 bits.
    QTest::newRow("colour key too large") << "colorkey" << QVariant(0x1000000) << refused;
    QTest::newRow("empty name") << "name" << QVariant("") << refused;
    // Has a warning of its own, which keeps an unknown name distinct from a bad value.
    QTest::newRow("unknown property") << "brightness" << QVariant(5) << "no property";
}

void TestGstProperties::malformedValueIsRefused()
{
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(QString, warning);

    QVERIFY(!m_renderer->setRendererProperty(name, value));
    QVERIFY(m_watcher->properties.isEmpty());
    // Exactly one matching warning: a silent refusal fails, and so does one logged twice.
    QVERIFY(m_log->texts(QtWarningMsg).filter(warning).size() == 1);
}

void TestGstProperties::volumeReachesPipeline()
{
    // Starts outside the range of volumes, so a read that leaves it untouched cannot pass for
    // silence.
    double volume = -1.0;
    QVERIFY(m_renderer->setRendererProperty("volume", 0));
    g_object_get(m_renderer->playbin(), "volume", &volume, nullptr);
    QCOMPARE(volume, 0.0);
    QVERIFY(m_renderer->setRendererProperty("volume", 99));
    g_object_get(m_renderer->playbin(), "volume", &volume, nullptr);
    // The ends of the two scales meet: 0 becomes 0.0 and 99, not 100, becomes 1.0.
    QCOMPARE(volume, 1.0);
}

void TestGstProperties::rectangleIsRememberedPerWindow()
{
    QVERIFY(m_renderer->setRendererProperty("xid", 100u));
    QVERIFY(m_renderer->setRendererProperty("render-rectangle", "10,20,30,40"));
    QVERIFY(m_renderer->setRendererProperty("xid", 200u));
    // Window 200 has no rectangle yet, so the answer is empty and not the one set for window 100.
    QCOMPARE(readBack("render-rectangle"), QVariant(QString()));
    QVERIFY(m_renderer->setRendererProperty("render-rectangle", "1,1,5,5"));
    QVERIFY(m_renderer->setRendererProperty("xid", 100u));
    QCOMPARE(readBack("render-rectangle"), QVariant("10,20,30,40"));
    QVERIFY(m_renderer->setRendererProperty("xid", 200u));
    QCOMPARE(readBack("render-rectangle"), QVariant("1,1,5,5"));
}

void TestGstProperties::playbackSpeedIsARateSeek_data()
{
    QTest::addColumn<bool>("video");
    QTest::addColumn<double>("speed");
    QTest::newRow("song forward") << false << 2.0;
    QTest::newRow("song reverse") << false << -2.0;
    QTest::newRow("clip forward") << true << 2.0;
    QTest::newRow("clip reverse") << true << -2.0;
}

// The speed taken is the rate the pipeline plays at: the position moves that
// many seconds per second of the clock, backwards for a negative one.
void TestGstProperties::playbackSpeedIsARateSeek()
{
    QFETCH(bool, video);
    QFETCH(double, speed);
    QVERIFY(playAndWait(video ? m_clip : m_longSong));
    // Leaves room in the direction of play: at double speed the measured 0.8 seconds use about 1.6
    // seconds of media, from 2 upwards or from 10 downwards.
    QVERIFY(m_renderer->seek(speed > 0 ? 2 : 10, UlvoRenderer::SeekAbsolute));

    QVERIFY(m_renderer->setRendererProperty("playback-speed", speed));
    QCOMPARE(m_watcher->lastProperty("playback-speed"), QVariant(speed));
    QVERIFY(waitUntilSteady([this, speed]() { return segmentRate() == speed; }));
    QCOMPARE(readBack("playback-speed").toDouble(), speed);
    // The position is measured once playback is running again, as time spent standing still would
    // lower the result.
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->state(), UlvoRenderer::Playing, WaitMs);
    const double played = playedPerSecond();
    // Dividing by the speed cancels the sign, so both directions share one range. Normal speed
    // would give 1.0 / 2.0 = 0.5 and fail, and moving the wrong way gives a negative ratio.
    QVERIFY2(played / speed > 0.6 && played / speed < 1.5,
             qPrintable(QStringLiteral("%1 s played per second").arg(played)));

    QVERIFY(m_renderer->setRendererProperty("playback-speed", 1.0));
    QVERIFY(waitUntilSteady([this]() { return segmentRate() == 1.0; }));
    QCOMPARE(m_watcher->state(), UlvoRenderer::Playing);
    QVERIFY(m_watcher->errors.isEmpty());
}

void TestGstProperties::speedAStreamCannotPlayIsAnError_data()
{
    QTest::addColumn<double>("speed");
    QTest::newRow("forward") << 2.0;
    QTest::newRow("reverse") << -2.0;
}

// A stream sent without a length or byte ranges cannot seek, so no rate seek:
// playback goes on at normal speed, and the refusal is an error with a name of
// its own, not a log line only.
void TestGstProperties::speedAStreamCannotPlayIsAnError()
{
    QFETCH(double, speed);
    QFile song(m_longSong);
    QVERIFY(song.open(QIODevice::ReadOnly));
    LoopbackHttpServer server;
    QVERIFY(server.start());
    server.serveAsStream(QStringLiteral("/radio.ogg"), song.readAll(), "audio/ogg");
    QVERIFY(m_renderer->playUri(server.url(QStringLiteral("/radio.ogg")), 0));
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->state(), UlvoRenderer::Playing, WaitMs);

    QVERIFY(m_renderer->setRendererProperty("playback-speed", speed));
    // The setter returns true although the speed is not taken: the report says 1.0 at once, and
    // the error follows from the event loop, which is why the list is still empty on the next
    // line.
    QCOMPARE(m_watcher->lastProperty("playback-speed"), QVariant(1.0));
    QVERIFY(m_watcher->errors.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->errors.size(), 1, WaitMs);
    const UlvoError error = m_watcher->errors.last();
    QCOMPARE(error.code(), int(UlvoError::PlaybackSpeedNotSupported));
    QCOMPARE(UlvoError::codeToString(error.code()), QStringLiteral("Playback speed not supported"));
    // Formatted with arg(), 2.0 becomes "speed 2" and -2.0 becomes "speed -2", so the message has
    // to name the speed that was asked for.
    QVERIFY2(error.message().contains(QStringLiteral("speed %1").arg(speed)),
             qPrintable(error.message()));
    QCOMPARE(m_watcher->state(), UlvoRenderer::Playing);
    QCOMPARE(segmentRate(), 1.0);
    // The server is a local that ends with this function while the renderer lives on, so the
    // stream is stopped first.
    QVERIFY(m_renderer->stop());
}

void TestGstProperties::newItemPlaysAtNormalSpeed()
{
    QVERIFY(m_renderer->playUri(QUrl::fromLocalFile(m_ogg), 0));
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->state(), UlvoRenderer::Playing, WaitMs);
    QVERIFY(m_renderer->setRendererProperty("playback-speed", 2.0));
    QCOMPARE(m_watcher->lastProperty("playback-speed"), QVariant(2.0));

    // The same file again, so the reset comes from starting an item and not from a change of
    // media. It is reported before playUri returns.
    QVERIFY(m_renderer->playUri(QUrl::fromLocalFile(m_ogg), 0));
    QCOMPARE(m_watcher->lastProperty("playback-speed"), QVariant(1.0));
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->state(), UlvoRenderer::Playing, WaitMs);
    QCOMPARE(segmentRate(), 1.0);
}

void TestGstProperties::rewindPastStartPlaysOn()
{
    QVERIFY(m_renderer->playUri(QUrl::fromLocalFile(m_ogg), 0));
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->state(), UlvoRenderer::Playing, WaitMs);
    QVERIFY(m_renderer->setRendererProperty("playback-speed", -4.0));
    QCOMPARE(m_watcher->lastProperty("playback-speed"), QVariant(-4.0));
    // Nothing here sets the speed back; the renderer does so itself once the rewind has reached
    // the start.
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->lastProperty("playback-speed"), QVariant(1.0), WaitMs);
    QVERIFY(waitUntilSteady([this]() { return segmentRate() == 1.0; }));
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->state(), UlvoRenderer::Playing, WaitMs);
    // Shows that the position moves forward again, which the rate and the state alone would not
    // prove.
    QTRY_VERIFY_WITH_TIMEOUT(pipelineSeconds(m_renderer->playbin()) > 0.2, WaitMs);
    // A reversed pipeline signals its end of stream at the start of the item. That must not count
    // as completion, nor may the item be announced a second time.
    QCOMPARE(m_watcher->completed, 0);
    QCOMPARE(m_watcher->media.size(), 1);
}

void TestGstProperties::statusAnswersLater()
{
    // The spaces mean the signature is not in Qt's normalised form, and the renderer has to accept
    // it like this.
    const char* member = "1statusAnswered(QString, uint, int, QString)";
    QVERIFY(m_renderer->requestStatus(m_watcher.data(), member));
    QVERIFY(m_watcher->statuses.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->statuses.size(), 1, WaitMs);
    QCOMPARE(m_watcher->statuses.first().playlistId, QString());
    QCOMPARE(m_watcher->statuses.first().state, int(UlvoRenderer::Stopped));

    FakePlaylist playlist(FakePlaylist::Orders::Played);
    playlist.appendItem(QString(), QUrl::fromLocalFile(m_ogg));
    // Both items play the same file, so the index and this id are what tell the second from the
    // first.
    const QString second = playlist.appendItem(QString(), QUrl::fromLocalFile(m_ogg));
    QVERIFY(m_renderer->assignPlaylist(&playlist));
    // Also starts playback: no separate play call is made before waiting for Playing.
    QVERIFY(m_renderer->goToIndex(1));
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->state(), UlvoRenderer::Playing, WaitMs);
    QVERIFY(m_renderer->requestStatus(m_watcher.data(), member));
    QTRY_COMPARE_WITH_TIMEOUT(m_watcher->statuses.size(), 2, WaitMs);
    const UlvoRendererWatcher::Status status = m_watcher->statuses.last();
    QCOMPARE(status.playlistId, playlist.id());
    QCOMPARE(status.index, 1u);
    QCOMPARE(status.state, int(UlvoRenderer::Playing));
    QCOMPARE(status.objectId, second);
    // Stops playback while the playlist still exists, as it is a local and goes before the
    // renderer does.
    QVERIFY(m_renderer->stop());
}

void TestGstProperties::nameChangeIsAnnounced()
{
    QCOMPARE(m_renderer->name(), QString("UlvoGstRenderer"));
    QVERIFY(m_renderer->setRendererProperty("name", "Living room"));
    QCOMPARE(m_watcher->names, QStringList{ "Living room" });
    QCOMPARE(m_watcher->lastProperty("name"), QVariant("Living room"));
    QCOMPARE(readBack("name"), QVariant("Living room"));
    // Setting the current name again succeeds but is not announced, so the list of names stays at
    // one.
    QVERIFY(m_renderer->setRendererProperty("name", "Living room"));
    QCOMPARE(m_watcher->names.size(), 1);
}

ULVO_TEST_MAIN(TestGstProperties)
#include "tst_gst_properties.moc"
