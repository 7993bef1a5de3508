#pragma once

#include "MonkeyAction.h"
#include "MonkeyActions.h"
#include "MonkeyWatchdog.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QObject>
#include <QString>

#include <functional>
#include <random>

class LogCapture;
class QTimer;

// A bounded run of random actions on the program in this process. Every
// action is chosen and performed from a fresh event-loop turn, so an action
// that runs a modal dialog is followed by the next ones inside that dialog's
// own loop, as a tester's taps would be. After each action the event loop
// must answer a zero timer within the answer limit, and no connect or
// invoke warning may have appeared.
class MonkeyRun : public QObject
{
    Q_OBJECT
public:
    struct Settings
    {
        quint32 seed = 0;
        int actions = 0;
        int seconds = 0;
        int answerMs = 0;
        int stallSeconds = 0;
    };
    // ULVO_MONKEY_SEED, ULVO_MONKEY_ACTIONS and ULVO_MONKEY_SECONDS, where
    // set, over the defaults.
    static Settings settingsFromEnvironment();

    MonkeyRun(const Settings& settings, const QString& actionLogPath, LogCapture* capture);
    ~MonkeyRun() override;

    // Returns at the count, at the time limit or at the first failure, with
    // every modal dialog closed again.
    void exec();

    int actionsRun() const;
    qint64 elapsedMs() const;
    QString slowestAction() const;
    qint64 slowestAnswerMs() const;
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
    QString m_failure;
    qint64 m_postedAt = 0;
    qint64 m_slowestAnswer = 0;
    QString m_slowestAction;
    qint64 m_elapsed = 0;
    int m_nextDelayMs = 0;
    std::function<void()> m_release;
    qint64 m_releaseAt = 0;
};
