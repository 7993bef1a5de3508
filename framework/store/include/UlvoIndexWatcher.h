#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class UlvoMediaStore;

// Tells which songs and videos of the media index another connection added,
// changed or removed (an indexing run in another process, above all). Polls
// SQLite's data version, which moves with every commit of another
// connection, on a thread with a connection of its own; when it moved, it
// compares each song's and video's file stamp with what it saw before.
// Subjects are named "urn:ulvo:song:ID" and "urn:ulvo:video:ID". Lives on the
// GUI thread; its signals come from its thread (receivers get them queued).
class UlvoIndexWatcher : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultIntervalMs = 250;

    explicit UlvoIndexWatcher(const QString& storePath = QString(),
                              int intervalMs = DefaultIntervalMs, QObject* parent = nullptr);
    // Stops the thread (within one look).
    ~UlvoIndexWatcher() override;

    // Takes the first look and starts polling; idempotent.
    void start();

Q_SIGNALS:
    // The first look is taken: changes from now on are told.
    void watching();
    void subjectsAdded(const QStringList& subjects);
    void subjectsRemoved(const QStringList& subjects);
    void subjectsChanged(const QStringList& subjects);

private:
    struct Item
    {
        qint64 id;
        quint64 stamp;
    };
    struct Look
    {
        std::vector<Item> songs;
        std::vector<Item> videos;
    };

    void run();
    bool waitForNextPoll();
    static bool look(UlvoMediaStore& store, Look* look);
    static bool readItems(UlvoMediaStore& store, const char* sql, std::vector<Item>* items);
    void report(const Look& before, const Look& after);
    static void compare(const std::vector<Item>& before, const std::vector<Item>& after,
                        const char* kind, QStringList* added, QStringList* removed,
                        QStringList* changed);

    const QString m_storePath;
    const int m_intervalMs;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping;
    std::thread m_thread;
};
