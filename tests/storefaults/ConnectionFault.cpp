#include "ConnectionFault.h"

#include <sqlite3.h>

#include <atomic>

namespace {

// Read on the threads that open connections, set on the test's thread.
std::atomic<const char*> g_pragma{ nullptr };
std::atomic_int g_applied{ 0 };

// SQLite passes its API table as the third argument; a statically linked
// caller needs none of it.
int applyFault(sqlite3* db, const char**, const void*)
{
    const char* pragma = g_pragma.load();
    if (pragma && sqlite3_exec(db, pragma, nullptr, nullptr, nullptr) == SQLITE_OK)
        ++g_applied;
    return SQLITE_OK;
}

using EntryPoint = void (*)();

} // namespace

ConnectionFault::ConnectionFault(Kind kind)
{
    // A cap below the current size is raised to it: growth is what fails.
    g_pragma = kind == Full ? "PRAGMA max_page_count = 1" : "PRAGMA query_only = 1";
    g_applied = 0;
    sqlite3_auto_extension(reinterpret_cast<EntryPoint>(&applyFault));
}

ConnectionFault::~ConnectionFault()
{
    sqlite3_cancel_auto_extension(reinterpret_cast<EntryPoint>(&applyFault));
    g_pragma = nullptr;
}

int ConnectionFault::applied()
{
    return g_applied.load();
}
