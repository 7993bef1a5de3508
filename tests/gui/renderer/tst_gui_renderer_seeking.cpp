/*
 * Checks how the playback position is polled and shown, and how sliders, step buttons, the Pause
 * At menu and held buttons turn into calls on a FakeRenderer. Most tests begin with startPlaying,
 * which leaves a playing renderer with an empty call list and log. They then act through slots,
 * widget calls or real mouse events and compare the recorded calls with both timers: the position
 * poll and the hold delay. Answers to position requests arrive only when events are processed, so
 * the tests choose when to deliver them. Tests that wait on a real timer filter the calls, because
 * the poll adds its own.
 */
#include "RendererHarness.h"

#include "FakeRenderer.h"
#include "LogCapture.h"
#include "TestEnvironment.h"

#include "UlvoMainWindow.h"
#include "UlvoRendererController.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

#include <memory>

namespace {

// The 1 before the slot's name is what Qt's SLOT() macro puts there; it is part of the recorded
// text and must stay.
const char* const kPositionRequest = "requestPosition(1rendererMediaPositionChanged(uint))";

// Builds the text the fake records for a speed: speedCall("-2") gives
// setRendererProperty(playback-speed,-2).
QString speedCall(const char* speed)
{
    return QStringLiteral("setRendererProperty(playback-speed,%1)").arg(QLatin1String(speed));
}

// The poll keeps ticking while a test waits for the hold delay; these look
// only at the calls a test is about.
QStringList callsStarting(const FakeRenderer* renderer, const QString& prefix)
{
    // The calls keep their order, so a test can still check that the fast speed came before the
    // normal one.
    QStringList out;
    for (const QString& call : renderer->calls()) {
        if (call.startsWith(prefix))
            out << call;
    }
    return out;
}

// The prefix ends after the comma, so it matches any speed but no other property.
QStringList speedCalls(const FakeRenderer* renderer)
{
    return callsStarting(renderer, QStringLiteral("setRendererProperty(playback-speed,"));
}

// Leaves out the position request that follows a step, as well as the poll's.
QStringList seekCalls(const FakeRenderer* renderer)
{
    return callsStarting(renderer, QStringLiteral("seek("));
}

// The mouse as a user's reaches the window: through the window system, so the
// widget pressed keeps the grab and gets the moves and the release. A null
// position is the widget's centre.
QPoint inWindow(QWidget* widget, const QPoint& pos)
{
    const QPoint local = pos.isNull() ? widget->rect().center() : pos;
    // Goes by way of global coordinates, because the window handle knows nothing of the widgets
    // inside it. The window must have been shown, or it has no handle yet.
    return widget->window()->windowHandle()->mapFromGlobal(widget->mapToGlobal(local));
}

void pressAt(QWidget* widget, const QPoint& pos = QPoint())
{
    // Sent to the window and not to the widget, so Qt itself picks the widget under the point. A
    // widget on a hidden tab would not get the press.
    QTest::mousePress(widget->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      inWindow(widget, pos));
}

void moveTo(QWidget* widget, const QPoint& pos)
{
    // Counts as a drag only between pressAt and releaseAt, while the widget holds the grab.
    QTest::mouseMove(widget->window()->windowHandle(), inWindow(widget, pos));
}

void releaseAt(QWidget* widget, const QPoint& pos = QPoint())
{
    QTest::mouseRelease(widget->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                        inWindow(widget, pos));
}

// Where the slider draws its handle, as its style places it.
QPoint handleCentre(const QSlider* slider)
{
    // The slider's own way to fill this option is protected, so the fields the style needs to
    // place the handle are copied by hand. The result is in the slider's coordinates, as inWindow
    // expects.
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    option.upsideDown = slider->invertedAppearance();
    // initFrom knows only the general widget state, so the orientation flag has to be added here
    // for styles that go by it.
    if (slider->orientation() == Qt::Horizontal)
        option.state |= QStyle::State_Horizontal;
    return slider->style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
        .center();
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
    void heldSliderKeepsTheUsersValue_data();
    void heldSliderKeepsTheUsersValue();
    void pauseAtEntries_data();
    void pauseAtEntries();
    void holdStartsFastPlaybackUntilRelease_data();
    void holdStartsFastPlaybackUntilRelease();
    void secondPressWhileArmedStartsAtOnce();
    void shortPressOnlyArmsAndDisarms();
    void releasedHoldNeverActsForALaterPress();
    void fastPlaybackKeepsTheStoppedPollStopped();
    void seekButtonHeldPlaysFastUntilReleased_data();
    void seekButtonHeldPlaysFastUntilReleased();
    void shortClickStepsOnce_data();
    void shortClickStepsOnce();
    void holdReleasedAtOnceLeavesNothingArmed();
    void errorLogOpeningEndsTheHold();
    void errorLogOpeningReleasesTheSlider();

private:
    FakeRenderer* startPlaying();
    // The renderer's refusal of a speed, as the error log shows it (modal).
    QString refuseSpeed(FakeRenderer* renderer);
    // Shows the tab of a seek button's row ("m_video_..." lies on the second).
    QToolButton* seekButton(const QString& name);
    QString musicLabel() const;

    // New for each data row; startPlaying and the other helpers work on it, so they can only be
    // used between init and cleanup.
    std::unique_ptr<RendererHarness> m_h;
};

void TestRendererSeeking::init()
{
    m_h.reset(new RendererHarness);
}

void TestRendererSeeking::cleanup()
{
    // Runs after each row, failed or not, and turns whatever finishHarness returns into a failure
    // with one entry per line.
    const QStringList warnings = finishHarness(m_h);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

FakeRenderer* TestRendererSeeking::startPlaying()
{
    FakeRenderer* renderer = m_h->startWithRenderer();
    // The duration gives the sliders their range and the labels their second half: 245 seconds is
    // 4 * 60 + 5, shown as 4:05.
    renderer->emitMetadataChanged(QStringLiteral("duration"), { 245 });
    renderer->emitStateChanged(UlvoRenderer::Playing);
    // Start-up and the change to Playing leave calls and log lines of their own. Clearing both
    // here lets the tests compare whole lists.
    renderer->clearCalls();
    m_h->log().clear();
    return renderer;
}

QString TestRendererSeeking::refuseSpeed(FakeRenderer* renderer)
{
    // emitError comes back while the log is still open, so the log is modal without blocking the
    // caller. That is why it can be read and closed from here.
    renderer->emitError(UlvoError(UlvoError::PlaybackSpeedNotSupported,
                                  QStringLiteral("The stream does not play at speed 2")));
    auto* log = m_h->window()->findChild<QDialog*>(QStringLiteral("RendererErrorLogDialog"));
    // QVERIFY returns without a value and cannot be used in a function that returns a string. The
    // problem is handed back as text, which then fails the caller's comparison.
    if (!log || QApplication::activeModalWidget() != log)
        return QStringLiteral("the error log is not the modal window");
    // Read before accept(), while the log is still open.
    const QString text = log->findChild<QTextEdit*>()->toPlainText();
    log->accept();
    return text;
}

QToolButton* TestRendererSeeking::seekButton(const QString& name)
{
    // Mouse events reach only what is visible, so the button's tab is brought to the front first:
    // index 1 for the video row, 0 for the music row.
    const bool onVideoTab = name.startsWith(QLatin1String("m_video_"));
    m_h->widget<QTabWidget>("m_tabs")->setCurrentIndex(onVideoTab ? 1 : 0);
    return m_h->widget<QToolButton>(qPrintable(name));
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
    QTRY_COMPARE_WITH_TIMEOUT(musicLabel(), QStringLiteral("0:42 /\n4:05"), 20000);
    // The label read above is on the music tab and this slider on the video tab, so one answer has
    // to update both.
    QCOMPARE(m_h->widget<QSlider>("m_video_durationSlider")->value(), 42);

    renderer->emitStateChanged(UlvoRenderer::Stopped);
    QVERIFY(!poll->isActive());
}

void TestRendererSeeking::answerAfterStopIsDropped()
{
    FakeRenderer* renderer = startPlaying();
    renderer->setPosition(30);
    // Asks while still playing; the answer is pending when the stop comes in.
    m_h->invoke("invokeGetPosition");
    renderer->emitStateChanged(UlvoRenderer::Stopped);

    RendererHarness::deliverAnswers();
    // Shows that a request was really made, so the zero below means its answer was dropped and not
    // that nobody asked.
    QCOMPARE(renderer->callCount(QLatin1String(kPositionRequest)), 1);
    // Stopping resets the position but keeps the duration.
    QCOMPARE(musicLabel(), QStringLiteral("0:00 /\n4:05"));
    QCOMPARE(m_h->widget<QSlider>("m_music_durationSlider")->value(), 0);
}

void TestRendererSeeking::stepButtonsSeekAndAskAtOnce_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("seek");
    QTest::addColumn<QString>("logLine");

    // Back and forward differ only in the sign of the first argument. The second is 1 for steps,
    // while a slider's absolute seek has 0.
    QTest::newRow("music back") << "m_music_seekBackButton"
                                << "seek(-10,1)"
                                << "void UlvoRendererController::seekBack()";
    QTest::newRow("video back") << "m_video_seekBackButton"
                                << "seek(-10,1)"
                                << "void UlvoRendererController::seekBack()";
    QTest::newRow("music forward") << "m_music_seekForwButton"
                                   << "seek(10,1)"
                                   << "void UlvoRendererController::seekForw()";
    QTest::newRow("video forward") << "m_video_seekForwButton"
                                   << "seek(10,1)"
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

    // The position is asked for right after the seek, without waiting for the next tick. The whole
    // list can be compared because no event loop has run since startPlaying.
    QCOMPARE(renderer->calls(), (QStringList{ seek, QLatin1String(kPositionRequest) }));
    QVERIFY(m_h->log().contains(logLine));
    RendererHarness::deliverAnswers();
    // 75 seconds is one minute and 15 seconds.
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
    // setSliderDown emits sliderPressed and sliderReleased as a drag would, so no mouse is needed.
    // The value changes in between and must not cause a seek; only the release does.
    control->setSliderDown(true);
    control->setValue(100);
    control->setSliderDown(false);

    // The value unchanged, absolute, and no position request after it.
    QCOMPARE(renderer->calls(), QStringList{ "seek(100,0)" });
    QCOMPARE(m_h->log().count(QStringLiteral("void UlvoRendererController::seek(int)")), 1);
}

void TestRendererSeeking::heldSliderKeepsTheUsersValue_data()
{
    QTest::addColumn<QString>("slider");
    QTest::addColumn<QString>("otherSlider");
    QTest::addColumn<int>("tab");
    QTest::newRow("music") << "m_music_durationSlider"
                           << "m_video_durationSlider" << 0;
    QTest::newRow("video") << "m_video_durationSlider"
                           << "m_music_durationSlider" << 1;
}

// Drag the handle, hold it while the poll's answers come in, release: the
// seek goes where the user put the handle, not to the position polled.
void TestRendererSeeking::heldSliderKeepsTheUsersValue()
{
    QFETCH(QString, slider);
    QFETCH(QString, otherSlider);
    QFETCH(int, tab);

    FakeRenderer* renderer = startPlaying();
    // The slider has to be on the visible tab before its handle is located and pressed.
    m_h->widget<QTabWidget>("m_tabs")->setCurrentIndex(tab);
    auto* held = m_h->widget<QSlider>(qPrintable(slider));
    const QPoint grip = handleCentre(held);
    const QPoint dropped = grip + QPoint(90, 0);
    pressAt(held, grip);
    // Proves that the press caught the handle; a press beside it would not hold the slider down.
    QVERIFY(held->isSliderDown());
    moveTo(held, dropped);
    const int chosen = held->value();
    // The drag must have moved well away from 5, the position polled next, or the checks below
    // could not tell the two apart.
    QVERIFY2(chosen > 20, qPrintable(QString::number(chosen)));

    renderer->setPosition(5);
    // Two answers in a row, so a slider that resisted only the first one would still be caught.
    for (int answer = 0; answer < 2; ++answer) {
        m_h->invoke("invokeGetPosition");
        RendererHarness::deliverAnswers();
    }
    QCOMPARE(musicLabel(), QStringLiteral("0:05 /\n4:05"));
    QCOMPARE(held->value(), chosen);
    // Only the held slider is left alone; the label and the slider on the other tab go on
    // following the position.
    QCOMPARE(m_h->widget<QSlider>(qPrintable(otherSlider))->value(), 5);

    // The two position requests made during the hold are dropped, so the release must account for
    // the single call compared below.
    renderer->clearCalls();
    releaseAt(held, dropped);
    QVERIFY(!held->isSliderDown());
    QCOMPARE(renderer->calls(), QStringList{ QStringLiteral("seek(%1,0)").arg(chosen) });

    // Let go, the slider follows the position again.
    renderer->setPosition(7);
    m_h->invoke("invokeGetPosition");
    RendererHarness::deliverAnswers();
    QCOMPARE(held->value(), 7);
}

void TestRendererSeeking::pauseAtEntries_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<uint>("seconds");

    // The window's own suite covers each entry's number; these two show the
    // number arriving unchanged at the renderer.
    QTest::newRow("0 sec") << "m_action0_sec" << 0u;
    QTest::newRow("10 sec") << "m_action10_sec" << 10u;
}

void TestRendererSeeking::pauseAtEntries()
{
    QFETCH(QString, entry);
    QFETCH(uint, seconds);

    FakeRenderer* renderer = startPlaying();
    m_h->widget<QAction>(qPrintable(entry))->trigger();

    // Exactly one call, with the number as it stands in the menu entry.
    QCOMPARE(renderer->calls(), QStringList{ QStringLiteral("pauseAt(%1)").arg(seconds) });
    QVERIFY(
        m_h->log().contains(QStringLiteral("UlvoRendererController::pauseAt(%1)").arg(seconds)));
}

void TestRendererSeeking::holdStartsFastPlaybackUntilRelease_data()
{
    QTest::addColumn<QByteArray>("press");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QString>("swallowed");

    // The slots are invoked directly, so the click on the last column's button stands for the one
    // a real release would make. The two rows cover one button of each tab.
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
    QCOMPARE(m_h->holdTimer()->interval(), 700);
    QCOMPARE(renderer->calls(), QStringList());
    QCOMPARE(poll->interval(), 1000);

    // Waits for the hold timer to fire. The list is filtered because the poll may tick during the
    // same wait.
    QTRY_COMPARE_WITH_TIMEOUT(speedCalls(renderer), QStringList{ speed }, 20000);
    // The poll runs twice as often during fast playback, 500 ms instead of 1000.
    QCOMPARE(poll->interval(), 500);
    QVERIFY(poll->isActive());

    renderer->clearCalls();
    m_h->invoke("stopFastPlayback");
    // No events are processed between clearing and stopping, so the whole list can be compared:
    // the return to speed 1 is the only call.
    QCOMPARE(renderer->calls(), QStringList{ speedCall("1") });
    QCOMPARE(poll->interval(), 1000);
    QVERIFY(poll->isActive());

    // The click the release produces is swallowed; the next one steps.
    renderer->clearCalls();
    m_h->widget<QToolButton>(qPrintable(swallowed))->click();
    QCOMPARE(renderer->calls(), QStringList());
    m_h->widget<QToolButton>("m_music_seekBackButton")->click();
    QCOMPARE(seekCalls(renderer), QStringList{ "seek(-10,1)" });
}

void TestRendererSeeking::secondPressWhileArmedStartsAtOnce()
{
    FakeRenderer* renderer = startPlaying();
    // No event loop runs between the two calls, so the 700 ms timer cannot have fired. The speed
    // has to come from the second press itself.
    m_h->invoke("startFastForward");
    m_h->invoke("startFastForward");

    QCOMPARE(renderer->calls(), QStringList{ speedCall("2") });
    QCOMPARE(m_h->positionTimer()->interval(), 500);
    // Fast playback runs; nothing is left pending to send the speed again.
    QVERIFY(!m_h->holdTimer()->isActive());
}

void TestRendererSeeking::shortPressOnlyArmsAndDisarms()
{
    FakeRenderer* renderer = startPlaying();
    m_h->invoke("startFastRewind");
    m_h->invoke("stopFastPlayback");

    // Ending a press that was only armed stops the timer and sends nothing, not even speed 1,
    // since the speed was never changed.
    QVERIFY(!m_h->holdTimer()->isActive());
    QCOMPARE(renderer->calls(), QStringList());
    QCOMPARE(m_h->positionTimer()->interval(), 1000);
    // No fast playback ran, so this click must not be swallowed.
    m_h->widget<QToolButton>("m_music_seekBackButton")->click();
    QCOMPARE(seekCalls(renderer), QStringList{ "seek(-10,1)" });
}

void TestRendererSeeking::releasedHoldNeverActsForALaterPress()
{
    FakeRenderer* renderer = startPlaying();
    // Rewind pressed and released quickly, then forward pressed and held:
    // only forward may start, and only once its own delay has passed.
    m_h->invoke("startFastRewind");
    m_h->invoke("stopFastPlayback");
    m_h->invoke("startFastForward");

    // Waits for the first speed that is sent. Had the rewind's delay survived its release, -2
    // would show up here ahead of 2.
    QTRY_VERIFY_WITH_TIMEOUT(!speedCalls(renderer).isEmpty(), 20000);
    QCOMPARE(speedCalls(renderer), QStringList{ speedCall("2") });
}

void TestRendererSeeking::fastPlaybackKeepsTheStoppedPollStopped()
{
    FakeRenderer* renderer = startPlaying();
    renderer->emitStateChanged(UlvoRenderer::Stopped);
    QTimer* poll = m_h->positionTimer();
    QVERIFY(!poll->isActive());

    // The second call starts fast playback at once, so the interval changes without any waiting.
    m_h->invoke("startFastForward");
    m_h->invoke("startFastForward");
    QCOMPARE(poll->interval(), 500);
    // Changing the interval must not start the timer: starting it with the new interval instead
    // would set a stopped poll going again. The same holds on the way back to 1000.
    QVERIFY(!poll->isActive());
    m_h->invoke("stopFastPlayback");
    QCOMPARE(poll->interval(), 1000);
    QVERIFY(!poll->isActive());
}

void TestRendererSeeking::seekButtonHeldPlaysFastUntilReleased_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("speed");
    QTest::newRow("music back") << "m_music_seekBackButton" << speedCall("-2");
    QTest::newRow("music forward") << "m_music_seekForwButton" << speedCall("2");
    QTest::newRow("video back") << "m_video_seekBackButton" << speedCall("-2");
    QTest::newRow("video forward") << "m_video_seekForwButton" << speedCall("2");
}

// Held past the delay, a seek button plays fast until the release, and the
// release makes no step of its own.
void TestRendererSeeking::seekButtonHeldPlaysFastUntilReleased()
{
    QFETCH(QString, button);
    QFETCH(QString, speed);

    FakeRenderer* renderer = startPlaying();
    QToolButton* seek = seekButton(button);
    pressAt(seek);
    // The press has only armed the delay; no speed may be sent before it has passed.
    QVERIFY(m_h->holdTimer()->isActive());
    QCOMPARE(speedCalls(renderer), QStringList());

    QTRY_COMPARE_WITH_TIMEOUT(speedCalls(renderer), QStringList{ speed }, 20000);
    QCOMPARE(m_h->positionTimer()->interval(), 500);
    releaseAt(seek);

    // The release sends normal speed once, after the fast one. The empty seek list below shows
    // that the click made by this same release was swallowed.
    QCOMPARE(speedCalls(renderer), (QStringList{ speed, speedCall("1") }));
    QCOMPARE(m_h->positionTimer()->interval(), 1000);
    QCOMPARE(seekCalls(renderer), QStringList());
}

void TestRendererSeeking::shortClickStepsOnce_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("step");
    QTest::newRow("music back") << "m_music_seekBackButton"
                                << "seek(-10,1)";
    QTest::newRow("video forward") << "m_video_seekForwButton"
                                   << "seek(10,1)";
}

void TestRendererSeeking::shortClickStepsOnce()
{
    QFETCH(QString, button);
    QFETCH(QString, step);

    FakeRenderer* renderer = startPlaying();
    QToolButton* seek = seekButton(button);
    pressAt(seek);
    releaseAt(seek);

    // A press and release within the delay leaves the click alone, so it makes exactly one step.
    // The position request that comes with it is filtered out.
    QCOMPARE(seekCalls(renderer), QStringList{ step });
    // Disarmed: the hold delay cannot start fast playback any more.
    QVERIFY(!m_h->holdTimer()->isActive());
    QCOMPARE(speedCalls(renderer), QStringList());
    QCOMPARE(m_h->positionTimer()->interval(), 1000);
}

// Released the moment fast playback starts: normal speed at once, no step,
// and the next press starts from the beginning (armed, not fast).
void TestRendererSeeking::holdReleasedAtOnceLeavesNothingArmed()
{
    FakeRenderer* renderer = startPlaying();
    QToolButton* seek = seekButton(QStringLiteral("m_music_seekForwButton"));
    pressAt(seek);
    // Ends as soon as the speed is sent, so the release follows the start of fast playback as
    // closely as the test can manage.
    QTRY_VERIFY_WITH_TIMEOUT(!speedCalls(renderer).isEmpty(), 20000);
    releaseAt(seek);
    QCOMPARE(speedCalls(renderer), (QStringList{ speedCall("2"), speedCall("1") }));
    QCOMPARE(seekCalls(renderer), QStringList());

    renderer->clearCalls();
    // Both leftovers of the first hold would show here: a flag still swallowing clicks would lose
    // the step, and one still marking the press as armed would start fast playback at once.
    pressAt(seek);
    QVERIFY(m_h->holdTimer()->isActive());
    QCOMPARE(speedCalls(renderer), QStringList());
    releaseAt(seek);
    QCOMPARE(seekCalls(renderer), QStringList{ "seek(10,1)" });
    QCOMPARE(speedCalls(renderer), QStringList());
}

// The renderer refuses the speed and its error log opens, modal, while the
// button is still held: the release the window no longer gets must not leave
// fast playback running or the next click swallowed.
void TestRendererSeeking::errorLogOpeningEndsTheHold()
{
    FakeRenderer* renderer = startPlaying();
    QToolButton* seek = seekButton(QStringLiteral("m_music_seekForwButton"));
    pressAt(seek);
    QTRY_VERIFY_WITH_TIMEOUT(!speedCalls(renderer).isEmpty(), 20000);

    // The log shows the code and its general text, not the message passed with the error. By the
    // time this returns, the log has been opened and closed again.
    QCOMPARE(refuseSpeed(renderer), QStringLiteral("Code 15, Playback speed not supported"));
    QVERIFY(!seek->isDown());
    // Normal speed was sent without any release from the mouse; the opening of the log has ended
    // the hold.
    QCOMPARE(speedCalls(renderer), (QStringList{ speedCall("2"), speedCall("1") }));
    QCOMPARE(m_h->positionTimer()->interval(), 1000);
    QCOMPARE(seekCalls(renderer), QStringList());
    // The user's own release, once the log is closed, finds nothing to end.
    releaseAt(seek);
    // A late release must not turn into a step, because the button is no longer down.
    QCOMPARE(seekCalls(renderer), QStringList());

    renderer->clearCalls();
    // An ordinary click afterwards steps once, which shows that no swallowing was left over from
    // the interrupted hold.
    pressAt(seek);
    releaseAt(seek);
    QCOMPARE(seekCalls(renderer), QStringList{ "seek(10,1)" });
    QCOMPARE(speedCalls(renderer), QStringList());
}

void TestRendererSeeking::errorLogOpeningReleasesTheSlider()
{
    FakeRenderer* renderer = startPlaying();
    auto* held = m_h->widget<QSlider>("m_music_durationSlider");
    const QPoint grip = handleCentre(held);
    pressAt(held, grip);
    moveTo(held, grip + QPoint(90, 0));
    // Remembered before the log opens, since this is where the seek has to go.
    const int chosen = held->value();

    QVERIFY(!refuseSpeed(renderer).isEmpty());
    QVERIFY(!held->isSliderDown());
    // Losing the mouse counts as letting go: one seek to the chosen value, as with a normal
    // release.
    QCOMPARE(seekCalls(renderer), QStringList{ QStringLiteral("seek(%1,0)").arg(chosen) });
    renderer->setPosition(3);
    m_h->invoke("invokeGetPosition");
    RendererHarness::deliverAnswers();
    // If the slider still counted as held, it would ignore this answer and stay at the chosen
    // value.
    QCOMPARE(held->value(), 3);
}

// The slots of the class above are found through its moc output, which is included after it.
ULVO_TEST_MAIN(TestRendererSeeking)
#include "tst_gui_renderer_seeking.moc"
