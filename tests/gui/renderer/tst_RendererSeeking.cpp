/*
 * Checks how the playback position is polled, changed and sped up, with a fake renderer that
 * records each command as text. Every test gets a fresh harness from init(), brings the fake to
 * Playing through startPlaying(), then clicks a widget or invokes a slot by name and compares the
 * recorded calls. Position answers arrive later, so a test either runs the event loop through the
 * QTRY macros or calls deliverAnswers(). Comparing the whole call list is exact only while the
 * event loop has not run since the list was cleared, because a poll tick would add a request.
 */
#include "RendererHarness.h"

#include "FakeRenderer.h"
#include "LogCapture.h"
#include "TestEnvironment.h"

#include "UlvoMainWindow.h"
#include "UlvoRendererController.h"

#include <QAction>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// The receiving slot is part of the recorded text, and the leading 1 is the code Qt's SLOT() macro
// puts before a signature. Renaming the slot or changing its argument type changes this text too.
const char* const kPositionRequest = "requestPosition(1rendererMediaPositionChanged(uint))";

QString speedCall(const char* speed)
{
    return QStringLiteral("setRendererProperty(playback-speed,%1)").arg(QLatin1String(speed));
}

// The poll keeps ticking while a test waits for the hold delay; these look
// only at the calls a test is about.
QStringList callsStarting(const FakeRenderer* renderer, const QString& prefix)
{
    QStringList out;
    for (const QString& call : renderer->calls()) {
        if (call.startsWith(prefix))
            out << call;
    }
    return out;
}

QStringList speedCalls(const FakeRenderer* renderer)
{
    // The prefix stops after the comma, so it matches every speed, "-2", "1" and "2" alike, but no
    // other property.
    return callsStarting(renderer, QStringLiteral("setRendererProperty(playback-speed,"));
}

QStringList seekCalls(const FakeRenderer* renderer)
{
    return callsStarting(renderer, QStringLiteral("seek("));
}

} // namespace

// The position poll, seeking from the sliders, the step buttons and the Pause
// At menu, and press-and-hold fast playback.
class TestRendererSeeking : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pollRunsWhilePlaying();
    void answerAfterStopIsDropped();
    void stepButtonsSeekAndAskAtOnce_data();
    void stepButtonsSeekAndAskAtOnce();
    void sliderReleaseSeeksOnce_data();
    void sliderReleaseSeeksOnce();
    void pauseAtEntries_data();
    void pauseAtEntries();
    void holdStartsFastPlaybackUntilRelease_data();
    void holdStartsFastPlaybackUntilRelease();
    void secondPressWhileArmedStartsAtOnce();
    void shortPressOnlyArmsAndDisarms();
    void releasedHoldNeverActsForALaterPress();
    void fastPlaybackKeepsTheStoppedPollStopped();

private:
    FakeRenderer* startPlaying();
    QString musicLabel() const;

    std::unique_ptr<RendererHarness> m_h;
};

void TestRendererSeeking::init()
{
    m_h.reset(new RendererHarness);
}

void TestRendererSeeking::cleanup()
{
    const QStringList warnings = finishHarness(m_h);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

// Brings the fake to Playing with a duration of 245 seconds, which the labels show as 4:05 (4 * 60
// + 5). The calls and the log are cleared last, because reporting a state makes the controller
// send and log things of its own; the tests can then compare against exactly what they caused.
FakeRenderer* TestRendererSeeking::startPlaying()
{
    FakeRenderer* renderer = m_h->startWithRenderer();
    renderer->emitMetadataChanged(QStringLiteral("duration"), {245});
    renderer->emitStateChanged(UlvoRenderer::Playing);
    renderer->clearCalls();
    m_h->log().clear();
    return renderer;
}

QString TestRendererSeeking::musicLabel() const
{
    return m_h->widget<QLabel>("m_music_durationLabel")->text();
}

void TestRendererSeeking::pollRunsWhilePlaying()
{
    FakeRenderer* renderer = startPlaying();
    renderer->setPosition(42);
    QTimer* poll = m_h->positionTimer();
    QVERIFY(poll->isActive());
    QCOMPARE(poll->interval(), 1000);

    // One real tick asks, and the answer is shown.
    QTRY_VERIFY_WITH_TIMEOUT(renderer->callCount(QLatin1String(kPositionRequest)) >= 1, 20000);
    // The answer comes back through the event loop, which this macro keeps running while it waits.
    // Position 42 of 245 gives "0:42" over "4:05".
    QTRY_COMPARE_WITH_TIMEOUT(musicLabel(), QStringLiteral("0:42 /\n4:05"), 20000);
    QCOMPARE(m_h->widget<QSlider>("m_video_durationSlider")->value(), 42);

    renderer->emitStateChanged(UlvoRenderer::Stopped);
    QVERIFY(!poll->isActive());
}

void TestRendererSeeking::answerAfterStopIsDropped()
{
    FakeRenderer* renderer = startPlaying();
    renderer->setPosition(30);
    // Asks now instead of waiting for a tick. The answer stays pending until deliverAnswers(),
    // which lets the Stopped report slip in between the question and its answer.
    m_h->invoke("invokeGetPosition");
    renderer->emitStateChanged(UlvoRenderer::Stopped);

    RendererHarness::deliverAnswers();
    // Shows that the question really went out, so the zeros below mean a dropped answer and not a
    // missing one. Counting this one call leaves room for whatever the state change sent.
    QCOMPARE(renderer->callCount(QLatin1String(kPositionRequest)), 1);
    QCOMPARE(musicLabel(), QStringLiteral("0:00 /\n4:05"));
    QCOMPARE(m_h->widget<QSlider>("m_music_durationSlider")->value(), 0);
}

void TestRendererSeeking::stepButtonsSeekAndAskAtOnce_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("seek");
    QTest::addColumn<QString>("logLine");

    // The second argument of seek() is 1 for these steps relative to the current position; the
    // sliders below send 0 with an absolute one.
    QTest::newRow("music back") << "m_music_seekBackButton" << "seek(-10,1)"
                                << "void UlvoRendererController::seekBack()";
    QTest::newRow("video back") << "m_video_seekBackButton" << "seek(-10,1)"
                                << "void UlvoRendererController::seekBack()";
    QTest::newRow("music forward") << "m_music_seekForwButton" << "seek(10,1)"
                                   << "void UlvoRendererController::seekForw()";
    QTest::newRow("video forward") << "m_video_seekForwButton" << "seek(10,1)"
                                   << "void UlvoRendererController::seekForw()";
}

void TestRendererSeeking::stepButtonsSeekAndAskAtOnce()
{
    QFETCH(QString, button);
    QFETCH(QString, seek);
    QFETCH(QString, logLine);

    FakeRenderer* renderer = startPlaying();
    renderer->setPosition(75);
    m_h->widget<QToolButton>(qPrintable(button))->click();

    // The order matters: asking before the seek would bring back the old position. Asking at once
    // also spares the user a wait of up to one poll interval.
    QCOMPARE(renderer->calls(), (QStringList{seek, QLatin1String(kPositionRequest)}));
    QVERIFY(m_h->log().contains(logLine));
    RendererHarness::deliverAnswers();
    // The fake keeps the position it was given whatever the seek says, so 75 shows as 1:15 for the
    // back and forward rows alike.
    QCOMPARE(musicLabel(), QStringLiteral("1:15 /\n4:05"));
}

void TestRendererSeeking::sliderReleaseSeeksOnce_data()
{
    QTest::addColumn<QString>("slider");
    QTest::newRow("music") << "m_music_durationSlider";
    QTest::newRow("video") << "m_video_durationSlider";
}

void TestRendererSeeking::sliderReleaseSeeksOnce()
{
    QFETCH(QString, slider);

    FakeRenderer* renderer = startPlaying();
    auto* control = m_h->widget<QSlider>(qPrintable(slider));
    // Stands in for a drag: releasing with setSliderDown(false) emits sliderReleased. setValue()
    // clamps to the slider's range, so 100 gets through only if the duration has widened it; the
    // QSlider default maximum is 99.
    control->setSliderDown(true);
    control->setValue(100);
    control->setSliderDown(false);

    // The value unchanged, absolute, and no position request after it.
    QCOMPARE(renderer->calls(), QStringList{"seek(100,0)"});
    // One log line for the whole drag shows that the value change made while the slider was down
    // did not seek as well.
    QCOMPARE(m_h->log().count(QStringLiteral("void UlvoRendererController::seek(int)")), 1);
}

void TestRendererSeeking::pauseAtEntries_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<uint>("seconds");

    // The window's own suite covers each entry's number; these two show the
    // number arriving unchanged at the renderer.
    QTest::newRow("0 sec") << "m_action0_sec" << 0u;
    // The u suffix is needed: a value's type has to match its column's, and a plain 10 would be an
    // int in a uint column.
    QTest::newRow("10 sec") << "m_action10_sec" << 10u;
}

void TestRendererSeeking::pauseAtEntries()
{
    QFETCH(QString, entry);
    QFETCH(uint, seconds);

    FakeRenderer* renderer = startPlaying();
    m_h->widget<QAction>(qPrintable(entry))->trigger();

    QCOMPARE(renderer->calls(), QStringList{QStringLiteral("pauseAt(%1)").arg(seconds)});
    QVERIFY(m_h->log().contains(QStringLiteral("UlvoRendererController::pauseAt(%1)").arg(seconds)));
}

void TestRendererSeeking::holdStartsFastPlaybackUntilRelease_data()
{
    QTest::addColumn<QByteArray>("press");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QString>("swallowed");

    // The last column names the button whose click is swallowed after the hold. One row takes it
    // from the music tab and the other from the video tab, so both tabs are covered.
    QTest::newRow("rewind") << QByteArray("startFastRewind") << speedCall("-2")
                            << "m_music_seekBackButton";
    QTest::newRow("forward") << QByteArray("startFastForward") << speedCall("2")
                             << "m_video_seekForwButton";
}

void TestRendererSeeking::holdStartsFastPlaybackUntilRelease()
{
    QFETCH(QByteArray, press);
    QFETCH(QString, speed);
    QFETCH(QString, swallowed);

    FakeRenderer* renderer = startPlaying();
    QTimer* poll = m_h->positionTimer();

    m_h->invoke(press.constData());
    // Armed only: nothing sent yet.
    QVERIFY(m_h->holdTimer()->isActive());
    // The hold delay, 700 ms, is shorter than the normal poll interval of 1000 ms.
    QCOMPARE(m_h->holdTimer()->interval(), 700);
    QCOMPARE(renderer->calls(), QStringList());
    QCOMPARE(poll->interval(), 1000);

    QTRY_COMPARE_WITH_TIMEOUT(speedCalls(renderer), QStringList{speed}, 20000);
    // During fast playback the position is asked for twice as often, every 500 ms instead of 1000.
    QCOMPARE(poll->interval(), 500);
    QVERIFY(poll->isActive());

    renderer->clearCalls();
    m_h->invoke("stopFastPlayback");
    // Release returns to normal speed with "1" and sends nothing else. The whole list can be
    // compared because nothing runs the event loop after clearCalls().
    QCOMPARE(renderer->calls(), QStringList{speedCall("1")});
    QCOMPARE(poll->interval(), 1000);
    QVERIFY(poll->isActive());

    // The click the release produces is swallowed; the next one steps.
    renderer->clearCalls();
    m_h->widget<QToolButton>(qPrintable(swallowed))->click();
    QCOMPARE(renderer->calls(), QStringList());
    // In both rows this is the music back button, even where the swallowed click was on video
    // forward. A single click uses up the swallowing, whichever button gets the next one.
    m_h->widget<QToolButton>("m_music_seekBackButton")->click();
    // Filtered to seeks because a step also sends a position request.
    QCOMPARE(seekCalls(renderer), QStringList{"seek(-10,1)"});
}

void TestRendererSeeking::secondPressWhileArmedStartsAtOnce()
{
    FakeRenderer* renderer = startPlaying();
    // The first press arms the hold timer, and the second finds it armed and starts without
    // waiting out the 700 ms. No event loop runs here, so the timer itself cannot have sent the
    // speed.
    m_h->invoke("startFastForward");
    m_h->invoke("startFastForward");

    QCOMPARE(renderer->calls(), QStringList{speedCall("2")});
    QCOMPARE(m_h->positionTimer()->interval(), 500);
    // Fast playback runs; nothing is left pending to send the speed again.
    QVERIFY(!m_h->holdTimer()->isActive());
}

void TestRendererSeeking::shortPressOnlyArmsAndDisarms()
{
    FakeRenderer* renderer = startPlaying();
    m_h->invoke("startFastRewind");
    m_h->invoke("stopFastPlayback");

    QVERIFY(!m_h->holdTimer()->isActive());
    QCOMPARE(renderer->calls(), QStringList());
    QCOMPARE(m_h->positionTimer()->interval(), 1000);
    // Fast playback did not start, so the click that follows the short press has to step and not
    // be swallowed.
    m_h->widget<QToolButton>("m_music_seekBackButton")->click();
    QCOMPARE(seekCalls(renderer), QStringList{"seek(-10,1)"});
}

void TestRendererSeeking::releasedHoldNeverActsForALaterPress()
{
    FakeRenderer* renderer = startPlaying();
    // Rewind pressed and released quickly, then forward pressed and held:
    // only forward may start, and only once its own delay has passed.
    m_h->invoke("startFastRewind");
    m_h->invoke("stopFastPlayback");
    m_h->invoke("startFastForward");

    QTRY_VERIFY_WITH_TIMEOUT(!speedCalls(renderer).isEmpty(), 20000);
    // Had the timer armed by the rewind press survived its release, "-2" would be in this list,
    // ahead of the "2" or in its place.
    QCOMPARE(speedCalls(renderer), QStringList{speedCall("2")});
}

void TestRendererSeeking::fastPlaybackKeepsTheStoppedPollStopped()
{
    FakeRenderer* renderer = startPlaying();
    renderer->emitStateChanged(UlvoRenderer::Stopped);
    QTimer* poll = m_h->positionTimer();
    QVERIFY(!poll->isActive());

    m_h->invoke("startFastForward");
    m_h->invoke("startFastForward");
    // The interval changes even on a stopped timer, since QTimer::setInterval() does not start
    // one. Code that used start(500) here would set a stopped renderer's poll running, which the
    // next check would catch.
    QCOMPARE(poll->interval(), 500);
    QVERIFY(!poll->isActive());
    m_h->invoke("stopFastPlayback");
    QCOMPARE(poll->interval(), 1000);
    QVERIFY(!poll->isActive());
}

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp; without it the
// class's meta-object code is not linked in.
ULVO_TEST_MAIN(TestRendererSeeking)
#include "tst_RendererSeeking.moc"
