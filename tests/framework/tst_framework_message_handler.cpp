/*
 * Checks the message handler that initUlvoLogging() installs: the form of its lines, its switch
 * for debug output, and that lines from several threads do not mix. The tests point it at a text
 * stream over a local string, log through Qt's own macros and compare the string. The stream is a
 * local variable, so the handler must be replaced before the test ends; init() saves QtTest's
 * handler for that, and cleanup() restores it even when a check has returned early.
 */
#include "TestEnvironment.h"

#include "UlvoMessageHandler.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTextStream>
#include <QThread>
#include <QtTest>

#include <vector>

class TestMessageHandler : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void writesStampedLines_data();
    void writesStampedLines();
    void keepsLinesWholeAcrossThreads();

private:
    void emitMessage(QtMsgType type, const QString& text);

    QtMessageHandler m_testHandler = nullptr;
};

// QtTest reports messages through its own handler; each test puts it back.
void TestMessageHandler::init()
{
    // The current handler is only returned when another is installed, so the default goes in for a
    // moment and the saved one goes straight back.
    m_testHandler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(m_testHandler);
}

void TestMessageHandler::cleanup()
{
    qInstallMessageHandler(m_testHandler);
}

void TestMessageHandler::emitMessage(QtMsgType type, const QString& text)
{
    switch (type) {
    case QtDebugMsg:
        // The text is passed as an argument and not as the format, so a percent sign in it would
        // be printed as it is.
        qDebug("%s", qPrintable(text));
        break;
    case QtInfoMsg:
        qInfo("%s", qPrintable(text));
        break;
    case QtWarningMsg:
        qWarning("%s", qPrintable(text));
        break;
    case QtCriticalMsg:
        qCritical("%s", qPrintable(text));
        break;
    // Does nothing, since qFatal() would end the test program.
    case QtFatalMsg:
        break;
    }
}

void TestMessageHandler::writesStampedLines_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("expected");
    QTest::newRow("debug") << true << int(QtDebugMsg) << "DEBUG UlvoX::y 42";
    QTest::newRow("info") << true << int(QtInfoMsg) << "INFO UlvoX::y 42";
    QTest::newRow("warning") << true << int(QtWarningMsg) << "WARNING UlvoX::y 42";
    QTest::newRow("critical") << true << int(QtCriticalMsg) << "CRITICAL UlvoX::y 42";
    // An empty expectation means nothing at all may be written; the next row shows that the switch
    // silences debug output but not warnings.
    QTest::newRow("debug disabled") << false << int(QtDebugMsg) << QString();
    QTest::newRow("warning, debug disabled") << false << int(QtWarningMsg) << "WARNING UlvoX::y 42";
}

void TestMessageHandler::writesStampedLines()
{
    QFETCH(bool, enabled);
    QFETCH(int, type);
    QFETCH(QString, expected);
    QString out;
    QTextStream stream(&out);
    UlvoMessageHandler::initUlvoLogging(enabled, &stream);
    emitMessage(QtMsgType(type), QStringLiteral("UlvoX::y 42"));
    // QtTest's handler goes back before the checks, so messages from here on no longer end up in
    // the string being examined.
    qInstallMessageHandler(m_testHandler);

    if (expected.isEmpty()) {
        QCOMPARE(out, QString());
        return;
    }
    // Matches a time to the millisecond, a blank and the rest of a single line. "12:34:56.789 INFO
    // UlvoX::y 42" with its line end captures "INFO UlvoX::y 42".
    const QRegularExpression line(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d (.*)\\n$"));
    const QRegularExpressionMatch match = line.match(out);
    QVERIFY2(match.hasMatch(), qPrintable(out));
    QCOMPARE(match.captured(1), expected);
}

void TestMessageHandler::keepsLinesWholeAcrossThreads()
{
    QString out;
    QTextStream stream(&out);
    UlvoMessageHandler::initUlvoLogging(true, &stream);
    constexpr int threads = 4;
    constexpr int perThread = 200;
    std::vector<QThread*> workers;
    for (int t = 0; t < threads; ++t) {
        // The thread number is captured by value, because the loop variable changes while the
        // thread runs.
        workers.push_back(QThread::create([t]() {
            for (int i = 0; i < perThread; ++i)
                qDebug("thread %d line %d", t, i);
        }));
        workers.back()->start();
    }
    for (QThread* worker : workers) {
        // Each thread must have ended before the handler is replaced and the string read;
        // otherwise late lines would be lost or written during the reading.
        QVERIFY(worker->wait(30000));
        delete worker;
    }
    qInstallMessageHandler(m_testHandler);

    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // 4 threads of 200 lines give 800; a lost or split line changes the count.
    QCOMPARE(lines.size(), threads * perThread);
    // One digit is enough for the thread number while there are fewer than ten threads. Two lines
    // run together, or one broken in the middle, do not match.
    const QRegularExpression whole(
        QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d DEBUG thread \\d line \\d+$"));
    for (const QString& text : lines)
        QVERIFY2(whole.match(text).hasMatch(), qPrintable(text));
}

ULVO_TEST_MAIN(TestMessageHandler)
#include "tst_framework_message_handler.moc"
