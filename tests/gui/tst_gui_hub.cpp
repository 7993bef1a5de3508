// The application hub in process: the window it shows, the command-line
// playback request, and the browser it runs for "Launch browser".

#include "GuiTestSupport.h"
#include "LogCapture.h"
#include "TestEnvironment.h"
#include "UlvoGUIMain.h"
#include "UlvoMainWindow.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QListView>
#include <QPointer>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <sys/types.h>

namespace {

// An address a shell would split and run: it must reach the script whole.
// Its password is for the browser only, never for the log.
const char* const kFallbackAddress =
    "http://tester:s3cret@127.0.0.1:1/start page?a=1&b=$(touch pwned);x";

class TestHub : public UlvoGUIMain
{
public:
    using UlvoGUIMain::UlvoGUIMain;
    void setBrowserScript(const QString& script)
    {
        m_browserScript = script;
    }
    QProcess& browser()
    {
        return m_browserProcess;
    }
};

} // namespace

class HubTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void windowIsShownAndControllersReachable();
    void playPlaylistLeavesThePlaybackPending();
    void browserGetsTheAddressAsItsOnlyArgument();
    void secondLaunchEndsTheFirst();
    void launchBrowser_data();
    void launchBrowser();
    void destructorRunsAfterTheWindowIsGone();

private:
    QStringList launches() const;
    UlvoMainWindow* window() const;

    QTemporaryDir m_dir;
    QString m_launchLog;
    QPointer<TestHub> m_hub;
};

void HubTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    isolateGuiSettings(m_dir);
    writeGuiSetting("browser/fallbackUrl", kFallbackAddress);
    qputenv("ULVO_STORE", QFile::encodeName(m_dir.filePath("store.db")));

    // Stands in for the browser: records its arguments, then stays up like one.
    m_launchLog = m_dir.filePath("launches.txt");
    const QString script = m_dir.filePath("browser.sh");
    QFile file(script);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" + QFile::encodeName(m_launchLog)
               + "'\nexec sleep 60\n");
    file.close();
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                | QFileDevice::ExeOwner));

    m_hub = new TestHub(qApp);
    m_hub->setBrowserScript(script);
    QVERIFY(window());
}

void HubTest::cleanup()
{
    if (m_hub) {
        m_hub->browser().kill();
        m_hub->browser().waitForFinished(10000);
    }
    QFile::remove(m_launchLog);
}

QStringList HubTest::launches() const
{
    QFile file(m_launchLog);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

UlvoMainWindow* HubTest::window() const
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<UlvoMainWindow*>(top))
            return main;
    }
    return nullptr;
}

void HubTest::windowIsShownAndControllersReachable()
{
    QVERIFY(window()->isVisible());
    LogCapture log;
    QVERIFY(m_hub->playlists());
    QVERIFY(m_hub->renderers());
    QVERIFY(m_hub->sources());
    QVERIFY(log.containsInOrder(
        { "UlvoGUIMain::playlists", "UlvoGUIMain::renderers", "UlvoGUIMain::sources" }));
}

// No renderer of that name is announced here: nothing plays, nothing breaks.
void HubTest::playPlaylistLeavesThePlaybackPending()
{
    LogCapture log;
    m_hub->playPlaylist(QUrl("http://127.0.0.1:9/list.pls"), "audio/x-scpls");
    QVERIFY(log.contains("void UlvoGUIMain::playPlaylist(const QUrl&, const QString&)"));
}

void HubTest::browserGetsTheAddressAsItsOnlyArgument()
{
    m_hub->startBrowser(kFallbackAddress);

    QTRY_COMPARE_WITH_TIMEOUT(launches(), QStringList{ QString("1|") + kFallbackAddress }, 20000);
    QVERIFY(!QFile::exists("pwned"));
    QVERIFY(!QFile::exists(m_dir.filePath("pwned")));
}

void HubTest::secondLaunchEndsTheFirst()
{
    m_hub->startBrowser("http://127.0.0.1:1/first");
    QTRY_COMPARE_WITH_TIMEOUT(launches().size(), 1, 20000);
    const qint64 first = m_hub->browser().processId();
    QVERIFY(first > 0);

    m_hub->startBrowser("http://127.0.0.1:1/second");

    // close() waits for the first browser, so it is gone and reaped by now.
    QVERIFY(::kill(pid_t(first), 0) == -1 && errno == ESRCH);
    QTRY_COMPARE_WITH_TIMEOUT(
        launches(), (QStringList{ "1|http://127.0.0.1:1/first", "1|http://127.0.0.1:1/second" }),
        20000);
    QVERIFY(m_hub->browser().processId() != first);
}

void HubTest::launchBrowser_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("row"); // -1: nothing selected
    QTest::addColumn<bool>("launched");
    QTest::addColumn<bool>("warned");
    QTest::newRow("Play music") << 0 << 2 << false << false;
    QTest::newRow("Play video") << 1 << 2 << false << false;
    QTest::newRow("Show images") << 2 << 2 << false << false;
    QTest::newRow("Browse, nothing selected") << 3 << -1 << false << true;
    QTest::newRow("Browse, row 2") << 3 << 2 << true << false;
    QTest::newRow("Query, nothing selected") << 4 << -1 << false << true;
    QTest::newRow("Query, row 0") << 4 << 0 << true << false;
    QTest::newRow("Query, row 5") << 4 << 5 << true << false;
}

void HubTest::launchBrowser()
{
    QFETCH(int, tab);
    QFETCH(int, row);
    QFETCH(bool, launched);
    QFETCH(bool, warned);
    QStandardItemModel result(6, 2);
    UlvoMainWindow* main = window();
    main->showQueryResults(&result);
    main->showBrowseResults(&result);
    if (row >= 0) {
        formChild<QListView>(main, "m_query_resultsView")->setCurrentIndex(result.index(row, 1));
        formChild<QListView>(main, "m_browse_resultsView")->setCurrentIndex(result.index(row, 1));
    }
    formChild<QTabWidget>(main, "m_tabs")->setCurrentIndex(tab);
    LogCapture log;

    formChild<QAction>(main, "m_actionLaunchBrowser")->trigger();

    QCOMPARE(log.texts(QtWarningMsg).contains("Please select item to launch!"), warned);
    QCOMPARE(log.contains("UlvoSourceController::launchBrowser launch"), launched);
    QVERIFY(!log.texts().join('\n').contains("s3cret"));
    if (launched) {
        QTRY_COMPARE_WITH_TIMEOUT(launches(), QStringList{ QString("1|") + kFallbackAddress },
                                  20000);
    } else {
        QCOMPARE(m_hub->browser().processId(), qint64(0));
    }
    main->clearBrowseResults();
}

void HubTest::destructorRunsAfterTheWindowIsGone()
{
    QPointer<UlvoMainWindow> main = window();
    main->close();
    QTRY_VERIFY_WITH_TIMEOUT(main.isNull(), 10000);
    LogCapture log;

    delete m_hub;

    QVERIFY(log.contains("UlvoGUIMain::~UlvoGUIMain"));
}

ULVO_TEST_MAIN(HubTest)
#include "tst_gui_hub.moc"
