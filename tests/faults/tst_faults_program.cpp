// The whole program with the real plug-ins, unloaded while they work: the
// renderer while it plays, the media index's source while "All songs"
// streams and while the source properties dialog waits for an answer, the
// renderer with answers on their way. Each time the window must drop what is
// gone, keep what it shows, touch nothing deleted, and work again once the
// plug-in is back.

#include "E2eSession.h"
#include "GuiProgram.h"
#include "LogCapture.h"
#include "ModalDialogCloser.h"
#include "TestEnvironment.h"
#include "UlvoGUIMain.h"
#include "UlvoMainWindow.h"
#include "UlvoRegistry.h"
#include "UlvoRenderer.h"
#include "UlvoRendererController.h"
#include "UlvoSource.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

constexpr int StartMs = 60000;
constexpr int WaitMs = 30000;

const QString ExecuteText = QStringLiteral("Execute\nquery");
const QString FetchText = QStringLiteral("Fetch\nrest");

// The lines the media index's source answers in the properties dialog.
constexpr int SourcePropertyLines = 8;

QString pluginNamed(const char* part)
{
    for (const QString& path : UlvoRegistry::instance()->availablePlugins()) {
        if (path.contains(QLatin1String(part)))
            return path;
    }
    return QString();
}

QString rendererPlugin()
{
    return pluginNamed("gst-renderer");
}

QString sourcePlugin()
{
    return pluginNamed("tracker-source");
}

// In "Load plugins", moves the entry of `plugin` across and presses Done.
ModalDialogCloser::Action movePlugin(const QString& plugin, bool load)
{
    return [plugin, load](QWidget* dialog) {
        auto* list = dialog->findChild<QListWidget*>(load ? QStringLiteral("m_availableItemsList")
                                                          : QStringLiteral("m_selectedItemsList"));
        for (int row = 0; row < list->count(); ++row) {
            QListWidgetItem* item = list->item(row);
            if (item->data(Qt::UserRole).toString() != plugin)
                continue;
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                              list->visualItemRect(item).center());
            E2e::click(dialog->findChild<QPushButton*>(load ? QStringLiteral("m_loadButton")
                                                            : QStringLiteral("m_unloadButton")));
            break;
        }
        E2e::click(dialog->findChild<QPushButton*>(QStringLiteral("m_doneButton")));
    };
}

bool throughPluginsDialog(const QString& plugin, bool load)
{
    ModalDialogCloser closer(movePlugin(plugin, load));
    if (!E2e::trigger("m_actionPlugins"))
        return false;
    return QTest::qWaitFor([&closer] { return closer.closedCount() == 1; }, WaitMs);
}

QString songPath(const E2eSession& session, int n)
{
    return session.folder() + QStringLiteral("/music/") + E2eSession::songs().at(n).file;
}

// Sets the two block sizes in "Query properties", as a tester does.
bool setBlockSizes(int first, int streaming)
{
    if (!E2e::trigger("m_actionQuery_properties"))
        return false;
    QDialog* properties = nullptr;
    if (!QTest::qWaitFor(
            [&properties] {
                return (properties = findOnScreen<QDialog>("QueryPropertiesDialog"))
                    && properties->isVisible();
            },
            WaitMs)) {
        return false;
    }
    properties->findChild<QSpinBox*>(QStringLiteral("m_firstBlockSizeSpinBox"))->setValue(first);
    properties->findChild<QSpinBox*>(QStringLiteral("m_streamBlockSizeSpinBox"))
        ->setValue(streaming);
    E2e::click(properties->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok));
    return QTest::qWaitFor([properties] { return !properties->isVisible(); }, WaitMs);
}

QStringList propertyLines()
{
    auto* field = findOnScreen<QTextEdit>("m_propertiesField");
    const QString text = field ? field->toPlainText() : QString();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

} // namespace

class TestFaultProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void rendererUnloadedWhilePlaying();
    void rendererUnloadedWithAnswersOnTheirWay();
    void rendererUnloadedWhileItsCompletionShows();
    void sourceUnloadedWhileAllSongsStreams();
    void sourceUnloadedWhilePropertyWalkWaits();
    void mediaDeletedWhilePlaying();

private:
    QToolButton* playButton() const;
    QComboBox* rendererCombo() const;
    // Plays a song of the library on the renderer, as a single URI.
    bool playSong(int n);
    bool unloadFinished(const QString& plugin);

    E2eSession m_session;
    QPointer<UlvoMainWindow> m_window;
    UlvoGUIMain* m_hub = nullptr;
    std::unique_ptr<LogCapture> m_log;
};

void TestFaultProgram::initTestCase()
{
    QString error;
    QVERIFY2(m_session.prepare(&error), qPrintable(error));
    // Songs only: no video needs drawing, and a fake sink stays away from GL.
    qputenv("ULVO_GST_VIDEO_SINK", "fakesink sync=true");
    m_hub = m_session.startHub();
    m_window = m_session.window();
    QVERIFY(m_window);
    QVERIFY(QTest::qWaitForWindowExposed(m_window, ExposeMs));
    QVERIFY(E2e::waitForStartUp(StartMs));
    QVERIFY(!rendererPlugin().isEmpty() && !sourcePlugin().isEmpty());
}

void TestFaultProgram::cleanupTestCase()
{
    if (m_window)
        m_window->close();
    QTRY_VERIFY_WITH_TIMEOUT(!m_session.window(), 10000);
}

void TestFaultProgram::init()
{
    // After the hub's own message handler, which the capture passes on to.
    m_log.reset(new LogCapture);
}

void TestFaultProgram::cleanup()
{
    // Every test leaves the program as a tester found it: both plug-ins
    // loaded, the renderer current, nothing playing.
    UlvoRegistry* registry = UlvoRegistry::instance();
    for (const QString& plugin : { rendererPlugin(), sourcePlugin() }) {
        if (!registry->loadedPlugins().contains(plugin))
            registry->loadPlugin(plugin);
    }
    QVERIFY(E2e::waitForStartUp(StartMs));
    if (UlvoRenderer* renderer = E2e::gstRenderer())
        renderer->stop();
    QTRY_COMPARE_WITH_TIMEOUT(playButton()->text(), QStringLiteral("Play"), WaitMs);
    ULVO_VERIFY_NO_CONNECT_WARNINGS(*m_log);
    m_log.reset();
}

QToolButton* TestFaultProgram::playButton() const
{
    return findOnScreen<QToolButton>("m_music_playButton");
}

QComboBox* TestFaultProgram::rendererCombo() const
{
    return findOnScreen<QComboBox>("m_music_rendererCombo");
}

bool TestFaultProgram::playSong(int n)
{
    UlvoRenderer* renderer = E2e::gstRenderer();
    if (!renderer || !renderer->playUri(QUrl::fromLocalFile(songPath(m_session, n)), 0))
        return false;
    return QTest::qWaitFor([this] { return playButton()->text() == QLatin1String("Pause"); },
                           WaitMs);
}

bool TestFaultProgram::unloadFinished(const QString& plugin)
{
    return QTest::qWaitFor(
        [this, plugin] {
            return m_log->contains(
                QStringLiteral("UlvoRegistry: unloaded plug-in \"%1\"").arg(plugin));
        },
        WaitMs);
}

void TestFaultProgram::rendererUnloadedWhilePlaying()
{
    QVERIFY(playSong(0));
    QPointer<UlvoRenderer> renderer = E2e::gstRenderer();

    QVERIFY(throughPluginsDialog(rendererPlugin(), false));
    QVERIFY(unloadFinished(rendererPlugin()));
    QVERIFY(renderer.isNull());
    QCOMPARE(rendererCombo()->count(), 0);
    QVERIFY(!m_hub->renderers()->currentRenderer());
    QVERIFY(m_log->contains(QStringLiteral("UlvoRendererController::rendererRemoved")));
    // The transport has no renderer to reach, and says nothing to anyone.
    for (const char* name : { "m_music_playButton", "m_music_stopButton", "m_music_nextButton",
                              "m_music_seekForwButton" }) {
        E2e::click(findOnScreen<QToolButton>(name));
    }

    QVERIFY(throughPluginsDialog(rendererPlugin(), true));
    QTRY_COMPARE_WITH_TIMEOUT(rendererCombo()->currentText(), QString(E2eSession::RendererName),
                              WaitMs);
    QVERIFY(m_hub->renderers()->currentRenderer());
    QTRY_COMPARE_WITH_TIMEOUT(playButton()->text(), QStringLiteral("Play"), WaitMs);
    QVERIFY(playSong(1));
}

void TestFaultProgram::rendererUnloadedWithAnswersOnTheirWay()
{
    QVERIFY(playSong(2));
    UlvoRendererController* controller = m_hub->renderers();
    QPointer<UlvoRenderer> renderer = controller->currentRenderer();
    QVERIFY(renderer);

    // The position poll and a property request go out; the plug-in goes
    // before either answer is delivered.
    QVERIFY(QMetaObject::invokeMethod(controller, "invokeGetPosition"));
    QVERIFY(renderer->requestRendererProperty(QStringLiteral("volume"), controller,
                                              "1rendererPropertyChanged(QString,QVariant)"));
    m_log->clear();
    QVERIFY(UlvoRegistry::instance()->unloadPlugin(rendererPlugin()));
    QVERIFY(unloadFinished(rendererPlugin()));
    QVERIFY(renderer.isNull());
    QVERIFY(m_log->contains(QStringLiteral("UlvoRendererController::rendererPropertyChanged")));
    QVERIFY(!controller->currentRenderer());

    QVERIFY(UlvoRegistry::instance()->loadPlugin(rendererPlugin()));
    QTRY_COMPARE_WITH_TIMEOUT(rendererCombo()->currentText(), QString(E2eSession::RendererName),
                              WaitMs);
    QVERIFY(playSong(3));
}

void TestFaultProgram::rendererUnloadedWhileItsCompletionShows()
{
    // "Playback completed!" runs its own event loop from inside the
    // renderer's report; the plug-in goes, and its renderer is deleted, while
    // that loop runs, and only then does the tester close the box.
    bool unloadAsked = false;
    int closed = 0;
    const QString unloaded = QStringLiteral("UlvoRegistry: unloaded plug-in \"%1\"")
                                 .arg(rendererPlugin());
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&]() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (!unloadAsked) {
            unloadAsked = true;
            UlvoRegistry::instance()->unloadPlugin(rendererPlugin());
        } else if (m_log->contains(unloaded)) {
            ++closed;
            box->reject();
        }
    });
    poll.start();

    QPointer<UlvoRenderer> renderer = E2e::gstRenderer();
    QVERIFY(playSong(1));
    QTRY_COMPARE_WITH_TIMEOUT(closed, 1, 2 * WaitMs);
    poll.stop();
    QVERIFY(renderer.isNull());
    QCOMPARE(rendererCombo()->count(), 0);
    QVERIFY(m_log->contains(QStringLiteral("UlvoMainWindow::showPlaybackCompletedDialog")));
}

void TestFaultProgram::sourceUnloadedWhileAllSongsStreams()
{
    QVERIFY(E2e::openTab(4));
    // One row a block, so "Fetch rest" streams over several turns.
    QVERIFY(setBlockSizes(1, 1));

    auto* execute = findOnScreen<QToolButton>("m_query_executeButton");
    auto* view = findOnScreen<QListView>("m_query_resultsView");
    const QStringList titles = E2eSession::songTitlesSorted();
    QTRY_VERIFY_WITH_TIMEOUT(execute->isEnabled() && execute->text() == ExecuteText, WaitMs);
    QVERIFY(
        E2e::choose(findOnScreen<QComboBox>("m_query_queryCombo"), QStringLiteral("All songs")));
    E2e::click(execute);
    QTRY_COMPARE_WITH_TIMEOUT(execute->text(), FetchText, WaitMs);
    QCOMPARE(viewTexts(view), titles.mid(0, 1));

    // The rest is asked for, and the source goes in the same turn.
    E2e::click(execute);
    QVERIFY(UlvoRegistry::instance()->unloadPlugin(sourcePlugin()));
    QVERIFY(!UlvoRegistry::instance()->source(QLatin1String(E2eSession::SourceUuid)));
    QVERIFY(unloadFinished(sourcePlugin()));

    // Nothing the view holds is lost, and the query ends as usual.
    QTRY_COMPARE_WITH_TIMEOUT(viewTexts(view), titles, WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(execute->text(), ExecuteText, WaitMs);
    // The next query runs too: the index is the framework's, not the source's.
    QVERIFY(setBlockSizes(200, 2000));
    QVERIFY(E2e::runQuery(QStringLiteral("All artists"), { "Ada Tone", "Bo Hum" }, WaitMs));
}

void TestFaultProgram::sourceUnloadedWhilePropertyWalkWaits()
{
    // Opening the dialog asks the first source for its first property; the
    // answer is on its way when the source's plug-in is unloaded.
    QVERIFY(E2e::trigger("m_actionSourceProperties"));
    auto* dialog = findOnScreen<QDialog>("SourcePropertiesDialog");
    QVERIFY(dialog && dialog->isVisible());
    QVERIFY(m_log->contains(QStringLiteral("UlvoSourceController::getNextSourceProperty")));
    QVERIFY(UlvoRegistry::instance()->unloadPlugin(sourcePlugin()));
    QVERIFY(unloadFinished(sourcePlugin()));

    // The answer already given is shown; the walk asks no one after it.
    QVERIFY2(propertyLines().size() <= 1, qPrintable(propertyLines().join('\n')));
    const QString asked = QStringLiteral("UlvoSourceController::getNextSourceProperty");
    const int requests = m_log->count(asked);
    // The unload ended the source and its threads: an answer it gave is
    // queued by now, and delivered before this returns.
    GuiProgram::drainEvents();
    QCOMPARE(m_log->count(asked), requests);
    QVERIFY(dialog->isVisible());

    // With the source back, the next opening walks all its properties.
    E2e::click(dialog->findChild<QToolButton*>(QStringLiteral("m_doneButton")));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), WaitMs);
    QVERIFY(UlvoRegistry::instance()->loadPlugin(sourcePlugin()));
    QVERIFY(E2e::trigger("m_actionSourceProperties"));
    QTRY_COMPARE_WITH_TIMEOUT(propertyLines().size(), SourcePropertyLines, WaitMs);
    QVERIFY(propertyLines().first().startsWith(QStringLiteral("signedIn: ")));
    E2e::click(dialog->findChild<QToolButton*>(QStringLiteral("m_doneButton")));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->isVisible(), WaitMs);
}

void TestFaultProgram::mediaDeletedWhilePlaying()
{
    const QString doomed = m_session.folder() + QStringLiteral("/music/doomed.ogg");
    QVERIFY(QFile::copy(songPath(m_session, 0), doomed));
    UlvoRenderer* renderer = E2e::gstRenderer();
    QVERIFY(renderer->playUri(QUrl::fromLocalFile(doomed), 0));
    QTRY_COMPARE_WITH_TIMEOUT(playButton()->text(), QStringLiteral("Pause"), WaitMs);

    // Whatever the renderer makes of it, the tester hears of it in a box of
    // its own (the completion or the error log), and the window stops.
    ModalDialogCloser closer;
    QVERIFY(QFile::remove(doomed));
    QTRY_VERIFY_WITH_TIMEOUT(closer.closedCount() >= 1, WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(playButton()->text(), QStringLiteral("Play"), WaitMs);
    QVERIFY2(closer.seen().first() == QLatin1String("Playback completed!")
                 || closer.seen().first().contains(QLatin1String("error"), Qt::CaseInsensitive),
             qPrintable(closer.seen().join(QLatin1String(", "))));

    // Played again, the file is gone: the error log names it.
    QVERIFY(renderer->playUri(QUrl::fromLocalFile(doomed), 0));
    QTRY_VERIFY_WITH_TIMEOUT(closer.closedCount() >= 2, WaitMs);
    QVERIFY(playSong(1));
}

ULVO_TEST_MAIN(TestFaultProgram)
#include "tst_faults_program.moc"
