/*
 * Loads plug-ins one by one on a worker thread and hands them to the receiver's thread. Each
 * loader is filed under its path before the receiver is told, so take() finds it from then on. The
 * mutex guards that map, which both threads use.
 */
#include "UlvoPluginPreloader.h"

#include "UlvoPluginPreparation.h"

#include <QObject>
#include <QPluginLoader>
#include <QThread>

// Starting m_thread runs run() at once, so it has to be the last member initialised: run() uses
// the others.
UlvoPluginPreloader::UlvoPluginPreloader(const QStringList& paths, QObject* receiver, Done done)
    : m_paths(paths)
    , m_receiver(receiver)
    , m_receiverThread(receiver->thread())
    , m_done(std::move(done))
    , m_thread([this]() { run(); })
{
}

UlvoPluginPreloader::~UlvoPluginPreloader()
{
    // Set before the join, so run() stops after the plug-in it is at. After the join no other
    // thread touches m_ready, so no lock is needed.
    m_stopping = true;
    m_thread.join();
    for (QPluginLoader* loader : qAsConst(m_ready)) {
        loader->unload();
        delete loader;
    }
}

QPluginLoader* UlvoPluginPreloader::take(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Removes the loader from the map: it is the caller's now, and the destructor leaves it alone.
    return m_ready.take(path);
}

void UlvoPluginPreloader::run()
{
    for (const QString& path : m_paths) {
        if (m_stopping)
            return;
        auto* loader = new QPluginLoader(path);
        // As the registry loads them: every symbol resolved at once, and
        // unloadable.
        loader->setLoadHints(QLibrary::ResolveAllSymbolsHint);
        bool prepared = false;
        if (loader->load() && loader->instance()) {
            prepared = prepare(loader);
            // Moved before it is filed, as only the thread an object lives in can push it to
            // another.
            loader->moveToThread(m_receiverThread);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_ready.insert(path, loader);
        } else {
            delete loader;
        }
        if (m_stopping)
            return;
        // Copied into the queued call, which may run when this object and its members are gone.
        const Done done = m_done;
        QMetaObject::invokeMethod(
            m_receiver, [done, path, prepared]() { done(path, prepared); }, Qt::QueuedConnection);
    }
}

// The plug-in's object goes to the GUI thread, where its calls come from.
bool UlvoPluginPreloader::prepare(QPluginLoader* loader)
{
    QObject* root = loader->instance();
    auto* preparation = qobject_cast<UlvoPluginPreparation*>(root);
    if (preparation)
        preparation->prepare();
    // Comes after prepare(), which is to run on the worker thread.
    root->moveToThread(m_receiverThread);
    return preparation != nullptr;
}
