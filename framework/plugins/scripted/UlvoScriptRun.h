#pragma once

#include "UlvoScriptStep.h"

#include <QObject>
#include <QTimer>
#include <QVector>

#include <functional>

class UlvoScriptPerformer;

// Runs the steps of one script line, one after the other, each after its
// wait; the step after a buffering or scanning step waits for its last value;
// an "every" step repeats in the background while the line goes on.
// Nothing runs inside start(): the first step comes from the event loop.
// The run deletes itself once it has nothing left to do, or when cancelled.
class UlvoScriptRun : public QObject
{
    Q_OBJECT
public:
    using Answer = std::function<void()>;

    UlvoScriptRun(const QVector<UlvoScriptStep>& steps, UlvoScriptPerformer* performer,
                  QObject* parent);
    ~UlvoScriptRun() override;

    // Called by the line's "answer" step.
    void setAnswer(const Answer& answer);
    void start(int delayMs = 0);
    void cancel();
    bool isCancelled() const;

private slots:
    void runSteps();

private:
    void repeat(const UlvoScriptAction& action, int periodMs);
    // False when the run was cancelled or deleted meanwhile. A progress that
    // `waits` makes the run go on once it has reported its last value.
    bool perform(const UlvoScriptAction& action, bool waits = false);
    void goOn();
    void finishIfIdle();

    QVector<UlvoScriptStep> m_steps;
    UlvoScriptPerformer* m_performer;
    Answer m_answer;
    QTimer m_timer;
    int m_next;
    int m_repeats;
    bool m_waiting;
    bool m_cancelled;
};
