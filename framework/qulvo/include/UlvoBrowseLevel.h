#pragma once

#include "UlvoBrowseModel.h"
#include "qulvo_export.h"

#include <QString>
#include <QVector>

// A browse level whose rows are known when it is made: they are there at
// once, and completed() (or, with an error given, error()) follows from the
// event loop. For a source's fixed levels, and for the empty level of a
// source that cannot browse.
class QULVO_EXPORT UlvoBrowseLevel : public UlvoBrowseModel
{
    Q_OBJECT
public:
    struct Item
    {
        QString id;
        QString text;
        QString url;
        int duration = 0;
        bool container = false;
    };

    explicit UlvoBrowseLevel(const QVector<Item>& items, const QString& error = QString(),
                             QObject* parent = nullptr);
    ~UlvoBrowseLevel() override;

    // The ".." row that leads back up.
    static Item parentItem();
    // Copies of their own: texts a plug-in made may live in the plug-in's
    // image (QStringLiteral), which goes when the plug-in is unloaded, while
    // a level that holds them may still be shown.
    static QString ownedCopy(const QString& text);
    static QVector<Item> ownedCopies(QVector<Item> items);

    QString itemId(int row) const override;
    bool isContainer(int row) const override;
    bool isCompleted() const override;
    void cancel() override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    void finish();

    QVector<Item> m_items;
    QString m_error;
    bool m_completed;
    bool m_cancelled;
};
