// A playlist a tester creates and edits is there, items in order, after the
// program is restarted. Each run of the program is a child process of this
// test (the same executable, one scenario function each), on one store.

#include "E2eSession.h"
#include "TestEnvironment.h"
#include "UlvoMainWindow.h"
#include "UlvoMediaStore.h"
#include "UlvoPlaylist.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QListView>
#include <QProcess>
#include <QTest>
#include <QToolButton>

namespace {

constexpr int StartMs = 60000;
constexpr int StepMs = 30000;
const char* const ChildVariable = "ULVO_E2E_CHILD";
const char* const Name = "Keeper";

bool isChild()
{
    return qEnvironmentVariableIsSet(ChildVariable);
}

// Rows of "All songs" appended one at a time, then the second one removed.
QStringList appended()
{
    const QStringList titles = E2eSession::songTitlesSorted();
    return { titles.at(3), titles.at(0), titles.at(1) };
}

QStringList kept()
{
    return { appended().at(0), appended().at(2) };
}

} // namespace

class E2ePersistenceTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void playlistSurvivesRestart();
    // The two runs of the program, started by the test above.
    void firstRunCreatesAndEdits();
    void secondRunShowsThePlaylist();

private:
    bool runChild(const char* function, QString* output);
    void startProgram();
    void endProgram();

    E2eSession m_session;
    UlvoMainWindow* m_window = nullptr;
};

void E2ePersistenceTest::initTestCase()
{
    if (isChild())
        return;
    QString error;
    QVERIFY2(m_session.prepare(&error), qPrintable(error));
}

bool E2ePersistenceTest::runChild(const char* function, QString* output)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(ChildVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), { QString::fromLatin1(function) });
    const bool finished = child.waitForFinished(240000);
    if (!finished)
        child.kill();
    child.waitForFinished();
    *output = QString::fromLocal8Bit(child.readAll());
    return finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

void E2ePersistenceTest::playlistSurvivesRestart()
{
    if (isChild())
        QSKIP("runs in the parent only");
    QString output;
    QVERIFY2(runChild("firstRunCreatesAndEdits", &output), qPrintable(output.right(4000)));
    QVERIFY2(output.contains(QStringLiteral("PASS   : E2ePersistenceTest::firstRunCreatesAndEdits")),
             qPrintable(output.right(4000)));

    // What the first run left in the store.
    UlvoMediaStore store;
    QVERIFY(store.open(m_session.storePath()));
    bool ok = false;
    const QVector<UlvoStoredPlaylist> stored = store.publishedPlaylists(&ok);
    QVERIFY(ok);
    QStringList titles;
    for (const UlvoStoredPlaylist& playlist : stored)
        if (playlist.name == QLatin1String(Name))
            for (const UlvoStoredPlaylist::Item& item : playlist.items)
                titles << item.title;
    QCOMPARE(titles, kept());
    store.close();

    QVERIFY2(runChild("secondRunShowsThePlaylist", &output), qPrintable(output.right(4000)));
    QVERIFY2(
        output.contains(QStringLiteral("PASS   : E2ePersistenceTest::secondRunShowsThePlaylist")),
        qPrintable(output.right(4000)));
}

void E2ePersistenceTest::startProgram()
{
    E2eSession::applySinksAndPlugins();
    QString error;
    QVERIFY2(m_session.startAndWait(StartMs, &error), qPrintable(error));
    m_window = m_session.window();
}

void E2ePersistenceTest::endProgram()
{
    // "Exit", as a tester ends the program.
    QVERIFY(E2e::trigger("m_actionExit"));
    QTRY_VERIFY_WITH_TIMEOUT(!m_session.window(), 10000);
}

void E2ePersistenceTest::firstRunCreatesAndEdits()
{
    if (!isChild())
        QSKIP("a child process runs it");
    startProgram();
    QVERIFY(E2e::openTab(4));
    QVERIFY(E2e::runQuery(QStringLiteral("All songs"), E2eSession::songTitlesSorted(), StepMs));
    QVERIFY(E2e::createEmptyPlaylist(QLatin1String(Name)));
    auto* combo = E2e::find<QComboBox>("m_query_playlistCombo");
    QTRY_VERIFY_WITH_TIMEOUT(E2e::comboTexts(combo).contains(Name), StepMs);
    QVERIFY(E2e::choose(combo, QLatin1String(Name)));

    auto* results = E2e::find<QListView>("m_query_resultsView");
    QStringList expected;
    for (const QString& title : appended()) {
        QVERIFY(E2e::clickRow(results, E2e::viewTexts(results).indexOf(title)));
        E2e::click(E2e::find<QToolButton>("m_query_addButton"));
        expected << title;
        QTRY_COMPARE_WITH_TIMEOUT(E2e::playlistTitles(E2e::playlistNamed(Name)), expected,
                                  StepMs);
    }

    QVERIFY(E2e::openTab(0));
    auto* items = E2e::find<QListView>("m_music_playlistView");
    QTRY_COMPARE_WITH_TIMEOUT(E2e::viewTexts(items), appended(), StepMs);
    QVERIFY(E2e::clickRow(items, 1));
    QVERIFY(E2e::trigger("m_actionRemoveCurrent"));
    QTRY_COMPARE_WITH_TIMEOUT(E2e::viewTexts(items), kept(), StepMs);
    endProgram();
}

void E2ePersistenceTest::secondRunShowsThePlaylist()
{
    if (!isChild())
        QSKIP("a child process runs it");
    startProgram();
    auto* combo = E2e::find<QComboBox>("m_music_playlistCombo");
    QTRY_VERIFY_WITH_TIMEOUT(E2e::comboTexts(combo).contains(Name), StartMs);
    QCOMPARE(E2e::comboTexts(combo).count(Name), 1);
    QVERIFY(E2e::choose(combo, QLatin1String(Name)));
    QTRY_COMPARE_WITH_TIMEOUT(E2e::viewTexts(E2e::find<QListView>("m_music_playlistView")),
                              kept(), StepMs);
    QCOMPARE(E2e::playlistTitles(E2e::playlistNamed(Name)), kept());
    endProgram();
}

ULVO_TEST_MAIN(E2ePersistenceTest)
#include "tst_e2e_persistence.moc"
