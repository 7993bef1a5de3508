#pragma once

#include <QString>

// What to read from the media index: one of the tracker query types (the
// values of UlvoTrackerModel::QueryType) with its item id or search term, and
// the texts that stand for untagged albums and artists.
struct UlvoQueryRequest
{
    int type = 0;
    qint64 id = 0;
    QString unknownAlbum;
    QString unknownArtist;
    // "Now" for the recently-added window, seconds since the epoch; 0 means
    // the current time.
    qint64 now = 0;
    // What the searches look for: the rows whose text holds it, exactly as
    // given (case-sensitive); an empty term matches every row. Always bound,
    // never part of the query's text.
    QString term;
};
