#pragma once

#include "UlvoScriptAction.h"

#include <QObject>
#include <QTimer>

class UlvoScriptPerformer;

// Reports the values of one buffering or scanning action over its time: a
// list evenly spread from the first value (at once) to the last, a range in
// steps of a tenth of a second. Deletes itself after the last value.
class UlvoScriptProgress : public QObject
{
    Q_OBJECT
public:
    UlvoScriptProgress(const UlvoScriptAction& action, UlvoScriptPerformer* performer,
                       QObject* parent);

    void start();
    void stop();

signals:
    void finished();

private slots:
    void report();

private:
    int count() const;
    float valueAt(int index) const;

    static constexpr int RangeStepMs = 100;

    UlvoScriptAction m_action;
    UlvoScriptPerformer* m_performer;
    QTimer m_timer;
    int m_next;
};
