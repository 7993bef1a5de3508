#pragma once

#include <QString>
#include <QVariantMap>

class UlvoArtCache;
class UlvoMediaStore;
class UlvoStatement;

// What the media index knows of one browse item of the tracker source, by
// the item's id ("song:ID", "video:ID", "album:ID", "artist:ID",
// "playlist:ID", "uri:URL", or a fixed container's): the keys of
// UlvoSource::requestItemDetails. The picture's address is a file: URL: a
// picture file in the song's folder as it is, one in its tags through the art
// cache. Runs on a store thread; an id the index does not hold gives only
// what the id itself tells.
class UlvoTrackerItemDetails
{
public:
    static QVariantMap read(UlvoMediaStore& store, const UlvoArtCache& cache, const QString& itemId,
                            const QString& containerTitle);

private:
    enum Key { ById, ByUri };

    static void bindKey(UlvoStatement& statement, Key by, const QString& key);
    static QVariantMap song(UlvoMediaStore& store, const UlvoArtCache& cache, Key by,
                            const QString& key);
    static QVariantMap video(UlvoMediaStore& store, Key by, const QString& key);
    static QVariantMap container(UlvoMediaStore& store, const UlvoArtCache& cache, const char* sql,
                                 const char* artSql, qint64 id);
    static QString thumbnail(const UlvoArtCache& cache, const QString& artUri,
                             const QString& songUri, qint64 mtime, qint64 size);
};
