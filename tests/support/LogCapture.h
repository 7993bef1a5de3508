#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Records every Qt message while alive (they still reach the handler
// installed before: QtTest's, or the program's log), so a test can assert the
// log lines the program documents. It records through the connect-warning
// guard's handler (ConnectWarningGuard.h), which fails the test on any
// "QObject::connect" or "QMetaObject::invokeMethod" warning whether or not a
// capture is alive. Make one per test function (or in init()), on the GUI
// thread; one made inside another records alongside it.
class LogCapture
{
public:
    struct Line
    {
        QtMsgType type;
        QString text;
    };

    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QList<Line> lines() const;
    QStringList texts() const;
    QStringList texts(QtMsgType type) const;
    void clear();

    // Index of the first line at or after `from` that contains `text`, or -1.
    int indexOf(const QString& text, int from = 0) const;
    bool contains(const QString& text) const;
    int count(const QString& text) const;
    // True when the lines containing each text appear in this order.
    bool containsInOrder(const QStringList& texts) const;

    // Connect/invoke warnings seen so far (the guard's findings).
    QStringList connectWarnings() const;

    // Lines of the currently active capture, for helpers that have none at hand.
    static LogCapture* current();
    // Adds a message to every capture alive (the guard's handler, any thread).
    static void record(QtMsgType type, const QString& text);

private:
    QList<Line> m_lines;
    LogCapture* m_outer;
};

// Fails the current test (QVERIFY) when a connect or invoke warning was seen.
#define ULVO_VERIFY_NO_CONNECT_WARNINGS(capture)                                                   \
    QVERIFY2((capture).connectWarnings().isEmpty(),                                                \
             qPrintable((capture).connectWarnings().join(QLatin1Char('\n'))))
