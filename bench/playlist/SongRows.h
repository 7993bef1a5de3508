#pragma once

class QStandardItemModel;

// A song result as the query tab holds it, as display texts: eleven columns
// (id, title, URL, duration, artist, album, track, genre, play count, last
// played, added) for `rows` generated songs, in a scrambled but fixed order,
// so that a sort has work to do and every run sorts the same input.
namespace SongRows {

QStandardItemModel* make(int rows);

} // namespace SongRows
