#pragma once

#include "MonkeyAction.h"
#include "MonkeyActions.h"
#include "MonkeyWatchdog.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>
#include <random>

class LogCapture;
class QTimer;

// A run of random actions on the program in this process. Every action is
// chosen and performed from a fresh event-loop turn, so an action that runs a
// modal dialog is followed by the next ones inside that dialog's own loop, as
// a tester's taps would be. After each action the event loop must answer a
// zero timer within the answer limit (a hang detector: far beyond any answer
// on a busy machine) and no connect or invoke warning may have appeared. The
// run fails when the time limit comes before the full count.
class MonkeyRun : public QObject
{
    Q_OBJECT
public:
    static constexpr quint32 FixedSeed = 20261218;

    struct Settings
    {
        quint32 seed = 0;
        bool freshSeed = false;
        int actions = 0;
        int seconds = 0;
        int answerMs = 0;
        int stallSeconds = 0;
    };
    struct Answer
    {
        qint64 ms = 0;
        QString action;
    };
    // ULVO_MONKEY_SEED (a number, or "fresh" for a new one),
    // ULVO_MONKEY_ACTIONS and ULVO_MONKEY_SECONDS, where set, over the
    // defaults (the fixed seed).
    static Settings settingsFromEnvironment();

    MonkeyRun(const Settings& settings, const QString& actionLogPath, LogCapture* capture);
    ~MonkeyRun() override;

    // Returns after the full count or at the first failure (the time limit
    // among them), with every modal dialog closed again.
    void exec();

    int actionsRun() const;
    qint64 elapsedMs() const;
    QString slowestAction() const;
    qint64 slowestAnswerMs() const;
    // The slowest answer after each kind of action (MonkeyAction::kind).
    QMap<QString, Answer> slowestByKind() const;
    QString failure() const;

private slots:
    void step();
    void answered();
    void closeLeftovers();

private:
    void perform(const MonkeyAction& action);
    bool releaseHeldButton();
    void fail(const QString& why);
    void finish();
    void logLine(const QString& line);

    const Settings m_settings;
    LogCapture* m_capture;
    std::mt19937 m_random;
    MonkeyActions m_actions;
    MonkeyWatchdog m_watchdog;
    QFile m_log;
    QEventLoop m_loop;
    QTimer* m_closer;
    QElapsedTimer m_clock;

    int m_count = 0;
    bool m_finished = false;
    QString m_current;
    QString m_currentKind;
    QString m_failure;
    qint64 m_postedAt = 0;
    qint64 m_slowestAnswer = 0;
    QString m_slowestAction;
    QMap<QString, Answer> m_slowestByKind;
    qint64 m_elapsed = 0;
    int m_nextDelayMs = 0;
    std::function<void()> m_release;
    qint64 m_releaseAt = 0;
};
