#pragma once

#include "UlvoTrackerModel.h"

#include "UlvoQueryEngine.h"
#include "UlvoQuerySpec.h"
#include "UlvoRowBlock.h"

#include <QSharedPointer>
#include <QStringList>
#include <QVector>

// The model's state, shared with the factory that starts it. The rows live in
// the blocks as they arrived; `starts` holds each block's first row.
class UlvoTrackerModel::Private
{
public:
    explicit Private(UlvoTrackerModel* q);

    void start(const QSharedPointer<UlvoQueryEngine>& engine, const UlvoQuerySpec& spec,
               int firstBlockSize, int streamingBlockSize);
    void cancel();
    void receive(quint64 ticket, const UlvoRowBlock& block, bool atEnd);
    void fail(quint64 ticket, const QString& message);
    int blockOf(int row) const;

    UlvoTrackerModel* q;
    QueryType type;
    QStringList headers;
    QVector<UlvoRowBlock> blocks;
    QVector<int> starts;
    int rows;
    QSharedPointer<UlvoQueryEngine> engine;
    quint64 ticket;
    int streamingBlockSize;
    bool completed;
    bool failed;
    bool fetching;
    mutable int lastBlock;
};
