#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class UlvoInputContext;

// Makes platform input contexts by key, as the toolkit's input-context factory
// did before Qt 5. A key nobody registered gives null; on a desktop that is
// every key, "VookInputContext" included.
class UlvoInputContextFactory
{
public:
    using Creator = std::function<UlvoInputContext*(QObject* parent)>;

    static UlvoInputContext* create(const QString& key, QObject* parent);
    static QStringList keys();

    // Registers (or, with an empty creator, removes) the maker for `key`.
    static void registerCreator(const QString& key, const Creator& creator);
};
