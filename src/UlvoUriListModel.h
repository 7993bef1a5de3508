#pragma once

#include <QAbstractListModel>
#include <QStringList>

// The lines of the URI list file behind the play-URI dialog's combo box. All
// lines are held from the one read, but rows are offered in blocks as a view
// scrolls to its end (fetchMore), because a combo box measures every row it
// has each time its list opens: a million rows would freeze the window.
// Display text is cut to a bounded length for the same reason (a megabyte
// line is shaped on every repaint); UriRole always gives the whole line.
class UlvoUriListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles { UriRole = Qt::UserRole };

    static const int BlockSize = 1000;

    explicit UlvoUriListModel(QObject* parent = nullptr);

    void appendLines(const QStringList& lines);
    void clear();
    int lineCount() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Removing every offered row empties the model, the lines not yet offered
    // included, so that QComboBox::clear() empties it.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    QStringList m_lines;
    int m_offered;
};
