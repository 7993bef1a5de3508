/*
 * Tells an indexing run which files on disk differ from the store, and which stored ones have
 * gone. Loading turns each stored URI under the roots into a seeded hash with its stamp, sorted
 * and reachable through a slot table. Look-ups during the walk then change only the atomic found
 * flags and their count, so several threads can share the table without a lock. Once the walk is
 * over, the store is read a second time to turn entries still unflagged back into URIs.
 */
#include "UlvoKnownFiles.h"

#include "UlvoMediaStore.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cstring>

namespace {

// MurmurHash3's finaliser: every input bit reaches every output bit.
quint64 mixed(quint64 h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

// The length test comes first so that memcmp never reads past the end of a shorter text. An empty
// list matches nothing.
bool startsWithAny(const std::vector<QByteArray>& prefixes, const char* text, int size)
{
    return std::any_of(prefixes.cbegin(), prefixes.cend(), [&](const QByteArray& prefix) {
        return size >= prefix.size()
            && std::memcmp(text, prefix.constData(), size_t(prefix.size())) == 0;
    });
}

} // namespace

bool UlvoKnownFiles::load(UlvoMediaStore& store, const QStringList& roots, QString* error)
{
    // Drawn before the store is visited, since every hash kept below depends on it.
    m_seed = QRandomGenerator::system()->generate64();
    m_roots.clear();
    for (const QString& root : roots)
        m_roots.push_back(root.toUtf8());
    m_entries.clear();
    const bool ok = store.visitFileStamps(
        [this](const char* uri, int size, const UlvoFileStamp& stamp) {
            if (underRoots(uri, size))
                m_entries.push_back({ hash(uri, size), stamp });
        });
    if (!ok) {
        *error = store.lastError();
        return false;
    }
    m_entries.shrink_to_fit();
    std::sort(m_entries.begin(), m_entries.end());
    // Open addressing over the sorted entries: a slot names the first entry
    // of a hash, at most half the slots are taken.
    size_t slots = 16;
    // With 8 entries 16 slots are enough; with 9, 18 are wanted and the table doubles to 32. A
    // power of two lets a mask stand in for the modulo.
    while (slots < 2 * m_entries.size())
        slots *= 2;
    m_slots.assign(slots, -1);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        // Later entries of the same hash get no slot: they sit right behind the first one, where
        // markFound() walks on to them.
        if (i > 0 && m_entries[i].hash == m_entries[i - 1].hash)
            continue;
        size_t at = m_entries[i].hash & (slots - 1);
        while (m_slots[at] >= 0)
            at = (at + 1) & (slots - 1);
        m_slots[at] = int(i);
    }
    m_found.reset(new std::atomic_bool[m_entries.size()]);
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_found[i] = false;
    m_foundCount = 0;
    return true;
}

int UlvoKnownFiles::size() const
{
    return int(m_entries.size());
}

int UlvoKnownFiles::foundCount() const
{
    return m_foundCount.load();
}

// FNV-1a over the bytes, from the run's seed, then mixed.
quint64 UlvoKnownFiles::hash(const char* bytes, int size) const
{
    quint64 h = 0xcbf29ce484222325ULL ^ m_seed;
    for (int i = 0; i < size; ++i) {
        h ^= uchar(bytes[i]);
        h *= 0x100000001b3ULL;
    }
    return mixed(h);
}

// The same hash as of the URI's UTF-8 bytes; canonical file URIs are ASCII,
// which needs no conversion.
quint64 UlvoKnownFiles::hash(const QString& uri) const
{
    quint64 h = 0xcbf29ce484222325ULL ^ m_seed;
    for (const QChar c : uri) {
        if (c.unicode() >= 0x80) {
            // The hash so far is dropped and the whole string hashed again as bytes, to agree with
            // what load() stored.
            const QByteArray utf8 = uri.toUtf8();
            return hash(utf8.constData(), utf8.size());
        }
        h ^= c.unicode();
        h *= 0x100000001b3ULL;
    }
    return mixed(h);
}

bool UlvoKnownFiles::underRoots(const char* uri, int size) const
{
    return startsWithAny(m_roots, uri, size);
}

int UlvoKnownFiles::lookup(quint64 key) const
{
    const size_t mask = m_slots.size() - 1;
    // Ends because at least half the slots are empty.
    for (size_t at = key & mask; m_slots[at] >= 0; at = (at + 1) & mask) {
        if (m_entries[size_t(m_slots[at])].hash == key)
            return m_slots[at];
    }
    return size();
}

int UlvoKnownFiles::markFound(quint64 key, int* end)
{
    const int first = lookup(key);
    *end = first;
    while (*end < size() && m_entries[size_t(*end)].hash == key) {
        // The exchange lets only the first thread to flag an entry count it, so the count cannot
        // exceed size().
        if (!m_found[size_t(*end)].exchange(true))
            ++m_foundCount;
        ++*end;
    }
    return first;
}

UlvoKnownFiles::Match UlvoKnownFiles::find(const QString& uri, const UlvoFileStamp& stamp)
{
    int end = 0;
    const int first = markFound(hash(uri), &end);
    if (first == size())
        return New;
    // A lone entry has end at first + 1. For sorted hashes 5, 9, 9, 12 and key 9, first is 1 and
    // end is 3, so the answer is Changed whatever the stamps.
    const bool same = end == first + 1 && m_entries[size_t(first)].stamp == stamp;
    return same ? Unchanged : Changed;
}

void UlvoKnownFiles::keep(const QString& uri)
{
    int end = 0;
    markFound(hash(uri), &end);
}

bool UlvoKnownFiles::unfound(UlvoMediaStore& store, const QStringList& keptFolders,
                             QStringList* uris, QString* error) const
{
    uris->clear();
    // With every entry found, the second pass over the store is spared.
    if (foundCount() == size())
        return true;
    std::vector<QByteArray> kept;
    for (const QString& folder : keptFolders)
        kept.push_back(folder.toUtf8());
    const bool ok = store.visitFileStamps([&](const char* uri, int size, const UlvoFileStamp&) {
        if (!underRoots(uri, size) || startsWithAny(kept, uri, size))
            return;
        const int at = lookup(hash(uri, size));
        // A URI stored since load() normally has no entry and is passed over. Testing the first
        // entry is enough, as markFound() flags all entries of a hash together.
        if (at < this->size() && !m_found[size_t(at)])
            uris->append(QString::fromUtf8(uri, size));
    });
    if (!ok)
        *error = store.lastError();
    return ok;
}
