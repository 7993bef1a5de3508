#pragma once

#include "QSparqlError.h"
#include "QSparqlQuery.h"

#include <QAbstractTableModel>
#include <QStringList>

class QSparqlConnection;

// The result of a SELECT query as a table: one column per selected term, in
// the order selected. setQuery() only starts the query: the rows arrive later,
// from the event loop, through the model's row signals, and finished() follows
// the last of them. A query that cannot run ends with error() (and
// lastError()), never with an empty finished result.
class QSparqlQueryModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit QSparqlQueryModel(QObject* parent = nullptr);
    ~QSparqlQueryModel() override;

    void setQuery(const QSparqlQuery& query, QSparqlConnection& connection);
    QSparqlQuery query() const;
    QSparqlError lastError() const;
    void clear();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

signals:
    void finished();
    void error(const QString& message);

private:
    class Private;
    Private* d;
};
