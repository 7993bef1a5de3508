#pragma once

class UlvoDatabase;

// The media index's schema as a list of migrations; PRAGMA user_version holds
// the number of migrations applied. A new schema change is a new entry at the
// end of the list, never an edit of an old one.
class UlvoSchema
{
public:
    static int currentVersion();

    // Brings the database up to the current version (or an earlier
    // `target`, to make stores as older versions left them) in one
    // transaction. Refuses a database of a newer version than this program
    // knows.
    static bool migrate(UlvoDatabase& db, int target = 0);
};
