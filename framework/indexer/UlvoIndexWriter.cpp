/*
 * Writes read results to the media store in batches and counts them in the report. add() opens a
 * transaction when none is open, stores the result through write() and remembers it in m_batch;
 * commit() ends the transaction and only then turns m_batch into counts and notes. Failures go
 * through fail(), which drops both and sets the report's writeError, and that text then blocks
 * later adds.
 */
#include "UlvoIndexWriter.h"

#include "UlvoEncodedSong_p.h"
#include "UlvoIndexReport.h"
#include "UlvoMediaStore.h"
#include "UlvoTransaction_p.h"

namespace {

constexpr int MaxBatchAgeMs = 1000;

QStringList notesOf(const QString& path, const QStringList& notes)
{
    QStringList lines;
    for (const QString& note : notes)
        lines.append(path + QStringLiteral(": ") + note);
    return lines;
}

} // namespace

UlvoIndexWriter::UlvoIndexWriter(UlvoMediaStore& store, UlvoIndexReport* report, int batchSize)
    : m_store(store)
    , m_report(report)
    , m_batchSize(qMax(1, batchSize))
{
}

// Defined here because destroying the unique_ptr needs the complete UlvoTransaction, which the
// header only declares.
UlvoIndexWriter::~UlvoIndexWriter() = default;

bool UlvoIndexWriter::failed() const
{
    // The error text doubles as the failure flag, so fail() must never leave it empty.
    return !m_report->writeError.isEmpty();
}

int UlvoIndexWriter::msUntilDue() const
{
    if (!m_transaction)
        return -1;
    // Open for 300 ms gives 700; open for 1200 ms gives 0, not -200, so that -1 can only mean no
    // open batch.
    return int(qMax<qint64>(0, MaxBatchAgeMs - m_opened.elapsed()));
}

bool UlvoIndexWriter::add(const UlvoMediaReadResult& result, const UlvoEncodedSong& song,
                          bool known)
{
    // Files that can't be read are named whether or not the rest lands.
    if (result.kind == UlvoMediaReadResult::Unreadable) {
        m_report->notes += notesOf(result.path, result.notes);
        m_report->unreadable.append(result.path + QStringLiteral(": ") + result.error);
        return !failed();
    }
    if (failed())
        return false;
    if (!m_transaction) {
        m_transaction = std::make_unique<UlvoTransaction>(m_store.database());
        // The batch's age counts from its transaction, not from its first finished write.
        m_opened.start();
        if (!m_transaction->isActive())
            return fail();
    }
    if (!write(result, song, known))
        return fail();
    Stored stored{ result.kind, known, QString(), result.notes };
    if (!stored.notes.isEmpty())
        stored.path = result.path;
    m_batch.push_back(std::move(stored));
    // Age is tested only when a file arrives; when none come, the caller has to commit by
    // msUntilDue().
    if (int(m_batch.size()) >= m_batchSize || m_opened.elapsed() >= MaxBatchAgeMs)
        return commit();
    return true;
}

bool UlvoIndexWriter::write(const UlvoMediaReadResult& result, const UlvoEncodedSong& song,
                            bool known)
{
    switch (result.kind) {
    case UlvoMediaReadResult::Song:
        return m_store.putSong(song, known);
    case UlvoMediaReadResult::Video:
        return m_store.putVideo(result.video);
    case UlvoMediaReadResult::Playlist:
        return m_store.putPlaylistFile(result.playlist, result.stamp);
    case UlvoMediaReadResult::Vanished:
        // A vanished file the index never held needs no write and counts as success.
        return !known || m_store.removeUri(result.uri);
    case UlvoMediaReadResult::Unreadable:
        break;
    }
    return true;
}

bool UlvoIndexWriter::commit()
{
    // With nothing open this succeeds, unless an earlier write failed.
    if (!m_transaction)
        return !failed();
    if (!m_transaction->commit())
        return fail();
    m_transaction.reset();
    for (const Stored& stored : m_batch) {
        m_report->notes += notesOf(stored.path, stored.notes);
        switch (stored.kind) {
        case UlvoMediaReadResult::Vanished:
            if (stored.known)
                ++m_report->removed;
            // Skips the added or updated count below, which is for files still present.
            continue;
        case UlvoMediaReadResult::Song:
            ++m_report->songs;
            break;
        case UlvoMediaReadResult::Video:
            ++m_report->videos;
            break;
        case UlvoMediaReadResult::Playlist:
            ++m_report->playlists;
            break;
        case UlvoMediaReadResult::Unreadable:
            continue;
        }
        // A known song thus raises both songs and updated, a new one songs and added.
        ++(stored.known ? m_report->updated : m_report->added);
    }
    m_batch.clear();
    return true;
}

// A batch taken back is neither added nor updated.
bool UlvoIndexWriter::fail()
{
    // Read before the transaction is dropped, as ending it could change the last error.
    m_report->writeError = m_store.lastError().isEmpty() ? m_store.database().lastError()
                                                         : m_store.lastError();
    if (m_report->writeError.isEmpty())
        m_report->writeError = QStringLiteral("the media index could not be written");
    m_transaction.reset();
    m_batch.clear();
    return false;
}
