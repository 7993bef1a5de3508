/*
 * Drives a child process by strict question and answer: start() launches it and waits for "ready",
 * then send() writes one command and reads one line, which publish(), append() and songs() judge.
 * The waits also move standard error into m_log, so log() can be searched at any time, even after
 * the child has ended.
 */
#include "StoreClient.h"

#include <QElapsedTimer>
#include <QProcessEnvironment>

namespace {

constexpr int HangMs = 60000;

} // namespace

StoreClient::StoreClient(const QString& program, const QString& store)
    : m_program(program)
    , m_store(store)
{
}

StoreClient::~StoreClient()
{
    if (m_process.state() != QProcess::NotRunning)
        kill();
}

bool StoreClient::start(int restored)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ULVO_STORE"), m_store);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    m_process.setProcessEnvironment(env);
    m_process.start(m_program, { QString::number(restored) });
    QString line;
    return m_process.waitForStarted(HangMs) && waitForLine(&line) && line == QLatin1String("ready");
}

QString StoreClient::send(const QString& command)
{
    // Cleared first, so a dead or hung child leaves an empty answer and not the previous one.
    m_answer.clear();
    m_process.write(command.toUtf8() + '\n');
    waitForLine(&m_answer);
    return m_answer;
}

bool StoreClient::publish(const QString& id, const QStringList& titles)
{
    // The probe splits its command at spaces, so an id or title must not hold one.
    const QStringList words = QStringList({ QStringLiteral("publish"), id }) + titles;
    return send(words.join(QLatin1Char(' '))) == QLatin1String("published ") + id;
}

bool StoreClient::append(const QString& id, const QStringList& titles)
{
    const QStringList words = QStringList({ QStringLiteral("append"), id }) + titles;
    return send(words.join(QLatin1Char(' '))) == QLatin1String("appended ") + id;
}

int StoreClient::songs()
{
    const QString answer = send(QStringLiteral("query"));
    bool ok = false;
    // "songs 12" leaves "12" after six characters; "query failed: ..." never sets ok and ends as
    // -1.
    const int count = answer.startsWith(QLatin1String("songs ")) ? answer.mid(6).toInt(&ok) : -1;
    return ok ? count : -1;
}

bool StoreClient::waitForLog(const QString& text)
{
    QElapsedTimer clock;
    clock.start();
    while (!log().contains(text)) {
        if (m_process.state() == QProcess::NotRunning || clock.hasExpired(HangMs))
            return false;
        m_process.waitForReadyRead(50);
    }
    return true;
}

bool StoreClient::exit()
{
    // The probe takes end of input as its signal to quit.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(HangMs)) {
        kill();
        return false;
    }
    log();
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

void StoreClient::kill()
{
    m_process.kill();
    m_process.waitForFinished(HangMs);
    log();
}

QString StoreClient::lastAnswer() const
{
    return m_answer;
}

QString StoreClient::log()
{
    // Reading empties the process's buffer, so the text has to be added up in m_log.
    m_log += QString::fromLocal8Bit(m_process.readAllStandardError());
    return m_log;
}

bool StoreClient::waitForLine(QString* line)
{
    QElapsedTimer clock;
    clock.start();
    // Tested before the process state, so a line left by a child that has just ended is still
    // delivered.
    while (!m_process.canReadLine()) {
        if (m_process.state() == QProcess::NotRunning || clock.hasExpired(HangMs))
            return false;
        m_process.waitForReadyRead(50);
        log();
    }
    *line = QString::fromUtf8(m_process.readLine()).trimmed();
    return true;
}
