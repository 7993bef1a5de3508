/*
 * Runs the monkey's actions one at a time on the GUI thread and times how soon the event loop
 * answers each. exec() blocks in its own loop while step() picks an action, perform() runs it and
 * answered() checks the result and posts the next step(). An action may open a dialog with a
 * nested loop, in which the same cycle goes on, so perform() can be entered again before it has
 * returned. The run ends through finish(), after which closeLeftovers() unwinds what is open and
 * quits the loop.
 */
#include "MonkeyRun.h"

#include "LogCapture.h"

#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

// The counts come from tests/monkey/CMakeLists.txt, which also sets the
// suite's time-out from them.
constexpr int DefaultActions = ULVO_MONKEY_DEFAULT_ACTIONS;
constexpr int DefaultSeconds = ULVO_MONKEY_DEFAULT_SECONDS;
// Hang detectors, not speed figures (the bench measures the answers): a zero
// timer waits only for what is already queued, so only a stuck or flooded
// event loop takes this long, on however busy a machine. The instrumented
// build runs several times slower.
#ifdef ULVO_MONKEY_SANITIZED
constexpr int AnswerMs = 30000;
constexpr int StallSeconds = 180;
#else
constexpr int AnswerMs = 10000;
constexpr int StallSeconds = 90;
#endif
// While a button is held, step() asks again at this interval, so a release can come about 20 ms
// late.
constexpr int HeldPollMs = 20;
constexpr int CloserIntervalMs = 10;

int fromEnvironment(const char* name, int fallback)
{
    bool ok = false;
    const qlonglong value = qEnvironmentVariable(name).toLongLong(&ok);
    // Unset, non-numeric, negative and too large values all give the fallback; parsing as 64 bits
    // lets a value above INT_MAX be refused rather than wrapped. Zero is accepted, and zero
    // actions end the run at its first step.
    return ok && value >= 0 && value <= INT_MAX ? int(value) : fallback;
}

} // namespace

MonkeyRun::Settings MonkeyRun::settingsFromEnvironment()
{
    Settings settings;
    const QString seedText = qEnvironmentVariable("ULVO_MONKEY_SEED");
    bool ok = false;
    const quint32 seed = seedText.toUInt(&ok);
    settings.freshSeed = seedText == QLatin1String("fresh");
    if (settings.freshSeed)
        settings.seed = std::random_device()();
    else
        settings.seed = ok ? seed : FixedSeed;
    settings.actions = fromEnvironment("ULVO_MONKEY_ACTIONS", DefaultActions);
    settings.seconds = fromEnvironment("ULVO_MONKEY_SECONDS", DefaultSeconds);
    settings.answerMs = AnswerMs;
    settings.stallSeconds = StallSeconds;
    return settings;
}

MonkeyRun::MonkeyRun(const Settings& settings, const QString& actionLogPath, LogCapture* capture)
    : m_settings(settings)
    , m_capture(capture)
    , m_random(settings.seed)
    , m_actions(&m_random)
    , m_watchdog(settings.stallSeconds)
    , m_log(actionLogPath)
    , m_closer(new QTimer(this))
{
    // Only set up here; finish() starts the timer.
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

QMap<QString, MonkeyRun::Answer> MonkeyRun::slowestByKind() const
{
    return m_slowestByKind;
}

QString MonkeyRun::failure() const
{
    return m_failure;
}

void MonkeyRun::exec()
{
    const QString seed = QStringLiteral("monkey seed: %1 (%2)")
                             .arg(m_settings.seed)
                             .arg(m_settings.freshSeed
                                      ? QStringLiteral("fresh; the fixed seed is %1").arg(FixedSeed)
                                      : QStringLiteral("fixed"));
    std::printf("%s\n", qPrintable(seed));
    // Flushed before the first action, so the seed is known even if the program dies during the
    // run.
    std::fflush(stdout);
    m_log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    logLine(QStringLiteral("%1, %2 actions within %3 s")
                .arg(seed)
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
    // A held button blocks new actions until its time is up. The release then posts its own
    // answered(), which schedules the next step.
    if (m_release) {
        if (m_clock.elapsed() < m_releaseAt) {
            QTimer::singleShot(HeldPollMs, this, SLOT(step()));
            return;
        }
        releaseHeldButton();
        return;
    }
    // Tested before the time limit, so a run that has done all its actions does not fail for
    // finishing late.
    if (m_count >= m_settings.actions) {
        finish();
        return;
    }
    if (m_clock.elapsed() >= m_settings.seconds * 1000LL) {
        fail(QStringLiteral("only %1 of %2 actions within the %3 s allowed")
                 .arg(m_count)
                 .arg(m_settings.actions)
                 .arg(m_settings.seconds));
        return;
    }
    perform(m_actions.pick());
}

// Everything is stored before action.run(), because nested actions may have overwritten these
// members by the time it returns.
void MonkeyRun::perform(const MonkeyAction& action)
{
    ++m_count;
    m_current = QStringLiteral("%1: %2").arg(m_count).arg(action.description);
    m_currentKind = action.kind;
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
    // Taken out of the member before the call: release() may open a dialog, and a step() inside
    // its loop must not find the button still held. The moved-from function has no specified
    // state, so it is cleared explicitly.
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
    // Covers the action itself plus whatever was queued ahead of this call; for an action that
    // opens a dialog it ends once the dialog's loop runs.
    const qint64 answer = m_clock.elapsed() - m_postedAt;
    if (answer > m_slowestAnswer) {
        m_slowestAnswer = answer;
        m_slowestAction = m_current;
    }
    Answer& slowestOfKind = m_slowestByKind[m_currentKind];
    // On a tie the later action is kept here, while the overall slowest above keeps the earlier
    // one.
    if (answer >= slowestOfKind.ms)
        slowestOfKind = { answer, m_current };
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
    // Emptied after each answer, so that a warning is blamed on the action that caused it.
    if (m_capture)
        m_capture->clear();
    // A release made by closeLeftovers() is answered here too, after the run has ended, and must
    // not start another step.
    if (!m_finished)
        QTimer::singleShot(m_nextDelayMs, this, SLOT(step()));
}

void MonkeyRun::fail(const QString& why)
{
    // The first reason is the one reported; later ones are dropped.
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
    // The loop is not quit here, since this may run inside a dialog's nested loop that has to end
    // first.
    m_closer->start();
}

// Unwinds the dialogs' nested loops one by one, innermost first, until the
// run's own loop is back on top.
void MonkeyRun::closeLeftovers()
{
    m_watchdog.beat(QStringLiteral("closing the dialogs left open"));
    // One thing is undone per tick, then the state is looked at afresh, as each closing may open
    // or uncover something else. The button goes first so that it is not left pressed.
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
    // Flushed line by line, so after a crash the log still ends with the action that was running.
    m_log.flush();
}
