/*
 * Runs SPARQL text against the fixture store through a connection, a query object and an item
 * model, and checks rows, order, headers and errors. initTestCase builds the one store that the
 * tests read. A test gives its query to the model with setQuery(), which returns before anything
 * has happened, then waits in the event loop for finished or error. A query that cannot be run has
 * to end in exactly one error whose text names the cause.
 */
#include "StoreFixture.h"

#include "LogCapture.h"
#include "TestEnvironment.h"

#include "QSparqlConnection.h"
#include "QSparqlConnectionOptions.h"
#include "QSparqlQuery.h"
#include "QSparqlQueryModel.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDateTime>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

constexpr int Timeout = 30000;

// The system's video query, exactly as it sends it.
const char* const VideoQuery =
    "SELECT ?video nfo:fileName(?video) nie:url(?video) ?length nfo:fileSize(?video)WHERE {"
    "    ?video a nmm:Video .    OPTIONAL    {      ?video nfo:duration ?length .    } } "
    "ORDER BY nfo:fileName(?video)";

QStringList columnTexts(const QAbstractItemModel& model, int column)
{
    QStringList texts;
    // A value the query left unbound comes out as an empty text, so the list still has one entry
    // per row.
    for (int row = 0; row < model.rowCount(); ++row)
        texts << model.data(model.index(row, column)).toString();
    return texts;
}

} // namespace

class TestQSparql : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void videoQueryGivesFiveColumnsInOrder();
    void otherSelectForms_data();
    void otherSelectForms();
    void queriesItCannotRunEndInAnError_data();
    void queriesItCannotRunEndInAnError();
    void unknownDriverFailsClearly();
    void modelOutlivesItsConnection();

private:
    QSparqlConnectionOptions options() const;

    QTemporaryDir m_dir;
    QString m_store;
};

void TestQSparql::initTestCase()
{
    // The query is joined from several literals. The length check notices a space lost or gained
    // at a joint, which would make it a different text from the one described above.
    QVERIFY(QString::fromLatin1(VideoQuery).size() == 199);
    m_store = m_dir.filePath(QStringLiteral("fixture.db"));
    QString error;
    QVERIFY2(StoreFixture::build(m_store, QDateTime::currentSecsSinceEpoch(), &error),
             qPrintable(error));
}

QSparqlConnectionOptions TestQSparql::options() const
{
    QSparqlConnectionOptions options;
    // Names the store by its path, where the video test passes default options and sets ULVO_STORE
    // instead.
    options.setPath(m_store);
    return options;
}

void TestQSparql::videoQueryGivesFiveColumnsInOrder()
{
    // Created first, so that it also catches connect warnings printed while the connection and the
    // model are set up.
    LogCapture log;
    qputenv("ULVO_STORE", m_store.toUtf8()); // the default options: the framework's store
    QSparqlConnection connection(QStringLiteral("QTRACKER"), QSparqlConnectionOptions());
    QVERIFY(connection.isValid());
    QSparqlQueryModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy finished(&model, &QSparqlQueryModel::finished);
    QSignalSpy failed(&model, &QSparqlQueryModel::error);
    model.setQuery(QSparqlQuery(QString::fromLatin1(VideoQuery), QSparqlQuery::StatementType(0)),
                   connection);
    QCOMPARE(model.rowCount(), 0); // fills only after setQuery has returned
    QCOMPARE(inserted.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, Timeout);
    QCOMPARE(failed.count(), 0);
    QVERIFY(inserted.count() >= 1);
    QCOMPARE(model.columnCount(), 5);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(columnTexts(model, 1), (QStringList{ "A.webm", "b.webm", "c.webm" }));
    QCOMPARE(columnTexts(model, 2).first(), QStringLiteral("file:///fixture/videos/A.webm"));
    QVERIFY(columnTexts(model, 0).first().startsWith(QLatin1String("urn:")));
    // The duration is asked for in an OPTIONAL part, so c.webm keeps its row and shows an empty
    // text there.
    QCOMPARE(columnTexts(model, 3), (QStringList{ "11", "10", "" })); // c has no duration
    QCOMPARE(model.data(model.index(0, 4)).toInt(), 1012);
    // The header is the variable's name without its question mark.
    QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("length"));
    ULVO_VERIFY_NO_CONNECT_WARNINGS(log);
}

void TestQSparql::otherSelectForms_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("column0");
    // Without OPTIONAL, c.webm does not match and drops out. By falling duration, A.webm with 11
    // comes before b.webm with 10.
    QTest::newRow("required duration drops the video without one")
        << "SELECT nfo:fileName(?v) WHERE { ?v a nmm:Video . ?v nfo:duration ?d . }"
           " ORDER BY DESC(?d)"
        << QStringList{ "A.webm", "b.webm" };
    // Keywords in lower case have to be understood as well.
    QTest::newRow("songs, descending, limited")
        << "select nie:title(?s) where { ?s a nmm:MusicPiece } order by desc(nie:title(?s))"
           " limit 2"
        << QStringList{ "zebra", "something" };
    // Skipping 2 of the 3 videos leaves one, though the limit would allow 5. The class name here
    // is followed directly by the full stop, which must not be read as part of the name.
    QTest::newRow("offset") << "SELECT nfo:fileName(?v) WHERE { ?v a nmm:Video. }"
                               " ORDER BY ASC(nfo:fileName(?v)) LIMIT 5 OFFSET 2"
                            << QStringList{ "c.webm" };
}

void TestQSparql::otherSelectForms()
{
    QFETCH(QString, query);
    QFETCH(QStringList, column0);
    QSparqlConnection connection(QStringLiteral("QTRACKER"), options());
    QSparqlQueryModel model;
    QSignalSpy finished(&model, &QSparqlQueryModel::finished);
    QSignalSpy failed(&model, &QSparqlQueryModel::error);
    model.setQuery(QSparqlQuery(query), connection);
    // Waiting for either signal lets a failed query show its message at once instead of running
    // into the timeout.
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() + failed.count() > 0, Timeout);
    // QVERIFY2 may evaluate its message even when the check holds, and first() must not be called
    // on an empty list.
    QVERIFY2(failed.isEmpty(),
             failed.isEmpty() ? "" : qPrintable(failed.first().first().toString()));
    QCOMPARE(columnTexts(model, 0), column0);
}

void TestQSparql::queriesItCannotRunEndInAnError_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("type");
    // A piece of text the error message has to contain: the part of the query at fault, or what
    // was needed instead.
    QTest::addColumn<QString>("reason");
    QTest::newRow("not SPARQL") << "hello world" << 0 << "SELECT";
    QTest::newRow("unknown class") << "SELECT ?x WHERE { ?x a nmm:Photo }" << 0 << "nmm:Photo";
    QTest::newRow("unknown property")
        << "SELECT nfo:colour(?x) WHERE { ?x a nmm:Video }" << 0 << "nfo:colour";
    QTest::newRow("property the class lacks")
        << "SELECT nie:title(?x) WHERE { ?x a nmm:Video }" << 0 << "nie:title";
    QTest::newRow("unbound variable") << "SELECT ?y WHERE { ?x a nmm:Video }" << 0 << "?y";
    QTest::newRow("no class") << "SELECT ?x WHERE { }" << 0 << "class";
    QTest::newRow("trailing junk")
        << "SELECT ?x WHERE { ?x a nmm:Video } GROUP BY ?x" << 0 << "GROUP";
    // The one case with another statement type; the message has to say that a SELECT is wanted.
    QTest::newRow("insert") << "INSERT { <a> a nmm:Video }" << 3 << "SELECT";
}

void TestQSparql::queriesItCannotRunEndInAnError()
{
    QFETCH(QString, query);
    QFETCH(int, type);
    QFETCH(QString, reason);
    QSparqlConnection connection(QStringLiteral("QTRACKER"), options());
    QSparqlQueryModel model;
    QSignalSpy finished(&model, &QSparqlQueryModel::finished);
    QSignalSpy failed(&model, &QSparqlQueryModel::error);
    model.setQuery(QSparqlQuery(query, QSparqlQuery::StatementType(type)), connection);
    QCOMPARE(failed.count(), 0); // reported from the event loop
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, Timeout);
    const QString message = failed.first().first().toString();
    QVERIFY2(message.contains(reason), qPrintable(message));
    // The signal and lastError() have to tell the same thing, so a caller may use either.
    QCOMPARE(model.lastError().message(), message);
    QVERIFY(model.lastError().isValid());
    QCOMPARE(finished.count(), 0);
}

void TestQSparql::unknownDriverFailsClearly()
{
    QSparqlConnection connection(QStringLiteral("QVIRTUOSO"));
    QVERIFY(!connection.isValid());
    QSparqlQueryModel model;
    QSignalSpy finished(&model, &QSparqlQueryModel::finished);
    QSignalSpy failed(&model, &QSparqlQueryModel::error);
    // Handing over an invalid connection is allowed: the model answers with an error that names
    // the driver and does not report finished.
    model.setQuery(QSparqlQuery(QString::fromLatin1(VideoQuery)), connection);
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, Timeout);
    QVERIFY(failed.first().first().toString().contains(QLatin1String("QVIRTUOSO")));
    QCOMPARE(finished.count(), 0);
}

void TestQSparql::modelOutlivesItsConnection()
{
    auto connection = std::make_unique<QSparqlConnection>(QStringLiteral("QTRACKER"), options());
    QSparqlQueryModel model;
    QSignalSpy finished(&model, &QSparqlQueryModel::finished);
    model.setQuery(QSparqlQuery(QString::fromLatin1(VideoQuery)), *connection);
    // The connection goes before the event loop has run, so no row has come yet. The model and its
    // query have to get by without that object from here on.
    connection.reset();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, Timeout);
    QCOMPARE(model.rowCount(), 3);
}

ULVO_TEST_MAIN(TestQSparql)
#include "tst_store_qsparql.moc"
