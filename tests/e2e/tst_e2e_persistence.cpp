// A playlist a tester creates and edits is there, items in order, after the
// program is restarted, and plays as it did: shuffled or not, with its repeat
// mode. A long current playlist restored at start-up plays from its first
// item. Each run of the program is a child process of this test (the same
// executable, one scenario function each), on one store.

#include "E2eSession.h"
#include "GuiProgram.h"
#include "LogCapture.h"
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
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr int StartMs = 60000;
constexpr int StepMs = 30000;
const char* const ChildVariable = "ULVO_E2E_CHILD";
const char* const Name = "Keeper";
// The seeded playlist, current at every start, grown between the runs.
constexpr int LongPlaylistItems = 10000;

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

// A child's test results, without the program's debug log around them.
QString outcome(const QString& output)
{
    QStringList lines;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("FAIL!")) || line.startsWith(QLatin1String("PASS"))
            || line.contains(QLatin1String("   Loc: ")) || line.contains(QLatin1String("Actual"))
            || line.contains(QLatin1String("Expected")))
            lines << line.left(400);
    }
    return lines.isEmpty() ? output.right(4000) : lines.join(QLatin1Char('\n'));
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
    // The stored playlist seeded for the session, with its items repeated to
    // LongPlaylistItems, as a run of the program would have stored it.
    void growStoredPlaylist();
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
    QVERIFY2(runChild("firstRunCreatesAndEdits", &output), qPrintable(outcome(output)));
    QVERIFY2(
        output.contains(QStringLiteral("PASS   : E2ePersistenceTest::firstRunCreatesAndEdits")),
        qPrintable(outcome(output)));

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
    const auto keeper = std::find_if(stored.cbegin(), stored.cend(), [](const auto& playlist) {
        return playlist.name == QLatin1String(Name);
    });
    QVERIFY(keeper->shuffled);
    QCOMPARE(keeper->repeat, int(UlvoPlaylist::RepeatAll));
    store.close();
    growStoredPlaylist();

    QVERIFY2(runChild("secondRunShowsThePlaylist", &output), qPrintable(outcome(output)));
    QVERIFY2(
        output.contains(QStringLiteral("PASS   : E2ePersistenceTest::secondRunShowsThePlaylist")),
        qPrintable(outcome(output)));
}

void E2ePersistenceTest::growStoredPlaylist()
{
    UlvoMediaStore store;
    QVERIFY(store.open(m_session.storePath()));
    bool ok = false;
    QVector<UlvoStoredPlaylist> stored = store.publishedPlaylists(&ok);
    QVERIFY(ok && !stored.isEmpty());
    UlvoStoredPlaylist& seeded = stored.first();
    QCOMPARE(seeded.name, QLatin1String(E2eSession::StoredPlaylistName));
    const QVector<UlvoStoredPlaylist::Item> items = seeded.items;
    seeded.items.clear();
    for (int i = 0; i < LongPlaylistItems; ++i) {
        UlvoStoredPlaylist::Item item = items.at(i % items.size());
        item.uuid = QStringLiteral("e2e-long-item-%1").arg(i);
        seeded.items.append(item);
    }
    QVERIFY(store.savePublishedPlaylist(seeded));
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
    auto* combo = findOnScreen<QComboBox>("m_query_playlistCombo");
    QTRY_VERIFY_WITH_TIMEOUT(comboTexts(combo).contains(Name), StepMs);
    QVERIFY(E2e::choose(combo, QLatin1String(Name)));

    auto* results = findOnScreen<QListView>("m_query_resultsView");
    QStringList expected;
    for (const QString& title : appended()) {
        QVERIFY(E2e::clickRow(results, viewTexts(results).indexOf(title)));
        E2e::click(findOnScreen<QToolButton>("m_query_addButton"));
        expected << title;
        QTRY_COMPARE_WITH_TIMEOUT(E2e::playlistTitles(E2e::playlistNamed(Name)), expected, StepMs);
    }

    QVERIFY(E2e::openTab(0));
    auto* items = findOnScreen<QListView>("m_music_playlistView");
    QTRY_COMPARE_WITH_TIMEOUT(viewTexts(items), appended(), StepMs);
    QVERIFY(E2e::clickRow(items, 1));
    QVERIFY(E2e::trigger("m_actionRemoveCurrent"));
    QTRY_COMPARE_WITH_TIMEOUT(viewTexts(items), kept(), StepMs);

    // Shuffled, it plays in another order; its own order stays as it was.
    QVERIFY(E2e::trigger("m_actionShuffle"));
    QVERIFY(findOnScreen<QAction>("m_actionShuffle")->isChecked());
    QVERIFY(E2e::trigger("m_actionRepeat"));
    QCOMPARE(findOnScreen<QAction>("m_actionRepeat")->text(), QStringLiteral("Repeat all"));
    // Every announcement the two changes queued has reached the view.
    GuiProgram::drainEvents();
    QCOMPARE(viewTexts(items), kept());
    endProgram();
}

void E2ePersistenceTest::secondRunShowsThePlaylist()
{
    if (!isChild())
        QSKIP("a child process runs it");
    startProgram();
    LogCapture log;
    auto* combo = findOnScreen<QComboBox>("m_music_playlistCombo");
    auto* items = findOnScreen<QListView>("m_music_playlistView");
    QTRY_VERIFY_WITH_TIMEOUT(comboTexts(combo).contains(Name), StartMs);
    QCOMPARE(comboTexts(combo).count(Name), 1);

    // The long seeded playlist is current: nothing is played or selected
    // before Play (its filling, told a turn after it came back, moves
    // nothing), and Play starts at its first item.
    QCOMPARE(combo->currentText(), QLatin1String(E2eSession::StoredPlaylistName));
    QTRY_COMPARE_WITH_TIMEOUT(items->model() ? items->model()->rowCount() : 0, LongPlaylistItems,
                              StepMs);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(items->currentIndex().row(), -1);
    const QString mediaLine = QStringLiteral("UlvoRendererController::rendererMediaChanged");
    auto* play = findOnScreen<QToolButton>("m_music_playButton");
    E2e::click(play);
    QTRY_COMPARE_WITH_TIMEOUT(play->text(), QStringLiteral("Pause"), StepMs);
    QTRY_VERIFY_WITH_TIMEOUT(log.contains(mediaLine), StepMs);
    const QString first = log.texts().at(log.indexOf(mediaLine));
    QVERIFY2(first.endsWith(QLatin1String("index 0")), qPrintable(first));
    QTRY_VERIFY_WITH_TIMEOUT(findOnScreen<QTextEdit>("m_music_metadataField")
                                 ->toPlainText()
                                 .contains(E2eSession::storedPlaylistTitles().first()),
                             StepMs);
    QCOMPARE(items->currentIndex().row(), 0);
    E2e::click(findOnScreen<QToolButton>("m_music_stopButton"));
    QTRY_COMPARE_WITH_TIMEOUT(play->text(), QStringLiteral("Play"), StepMs);

    // Keeper shows how it played, its items in their own order; unshuffled,
    // it is that order again.
    auto* shuffle = findOnScreen<QAction>("m_actionShuffle");
    QVERIFY(!shuffle->isChecked());
    QVERIFY(E2e::choose(combo, QLatin1String(Name)));
    QTRY_COMPARE_WITH_TIMEOUT(viewTexts(items), kept(), StepMs);
    QVERIFY(shuffle->isChecked());
    QCOMPARE(findOnScreen<QAction>("m_actionRepeat")->text(), QStringLiteral("Repeat all"));
    QVERIFY(E2e::trigger("m_actionShuffle"));
    QVERIFY(!shuffle->isChecked());
    QCOMPARE(E2e::playlistTitles(E2e::playlistNamed(Name)), kept());
    QCOMPARE(viewTexts(items), kept());
    endProgram();
}

ULVO_TEST_MAIN(E2ePersistenceTest)
#include "tst_e2e_persistence.moc"
