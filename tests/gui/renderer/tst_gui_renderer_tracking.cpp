/*
 * Checks how a controller follows renderers as they arrive, leave, get renamed or are chosen in
 * the combo box. A test announces fake renderers through the harness, before or after start(), and
 * then compares the calls each fake recorded, the log lines and the state of the widgets. The
 * helpers at the top build the expected call texts, and the tests join them in the sequence their
 * path uses: start-up passes the window id before asking for properties, while a switch asks for
 * properties first. Recorded calls or log lines are cleared just before a step that is to be
 * judged alone.
 */
#include "RendererHarness.h"

#include "FakeRenderer.h"
#include "LogCapture.h"
#include "ModalDialogCloser.h"
#include "TestEnvironment.h"

#include "UlvoGUIMain.h"
#include "UlvoMainWindow.h"
#include "UlvoRegistry.h"
#include "UlvoRenderRectangle.h"
#include "UlvoRendererController.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// pendingPlayback() passes both constants to the hub and also builds its expected call text from
// them, so they can be changed here without touching that test.
const char* const kPlayList = "http://127.0.0.1/list.pls";
const char* const kPlsType = "audio/x-scpls";

// Gives index 0 the id "renderer-0". Tests announce, choose and withdraw by the same index, so the
// position in a test's list is enough to find the id again.
QString uuidAt(int i)
{
    return QStringLiteral("renderer-%1").arg(i);
}

// The order matters, because callers compare whole call lists: the window id comes before
// autopaint. The id is written in decimal, as in setRendererProperty(xid,42) for 42.
QStringList takeIntoUseCalls(uint xid)
{
    return {
        QStringLiteral("setRendererProperty(xid,%1)").arg(xid),
        QStringLiteral("setRendererProperty(autopaint,false)"),
    };
}

// The forced Stopped of a switch is applied while the old renderer is still
// current, so it is the one that gets the rectangle.
QString rectangleCall(UlvoMainWindow* window)
{
    // The rectangle is read when the expectation is built, not when the renderer was told. The
    // window must therefore keep its geometry between the switch and the comparison.
    return QStringLiteral("setRendererProperty(render-rectangle,%1)")
        .arg(UlvoRenderRectangle::propertyText(window->videoRectangle()));
}

// The leading 1 in the slot texts is the code Qt's SLOT() macro puts before a signature. It
// belongs to the recorded text and must stay for the comparison to match.
QStringList propertyRequests()
{
    return {
        QStringLiteral(
            "requestRendererProperty(volume,1rendererPropertyChanged(QString,QVariant))"),
        QStringLiteral("requestRendererProperty(current-frame-on-pause,"
                       "1rendererPropertyChanged(QString,QVariant))"),
    };
}

} // namespace

// Which renderer is current, how the combo lists them, and what each one is
// told when it is taken into use, dropped or switched away from.
class TestRendererTracking : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startUpListsAllAndTakesTheFirst_data();
    void startUpListsAllAndTakesTheFirst();
    void startUpWiresBeforeTheWindowReachesIt();
    void statusAnswerAppliesTheState();
    void firstArrivalInEmptyComboBecomesCurrent();
    void unnamedArrivalCountsItself();
    void unknownArrivalIsListedOnly();
    void removingTheCurrentDropsItWithoutStopping();
    void removingTheLastLeavesCommandsIdle();
    void destroyedCurrentRendererIsNeverTouched();
    void switchDetachesTheOldRenderer();
    void switchToTheSameRendererAttachesOnce();
    void switchToUnknownUuidLeavesNone();
    void renameReachesTheCombo_data();
    void renameReachesTheCombo();
    void pendingPlayback_data();
    void pendingPlayback();

private:
    // Qt Test runs init() and cleanup() around each data row as well as each plain test, so every
    // row works on a harness of its own.
    std::unique_ptr<RendererHarness> m_h;
};

void TestRendererTracking::init()
{
    m_h.reset(new RendererHarness);
}

// Ends the harness and fails the test that has just run if warnings are left over, printing them
// one per line. A test can therefore fail here although its own checks passed.
void TestRendererTracking::cleanup()
{
    const QStringList warnings = finishHarness(m_h);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

// An unnamed renderer is listed as "empty" plus a number. At start-up that number is the total of
// renderers present, not the entry's position: in the "mixed" row the unnamed one is second of
// three and still reads "empty 3", and three unnamed ones all read the same.
void TestRendererTracking::startUpListsAllAndTakesTheFirst_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("listed");

    QTest::newRow("none") << QStringList() << QStringList();
    QTest::newRow("one") << QStringList{ "Alpha" } << QStringList{ "Alpha" };
    QTest::newRow("empty 3") << QStringList{ "", "", "" }
                             << QStringList{ "empty 3", "empty 3", "empty 3" };
    QTest::newRow("mixed") << QStringList{ "Alpha", "", "Gamma" }
                           << QStringList{ "Alpha", "empty 3", "Gamma" };
}

void TestRendererTracking::startUpListsAllAndTakesTheFirst()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, listed);

    // The renderers are announced before start(), so the controller meets them while it is being
    // set up and not as later arrivals. The list keeps the announcing order, which is also the
    // expected combo order.
    QList<FakeRenderer*> renderers;
    for (int i = 0; i < names.size(); ++i)
        renderers << m_h->announce(uuidAt(i), names.at(i));
    m_h->start();

    QCOMPARE(m_h->rendererComboTexts(), listed);
    UlvoRendererController* controller = m_h->controller();
    QCOMPARE(controller->currentRenderer(), renderers.isEmpty() ? nullptr : renderers.first());
    if (renderers.isEmpty())
        return;

    // Only the first is taken into use; start-up asks for the status and
    // assigns no playlist.
    QStringList expected{ QStringLiteral(
        "requestStatus(1rendererStatusChanged(QString, uint, int, QString))") };
    // At start-up the status request comes first, then the window id and autopaint, then the two
    // property requests. A later switch uses another order and sends no status request.
    expected << takeIntoUseCalls(m_h->window()->getVideoXID()) << propertyRequests();
    QCOMPARE(renderers.first()->calls(), expected);
    for (int i = 1; i < renderers.size(); ++i)
        QCOMPARE(renderers.at(i)->calls(), QStringList());
}

// Fixes the order of construction through the log. showRendererName is expected twice because two
// renderers are announced, and both entries must come before any renderer signal is connected to
// the controller or the window.
void TestRendererTracking::startUpWiresBeforeTheWindowReachesIt()
{
    m_h->announce(uuidAt(0), QStringLiteral("Alpha"));
    m_h->announce(uuidAt(1), QStringLiteral("Beta"));
    m_h->startWithoutHub();

    const LogCapture& log = m_h->log();
    QVERIFY(log.containsInOrder({
        "UlvoRendererController::UlvoRendererController (UlvoRendererController(",
        "UlvoRendererController::initRenderers",
        "UlvoMainWindow::showRendererName",
        "UlvoMainWindow::showRendererName",
        "UlvoRendererController::connectRendererSignals",
        "UlvoRendererController::getRendererProperties",
        "UlvoMainWindow::connectRendererSignals",
    }));
    // Filling the combo selected an entry before the window was wired: the
    // controller heard nothing of it.
    QVERIFY(!log.contains(QStringLiteral("UlvoRendererController::rendererChanged")));
}

// The answer carries index 4 and Playing, which the log prints as 1, hence "4,1" in the expected
// line.
void TestRendererTracking::statusAnswerAppliesTheState()
{
    FakeRenderer* renderer = m_h->announce(uuidAt(0), QStringLiteral("Alpha"));
    renderer->setStatus(QStringLiteral("no-such-playlist"), 4, UlvoRenderer::Playing,
                        QStringLiteral("object-9"));
    m_h->start();
    // Lets the status request sent during start() be answered before the log and the widgets are
    // read.
    RendererHarness::deliverAnswers();

    const LogCapture& log = m_h->log();
    QVERIFY(log.contains(QStringLiteral(
        "UlvoRendererController::rendererStatusChanged, (playlistId, index, playbackState, "
        "objectId) = (no-such-playlist,4,1,object-9)")));
    // An unknown playlist leaves the playlist display alone; the state still
    // applies.
    QVERIFY(!log.contains(QStringLiteral("UlvoMainWindow::updateCurrentPlaylist")));
    // The button offers the opposite of the current state, so "Pause" together with a running
    // position timer shows that Playing was applied.
    QCOMPARE(m_h->widget<QToolButton>("m_music_playButton")->text(), QStringLiteral("Pause"));
    QVERIFY(m_h->positionTimer()->isActive());
}

void TestRendererTracking::firstArrivalInEmptyComboBecomesCurrent()
{
    // Started with nothing announced, so the combo is empty and the first arrival is what selects
    // an entry and sets off rendererChanged.
    m_h->start();
    QVERIFY(!m_h->controller()->currentRenderer());

    FakeRenderer* first = m_h->announce(uuidAt(0), QStringLiteral("Alpha"));
    QCOMPARE(m_h->rendererComboTexts(), QStringList{ "Alpha" });
    QCOMPARE(m_h->controller()->currentRenderer(), first);
    // A switch: properties first, then the video window; no status request,
    // and no playlist while there is no current one.
    QCOMPARE(first->calls(), propertyRequests() + takeIntoUseCalls(m_h->window()->getVideoXID()));
    QVERIFY(m_h->log().containsInOrder(
        { "UlvoRendererController::rendererAdded", "UlvoRendererController::rendererChanged" }));

    // With an entry already selected, a further arrival is listed but leaves the current renderer
    // alone and receives no calls at all.
    FakeRenderer* second = m_h->announce(uuidAt(1), QStringLiteral("Beta"));
    QCOMPARE(m_h->rendererComboTexts(), (QStringList{ "Alpha", "Beta" }));
    QCOMPARE(m_h->controller()->currentRenderer(), first);
    QCOMPARE(second->calls(), QStringList());
}

// A late unnamed arrival is numbered by the entries listed so far plus itself. Alpha is the first,
// so the next two become "empty 2" and "empty 3"; labels already given are not renumbered.
void TestRendererTracking::unnamedArrivalCountsItself()
{
    m_h->announce(uuidAt(0), QStringLiteral("Alpha"));
    m_h->start();
    m_h->announce(uuidAt(1), QString());
    m_h->announce(uuidAt(2), QString());
    QCOMPARE(m_h->rendererComboTexts(), (QStringList{ "Alpha", "empty 2", "empty 3" }));
}

void TestRendererTracking::unknownArrivalIsListedOnly()
{
    m_h->start();
    // A playlist is left waiting on purpose. The name announced below is the one pendingPlayback()
    // shows to trigger it, so this covers a matching name with no renderer object behind its id.
    m_h->hub()->playPlaylist(QUrl(QLatin1String(kPlayList)), QLatin1String(kPlsType));
    // An announcement the registry cannot resolve: listed, nothing else.
    QMetaObject::invokeMethod(UlvoRegistry::instance(), "rendererAdded",
                              Q_ARG(QString, QStringLiteral("ghost")),
                                    Q_ARG(QString, QStringLiteral("UlvoGstRenderer")));
    QCOMPARE(m_h->rendererComboTexts(), QStringList{ "UlvoGstRenderer" });
    QVERIFY(!m_h->controller()->currentRenderer());
}

void TestRendererTracking::removingTheCurrentDropsItWithoutStopping()
{
    FakeRenderer* first = m_h->announce(uuidAt(0), QStringLiteral("Alpha"));
    FakeRenderer* second = m_h->announce(uuidAt(1), QStringLiteral("Beta"));
    m_h->start();
    // Put into Playing first, so that the missing stop() after the withdrawal says something.
    // Calls and log are then cleared, leaving only what the removal itself causes.
    first->emitStateChanged(UlvoRenderer::Playing);
    first->clearCalls();
    m_h->log().clear();

    m_h->withdraw(uuidAt(0));

    QCOMPARE(first->calls(), QStringList());
    QCOMPARE(m_h->rendererComboTexts(), QStringList{ "Beta" });
    // The combo moved to the next renderer, which became current with
    // nothing to stop.
    QCOMPARE(m_h->controller()->currentRenderer(), second);
    // "Stopped." is still logged: the display is reset as in any switch, although stop() is
    // neither run on the controller nor sent to the removed renderer.
    QVERIFY(m_h->log().containsInOrder({ "UlvoRendererController::rendererRemoved",
                                         "UlvoRendererController::rendererChanged", "Stopped." }));
    QVERIFY(!m_h->log().contains(QStringLiteral("UlvoRendererController::stop")));
    QCOMPARE(second->calls(), propertyRequests() + takeIntoUseCalls(m_h->window()->getVideoXID()));
}

void TestRendererTracking::removingTheLastLeavesCommandsIdle()
{
    // A QPointer becomes null when its object is destroyed, which lets the test prove the deletion
    // without holding a dangling pointer.
    QPointer<FakeRenderer> only = m_h->announce(uuidAt(0), QStringLiteral("Alpha"));
    m_h->start();
    m_h->withdraw(uuidAt(0));
    // The withdrawn renderer goes through a deferred delete, which waits for the event loop.
    // Sending those events here makes the deletion happen before the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(only.isNull());
    QVERIFY(!m_h->controller()->currentRenderer());
    QCOMPARE(m_h->rendererComboTexts(), QStringList());

    m_h->log().clear();
    // Six clicks give ten log lines: play, stop, next and prev log one each, and the two seek
    // buttons log three each, for the start of the hold, its end and the seek.
    for (const char* name :
         { "m_music_playButton", "m_music_stopButton", "m_music_nextButton", "m_music_prevButton",
           "m_music_seekBackButton", "m_video_seekForwButton" }) {
        m_h->widget<QToolButton>(name)->click();
    }
    // Each command logs itself and goes no further: no play(), no display reset.
    // A seek button's press and release reach the hold slots before its click.
    QCOMPARE(m_h->log().texts(),
             (QStringList{ "UlvoRendererController::handlePlay", "UlvoRendererController::stop",
                           "UlvoRendererController::next", "UlvoRendererController::prev",
                           "void UlvoRendererController::startFastRewind()",
                           "void UlvoRendererController::stopFastPlayback()",
                           "void UlvoRendererController::seekBack()",
                           "void UlvoRendererController::startFastForward()",
                           "void UlvoRendererController::stopFastPlayback()",
                           "void UlvoRendererController::seekForw()" }));
}

void TestRendererTracking::destroyedCurrentRendererIsNeverTouched()
{
    FakeRenderer* first = m_h->announce(uuidAt(0), QStringLiteral("Alpha"));
    FakeRenderer* second = m_h->announce(uuidAt(1), QStringLiteral("Beta"));
    m_h->start();
    QCOMPARE(m_h->controller()->currentRenderer(), first);
    // Drops whatever start-up may have recorded, so the later search for stop() sees only what
    // follows the deletion of the first renderer.
    second->clearCalls();

    // Gone without a withdrawal first: the registry reports the removal from
    // the object's destruction, when nothing of it may be read any more, and
    // the combo then moves on to the next renderer.
    delete first;
    QCOMPARE(m_h->rendererComboTexts(), QStringList{ "Beta" });
    QCOMPARE(m_h->controller()->currentRenderer(), second);
    QVERIFY(!second->calls().contains(QStringLiteral("stop()")));

    // With the second one deleted too, nothing is left to move on to. The two clicks then run the
    // play and stop commands with no current renderer.
    delete second;
    QVERIFY(!m_h->controller()->currentRenderer());
    m_h->widget<QToolButton>("m_music_playButton")->click();
    m_h->widget<QToolButton>("m_music_stopButton")->click();
    QCOMPARE(m_h->rendererComboTexts(), QStringList());
}

void TestRendererTracking::switchDetachesTheOldRenderer()
{
    FakeRenderer* first = m_h->announce(uuidAt(0), QStringLiteral("Alpha"));
    FakeRenderer* second = m_h->announce(uuidAt(1), QStringLiteral("Beta"));
    m_h->start();
    // Removes the calls of start-up, so the list compared after the switch holds just the parting
    // calls: stop() and then the rectangle.
    first->clearCalls();

    m_h->chooseRenderer(uuidAt(1));
    QCOMPARE(m_h->controller()->currentRenderer(), second);
    QCOMPARE(first->calls(), (QStringList{ "stop()", rectangleCall(m_h->window()) }));
    QVERIFY(m_h->log().containsInOrder({ "UlvoRendererController::rendererChanged",
                                         "UlvoRendererController::stop", "Stopped.",
                                         "UlvoRendererController::connectRendererSignals" }));

    // Nothing the old renderer says reaches the controller or the window, its
    // renames and completions included.
    ModalDialogCloser closer;
    // The log length is the measure here: each emission below would add a line if a connection to
    // the old renderer were still in place, so an unchanged length covers all of them at once.
    const int mark = m_h->log().lines().size();
    first->emitStateChanged(UlvoRenderer::Playing);
    first->emitMediaChanged(1, UlvoContent());
    first->emitPlaybackCompleted();
    first->emitPlaylistChanged(nullptr);
    first->emitMetadataChanged(QStringLiteral("title"), { QStringLiteral("Old") });
    first->emitPropertyChanged(QStringLiteral("colorkey"), 255u);
    first->emitBufferingInfo(0.5f);
    first->emitScanningInfo(0.5f);
    first->emitError(UlvoError(UlvoError::DecodeError, QStringLiteral("old")));
    first->setName(QStringLiteral("Renamed"));
    QCOMPARE(m_h->log().lines().size(), mark);
    QCOMPARE(m_h->rendererComboTexts(), (QStringList{ "Alpha", "Beta" }));
    QCOMPARE(m_h->widget<QToolButton>("m_music_playButton")->text(), QStringLiteral("Play"));
    QVERIFY(m_h->widget<QTextEdit>("m_music_metadataField")->toPlainText().isEmpty());
    QCOMPARE(closer.closedCount(), 0);

    // The new one is heard, and its completion opens the box once.
    second->emitStateChanged(UlvoRenderer::Playing);
    QCOMPARE(m_h->widget<QToolButton>("m_music_playButton")->text(), QStringLiteral("Pause"));
    // The zero timer makes the emission run inside the event loop of the wait below, not in this
    // function, so a box that blocks its caller cannot keep the test from reaching the wait.
    QTimer::singleShot(0, second, &FakeRenderer::emitPlaybackCompleted);
    QTRY_COMPARE_WITH_TIMEOUT(closer.closedCount(), 1, 10000);
    QCOMPARE(closer.seen(), QStringList{ "Playback completed!" });
}

void TestRendererTracking::switchToTheSameRendererAttachesOnce()
{
    FakeRenderer* renderer = m_h->announce(uuidAt(0), QStringLiteral("Alpha"));
    m_h->start();
    renderer->clearCalls();

    // Selecting the entry that is already current makes a QComboBox emit no index change, so the
    // slot is invoked by name to get a switch from a renderer to itself.
    QMetaObject::invokeMethod(m_h->controller(), "rendererChanged", Q_ARG(QString, uuidAt(0)));
    QCOMPARE(m_h->controller()->currentRenderer(), renderer);
    // The same object plays both parts: first it is told to stop and given the rectangle as the
    // old renderer, then it gets the property requests and the window id as the new one.
    const QStringList expected = QStringList{ "stop()", rectangleCall(m_h->window()) }
        + propertyRequests() + takeIntoUseCalls(m_h->window()->getVideoXID());
    QCOMPARE(renderer->calls(), expected);

    m_h->log().clear();
    renderer->emitStateChanged(UlvoRenderer::Paused);
    // A second connection left from start-up would log this state change twice, so a count of one
    // shows that the old connections were dropped before the new ones were made.
    QCOMPARE(m_h->log().count(QStringLiteral("UlvoRendererController::rendererStateChanged")), 1);
}

// An id that resolves to no renderer still ends the old one's use: it is stopped and given its
// rectangle. The controller then has no current renderer, the button returns to "Play" and the
// position timer stops.
void TestRendererTracking::switchToUnknownUuidLeavesNone()
{
    FakeRenderer* renderer = m_h->announce(uuidAt(0), QStringLiteral("Alpha"));
    m_h->start();
    renderer->emitStateChanged(UlvoRenderer::Playing);
    renderer->clearCalls();

    QMetaObject::invokeMethod(m_h->controller(), "rendererChanged",
                              Q_ARG(QString, QStringLiteral("no-such-renderer")));
    QVERIFY(!m_h->controller()->currentRenderer());
    QCOMPARE(renderer->calls(), (QStringList{ "stop()", rectangleCall(m_h->window()) }));
    QCOMPARE(m_h->widget<QToolButton>("m_music_playButton")->text(), QStringLiteral("Play"));
    QVERIFY(!m_h->positionTimer()->isActive());
}

void TestRendererTracking::renameReachesTheCombo_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QString>("newName");

    QTest::newRow("current") << 0 << QStringLiteral("Renamed");
    QTest::newRow("not current") << 1 << QStringLiteral("Renamed");
    // An empty new name is shown as it is. The "empty N" label belongs to listing a renderer, not
    // to renaming one.
    QTest::newRow("to empty, unchanged") << 1 << QString();
}

void TestRendererTracking::renameReachesTheCombo()
{
    QFETCH(int, which);
    QFETCH(QString, newName);

    // One renderer is present at start and the other arrives later, so renames are followed for
    // both ways of being listed. The value of "which" serves as list index and combo row alike.
    QList<FakeRenderer*> renderers{ m_h->announce(uuidAt(0), QStringLiteral("Alpha")) };
    m_h->start();
    renderers << m_h->announce(uuidAt(1), QStringLiteral("Beta"));

    renderers.at(which)->setName(newName);
    QCOMPARE(m_h->rendererComboTexts().at(which), newName);
    QVERIFY(m_h->log().contains(QStringLiteral("UlvoRendererController::rendererNameChanged")));
}

// A waiting playlist goes to renderers that arrive after the request under the exact name
// "UlvoGstRenderer". The request is not used up by the first match, so two such arrivals give two
// plays; another letter case, a longer name or an empty one gives none.
void TestRendererTracking::pendingPlayback_data()
{
    QTest::addColumn<bool>("presentAtStart");
    QTest::addColumn<QStringList>("arrivals");
    QTest::addColumn<int>("plays");

    QTest::newRow("present at start") << true << QStringList() << 0;
    QTest::newRow("added later") << false << QStringList{ "UlvoGstRenderer" } << 1;
    QTest::newRow("every later arrival")
        << true << QStringList{ "UlvoGstRenderer", "UlvoGstRenderer" } << 2;
    QTest::newRow("other names") << false
                                 << QStringList{ "ulvogstrenderer", "UlvoGstRenderer2", "" } << 0;
}

void TestRendererTracking::pendingPlayback()
{
    QFETCH(bool, presentAtStart);
    QFETCH(QStringList, arrivals);
    QFETCH(int, plays);

    QList<FakeRenderer*> renderers;
    // This id lies outside the uuidAt() series, so it cannot clash with the arrivals, which are
    // numbered from 0.
    if (presentAtStart)
        renderers << m_h->announce(QStringLiteral("gst-at-start"),
                                   QStringLiteral("UlvoGstRenderer"));
    m_h->start();
    // As main does once the hub is built.
    m_h->hub()->playPlaylist(QUrl(QLatin1String(kPlayList)), QLatin1String(kPlsType));
    for (int i = 0; i < arrivals.size(); ++i)
        renderers << m_h->announce(uuidAt(i), arrivals.at(i));

    const QString call = QStringLiteral("playUriWithType(%1,%2)")
                             .arg(QLatin1String(kPlayList), QLatin1String(kPlsType));
    int played = 0;
    // The loop counts renderers, not calls. As each may have at most one play call, whatever its
    // arguments, the total compared with "plays" is also the number of plays.
    for (FakeRenderer* renderer : qAsConst(renderers)) {
        QVERIFY(renderer->callCount(QStringLiteral("playUriWithType(")) <= 1);
        if (renderer->calls().contains(call))
            ++played;
    }
    QCOMPARE(played, plays);
    // Even with the matching name, a renderer that was there before the request is not asked to
    // play.
    if (presentAtStart)
        QCOMPARE(renderers.first()->callCount(QStringLiteral("playUriWithType(")), 0);
}

ULVO_TEST_MAIN(TestRendererTracking)
#include "tst_gui_renderer_tracking.moc"
