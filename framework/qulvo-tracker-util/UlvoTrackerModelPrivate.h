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
    bool mayRefreshNow() const;
    void startRefresh();
    void applyRefresh(quint64 ticket, const UlvoRowBlock& block, const UlvoRowDiff& diff,
                      bool atEnd);
    void applyRuns(const UlvoRowDiff& diff);
    void runWanted();
    int rowCount() const;
    QVariant value(int row, int column) const;

    UlvoTrackerModel* q;
    QueryType type;
    QStringList headers;
    UlvoRowBlockList rows;
    QSharedPointer<UlvoQueryEngine> engine;
    UlvoQueryEngine::Opener opener;
    quint64 ticket;
    int streamingBlockSize;
    bool firstBlockIn;
    bool completed;
    bool failed;
    bool cancelled;
    bool fetching;
    bool refreshing;
    bool refreshWanted;
    bool fetchWanted;
    // While a refresh's runs are applied: the first `taken` rows are the new
    // result's, then the old rows from `consumed` on.
    bool applying;
    UlvoRowBlockList fresh;
    int taken;
    int consumed;
};
