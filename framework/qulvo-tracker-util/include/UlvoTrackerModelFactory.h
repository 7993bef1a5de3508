#pragma once

#include "UlvoTrackerModel.h"

#include <QObject>
#include <QString>
#include <QStringList>

// Makes tracker models over the media index. init() opens the store off the
// GUI thread and answers initCompleted(bool) later; false when the store can't
// be opened. Block sizes of 0 or less mean "everything in one block".
class UlvoTrackerModelFactory : public QObject
{
    Q_OBJECT
public:
    UlvoTrackerModelFactory(const QString& unknownAlbum, const QString& unknownArtist,
                            int streamingBlockSize, QObject* parent = nullptr);
    ~UlvoTrackerModelFactory() override;

    void init();
    bool isReady() const;

    // A new model at once, filled after it is returned. The caller owns it.
    UlvoTrackerModel* getModel(UlvoTrackerModel::QueryType type, int firstBlockSize, int id);
    UlvoTrackerModel* getModel(int type, int firstBlockSize, int id);
    // A search (AlbumsWithTitle ... VideosWithName): the rows whose text holds
    // `term` exactly as given; an empty term matches every row.
    UlvoTrackerModel* getSearchModel(UlvoTrackerModel::QueryType type, int firstBlockSize,
                                     const QString& term);

signals:
    void initCompleted(bool success);
    // Songs and videos another connection (an indexing run, above all) added,
    // removed or changed in the index, from init() on; named
    // "urn:ulvo:song:ID" and "urn:ulvo:video:ID". A few times a second at
    // most; the models do not refresh themselves.
    void subjectsAdded(const QStringList& subjects);
    void subjectsRemoved(const QStringList& subjects);
    void subjectsChanged(const QStringList& subjects);

private:
    UlvoTrackerModel* makeModel(UlvoTrackerModel::QueryType type, int firstBlockSize, int id,
                                const QString& term);

    class Private;
    Private* d;
};
