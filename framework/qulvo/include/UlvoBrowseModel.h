#pragma once

#include "qulvo_export.h"

#include <QAbstractItemModel>
#include <QString>

// One level of a source's content tree (UlvoSource::browse), a flat item
// model that fills after it is returned, from the event loop. Columns:
// 0 the item's id, 1 the text views show, 2 the URL of a playable item,
// 3 its duration in seconds. A container is browsed into with
// UlvoSource::browse(its id); the container ParentId ("..") stands for the
// level above, and the caller, who came from there, goes back to it.
// completed() follows the last row; error() tells why the level can't be read
// (its rows so far stay, and completed() does not follow).
class QULVO_EXPORT UlvoBrowseModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    static constexpr const char* ParentId = "..";
    enum Column { IdColumn = 0, TextColumn = 1, UrlColumn = 2, DurationColumn = 3 };
    static constexpr int ColumnCount = 4;

    explicit UlvoBrowseModel(QObject* parent = nullptr);
    ~UlvoBrowseModel() override;

    virtual QString itemId(int row) const = 0;
    virtual bool isContainer(int row) const = 0;
    virtual bool isCompleted() const = 0;
    // Stops the filling where it is: the rows in stay, completed() never
    // follows. Nothing once complete.
    virtual void cancel() = 0;

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;

signals:
    void completed();
    void error(const QString& message);
};
