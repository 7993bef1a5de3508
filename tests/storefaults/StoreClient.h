#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// One run of the client probe (storefaults_client_probe.cpp): a program on
// the store as the GUI is, in a process of its own, driven line by line.
// Waits end at a generous limit only a hang reaches.
class StoreClient
{
public:
    StoreClient(const QString& program, const QString& store);
    ~StoreClient();
    StoreClient(const StoreClient&) = delete;
    StoreClient& operator=(const StoreClient&) = delete;

    // Starts it and waits for "ready": `restored` stored playlists are back.
    bool start(int restored = 0);
    // Sends one command and waits for its answer line; the answer, or empty
    // when none came.
    QString send(const QString& command);
    bool publish(const QString& id, const QStringList& titles);
    bool append(const QString& id, const QStringList& titles);
    // Songs "All songs" lists, or -1 (the answer is in lastAnswer()).
    int songs();
    // Waits until standard error holds a line with `text`.
    bool waitForLog(const QString& text);
    // Ends it as "Exit" does (end of input), or as a crash does (SIGKILL).
    bool exit();
    void kill();

    QString lastAnswer() const;
    // Everything it wrote on standard error so far.
    QString log();

private:
    bool waitForLine(QString* line);

    QProcess m_process;
    QString m_program;
    QString m_store;
    QString m_answer;
    QString m_log;
};
