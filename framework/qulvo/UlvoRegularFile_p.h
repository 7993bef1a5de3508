#pragma once

#include <QByteArray>
#include <QString>

// Reads a file named by someone else (a list file in the home folder, a
// playlist given on the command line or found by the indexer) only when it
// is a regular file within a size cap. The name is opened without blocking,
// so a FIFO never holds the caller, and no device, FIFO or socket is read;
// the size is taken from the open file, and no more than the cap is ever
// read, so a file that grows meanwhile is refused too. Any thread.
class UlvoRegularFile
{
public:
    // The whole file in `bytes`. On refusal (not a regular file, larger than
    // `maximumSize`) a warning naming the file and the reason is logged; on
    // any failure `why` says what it was ("not a regular file but a FIFO",
    // "10 GB, more than the 4 MB read at most", the system's error text).
    static bool read(const QString& path, qint64 maximumSize, QByteArray* bytes, QString* why);

    // "4 MB", "10 GB": a size as the messages above give it.
    static QString sizeText(qint64 bytes);
};
