#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Where a scripted renderer is in its item: a position in milliseconds that
// moves in real time, at the playback speed, while the clock runs, and the
// item's length when it is known. GUI thread only.
class UlvoScriptedClock : public QObject
{
    Q_OBJECT
public:
    explicit UlvoScriptedClock(QObject* parent = nullptr);

    // A new item: at 0, `lengthMs` long (0 or less: not known, never ends).
    void reset(qint64 lengthMs);
    void setRunning(bool running);
    bool isRunning() const;
    void setPosition(qint64 ms);
    qint64 position() const;
    void setLength(qint64 ms);
    qint64 length() const;
    void setSpeed(double speed);
    double speed() const;

signals:
    // Playing forwards reached the item's length.
    void reachedEnd();
    // Playing backwards reached the item's start; the clock stays at 0.
    void reachedStart();

private slots:
    void arrived();

private:
    void settle();
    void scheduleArrival();

    QElapsedTimer m_since;
    QTimer m_arrival;
    qint64 m_base;
    qint64 m_length;
    double m_speed;
    bool m_running;
};
