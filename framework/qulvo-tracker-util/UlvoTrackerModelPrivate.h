#pragma once

#include "UlvoTrackerModel.h"

#include "UlvoQueryEngine.h"
#include "UlvoQueryRequest.h"
#include "UlvoRowBlock.h"
#include "UlvoRowBlockList.h"

#include <QSharedPointer>
#include <QStringList>
#include <QVector>

// The model's state, shared with the factory that starts it.
class UlvoTrackerModel::Private
{
public:
    explicit Private(UlvoTrackerModel* q);

    void start(const QSharedPointer<UlvoQueryEngine>& engine, const UlvoQueryRequest& request,
               int firstBlockSize, int streamingBlockSize);
    void cancel();
    void receive(quint64 ticket, const UlvoRowBlock& block, bool atEnd);
    void fail(quint64 ticket, const QString& message);

    UlvoTrackerModel* q;
    QueryType type;
    QStringList headers;
    UlvoRowBlockList rows;
    QSharedPointer<UlvoQueryEngine> engine;
    quint64 ticket;
    int streamingBlockSize;
    bool completed;
    bool failed;
    bool fetching;
};
