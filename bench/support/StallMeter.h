#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// The longest time the thread's event loop went without serving a 1 ms
// timer: how long the thread was busy in one stretch.
class StallMeter : public QObject
{
    Q_OBJECT
public:
    explicit StallMeter(QObject* parent = nullptr);

    void start();
    void stop();
    double longestGapMs() const;

    // The baseline for a measured stretch: the longest gap while the event
    // loop idles for `ms`. Restarts the meter.
    double idleLongestGapMs(qint64 ms);

private:
    void tick();

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last;
    qint64 m_longest;
};
