#include "MonkeyRun.h"

#include "LogCapture.h"

#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

constexpr quint32 DefaultSeed = 20261218;
constexpr int DefaultActions = 20000;
constexpr int DefaultSeconds = 8 * 60;
// A liveness limit, not a speed figure: a zero timer waits only for what is
// already queued, so a second means a stuck or flooded event loop. It holds
// in the sanitizer build too.
constexpr int AnswerMs = 1000;
// Far beyond any answer: only a GUI thread that has stopped for good.
constexpr int StallSeconds = 90;
constexpr int HeldPollMs = 20;
constexpr int CloserIntervalMs = 10;

int fromEnvironment(const char* name, int fallback)
{
    bool ok = false;
    const qlonglong value = qEnvironmentVariable(name).toLongLong(&ok);
    return ok && value >= 0 && value <= INT_MAX ? int(value) : fallback;
}

} // namespace

MonkeyRun::Settings MonkeyRun::settingsFromEnvironment()
{
    Settings settings;
    bool ok = false;
    const quint32 seed = qEnvironmentVariable("ULVO_MONKEY_SEED").toUInt(&ok);
    settings.seed = ok ? seed : DefaultSeed;
    settings.actions = fromEnvironment("ULVO_MONKEY_ACTIONS", DefaultActions);
    settings.seconds = fromEnvironment("ULVO_MONKEY_SECONDS", DefaultSeconds);
    settings.answerMs = AnswerMs;
    settings.stallSeconds = StallSeconds;
    return settings;
}

MonkeyRun::MonkeyRun(const Settings& settings, const QString& actionLogPath,
                     LogCapture* capture)
    : m_settings(settings)
    , m_capture(capture)
    , m_random(settings.seed)
    , m_actions(&m_random)
    , m_watchdog(settings.stallSeconds)
    , m_log(actionLogPath)
    , m_closer(new QTimer(this))
{
    m_closer->setInterval(CloserIntervalMs);
    connect(m_closer, SIGNAL(timeout()), this, SLOT(closeLeftovers()));
}

MonkeyRun::~MonkeyRun() = default;

int MonkeyRun::actionsRun() const
{
    return m_count;
}

qint64 MonkeyRun::elapsedMs() const
{
    return m_elapsed;
}

QString MonkeyRun::slowestAction() const
{
    return m_slowestAction;
}

qint64 MonkeyRun::slowestAnswerMs() const
{
    return m_slowestAnswer;
}

QString MonkeyRun::failure() const
{
    return m_failure;
}

void MonkeyRun::exec()
{
    std::printf("monkey seed: %u\n", m_settings.seed);
    std::fflush(stdout);
    m_log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    logLine(QStringLiteral("monkey seed: %1, up to %2 actions in %3 s")
                .arg(m_settings.seed)
                .arg(m_settings.actions)
                .arg(m_settings.seconds));
    m_clock.start();
    QTimer::singleShot(0, this, SLOT(step()));
    m_loop.exec();
    logLine(QStringLiteral("%1 actions in %2 ms, slowest answer %3 ms (after %4)%5")
                .arg(m_count)
                .arg(m_elapsed)
                .arg(m_slowestAnswer)
                .arg(m_slowestAction)
                .arg(m_failure.isEmpty() ? QString() : QStringLiteral("; ") + m_failure));
    m_log.close();
}

void MonkeyRun::step()
{
    if (m_finished)
        return;
    if (m_release) {
        if (m_clock.elapsed() < m_releaseAt) {
            QTimer::singleShot(HeldPollMs, this, SLOT(step()));
            return;
        }
        releaseHeldButton();
        return;
    }
    if (m_count >= m_settings.actions || m_clock.elapsed() >= m_settings.seconds * 1000LL) {
        finish();
        return;
    }
    perform(m_actions.pick());
}

void MonkeyRun::perform(const MonkeyAction& action)
{
    ++m_count;
    m_current = QStringLiteral("%1: %2").arg(m_count).arg(action.description);
    logLine(m_current);
    // Also into the program's log, between the lines the action causes.
    qDebug().noquote() << "monkey action" << m_current;
    m_watchdog.beat(m_current);
    m_nextDelayMs = action.idleMs;
    if (action.holdMs > 0) {
        m_release = action.release;
        m_releaseAt = m_clock.elapsed() + action.holdMs;
    }
    // Posted before the action: a dialog the action runs answers it from
    // inside its own loop, and the following actions go to that dialog.
    m_postedAt = m_clock.elapsed();
    QTimer::singleShot(0, this, SLOT(answered()));
    if (action.run)
        action.run();
}

bool MonkeyRun::releaseHeldButton()
{
    if (!m_release)
        return false;
    const std::function<void()> release = std::move(m_release);
    m_release = nullptr;
    m_current = QStringLiteral("%1: release").arg(m_count);
    logLine(m_current);
    m_postedAt = m_clock.elapsed();
    m_nextDelayMs = 0;
    QTimer::singleShot(0, this, SLOT(answered()));
    release();
    return true;
}

void MonkeyRun::answered()
{
    const qint64 answer = m_clock.elapsed() - m_postedAt;
    if (answer > m_slowestAnswer) {
        m_slowestAnswer = answer;
        m_slowestAction = m_current;
    }
    m_watchdog.beat(m_current);
    if (answer > m_settings.answerMs) {
        fail(QStringLiteral("the event loop took %1 ms to answer after action %2")
                 .arg(answer)
                 .arg(m_current));
        return;
    }
    const QStringList warnings = m_capture ? m_capture->connectWarnings() : QStringList();
    if (!warnings.isEmpty()) {
        fail(QStringLiteral("after action %1: %2")
                 .arg(m_current, warnings.join(QStringLiteral("; "))));
        return;
    }
    if (m_capture)
        m_capture->clear();
    if (!m_finished)
        QTimer::singleShot(m_nextDelayMs, this, SLOT(step()));
}

void MonkeyRun::fail(const QString& why)
{
    if (m_failure.isEmpty()) {
        m_failure = why;
        logLine(QStringLiteral("FAILED: ") + why);
    }
    finish();
}

void MonkeyRun::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_elapsed = m_clock.elapsed();
    m_closer->start();
}

// Unwinds the dialogs' nested loops one by one, innermost first, until the
// run's own loop is back on top.
void MonkeyRun::closeLeftovers()
{
    m_watchdog.beat(QStringLiteral("closing the dialogs left open"));
    if (releaseHeldButton())
        return;
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        return;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        return;
    }
    m_closer->stop();
    m_loop.quit();
}

void MonkeyRun::logLine(const QString& line)
{
    if (!m_log.isOpen())
        return;
    m_log.write(line.toUtf8() + '\n');
    m_log.flush();
}
