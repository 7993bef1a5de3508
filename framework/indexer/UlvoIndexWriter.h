#pragma once

#include "UlvoMediaReadResult.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class UlvoEncodedSong;
class UlvoMediaStore;
class UlvoTransaction;
struct UlvoIndexReport;

// Stores what the indexer's readers found, on the thread that owns the
// store's connection. Each result goes into an open transaction as it comes,
// so the writing keeps pace with the reading instead of coming in bursts;
// the transaction commits once it holds `batchSize` files or has been open
// for a second, so a batch lands whole or not at all and other writers (a
// play count, a playlist saved) never wait long for the store.
// The report counts a file once its batch has committed; after a failed
// write nothing more is stored.
class UlvoIndexWriter
{
public:
    UlvoIndexWriter(UlvoMediaStore& store, UlvoIndexReport* report, int batchSize);
    // Takes back a batch still open: call commit() to keep it.
    ~UlvoIndexWriter();
    UlvoIndexWriter(const UlvoIndexWriter&) = delete;
    UlvoIndexWriter& operator=(const UlvoIndexWriter&) = delete;

    // `known`: the index held the file before this run; a song comes
    // encoded, its result naming only its kind. False once a write has
    // failed (the report's writeError says why).
    bool add(const UlvoMediaReadResult& result, const UlvoEncodedSong& song, bool known);
    // Commits the open batch, if there is one.
    bool commit();
    // How long the open batch may still wait for more files before it is
    // due; -1 with no batch open.
    int msUntilDue() const;
    bool failed() const;

private:
    // What the report needs of a stored file once its batch has committed.
    struct Stored
    {
        UlvoMediaReadResult::Kind kind;
        bool known;
        QString path; // only with notes
        QStringList notes;
    };

    bool write(const UlvoMediaReadResult& result, const UlvoEncodedSong& song, bool known);
    bool fail();

    UlvoMediaStore& m_store;
    UlvoIndexReport* m_report;
    const int m_batchSize;
    std::unique_ptr<UlvoTransaction> m_transaction;
    QElapsedTimer m_opened;
    std::vector<Stored> m_batch;
};
