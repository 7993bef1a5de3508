#include "UlvoScriptRun.h"

#include "UlvoScriptPerformer.h"
#include "UlvoScriptProgress.h"

#include <QPointer>

UlvoScriptRun::UlvoScriptRun(const QVector<UlvoScriptStep>& steps, UlvoScriptPerformer* performer,
                             QObject* parent)
    : QObject(parent)
    , m_steps(steps)
    , m_performer(performer)
    , m_next(0)
    , m_repeats(0)
    , m_waiting(false)
    , m_cancelled(false)
{
    m_timer.setSingleShot(true);
    // Lines run side by side: their steps keep the order their times give,
    // which a coarse timer's 5 % would not.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &UlvoScriptRun::runSteps);
}

UlvoScriptRun::~UlvoScriptRun() = default;

void UlvoScriptRun::setAnswer(const Answer& answer)
{
    m_answer = answer;
}

void UlvoScriptRun::start(int delayMs)
{
    const int wait = m_steps.isEmpty() ? 0 : m_steps.first().afterMs;
    m_timer.start(delayMs + wait);
}

void UlvoScriptRun::cancel()
{
    if (m_cancelled)
        return;
    m_cancelled = true;
    m_timer.stop();
    // Repeats and progress reports are children: stopped now, deleted with the
    // run (a repeat's own timeout may be what cancels it).
    for (QTimer* repeat : findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly))
        repeat->stop();
    for (UlvoScriptProgress* progress :
         findChildren<UlvoScriptProgress*>(QString(), Qt::FindDirectChildrenOnly)) {
        progress->stop();
    }
    deleteLater();
}

bool UlvoScriptRun::isCancelled() const
{
    return m_cancelled;
}

// Reached when the wait before the next step is over. Steps without a wait
// between them run in the same turn, in order.
void UlvoScriptRun::runSteps()
{
    while (!m_cancelled && !m_waiting && m_next < m_steps.size()) {
        const UlvoScriptStep step = m_steps.at(m_next++);
        if (step.everyMs > 0)
            repeat(step.action, step.everyMs);
        else if (!perform(step.action, true))
            return;
        if (m_waiting)
            return;
        if (m_next < m_steps.size() && m_steps.at(m_next).afterMs > 0) {
            m_timer.start(m_steps.at(m_next).afterMs);
            return;
        }
    }
    finishIfIdle();
}

// The progress a step waited for has reported its last value.
void UlvoScriptRun::goOn()
{
    m_waiting = false;
    m_timer.start(m_next < m_steps.size() ? m_steps.at(m_next).afterMs : 0);
}

void UlvoScriptRun::repeat(const UlvoScriptAction& action, int periodMs)
{
    auto* timer = new QTimer(this);
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(periodMs);
    connect(timer, &QTimer::timeout, this, [this, action]() { perform(action); });
    timer->start();
    ++m_repeats;
}

bool UlvoScriptRun::perform(const UlvoScriptAction& action, bool waits)
{
    QPointer<UlvoScriptRun> self(this);
    switch (action.kind) {
    case UlvoScriptAction::Answer:
        if (m_answer) {
            const Answer answer = m_answer;
            m_answer = Answer();
            answer();
        }
        break;
    case UlvoScriptAction::AnswerNever:
    case UlvoScriptAction::Refuse:
        break;
    case UlvoScriptAction::Buffering:
    case UlvoScriptAction::Scanning: {
        auto* progress = new UlvoScriptProgress(action, m_performer, this);
        if (waits) {
            m_waiting = true;
            connect(progress, &UlvoScriptProgress::finished, this, &UlvoScriptRun::goOn,
                    Qt::QueuedConnection);
        }
        progress->start();
        break;
    }
    default:
        m_performer->perform(action);
        break;
    }
    return self && !m_cancelled;
}

void UlvoScriptRun::finishIfIdle()
{
    if (m_cancelled || m_next < m_steps.size() || m_repeats > 0)
        return;
    // Progress reports still under way keep the run alive until they end.
    if (!findChildren<UlvoScriptProgress*>(QString(), Qt::FindDirectChildrenOnly).isEmpty()) {
        m_timer.start(100);
        return;
    }
    deleteLater();
}
