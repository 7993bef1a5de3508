#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

class QObject;
class QPluginLoader;
class QThread;

// Loads plug-in libraries on a thread of its own, one after the other, and
// lets each plug-in that implements UlvoPluginPreparation prepare itself
// there. The registry takes the loaders over when it loads the plug-ins on
// the GUI thread, so the code is mapped and the slow set-up done by then.
// Framework-internal; the registry is its one user.
class UlvoPluginPreloader
{
public:
    // Told once per path, on `receiver`'s thread from its event loop, when
    // the preloader is done with it: whether the plug-in prepared itself
    // (false also when it failed to load; the caller's own attempt then says
    // why). Nothing is told once the preloader is being destroyed.
    using Done = std::function<void(const QString& path, bool prepared)>;

    // Starts at once with `paths` (canonical plug-in paths, in order). The
    // plug-ins' objects go to `receiver`'s thread.
    UlvoPluginPreloader(const QStringList& paths, QObject* receiver, Done done);
    // Waits for the thread (after the plug-in it is at); loaders nobody took
    // are unloaded.
    ~UlvoPluginPreloader();
    UlvoPluginPreloader(const UlvoPluginPreloader&) = delete;
    UlvoPluginPreloader& operator=(const UlvoPluginPreloader&) = delete;

    // GUI thread, once `path` is done: its loader (living on the GUI thread,
    // without a parent), or null for a path not preloaded, taken already or
    // that failed to load.
    QPluginLoader* take(const QString& path);

private:
    void run();
    bool prepare(QPluginLoader* loader);

    const QStringList m_paths;
    QObject* const m_receiver;
    QThread* const m_receiverThread;
    const Done m_done;
    std::atomic<bool> m_stopping{ false };
    std::mutex m_mutex;
    QMap<QString, QPluginLoader*> m_ready;
    std::thread m_thread;
};
