/*
 * Checks the path in both directions between the window and a fake renderer: clicks must come out
 * as the right recorded command, and the renderer's reports must show up in the widgets of the
 * music and video tabs. Tests feed reports through the fake's emit functions or, for raw state
 * numbers, through applyStatusState(), and then read widgets, the poll timer, the recorded calls
 * and the log. Most of the behaviour depends on the last state the controller was told, so tests
 * set that up first and clear the recorded calls before the step they examine. Each row runs in
 * its own harness.
 */
#include "RendererHarness.h"

#include "FakePlaylist.h"
#include "FakeRenderer.h"
#include "LogCapture.h"
#include "TestEnvironment.h"

#include "UlvoMainWindow.h"
#include "UlvoRenderRectangle.h"
#include "UlvoRendererController.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QSlider>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// 0x0000ff as a number, which the video label has to paint as #0000ff.
const uint kBlueKey = 255;

} // namespace

// The transport commands and what the window shows of the renderer's reports:
// state, metadata, playlist, buffering and scanning.
class TestRendererPlayback : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void handlePlayActsOnTheLastState_data();
    void handlePlayActsOnTheLastState();
    void stateIsShown_data();
    void stateIsShown();
    void stopResetsTheDisplayAtOnce();
    void commandsReachTheRenderer_data();
    void commandsReachTheRenderer();
    void playUriChoosesByContentType_data();
    void playUriChoosesByContentType();
    void metadataIsShown_data();
    void metadataIsShown();
    void onlyLosingThePlaylistClearsMetadata();
    void progressIsShown_data();
    void progressIsShown();
    void errorsReachTheErrorLog();

private:
    // Applies a state as the renderer's status answer does: a plain number,
    // so values outside the enumeration can be given too.
    void applyStatusState(int state);
    QString label(const char* name) const;

    std::unique_ptr<RendererHarness> m_h;
};

void TestRendererPlayback::init()
{
    m_h.reset(new RendererHarness);
}

void TestRendererPlayback::cleanup()
{
    const QStringList warnings = finishHarness(m_h);
    // A warning collected during the test fails it here, even if its own checks passed.
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

void TestRendererPlayback::applyStatusState(int state)
{
    // The slot is looked up by name and argument types, so the state must go as int, not as the
    // enumeration. Called within one thread, it runs directly, and its effects are in place when
    // this returns.
    QMetaObject::invokeMethod(m_h->controller(), "rendererStatusChanged",
                              Q_ARG(QString, QString()),
                                    Q_ARG(uint, 0u), Q_ARG(int, state), Q_ARG(QString, QString()));
}

QString TestRendererPlayback::label(const char* name) const
{
    return m_h->widget<QLabel>(name)->text();
}

void TestRendererPlayback::handlePlayActsOnTheLastState_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("pollRunning");

    // Every row starts from Playing, so the poll runs until something stops it.
    QTest::newRow("Stopped") << "m_music_playButton" << 0 << QStringList{ "play()" } << false;
    QTest::newRow("Playing: pause, poll stopped at once")
        << "m_music_playButton" << 1 << QStringList{ "pause()" } << false;
    // Pausing stops the poll from the click itself, before the renderer confirms. Resuming does
    // not touch it, so it is still running from the Playing state each row begins with.
    QTest::newRow("Paused: resume, poll left running")
        << "m_music_playButton" << 2 << QStringList{ "resume()" } << true;
    QTest::newRow("Transitioning: pause, not play")
        << "m_music_playButton" << 3 << QStringList{ "pause()" } << false;
    // 7 matches no known state, so the click must send nothing and leave the poll as it was.
    QTest::newRow("unknown: nothing") << "m_music_playButton" << 7 << QStringList() << true;
    QTest::newRow("video tab, Playing")
        << "m_video_playButton" << 1 << QStringList{ "pause()" } << false;
    QTest::newRow("video tab, Paused")
        << "m_video_playButton" << 2 << QStringList{ "resume()" } << true;
}

void TestRendererPlayback::handlePlayActsOnTheLastState()
{
    QFETCH(QString, button);
    QFETCH(int, state);
    QFETCH(QStringList, calls);
    QFETCH(bool, pollRunning);

    FakeRenderer* renderer = m_h->startWithRenderer();
    renderer->emitStateChanged(UlvoRenderer::Playing);
    // The second report puts the row's state in place of Playing. For Stopped this already ends
    // the poll, so that row's false comes from the report and not from the click.
    applyStatusState(state);
    // Each state report sends the render rectangle, which would otherwise stand ahead of the
    // command in the list.
    renderer->clearCalls();

    m_h->widget<QToolButton>(qPrintable(button))->click();

    QCOMPARE(renderer->calls(), calls);
    QCOMPARE(m_h->positionTimer()->isActive(), pollRunning);
}

void TestRendererPlayback::stateIsShown_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("buttonText");
    QTest::addColumn<bool>("pollRunning");
    // True when the video label still has the renderer's colour key after the report, false when
    // it is back to the window colour.
    QTest::addColumn<bool>("keyPainted");
    QTest::addColumn<bool>("pauseAtEnabled");
    QTest::addColumn<QString>("logLine");

    // From Playing: the key painted, the poll running, the button saying Pause.
    QTest::newRow("Stopped") << 0 << "Play" << false << false << true << "Stopped.";
    QTest::newRow("Playing") << 1 << "Pause" << true << true << false << "Playing.";
    // Paused keeps the poll running but gives up the colour key. Of the states listed, Stopped is
    // the one that leaves the Pause At menu enabled.
    QTest::newRow("Paused") << 2 << "Resume" << true << false << false << "Paused.";
    QTest::newRow("Transitioning") << 3 << "Pause" << true << false << false << "Transitioning.";
    // A state without a name keeps the Pause text and the running poll left by Playing, yet still
    // loses the colour key, because the reset comes before the state is looked at. It has no log
    // line of its own, hence the empty string.
    QTest::newRow("unknown") << 9 << "Pause" << true << false << false << QString();
}

void TestRendererPlayback::stateIsShown()
{
    QFETCH(int, state);
    QFETCH(QString, buttonText);
    QFETCH(bool, pollRunning);
    QFETCH(bool, keyPainted);
    QFETCH(bool, pauseAtEnabled);
    QFETCH(QString, logLine);

    FakeRenderer* renderer = m_h->startWithRenderer();
    renderer->emitPropertyChanged(QStringLiteral("colorkey"), kBlueKey);
    renderer->emitStateChanged(UlvoRenderer::Playing);
    // Makes sure the key is painted before the state under test arrives; otherwise a label that
    // never had the key would pass for one that was reset.
    QCOMPARE(m_h->videoKeyColour(), QColor(QStringLiteral("#0000ff")));
    renderer->clearCalls();
    m_h->log().clear();

    applyStatusState(state);

    QCOMPARE(m_h->widget<QToolButton>("m_music_playButton")->text(), buttonText);
    QCOMPARE(m_h->widget<QToolButton>("m_video_playButton")->text(), buttonText);
    QCOMPARE(m_h->positionTimer()->isActive(), pollRunning);
    // A state report must leave the poll at its normal rate, whether or not the timer runs.
    QCOMPARE(m_h->positionTimer()->interval(), 1000);
    QCOMPARE(m_h->videoKeyColour() == QColor(QStringLiteral("#0000ff")), keyPainted);
    if (!keyPainted)
        QCOMPARE(m_h->videoKeyColour(), QApplication::palette().color(QPalette::Window));
    QCOMPARE(m_h->widget<QMenu>("m_menuPause_At")->isEnabled(), pauseAtEnabled);
    // Every state, known or not, first sends the rectangle and resets the key.
    const QString rectangle = UlvoRenderRectangle::propertyText(m_h->window()->videoRectangle());
    QCOMPARE(
        renderer->calls(),
        QStringList{ QStringLiteral("setRendererProperty(render-rectangle,%1)").arg(rectangle) });
    // These are logged for every state. The state's own line goes on the end, which also checks
    // that the shared steps come before the state's own handling.
    QStringList order{ "UlvoRendererController::rendererStateChanged",
                       "UlvoRendererController::handleVideoPlayback",
                       "void UlvoMainWindow::setVideoLabelColorKey(uint)" };
    if (!logLine.isEmpty())
        order << logLine;
    QVERIFY(m_h->log().containsInOrder(order));
    if (state == UlvoRenderer::Playing) {
        // Reset, then set from the last reported key.
        QCOMPARE(m_h->log().count(QStringLiteral("setVideoLabelColorKey(uint)")), 2);
        QVERIFY(m_h->log().containsInOrder(
            { "Playing.", "setVideoLabelColorKey(uint)", "UlvoMainWindow::showPauseButton" }));
    }
}

void TestRendererPlayback::stopResetsTheDisplayAtOnce()
{
    // Sets up a duration and an elapsed time that are both nonzero: 61 seconds reads 1:01. The
    // later checks can then tell a reset of the elapsed part from a reset of the whole label.
    FakeRenderer* renderer = m_h->startWithRenderer();
    renderer->emitMetadataChanged(QStringLiteral("duration"), { 245 });
    renderer->emitStateChanged(UlvoRenderer::Playing);
    renderer->setPosition(61);
    m_h->invoke("invokeGetPosition");
    RendererHarness::deliverAnswers();
    QCOMPARE(label("m_music_durationLabel"), QStringLiteral("1:01 /\n4:05"));
    renderer->clearCalls();

    m_h->widget<QToolButton>("m_video_stopButton")->click();

    // Before the renderer has said anything.
    QCOMPARE(renderer->calls(), QStringList{ "stop()" });
    // The elapsed part returns to zero while the duration stays at 4:05, on both tabs, although
    // the click was on the video tab.
    QCOMPARE(label("m_music_durationLabel"), QStringLiteral("0:00 /\n4:05"));
    QCOMPARE(label("m_video_durationLabel"), QStringLiteral("0:00 /\n4:05"));
    QCOMPARE(m_h->widget<QToolButton>("m_music_playButton")->text(), QStringLiteral("Play"));
    // A tick after the stop could otherwise ask for the position again and put an old time back on
    // the label.
    QVERIFY(!m_h->positionTimer()->isActive());
    QVERIFY(m_h->widget<QMenu>("m_menuPause_At")->isEnabled());
    QVERIFY(m_h->log().containsInOrder(
        { "UlvoRendererController::stop", "UlvoMainWindow::showPlayButton" }));
}

void TestRendererPlayback::commandsReachTheRenderer_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("logLine");

    QTest::newRow("music play") << "m_music_playButton"
                                << "play()"
                                << "UlvoRendererController::play";
    QTest::newRow("video play") << "m_video_playButton"
                                << "play()"
                                << "UlvoRendererController::play";
    QTest::newRow("music next") << "m_music_nextButton"
                                << "next()"
                                << "UlvoRendererController::next";
    QTest::newRow("video next") << "m_video_nextButton"
                                << "next()"
                                << "UlvoRendererController::next";
    QTest::newRow("music prev") << "m_music_prevButton"
                                << "previous()"
                                << "UlvoRendererController::prev";
    QTest::newRow("video prev") << "m_video_prevButton"
                                << "previous()"
                                << "UlvoRendererController::prev";
    QTest::newRow("music stop") << "m_music_stopButton"
                                << "stop()"
                                << "UlvoRendererController::stop";
    // No button belongs to this row. The test function recognizes the name and invokes it on the
    // window with row 2, which must reach the renderer as the same number.
    QTest::newRow("double-click row 2") << "itemDoubleClicked"
                                        << "goToIndex(2)"
                                        << "UlvoRendererController::goToIndex";
}

void TestRendererPlayback::commandsReachTheRenderer()
{
    QFETCH(QString, control);
    QFETCH(QString, call);
    QFETCH(QString, logLine);

    // No Playing state is reported here, and that is why the play buttons are expected to send
    // play() and not pause().
    FakeRenderer* renderer = m_h->startWithRenderer();
    if (control == QLatin1String("itemDoubleClicked"))
        QMetaObject::invokeMethod(m_h->window(), "itemDoubleClicked", Q_ARG(uint, 2u));
    else
        m_h->widget<QToolButton>(qPrintable(control))->click();

    // The command must come first, but others may follow it, so the whole list is not compared.
    // value(0) gives an empty string for an empty list, which makes this a failed comparison
    // instead of an assertion.
    QCOMPARE(renderer->calls().value(0), call);
    QCOMPARE(renderer->callCount(call), 1);
    QVERIFY(m_h->log().contains(logLine));
}

void TestRendererPlayback::playUriChoosesByContentType_data()
{
    QTest::addColumn<QString>("contentType");
    QTest::addColumn<QString>("call");

    QTest::newRow("no type") << QString() << "playUri(http://127.0.0.1/a.ogg,0)";
    QTest::newRow("playlist type") << "audio/x-scpls"
                                   << "playUriWithType(http://127.0.0.1/a.ogg,audio/x-scpls)";
    // A single space is enough to count as a type: the text is neither trimmed nor checked, and it
    // goes to the renderer as given. Only the row without any type takes the plain playUri() call,
    // which has 0 as its second argument.
    QTest::newRow("any text") << " "
                              << "playUriWithType(http://127.0.0.1/a.ogg, )";
}

void TestRendererPlayback::playUriChoosesByContentType()
{
    QFETCH(QString, contentType);
    QFETCH(QString, call);

    FakeRenderer* renderer = m_h->startWithRenderer();
    // As the play-URI dialog's acceptance makes the window emit it.
    QMetaObject::invokeMethod(m_h->window(), "playUri",
                              Q_ARG(QUrl, QUrl(QStringLiteral("http://127.0.0.1/a.ogg"))),
                                    Q_ARG(QString, contentType));
    // Exactly one call, so a URI with a type is not also sent the plain way.
    QCOMPARE(renderer->calls(), QStringList{ call });
    QVERIFY(m_h->log().contains(QStringLiteral("UlvoRendererController::playUri")));
}

void TestRendererPlayback::metadataIsShown_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("durationLabel");

    const QString none = QStringLiteral("0:00 /\n0:00");
    QTest::newRow("title") << "title" << QVariantList{ "A Song" } << "title: A Song" << none;
    QTest::newRow("duration") << "duration" << QVariantList{ 245 } << "duration: 245"
                              << "0:00 /\n4:05";
    // Keys are compared with case. "Duration" gets its line in the field like any other key but
    // leaves the label at 0:00.
    QTest::newRow("Duration is not the duration")
        << "Duration" << QVariantList{ 245 } << "Duration: 245" << none;
    QTest::newRow("first of several")
        << "artist" << QVariantList{ "A", "B" } << "artist: A" << none;
    // With an empty list there is no first value to take; the line then ends after the colon and
    // space. The next row checks the same for the key that also feeds the duration label.
    QTest::newRow("no value") << "artist" << QVariantList() << "artist: " << none;
    QTest::newRow("duration without value") << "duration" << QVariantList() << "duration: " << none;
    // Had the field read this as HTML, toPlainText() would give back "x" alone. Getting the tags
    // back shows the value went in as plain text.
    QTest::newRow("markup stays text")
        << "title" << QVariantList{ "<b>x</b>" } << "title: <b>x</b>" << none;
}

void TestRendererPlayback::metadataIsShown()
{
    QFETCH(QString, key);
    QFETCH(QVariantList, values);
    QFETCH(QString, shown);
    QFETCH(QString, durationLabel);

    FakeRenderer* renderer = m_h->startWithRenderer();
    renderer->emitMetadataChanged(key, values);

    QCOMPARE(m_h->widget<QTextEdit>("m_music_metadataField")->toPlainText(), shown);
    QCOMPARE(m_h->widget<QTextEdit>("m_video_metadataField")->toPlainText(), shown);
    QCOMPARE(label("m_music_durationLabel"), durationLabel);
}

void TestRendererPlayback::onlyLosingThePlaylistClearsMetadata()
{
    FakeRenderer* renderer = m_h->startWithRenderer();
    renderer->emitMetadataChanged(QStringLiteral("title"), { QStringLiteral("A Song") });
    // Lives on the stack and is not handed over to the harness. The null report below comes while
    // it still exists.
    FakePlaylist playlist(QStringLiteral("playlist-1"), QStringLiteral("List"));

    // Going to a playlist must not wipe the tags of the item being shown; the null report further
    // down is the one that does.
    renderer->emitPlaylistChanged(&playlist);
    QCOMPARE(m_h->widget<QTextEdit>("m_music_metadataField")->toPlainText(),
             QStringLiteral("title: A Song"));

    renderer->emitPlaylistChanged(nullptr);
    QVERIFY(m_h->widget<QTextEdit>("m_music_metadataField")->toPlainText().isEmpty());
    QVERIFY(m_h->widget<QTextEdit>("m_video_metadataField")->toPlainText().isEmpty());
}

void TestRendererPlayback::progressIsShown_data()
{
    QTest::addColumn<bool>("scanning");
    // The values need the f suffix to match the float column. 0.25, 0.5 and 1.0 are exact in
    // binary, so the percentages 25, 50 and 100 do not depend on rounding.
    QTest::addColumn<float>("status");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("musicLabel");
    QTest::addColumn<QString>("videoLabel");

    QTest::newRow("buffering") << false << 0.5f << 50 << "0:00 /\n0:00"
                               << "0:00 /\n0:00";
    // A finished report still shows the progress page with the bar at 100 at the moment it
    // arrives.
    QTest::newRow("buffering done") << false << 1.0f << 100 << "0:00 /\n0:00"
                                    << "0:00 /\n0:00";
    // Scanning replaces the time on both labels, with a two-line text on the music tab and one
    // word on the video tab. Buffering leaves the times alone.
    QTest::newRow("scanning") << true << 0.25f << 25 << "Scan\n..."
                              << "Scanning";
}

void TestRendererPlayback::progressIsShown()
{
    QFETCH(bool, scanning);
    QFETCH(float, status);
    QFETCH(int, percent);
    QFETCH(QString, musicLabel);
    QFETCH(QString, videoLabel);

    FakeRenderer* renderer = m_h->startWithRenderer();
    if (scanning)
        renderer->emitScanningInfo(status);
    else
        renderer->emitBufferingInfo(status);

    // Page 1 of each stack is the one expected in front while progress is reported.
    for (const char* stack : { "m_music_progressStack", "m_video_progressStack" })
        QCOMPARE(m_h->widget<QStackedWidget>(stack)->currentIndex(), 1);
    for (const char* bar : { "m_music_rendererProgress", "m_video_rendererProgress" })
        QCOMPARE(m_h->widget<QProgressBar>(bar)->value(), percent);
    QCOMPARE(label("m_music_durationLabel"), musicLabel);
    QCOMPARE(label("m_video_durationLabel"), videoLabel);
}

void TestRendererPlayback::errorsReachTheErrorLog()
{
    FakeRenderer* renderer = m_h->startWithRenderer();
    // A code the framework names shows its name; one it has no name for
    // shows the renderer's own message.
    renderer->emitError(UlvoError(UlvoError::DecodeError, QStringLiteral("not shown")));
    renderer->emitError(UlvoError(99, QStringLiteral("the renderer's own words")));
    // Neither a known code nor a message: the line is still written and ends after the comma and
    // space.
    renderer->emitError(UlvoError(-7, QString()));

    // The dialog is found by object name among the window's children, so the name must match the
    // one it is given. The null check has to come first, because the lines below use the pointer.
    auto* dialog = m_h->window()->findChild<QDialog*>(QStringLiteral("RendererErrorLogDialog"));
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    const QString log = dialog->findChild<QTextEdit*>(QStringLiteral("m_errorLogField"))
                            ->toPlainText();
    // One line per error in the order reported, with none replacing an earlier one. The first
    // shows the name and drops the renderer's "not shown".
    QCOMPARE(log,
             QStringLiteral("Code 4, Decode error\n"
                            "Code 99, the renderer's own words\n"
                            "Code -7, "));
    QCOMPARE(m_h->log().count(QStringLiteral("UlvoRendererController::rendererOperationFailed")),
             3);
    // accept() hides the dialog, so it is not left open when cleanup() runs.
    dialog->accept();
}

ULVO_TEST_MAIN(TestRendererPlayback)
#include "tst_gui_renderer_playback.moc"
