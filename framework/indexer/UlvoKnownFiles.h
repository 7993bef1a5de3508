#pragma once

#include "UlvoFileStamp.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <vector>

class UlvoMediaStore;

// The files the media index holds under the folders an indexing run walks,
// as the walk checks them: which of the files it finds are new, changed or
// unchanged, and which it never found. Kept small whatever the library's
// size: per file only a keyed 64-bit hash of its URI (the seed is drawn
// afresh for every run, so no file name can be made to collide on purpose),
// its stamp, a flag and a slot of the table that finds it, about 33 bytes;
// the URIs themselves stay in the store. Two stored URIs with the same hash count as changed
// whenever either is found, so a collision costs a needless read and nothing else.
class UlvoKnownFiles
{
public:
    enum Match { New, Changed, Unchanged };

    // What the store holds under `roots` (folder URIs ending in a slash).
    bool load(UlvoMediaStore& store, const QStringList& roots, QString* error);
    int size() const;

    // Called on the walking threads at once: marks the file found.
    Match find(const QString& uri, const UlvoFileStamp& stamp);
    // Marks a file found that the walk could not look at.
    void keep(const QString& uri);
    int foundCount() const;
    // The stored URIs under the roots that neither find() nor keep() was
    // given, but for those under `keptFolders` (folder URIs); reads them back
    // from the store. Call once the walk has ended.
    bool unfound(UlvoMediaStore& store, const QStringList& keptFolders, QStringList* uris,
                 QString* error) const;

private:
    struct Entry
    {
        quint64 hash;
        UlvoFileStamp stamp;
        bool operator<(const Entry& other) const
        {
            return hash < other.hash;
        }
    };

    quint64 hash(const char* bytes, int size) const;
    quint64 hash(const QString& uri) const;
    bool underRoots(const char* uri, int size) const;
    // The first entry with the hash, or size() when there is none.
    int lookup(quint64 key) const;
    // Marks every entry with the hash found; the first one's index (or size()).
    int markFound(quint64 key, int* end);

    quint64 m_seed = 0;
    std::vector<QByteArray> m_roots;
    std::vector<Entry> m_entries; // by hash
    std::vector<int> m_slots = std::vector<int>(16, -1); // entry index by hash, -1 empty
    std::unique_ptr<std::atomic_bool[]> m_found;
    std::atomic_int m_foundCount{ 0 };
};
