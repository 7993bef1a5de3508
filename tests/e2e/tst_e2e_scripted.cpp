// The whole program with the scripted plug-in, one scenario per example
// script a tester is given: what the window shows when a renderer is listed
// twice and renamed, runs under a policy override, is stuck in
// Transitioning, fails with every error code, buffers, scans, answers
// slowly, vanishes while the volume dialog is open, and when a source needs
// sign-in. One program for all of them: the first script is loaded at start
// (ULVO_AUTOLOAD names the plug-in), each later one by loading the plug-in
// again, which reads the script afresh.

#include "E2eSession.h"
#include "LogCapture.h"
#include "ModalDialogCloser.h"
#include "TestEnvironment.h"
#include "UlvoError.h"
#include "UlvoGUIMain.h"
#include "UlvoMainWindow.h"
#include "UlvoRegistry.h"
#include "UlvoRenderer.h"
#include "UlvoRendererController.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Drives one running window through a series of plug-in scripts and checks what its widgets and
// the captured log show. The hub, the window and the plug-in path are set up once and shared by
// the scenarios, while the log capture is renewed around each of them. After the first scenario,
// which uses the script set at start, each one begins with useScript(), which swaps the script and
// returns once the window has caught up. It then presses real buttons and waits with a time limit
// for texts, colours, values or log lines. Results gathered inside a modal dialog are kept in
// locals and checked after it has closed.
constexpr int StartMs = 60000;
// An upper limit and not a delay: each wait returns as soon as its condition holds, so a large
// value costs time only when something fails.
constexpr int WaitMs = 30000;

// Object names, six per tab. buttonTextColours() dereferences each lookup without a check, so a
// button renamed in the form has to be renamed here too.
const char* const TransportButtons[] = {
    "m_music_playButton", "m_music_stopButton",     "m_music_nextButton",
    "m_music_prevButton", "m_music_seekBackButton", "m_music_seekForwButton",
    "m_video_playButton", "m_video_stopButton",     "m_video_nextButton",
    "m_video_prevButton", "m_video_seekBackButton", "m_video_seekForwButton",
};

// The macro has to expand to a string literal, as it is joined with "/" at compile time. Whether
// the script exists is not checked here.
QString examplePath(const QString& name)
{
    return QStringLiteral(ULVO_E2E_EXAMPLE_SCRIPTS "/") + name;
}

// Gives the full path the registry knows the plug-in by, or an empty string when none matches,
// which initTestCase() checks for.
QString scriptedPlugin()
{
    return UlvoRegistry::instance()
        ->availablePlugins()
        .filter(QStringLiteral("/libulvo-scripted.so"))
        .value(0);
}

QComboBox* rendererCombo()
{
    return findOnScreen<QComboBox>("m_music_rendererCombo");
}

QToolButton* playButton()
{
    return findOnScreen<QToolButton>("m_music_playButton");
}

// The text colour of every transport button, once, in form order; a single
// colour when all twelve agree.
QStringList buttonTextColours()
{
    // While the buttons are changing over, the list can hold two colours, such as #000000 and
    // #ff0000. A comparison with a one-colour list therefore passes only when all the buttons have
    // changed.
    QStringList colours;
    for (const char* name : TransportButtons) {
        const QString colour =
            findOnScreen<QToolButton>(name)->palette().color(QPalette::ButtonText).name();
        if (!colours.contains(colour))
            colours << colour;
    }
    return colours;
}

// An empty field gives an empty list. Without the special case, split() would return one empty
// string, and a field without text would count as one line.
QStringList lines(const char* field)
{
    const QString text = findOnScreen<QTextEdit>(field)->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// The uuid is kept as each entry's item data. It tells entries apart when their visible texts are
// the same.
QStringList comboUuids(const QComboBox* combo)
{
    QStringList uuids;
    for (int i = 0; i < combo->count(); ++i)
        uuids << combo->itemData(i).toString();
    return uuids;
}

} // namespace

// QtTest runs the slots in the order they are declared, and they share one process.
// listedTwiceAndRenamed() has to stay first: it checks the script loaded at start and a log line
// written during that load, and a useScript() call before it would replace both.
class E2eScriptedTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void listedTwiceAndRenamed();
    void policyOverride();
    void stuckInTransitioning();
    void errorsMidItem();
    void bufferingStream();
    void scanning();
    void slowAnswers();
    void vanishesWhileTheVolumeDialogIsOpen();
    void sourceNeedsSignIn();

private:
    // Loads the plug-in again with the example script `name`; true once it
    // announced the renderer `renderer` (none for a script of sources) and
    // that renderer is the window's current one.
    bool useScript(const QString& name, const QString& renderer);
    // `playing` is the text the Play button must take on once playback runs. Returns false as soon
    // as one of the two waits times out; if it is the first, Stop is not pressed.
    bool pressPlayAndStop(const QString& playing);
    UlvoRenderer* currentRenderer() const;

    E2eSession m_session;
    UlvoGUIMain* m_hub = nullptr;
    // Turns null by itself if the window is destroyed, so initTestCase() can test it and cleanup()
    // can compare against it without holding a dangling pointer.
    QPointer<UlvoMainWindow> m_window;
    // Held from init() to cleanup(), so that counts and searches see the lines of one scenario.
    // The first capture is older: it starts in initTestCase().
    std::unique_ptr<LogCapture> m_log;
    // The path found in initTestCase(), used for each later load and unload.
    QString m_plugin;
};

// The order matters. The environment has to be complete before the event loop first turns, as the
// plug-in is loaded and its script read from there. If a check fails here, QtTest skips the
// scenarios but still runs cleanupTestCase().
void E2eScriptedTest::initTestCase()
{
    QString error;
    QVERIFY2(m_session.prepare(&error), qPrintable(error));
    // The scripted plug-in only: its renderers are the window's, the first
    // one added the current one. No video is drawn.
    qputenv("ULVO_AUTOLOAD", "ulvo-scripted");
    qputenv("ULVO_SCRIPT", QFile::encodeName(examplePath("listed-twice-renamed.ulvo")));
    qputenv("ULVO_GST_VIDEO_SINK", "fakesink");
    m_hub = m_session.startHub();
    // Before the event loop turns: the plug-in loads from there.
    m_log.reset(new LogCapture);
    m_window = m_session.window();
    QVERIFY(m_window);
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_plugin = scriptedPlugin();
    QVERIFY(!m_plugin.isEmpty());
    // Compares the whole list, so a second plug-in that was loaded as well would fail the check
    // too.
    QTRY_COMPARE_WITH_TIMEOUT(UlvoRegistry::instance()->loadedPlugins(), QStringList{ m_plugin },
                              StartMs);
    // A loaded plug-in does not mean that the playlists are listed, so the stored one is waited
    // for separately before the first scenario starts.
    QTRY_VERIFY_WITH_TIMEOUT(comboTexts(findOnScreen<QComboBox>("m_music_playlistCombo"))
                                 .contains(E2eSession::StoredPlaylistName),
                             StartMs);
}

// A capture is still held here if initTestCase() failed. It is dropped first, so what is logged
// while the window closes is not recorded.
void E2eScriptedTest::cleanupTestCase()
{
    m_log.reset();
    QVERIFY(m_session.closeWindow());
}

// Keeps the capture made in initTestCase() for the first scenario, which looks for a line logged
// while the plug-in loaded. cleanup() drops the capture, so each later scenario gets a new one.
void E2eScriptedTest::init()
{
    if (!m_log)
        m_log.reset(new LogCapture);
}

// Runs after a failed scenario too, so it must cope with whatever was left behind: an open dialog,
// a renderer still playing, or no renderer at all. The log is checked last, which lets it cover
// the closing and stopping as well.
void E2eScriptedTest::cleanup()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top != m_window && top->isVisible() && qobject_cast<QDialog*>(top))
            static_cast<QDialog*>(top)->reject();
    }
    // There is no current renderer after slowAnswers(), which ends with the plug-in unloaded, nor
    // with a script that holds only sources.
    if (UlvoRenderer* renderer = currentRenderer())
        renderer->stop();
    ULVO_VERIFY_NO_CONNECT_WARNINGS(*m_log);
    m_log.reset();
}

UlvoRenderer* E2eScriptedTest::currentRenderer() const
{
    return m_hub->renderers()->currentRenderer();
}

// Unloads the plug-in if it is loaded, points ULVO_SCRIPT at the new file, loads it again and
// waits for the window. The variable has to be set before loadPlugin(), as the script is read
// during the load. Returns false on a refused call or a timeout, and leaves it to the caller to
// fail the test.
bool E2eScriptedTest::useScript(const QString& name, const QString& renderer)
{
    UlvoRegistry* registry = UlvoRegistry::instance();
    // slowAnswers() leaves the plug-in unloaded; the scenario after it then goes straight to
    // loading.
    if (registry->loadedPlugins().contains(m_plugin)) {
        // QSignalSpy::wait() counts only signals that arrive after it is called. This therefore
        // relies on the unload finishing from the event loop and not inside unloadPlugin().
        QSignalSpy unloaded(registry, &UlvoRegistry::pluginUnloaded);
        if (!registry->unloadPlugin(m_plugin) || !unloaded.wait(WaitMs))
            return false;
    }
    qputenv("ULVO_SCRIPT", QFile::encodeName(examplePath(name)));
    if (!registry->loadPlugin(m_plugin))
        return false;
    // A script of sources announces no renderer, so the sign that the window has caught up is an
    // empty combo.
    if (renderer.isEmpty())
        return QTest::qWaitFor([] { return rendererCombo()->count() == 0; }, WaitMs);
    // The combo and the controller must agree on the name, so a scenario does not start while one
    // of them is still behind. The pointer is tested before name() is called, as there may be no
    // current renderer yet.
    return QTest::qWaitFor(
        [this, renderer] {
            return rendererCombo()->currentText() == renderer && currentRenderer()
                && currentRenderer()->name() == renderer;
        },
        WaitMs);
}

// Presses Play, waits for "Pause", presses Stop, waits for "Play".
bool E2eScriptedTest::pressPlayAndStop(const QString& playing)
{
    E2e::click(playButton());
    if (!QTest::qWaitFor([&playing] { return playButton()->text() == playing; }, WaitMs))
        return false;
    E2e::click(findOnScreen<QToolButton>("m_music_stopButton"));
    return QTest::qWaitFor([] { return playButton()->text() == QLatin1String("Play"); }, WaitMs);
}

void E2eScriptedTest::listedTwiceAndRenamed()
{
    // Loaded at start, as ULVO_AUTOLOAD asks.
    QComboBox* combo = rendererCombo();
    QTRY_COMPARE_WITH_TIMEOUT(comboTexts(combo), (QStringList{ "Speaker", "Speaker" }), WaitMs);
    // The texts are equal, so only the uuids show that these are two renderers. The second
    // announcement of "speaker-kitchen" was refused and adds no third entry.
    QCOMPARE(comboUuids(combo), (QStringList{ "speaker-kitchen", "speaker-hall" }));
    QVERIFY(m_log->contains(QStringLiteral(
        "UlvoRegistry: refused renderer \"speaker-kitchen\" - that uuid is already announced")));
    // The list has to be open for the screenshot: view()->window() is the popup's own top-level
    // window, not the main window.
    combo->showPopup();
    QVERIFY(E2e::screenshot(combo->view()->window(), QStringLiteral("scripted-listed-twice")));
    combo->hidePopup();

    // The rename reaches the entry of its uuid, not the first of that name.
    QTRY_COMPARE_WITH_TIMEOUT(comboTexts(combo), (QStringList{ "Kitchen speaker", "Speaker" }),
                              WaitMs);
    QCOMPARE(comboUuids(combo), (QStringList{ "speaker-kitchen", "speaker-hall" }));
    combo->showPopup();
    QVERIFY(
        E2e::screenshot(combo->view()->window(), QStringLiteral("scripted-listed-twice-renamed")));
    combo->hidePopup();
    // After the rename only one entry is called "Speaker", so the choice by text is unambiguous.
    // It has to lead to the hall's uuid, which shows that the combo and the controller still
    // match.
    QVERIFY(E2e::choose(combo, QStringLiteral("Speaker")));
    QCOMPARE(currentRenderer()->uuid(), QStringLiteral("speaker-hall"));
}

void E2eScriptedTest::policyOverride()
{
    QVERIFY(useScript(QStringLiteral("policy-override.ulvo"), QStringLiteral("Car stereo")));
    QCOMPARE(comboTexts(rendererCombo()), QStringList{ "Car stereo" });
    E2e::click(playButton());
    QTRY_COMPARE_WITH_TIMEOUT(buttonTextColours(), QStringList{ "#ff0000" }, WaitMs);
    // The press has not led to playback while the override lasts.
    QCOMPARE(playButton()->text(), QStringLiteral("Play"));
    QVERIFY(E2e::screenshot(m_window, QStringLiteral("scripted-policy-override")));

    // Nothing is pressed between the two states: once the override ends, the colours go back and
    // the pending Play goes through by itself.
    QTRY_COMPARE_WITH_TIMEOUT(buttonTextColours(), QStringList{ "#000000" }, WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(playButton()->text(), QStringLiteral("Pause"), WaitMs);
    QCOMPARE(findOnScreen<QToolButton>("m_video_playButton")->text(), QStringLiteral("Pause"));
}

// The window shows no change while the renderer is in this state, so the waits for it go by the
// log.
void E2eScriptedTest::stuckInTransitioning()
{
    QVERIFY(useScript(QStringLiteral("stuck-transitioning.ulvo"), QStringLiteral("Stuck speaker")));
    auto* label = findOnScreen<QLabel>("m_music_durationLabel");
    E2e::click(playButton());
    QTRY_VERIFY_WITH_TIMEOUT(m_log->contains(QStringLiteral("Transitioning.")), WaitMs);
    // On its way, and it stays there: nothing on the window moves.
    QCOMPARE(playButton()->text(), QStringLiteral("Play"));
    // Only the elapsed part is fixed; what follows the slash is not checked.
    QVERIFY2(label->text().startsWith(QStringLiteral("0:00 /")), qPrintable(label->text()));
    QVERIFY(E2e::screenshot(m_window, QStringLiteral("scripted-stuck-transitioning")));

    // Pressed again while on its way, Play pauses; resumed, it is stuck again.
    E2e::click(playButton());
    QTRY_COMPARE_WITH_TIMEOUT(playButton()->text(), QStringLiteral("Resume"), WaitMs);
    // Counted before the press, because the earlier line is still in the capture and contains()
    // would succeed at once. The wait then asks for exactly one line more.
    const int transitions = m_log->count(QStringLiteral("Transitioning."));
    E2e::click(playButton());
    QTRY_COMPARE_WITH_TIMEOUT(m_log->count(QStringLiteral("Transitioning.")), transitions + 1,
                              WaitMs);
    QCOMPARE(playButton()->text(), QStringLiteral("Resume"));
}

void E2eScriptedTest::errorsMidItem()
{
    QVERIFY(useScript(QStringLiteral("errors-mid-item.ulvo"), QStringLiteral("Failing speaker")));
    QStringList expected;
    // Covers the enum from its first to its last code, both included, so the script has to send
    // them in ascending order. A code added between the two ends is expected here without a change
    // to the loop.
    for (int code = UlvoError::UnknownError; code <= UlvoError::PlaybackSpeedNotSupported; ++code)
        expected << QStringLiteral("Code %1, %2").arg(code).arg(UlvoError::codeToString(code));
    // A code outside the enum: the field has to show it by its number, along with the message sent
    // with it.
    expected << QStringLiteral("Code 99, Code 99 has no name: this message shows");

    E2e::click(playButton());
    QDialog* log = nullptr;
    // The lookup is repeated on each try, as the dialog may not be there yet. While `log` is null,
    // the && keeps isVisible() from being called on it.
    QTRY_VERIFY_WITH_TIMEOUT(
        (log = findOnScreen<QDialog>("RendererErrorLogDialog")) && log->isVisible(), WaitMs);
    // The whole field is compared, so a missing, repeated or reordered error fails as well as a
    // wrong text.
    QTRY_COMPARE_WITH_TIMEOUT(lines("m_errorLogField"), expected, WaitMs);
    QVERIFY(E2e::screenshot(log, QStringLiteral("scripted-errors-mid-item")));
    // The last error ends the item.
    QTRY_COMPARE_WITH_TIMEOUT(playButton()->text(), QStringLiteral("Play"), WaitMs);
    E2e::click(log->findChild<QPushButton*>(QStringLiteral("m_clearButton")));
    E2e::click(log->findChild<QPushButton*>(QStringLiteral("m_okButton")));
    // Reads the dialog after OK was pressed, which relies on it being hidden and not deleted.
    QTRY_VERIFY_WITH_TIMEOUT(!log->isVisible(), WaitMs);
}

void E2eScriptedTest::bufferingStream()
{
    QVERIFY(useScript(QStringLiteral("buffering-stream.ulvo"), QStringLiteral("Internet radio")));
    auto* stack = findOnScreen<QStackedWidget>("m_music_progressStack");
    auto* bar = findOnScreen<QProgressBar>("m_music_rendererProgress");
    QList<int> values;
    // Recorded from before the press, since steps can follow each other faster than the checks
    // poll. valueChanged is emitted only for a change, so a value repeated in a row appears once.
    connect(bar, &QProgressBar::valueChanged, this, [&values](int value) { values << value; });

    E2e::click(playButton());
    // Page 1 of the stack holds the bar and page 0 the slider. The range from 30 to 99 keeps the
    // screenshot in the middle of buffering.
    QTRY_VERIFY_WITH_TIMEOUT(stack->currentIndex() == 1 && bar->value() >= 30 && bar->value() < 100,
                             WaitMs);
    QVERIFY(E2e::screenshot(m_window, QStringLiteral("scripted-buffering-stream")));
    QTRY_COMPARE_WITH_TIMEOUT(playButton()->text(), QStringLiteral("Pause"), WaitMs);
    // Starts at the first 10, so a value set before buffering began does not matter. The five
    // entries from there must be the steps in full and in order.
    QCOMPARE(values.mid(values.indexOf(10), 5), (QList<int>{ 10, 30, 55, 80, 100 }));
    QVERIFY(lines("m_music_metadataField").contains(QStringLiteral("title: Radio Example FM")));

    // A few seconds in, it buffers again, and plays on.
    QTRY_VERIFY_WITH_TIMEOUT(values.contains(40), WaitMs);
    // The first 100 ended the opening round. A second one in last place means that 40, 70, 100 is
    // complete, and only then is that stretch compared.
    QTRY_VERIFY_WITH_TIMEOUT(values.endsWith(100) && values.count(100) == 2, WaitMs);
    QCOMPARE(values.mid(values.indexOf(40), 3), (QList<int>{ 40, 70, 100 }));
    QTRY_COMPARE_WITH_TIMEOUT(playButton()->text(), QStringLiteral("Pause"), WaitMs);
    // The position poll brings the slider back.
    QTRY_COMPARE_WITH_TIMEOUT(stack->currentIndex(), 0, WaitMs);
    disconnect(bar, nullptr, this, nullptr);
}

void E2eScriptedTest::scanning()
{
    QVERIFY(useScript(QStringLiteral("scanning.ulvo"), QStringLiteral("Scanning player")));
    auto* music = findOnScreen<QLabel>("m_music_durationLabel");
    auto* video = findOnScreen<QLabel>("m_video_durationLabel");
    auto* bar = findOnScreen<QProgressBar>("m_music_rendererProgress");
    E2e::click(playButton());
    QTRY_COMPARE_WITH_TIMEOUT(music->text(), QStringLiteral("Scan\n..."), WaitMs);
    // The same state in two forms: the music tab's label has the short text on two lines, the
    // video tab's label the whole word.
    QCOMPARE(video->text(), QStringLiteral("Scanning"));
    QTRY_VERIFY_WITH_TIMEOUT(bar->value() > 0 && bar->value() < 100, WaitMs);
    QVERIFY(E2e::screenshot(m_window, QStringLiteral("scripted-scanning")));
    // The scan runs to its end and playback follows without another press.
    QTRY_COMPARE_WITH_TIMEOUT(bar->value(), 100, WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(playButton()->text(), QStringLiteral("Pause"), WaitMs);
}

void E2eScriptedTest::slowAnswers()
{
    QVERIFY(useScript(QStringLiteral("slow-answers.ulvo"), QStringLiteral("Slow speaker")));
    // The answers to the controller's questions arrive, late.
    QTRY_VERIFY_WITH_TIMEOUT(
        m_log->contains(QStringLiteral("UlvoRendererController::rendererPropertyChanged \"volume\" "
                                       "QVariant(uint, 40)")),
        WaitMs);

    // The dialog opens with the volume answered; a step is sent at once and
    // answered 800 ms later.
    int shown = -1;
    int sent = -1;
    // The callback only collects values. A QVERIFY or QCOMPARE inside it would return from the
    // lambda alone, before Done is pressed, and not from the test.
    ModalDialogCloser closer([&](QWidget* dialog) {
        auto* slider = dialog->findChild<QSlider*>(QStringLiteral("m_volumeSlider"));
        shown = slider->value();
        E2e::screenshot(dialog, QStringLiteral("scripted-slow-answers"));
        E2e::click(dialog->findChild<QPushButton*>(QStringLiteral("m_upButton")));
        // Read straight after the press, without waiting: the slider goes from 40 to 41 before the
        // renderer has answered.
        sent = slider->value();
        E2e::click(dialog->findChild<QPushButton*>(QStringLiteral("m_doneButton")));
    });
    QVERIFY(E2e::trigger("m_actionVolume"));
    QTRY_COMPARE_WITH_TIMEOUT(closer.closedCount(), 1, WaitMs);
    QCOMPARE(shown, 40);
    QCOMPARE(sent, 41);
    QTRY_VERIFY_WITH_TIMEOUT(
        m_log->contains(QStringLiteral("UlvoRendererController::rendererPropertyChanged \"volume\" "
                                       "QVariant(uint, 41)")),
        WaitMs);

    // Playing, the position answers are on their way when the plug-in goes:
    // nothing reaches the window from a renderer that is gone.
    E2e::click(playButton());
    QTRY_COMPARE_WITH_TIMEOUT(playButton()->text(), QStringLiteral("Pause"), WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_log->contains(QStringLiteral("(on request position)")), WaitMs);
    // Becomes null only when the object is destroyed, so the check below proves that the renderer
    // was deleted and not just taken off the list.
    QPointer<UlvoRenderer> slow = currentRenderer();
    QSignalSpy unloaded(UlvoRegistry::instance(), &UlvoRegistry::pluginUnloaded);
    QVERIFY(UlvoRegistry::instance()->unloadPlugin(m_plugin));
    QVERIFY(unloaded.wait(WaitMs));
    QVERIFY(slow.isNull());
    QVERIFY(!currentRenderer());
    QCOMPARE(rendererCombo()->count(), 0);
}

void E2eScriptedTest::vanishesWhileTheVolumeDialogIsOpen()
{
    QVERIFY(useScript(QStringLiteral("vanishes-volume-dialog.ulvo"),
                      QStringLiteral("Bluetooth speaker")));
    // The start of the line logged when a volume command reaches the renderer. Counting it shows
    // whether a press in the dialog got through.
    const QString sent = QStringLiteral(
        "UlvoScriptedRenderer::setRendererProperty Bluetooth speaker volume");
    bool vanished = false;
    bool back = false;
    int sentWhileGone = -1;
    ModalDialogCloser closer([&](QWidget* dialog) {
        auto* up = dialog->findChild<QPushButton*>(QStringLiteral("m_upButton"));
        E2e::click(up);
        // qWaitFor() keeps the event loop turning inside the callback, so the main window can drop
        // and relist the renderer while the dialog is still open.
        vanished = QTest::qWaitFor([] { return rendererCombo()->count() == 0; }, WaitMs);
        E2e::screenshot(m_window, QStringLiteral("scripted-vanished-main-window"));
        E2e::screenshot(dialog, QStringLiteral("scripted-vanished-volume-dialog"));
        // The dialog stays open; what it sends goes nowhere, now and once the
        // renderer is back (it is another object then).
        const int before = m_log->count(sent);
        E2e::click(up);
        back = QTest::qWaitFor([] { return rendererCombo()->count() == 1; }, WaitMs);
        E2e::click(up);
        // Covers two presses, one with no renderer listed and one after it came back. Neither may
        // add a line, so the difference has to be 0; the initial -1 would mean that this was never
        // reached.
        sentWhileGone = m_log->count(sent) - before;
        E2e::click(dialog->findChild<QPushButton*>(QStringLiteral("m_doneButton")));
    });
    QVERIFY(E2e::trigger("m_actionVolume"));
    QTRY_COMPARE_WITH_TIMEOUT(closer.closedCount(), 1, WaitMs);
    QVERIFY(vanished);
    QVERIFY(back);
    QCOMPARE(sentWhileGone, 0);
    QVERIFY(m_log->contains(QStringLiteral("UlvoRendererController::rendererRemoved")));
    // Back, it is listed and current again, and takes commands.
    QTRY_COMPARE_WITH_TIMEOUT(rendererCombo()->currentText(), QStringLiteral("Bluetooth speaker"),
                              WaitMs);
    // A full round of Play and Stop shows that the new object is really connected, not just
    // listed.
    QVERIFY(pressPlayAndStop(QStringLiteral("Pause")));
}

void E2eScriptedTest::sourceNeedsSignIn()
{
    QVERIFY(useScript(QStringLiteral("sign-in-source.ulvo"), QString()));
    // Not typed anywhere in this scenario; it is here only to be searched for in the log.
    const QString password = QStringLiteral("s3cret-never-shown");
    QVERIFY(E2e::trigger("m_actionSourceProperties"));
    auto* dialog = findOnScreen<QDialog>("SourcePropertiesDialog");
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(comboTexts(dialog->findChild<QComboBox*>(QStringLiteral("m_sourceCombo"))),
             QStringList{ "Cloud music" });
    // Signed out, the source shows these two lines and none of its device description.
    QTRY_COMPARE_WITH_TIMEOUT(lines("m_propertiesField"),
                              (QStringList{ "signIn: tester@example.org", "signedIn: false" }),
                              WaitMs);
    QVERIFY(E2e::screenshot(dialog, QStringLiteral("scripted-sign-in-signed-out")));

    E2e::click(dialog->findChild<QPushButton*>(QStringLiteral("m_signInButton")));
    QTRY_VERIFY_WITH_TIMEOUT(m_log->contains(QStringLiteral(
                                 "Cloud music signed in as tester@example.org with its password")),
                             WaitMs);
    auto* done = dialog->findChild<QToolButton*>(QStringLiteral("m_doneButton"));
    E2e::click(done);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), WaitMs);
    // Opened again to read the properties as signed in. `dialog` and `done` are still used after
    // this, so the same dialog object has to be shown again and not a new one.
    QVERIFY(E2e::trigger("m_actionSourceProperties"));
    const QStringList signedIn{ "signIn: tester@example.org",
                                "signedIn: true",
                                "deviceType: CloudMediaServer",
                                "manufacturer: Example Clouds Ltd",
                                "manufacturerURL: https://clouds.example.org/",
                                "modelDescription: Music in the cloud, behind a sign-in",
                                "modelName: Cloud music",
                                "modelNumber: 2",
                                "supportQuery: false" };
    QTRY_COMPARE_WITH_TIMEOUT(lines("m_propertiesField"), signedIn, WaitMs);
    QVERIFY(E2e::screenshot(dialog, QStringLiteral("scripted-sign-in-signed-in")));
    // Searches everything captured since init(), so it has to come after the sign-in, when the
    // password has been in use.
    QVERIFY(!m_log->texts().join(QLatin1Char('\n')).contains(password));

    E2e::click(dialog->findChild<QPushButton*>(QStringLiteral("m_signOutButton")));
    QTRY_VERIFY_WITH_TIMEOUT(m_log->contains(QStringLiteral("Cloud music signed out")), WaitMs);
    E2e::click(done);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), WaitMs);
}

// The class with Q_OBJECT is defined in this .cpp and not in a header, so moc's output has to be
// included at the end, after the class.
ULVO_TEST_MAIN(E2eScriptedTest)
#include "tst_e2e_scripted.moc"
