/*
 * Tests the models that a factory fills from the store in blocks, and how they refresh when the
 * store changes. getModel() returns an empty model at once; a first block arrives through the
 * event loop, and the rest after fetchRemaining(). query() wraps a model in Watched, whose tester
 * and spies are in place before a row can arrive. barrier() waits until the engine has worked off
 * earlier requests, so that a test can claim that something did not happen. init() points
 * ULVO_STORE back at the shared store before each test, because some tests set it to a path of
 * their own.
 */
#include "StoreFixture.h"

#include "LogCapture.h"
#include "TestEnvironment.h"

#include "UlvoGeneralSourcePlaylist.h"
#include "UlvoMediaStore.h"
#include "UlvoTrackerModel.h"
#include "UlvoTrackerModelFactory.h"
#include "UlvoTransaction_p.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

constexpr int Timeout = 30000;
// The six songs in the order the query for all songs gives them. Case is ignored: "something"
// comes before "Untitled Demo".
const QStringList AllTitles = { "Come Together", "Dancing Queen", "Money, Money, Money",
                                "something",     "Untitled Demo", "zebra" };

QStringList titles(const QAbstractItemModel& model)
{
    QStringList texts;
    // Column 1 holds the title in song and in album results.
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.data(model.index(row, 1)).toString();
    return texts;
}

// A model under watch: the tester checks every signal it emits.
struct Watched
{
    explicit Watched(UlvoTrackerModel* m)
        : model(m)
        , tester(m, QAbstractItemModelTester::FailureReportingMode::QtTest)
        , inserted(m, &QAbstractItemModel::rowsInserted)
        , completed(m, &UlvoTrackerModel::completed)
        , failed(m, &UlvoTrackerModel::error)
    {
    }

    // Owns the model. Declared first, so it is destroyed last, after the tester and the spies that
    // watch it.
    std::unique_ptr<UlvoTrackerModel> model;
    QAbstractItemModelTester tester;
    QSignalSpy inserted;
    QSignalSpy completed;
    QSignalSpy failed;
};

} // namespace

class TestTrackerModels : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void initCompletes_data();
    void initCompletes();
    void firstBlockThenTheRestInStreamingBlocks();
    void firstBlockHoldingEverythingCompletesAtOnce();
    void blockSizesOfZeroOrLessLoadEverything_data();
    void blockSizesOfZeroOrLessLoadEverything();
    void emptyResultCompletes();
    void unknownTypeGivesError();
    void unusableStoreGivesError();
    void songResultsHeadTheIdColumnSongId();
    void deletingModelsWhileTheyFillIsSafe();
    void modelOutlivesItsFactory();
    void refreshFollowsTheIndex_data();
    void refreshFollowsTheIndex();
    void refreshAskedWhileRowsComeFollowsThem();

private:
    std::unique_ptr<Watched> query(UlvoTrackerModelFactory& factory, int type, int first,
                                   int id = 0);
    // Runs a whole query after everything asked of the engine so far; the
    // engine works in order, so earlier work is over when it completes.
    void barrier(UlvoTrackerModelFactory& factory);

    QTemporaryDir m_dir;
    QString m_store;
};

void TestTrackerModels::initTestCase()
{
    m_store = m_dir.filePath(QStringLiteral("fixture.db"));
    QString error;
    QVERIFY2(StoreFixture::build(m_store, QDateTime::currentSecsSinceEpoch(), &error),
             qPrintable(error));
}

void TestTrackerModels::init()
{
    // QtTest calls init() before each test function and each data row, so a path set by one test
    // does not reach the next.
    qputenv("ULVO_STORE", m_store.toUtf8());
}

std::unique_ptr<Watched> TestTrackerModels::query(UlvoTrackerModelFactory& factory, int type,
                                                  int first, int id)
{
    // The model is wrapped in the same turn that made it, before the event loop can deliver a row,
    // so the spies miss nothing. Watched then owns it.
    return std::make_unique<Watched>(factory.getModel(type, first, id));
}

void TestTrackerModels::barrier(UlvoTrackerModelFactory& factory)
{
    // A first block of 0 loads the whole result, so completed arrives without a call to
    // fetchRemaining().
    auto probe = query(factory, 300, 0);
    QTRY_COMPARE_WITH_TIMEOUT(probe->completed.count(), 1, Timeout);
}

void TestTrackerModels::initCompletes_data()
{
    QTest::addColumn<bool>("usable");
    QTest::addColumn<bool>("garbage");
    QTest::newRow("store opens") << true << false;
    QTest::newRow("data folder unusable") << false << false;
    QTest::newRow("not a database") << false << true;
}

// The query side only reads: a file that is not a database is named and left
// where it is, as it is.
void TestTrackerModels::initCompletes()
{
    QFETCH(bool, usable);
    QFETCH(bool, garbage);
    QTemporaryDir dir;
    const QString garbagePath = dir.filePath(QStringLiteral("media.db"));
    const QByteArray bytes(8192, 'g');
    if (garbage) {
        QFile file(garbagePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        qputenv("ULVO_STORE", garbagePath.toUtf8());
    } else if (!usable) {
        // The file object closes at the end of this block, but the empty file stays and keeps a
        // folder named data from being made.
        QFile blocker(dir.filePath(QStringLiteral("data")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        qputenv("ULVO_STORE", dir.filePath(QStringLiteral("data/ulvo/media.db")).toUtf8());
    }
    LogCapture log;
    UlvoTrackerModelFactory factory(StoreFixture::UnknownAlbum, StoreFixture::UnknownArtist, 2);
    QSignalSpy done(&factory, &UlvoTrackerModelFactory::initCompleted);
    factory.init();
    QCOMPARE(done.count(), 0); // never inside init()
    QTRY_COMPARE_WITH_TIMEOUT(done.count(), 1, Timeout);
    QCOMPARE(done.first().first().toBool(), usable);
    QCOMPARE(factory.isReady(), usable);
    if (!garbage)
        return;
    const QString warning = log.texts(QtWarningMsg).join(QLatin1Char('\n'));
    QVERIFY2(warning.contains(garbagePath) && warning.contains(QLatin1String("not a database")),
             qPrintable(warning));
    // The folder may hold that one file and nothing else: no renamed copy and no journal beside
    // it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{ "media.db" });
    QFile file(garbagePath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), bytes);
}

void TestTrackerModels::firstBlockThenTheRestInStreamingBlocks()
{
    UlvoTrackerModelFactory factory(StoreFixture::UnknownAlbum, StoreFixture::UnknownArtist, 3);
    factory.init();
    // The first block has 2 rows; the 3 given to the factory is the size of the streaming blocks
    // that follow.
    auto watched = query(factory, 0, 2);
    QCOMPARE(watched->model->rowCount(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(watched->inserted.count(), 1, Timeout);
    // rowsInserted carries the parent, the first row and the last row, so these two arguments say
    // that rows 0 to 1 came.
    QCOMPARE(watched->inserted.first().at(1).toInt(), 0);
    QCOMPARE(watched->inserted.first().at(2).toInt(), 1);
    // Had the model gone on loading by itself, more rows would be here by now. Without the
    // barrier, the checks below could pass merely by being early.
    barrier(factory);
    QCOMPARE(watched->model->rowCount(), 2);
    QCOMPARE(watched->completed.count(), 0);
    QVERIFY(!watched->model->isCompleted());

    watched->model->fetchRemaining();
    QTRY_COMPARE_WITH_TIMEOUT(watched->completed.count(), 1, Timeout);
    // 4 rows left in blocks of 3: two more insertions, completion after both.
    QCOMPARE(watched->inserted.count(), 3);
    // The second insertion brings rows 2 to 4, which leaves row 5 alone for the third.
    QCOMPARE(watched->inserted.at(1).at(1).toInt(), 2);
    QCOMPARE(watched->inserted.at(1).at(2).toInt(), 4);
    QCOMPARE(titles(*watched->model), AllTitles);
    QVERIFY(watched->model->isCompleted());
    // Asking again once the result is complete must not announce completion a second time, nor
    // fail.
    watched->model->fetchRemaining();
    barrier(factory);
    QCOMPARE(watched->completed.count(), 1);
    QCOMPARE(watched->failed.count(), 0);
}

void TestTrackerModels::firstBlockHoldingEverythingCompletesAtOnce()
{
    UlvoTrackerModelFactory factory(StoreFixture::UnknownAlbum, StoreFixture::UnknownArtist, 3);
    // The block is exactly as large as the result. The model has to notice that nothing follows
    // the sixth row and complete without being asked for more.
    auto watched = query(factory, 0, 6);
    QTRY_COMPARE_WITH_TIMEOUT(watched->completed.count(), 1, Timeout);
    QCOMPARE(watched->inserted.count(), 1);
    QCOMPARE(titles(*watched->model), AllTitles);
}

void TestTrackerModels::blockSizesOfZeroOrLessLoadEverything_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("streaming");
    QTest::addColumn<int>("firstRows");
    // With a first block of zero or less, all 6 rows come at once and the streaming size plays no
    // part.
    QTest::newRow("first block 0") << 0 << 2 << 6;
    QTest::newRow("first block -5") << -5 << 2 << 6;
    // The first block keeps its size of 2, and the other 4 rows then come in a single insertion.
    QTest::newRow("streaming block 0") << 2 << 0 << 2;
    QTest::newRow("streaming block -1") << 1 << -1 << 1;
}

void TestTrackerModels::blockSizesOfZeroOrLessLoadEverything()
{
    QFETCH(int, first);
    QFETCH(int, streaming);
    QFETCH(int, firstRows);
    UlvoTrackerModelFactory factory(StoreFixture::UnknownAlbum, StoreFixture::UnknownArtist,
                                    streaming);
    auto watched = query(factory, 0, first);
    QTRY_COMPARE_WITH_TIMEOUT(watched->inserted.count(), 1, Timeout);
    QCOMPARE(watched->model->rowCount(), firstRows);
    // Only a result that was cut short needs fetchRemaining(); the others have to complete by
    // themselves.
    if (firstRows < 6) {
        watched->model->fetchRemaining();
        QTRY_COMPARE_WITH_TIMEOUT(watched->completed.count(), 1, Timeout);
        QCOMPARE(watched->inserted.count(), 2); // the rest as one block
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(watched->completed.count(), 1, Timeout);
    }
    QCOMPARE(titles(*watched->model), AllTitles);
}

void TestTrackerModels::emptyResultCompletes()
{
    UlvoTrackerModelFactory factory(StoreFixture::UnknownAlbum, StoreFixture::UnknownArtist, 3);
    // The id belongs to no album of the store. That is an empty result and not an error, so
    // completed comes without any insertion.
    auto watched = query(factory, UlvoTrackerModel::SongsOfAlbum, 200, 987654);
    QTRY_COMPARE_WITH_TIMEOUT(watched->completed.count(), 1, Timeout);
    QCOMPARE(watched->inserted.count(), 0);
    QCOMPARE(watched->model->rowCount(), 0);
}

void TestTrackerModels::unknownTypeGivesError()
{
    UlvoTrackerModelFactory factory(StoreFixture::UnknownAlbum, StoreFixture::UnknownArtist, 3);
    auto watched = query(factory, 2, 200);
    QTRY_COMPARE_WITH_TIMEOUT(watched->failed.count(), 1, Timeout);
    QVERIFY(!watched->failed.first().first().toString().isEmpty());
    QCOMPARE(watched->completed.count(), 0);
    // Asking a failed model for more must not turn it into a completed one. The barrier also shows
    // that the engine still answers other queries after the error.
    watched->model->fetchRemaining();
    barrier(factory);
    QCOMPARE(watched->completed.count(), 0);
}

void TestTrackerModels::unusableStoreGivesError()
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("data")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    qputenv("ULVO_STORE", dir.filePath(QStringLiteral("data/media.db")).toUtf8());
    // The factory's init() is not called here, so the query has to meet the unusable store and
    // report it by itself.
    UlvoTrackerModelFactory factory(StoreFixture::UnknownAlbum, StoreFixture::UnknownArtist, 3);
    auto watched = query(factory, 0, 200);
    QTRY_COMPARE_WITH_TIMEOUT(watched->failed.count(), 1, Timeout);
    QCOMPARE(watched->inserted.count(), 0);
}

void TestTrackerModels::songResultsHeadTheIdColumnSongId()
{
    UlvoTrackerModelFactory factory(StoreFixture::UnknownAlbum, StoreFixture::UnknownArtist, 3);
    for (int type : { 0, 1, 3, 4, 5, 6, 7, 8, 9, 14 }) {
        std::unique_ptr<UlvoTrackerModel> model(factory.getModel(type, 1, 1));
        // Read in the same turn that made the model, so header and type have to be set before any
        // answer from the store arrives.
        QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("songId"));
        QCOMPARE(model->queryType(), UlvoTrackerModel::QueryType(type));
    }
    auto albums = query(factory, UlvoTrackerModel::AllAlbums, 0);
    QTRY_COMPARE_WITH_TIMEOUT(albums->completed.count(), 1, Timeout);
    // The album's id is looked up by its title instead of being written into the test, so the test
    // does not depend on how the store numbers albums.
    const int arrival = titles(*albums->model).indexOf(QStringLiteral("Arrival"));
    const int id = albums->model->data(albums->model->index(arrival, 0)).toInt();
    auto songs = query(factory, UlvoTrackerModel::SongsOfAlbum, 0, id);
    QTRY_COMPARE_WITH_TIMEOUT(songs->completed.count(), 1, Timeout);
    // This is not the order of AllTitles, where "Dancing Queen" comes first: songs of an album do
    // not come sorted by title.
    QCOMPARE(titles(*songs->model), (QStringList{ "Money, Money, Money", "Dancing Queen" }));
    const QAbstractItemModel& m = *songs->model;
    // Columns 2, 3 and 4 are the URL, the duration and the artist.
    QCOMPARE(m.data(m.index(0, 2)).toString(), StoreFixture::songUri("Money, Money, Money"));
    QCOMPARE(m.data(m.index(0, 3)).toInt(), 185);
    QCOMPARE(m.data(m.index(0, 4)).toString(), QStringLiteral("ABBA"));
}

void TestTrackerModels::deletingModelsWhileTheyFillIsSafe()
{
    LogCapture log;
    // Blocks of one row give as many separate deliveries as possible, and so as many moments for a
    // model to vanish between them.
    UlvoTrackerModelFactory factory(StoreFixture::UnknownAlbum, StoreFixture::UnknownArtist, 1);
    // Gone before the first block, gone while streaming, gone after a block.
    delete factory.getModel(0, 1, 0);
    UlvoTrackerModel* streaming = factory.getModel(0, 1, 0);
    streaming->fetchRemaining();
    QPointer<UlvoTrackerModel> afterFirst = factory.getModel(100, 1, 0);
    // deleteLater waits until control is back in the event loop, so the model is not destroyed in
    // the middle of its own rowsInserted signal.
    connect(afterFirst.data(), &QAbstractItemModel::rowsInserted, afterFirst.data(),
            &QObject::deleteLater);
    // The first block and the rest have both been asked for, but no event has been handled yet.
    // Whatever the engine still sends for this model has to find it gone.
    delete streaming;
    barrier(factory);
    QTRY_VERIFY_WITH_TIMEOUT(afterFirst.isNull(), Timeout);
    // The third model was deleted after its first block. A second full query gives anything still
    // on its way to it time to arrive before the log is checked.
    barrier(factory);
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

void TestTrackerModels::modelOutlivesItsFactory()
{
    auto factory = std::make_unique<UlvoTrackerModelFactory>(StoreFixture::UnknownAlbum,
                                                             StoreFixture::UnknownArtist, 2);
    auto watched = query(*factory, 0, 2);
    QTRY_COMPARE_WITH_TIMEOUT(watched->inserted.count(), 1, Timeout);
    // The factory goes while 4 rows are still to be fetched, so the model must not need it to
    // reach the store.
    factory.reset();
    watched->model->fetchRemaining();
    QTRY_COMPARE_WITH_TIMEOUT(watched->completed.count(), 1, Timeout);
    QCOMPARE(titles(*watched->model), AllTitles);
}

void TestTrackerModels::refreshFollowsTheIndex_data()
{
    QTest::addColumn<int>("firstBlock");
    QTest::newRow("complete result") << 0;
    // 4 of the 6 songs are shown, so the refresh also has to deal with rows that were never
    // fetched.
    QTest::newRow("first block shown, the rest to fetch") << 4;
}

// Another connection adds two songs, removes one and changes one; a refresh
// turns the rows shown into the new result's with row signals that keep the
// rows that stayed where a view holds them, and leaves a playlist made from
// the result as it was.
void TestTrackerModels::refreshFollowsTheIndex()
{
    QFETCH(int, firstBlock);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("media.db"));
    // The test changes its store, so it works on a copy and leaves the shared one as the other
    // tests expect it.
    QVERIFY(QFile::copy(m_store, path));
    qputenv("ULVO_STORE", path.toUtf8());
    UlvoTrackerModelFactory factory(StoreFixture::UnknownAlbum, StoreFixture::UnknownArtist, 0);
    auto watched = query(factory, 0, firstBlock);
    QTRY_COMPARE_WITH_TIMEOUT(watched->inserted.count(), 1, Timeout);
    UlvoTrackerModel& model = *watched->model;
    const int shown = model.rowCount();
    // Persistent indexes follow their rows through row signals but become invalid on a model
    // reset. That is how the checks below can tell a refresh made of row changes from a plain
    // reload.
    const QPersistentModelIndex kept = model.index(titles(model).indexOf("Dancing Queen"), 1);
    const QPersistentModelIndex gone = model.index(titles(model).indexOf("Come Together"), 1);
    UlvoGeneralSourcePlaylist playlist(QStringLiteral("p"), QStringLiteral("p"),
                                       QStringLiteral("UlvoTrackerSource"));
    playlist.setUnderlyingModel(&model);
    QStringList listed;
    for (int i = 0; i < playlist.size(); ++i)
        listed << playlist.mediaInfo(i).title();
    {
        UlvoMediaStore store;
        QVERIFY(store.open(path));
        // One transaction makes the changes visible to the model's connection together. It is
        // declared after the store and so ends before the store closes.
        UlvoTransaction transaction(store.database());
        for (const char* title : { "Always New", "Dark Horse" }) {
            UlvoSongRecord song;
            song.uri = StoreFixture::songUri(QString::fromLatin1(title));
            song.title = QString::fromLatin1(title);
            QVERIFY(store.putSong(song));
        }
        QVERIFY(store.removeUri(StoreFixture::songUri(QStringLiteral("Come Together"))));
        // Changes the duration and nothing else, so the title order stays and just one surviving
        // row has new content.
        QVERIFY(
            store.database().exec("UPDATE songs SET duration = 1 WHERE title = 'Dancing Queen'"));
        QVERIFY(transaction.commit());
    }
    QSignalSpy applied(&model, &UlvoTrackerModel::refreshApplied);
    QSignalSpy updated(&model, &UlvoTrackerModel::rowsUpdated);
    model.refresh();
    QTRY_COMPARE_WITH_TIMEOUT(applied.count(), 1, Timeout);

    const QStringList now = { "Always New", "Dancing Queen", "Dark Horse", "Money, Money, Money",
                              "something",  "Untitled Demo", "zebra" };
    // A partly loaded model keeps its number of rows. Before, it showed "Come Together", "Dancing
    // Queen", "Money, Money, Money" and "something"; now it shows "Always New", "Dancing Queen",
    // "Dark Horse" and "Money, Money, Money". "something" leaves the rows shown, though it is
    // still in the store.
    QCOMPARE(titles(model), firstBlock > 0 ? now.mid(0, shown) : QStringList(now));
    QVERIFY(kept.isValid());
    QCOMPARE(kept.data().toString(), QStringLiteral("Dancing Queen"));
    QCOMPARE(model.index(kept.row(), 3).data().toInt(), 1);
    // Only the row with the new duration counts as updated; rows that were inserted, removed or
    // merely moved do not.
    QCOMPARE(updated.count(), 1);
    // The row number given is the one that holds after the refresh.
    QCOMPARE(updated.first().at(0).toInt(), kept.row());
    QVERIFY(!gone.isValid());
    QStringList afterwards;
    for (int i = 0; i < playlist.size(); ++i)
        afterwards << playlist.mediaInfo(i).title();
    // The playlist still lists "Come Together", which is gone from both the model and the store.
    QCOMPARE(afterwards, listed);
    // What is fetched now has to continue the new result from row 4 on. Going on with the old
    // result would lose "something", which the refresh pushed out of the rows shown.
    if (firstBlock > 0) {
        model.fetchRemaining();
        QTRY_COMPARE_WITH_TIMEOUT(watched->completed.count(), 1, Timeout);
        QCOMPARE(titles(model), now);
    }
}

void TestTrackerModels::refreshAskedWhileRowsComeFollowsThem()
{
    UlvoTrackerModelFactory factory(StoreFixture::UnknownAlbum, StoreFixture::UnknownArtist, 1);
    auto watched = query(factory, 0, 2);
    QSignalSpy applied(watched->model.get(), &UlvoTrackerModel::refreshApplied);
    // Asked before the first block has arrived. The refresh has to wait for those rows, and
    // afterwards still show 2 of them, not the whole result.
    watched->model->refresh();
    QTRY_COMPARE_WITH_TIMEOUT(applied.count(), 1, Timeout);
    QCOMPARE(titles(*watched->model), AllTitles.mid(0, 2));
    watched->model->fetchRemaining();
    // Here the refresh is asked for while 4 rows are still to come one at a time. Both have to
    // finish, with no row lost or shown twice.
    watched->model->refresh();
    QTRY_COMPARE_WITH_TIMEOUT(watched->completed.count(), 1, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(applied.count(), 2, Timeout);
    QCOMPARE(titles(*watched->model), AllTitles);
}

ULVO_TEST_MAIN(TestTrackerModels)
#include "tst_store_tracker_models.moc"
