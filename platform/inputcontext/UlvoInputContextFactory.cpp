/*
 * Registers creators in one map shared by the whole process; create() looks them up by key,
 * without locking.
 */
#include "UlvoInputContextFactory.h"

#include "UlvoInputContext.h"

#include <QMap>

namespace {

// The map is built on first use, so static initialisers elsewhere can register creators too.
QMap<QString, UlvoInputContextFactory::Creator>& creators()
{
    static QMap<QString, UlvoInputContextFactory::Creator> map;
    return map;
}

} // namespace

UlvoInputContext* UlvoInputContextFactory::create(const QString& key, QObject* parent)
{
    const auto it = creators().constFind(key);
    if (it == creators().constEnd())
        return nullptr;
    return (*it)(parent);
}

QStringList UlvoInputContextFactory::keys()
{
    return creators().keys();
}

void UlvoInputContextFactory::registerCreator(const QString& key, const Creator& creator)
{
    if (creator)
        creators().insert(key, creator);
    else
        creators().remove(key);
}
