#pragma once

#include <QByteArray>

// Puts every SQLite connection that this process opens from now on into a
// failing state, as a disk or file system would: "full" caps the database at
// the size it has when the connection opens (SQLITE_FULL on any growth),
// "read-only" refuses every write (SQLITE_READONLY). Works through SQLite's
// automatic extensions, so the framework's own connections, made on their own
// threads, are affected without a hook in the framework. Connections opened
// before stay as they were; the fault ends with the object.
class ConnectionFault
{
public:
    enum Kind { Full, ReadOnly };

    explicit ConnectionFault(Kind kind);
    ~ConnectionFault();
    ConnectionFault(const ConnectionFault&) = delete;
    ConnectionFault& operator=(const ConnectionFault&) = delete;

    // Connections the fault was applied to so far.
    static int applied();
};
