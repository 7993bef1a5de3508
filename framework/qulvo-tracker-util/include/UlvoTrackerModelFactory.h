#pragma once

#include "UlvoTrackerModel.h"

#include <QObject>
#include <QString>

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

signals:
    void initCompleted(bool success);

private:
    class Private;
    Private* d;
};
