/*
 * Makes the awkward files a test feeds to a reader, and measures the memory that reader takes from
 * the process's entries under /proc/self. A test usually gets its rows from addRows(), calls
 * make() for the row's kind, then PeakMemory::reset() before reading and peakMegabytes() after.
 */
#include "SpecialFiles.h"

#include <QByteArray>
#include <QFile>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 TenGigabytes = 10LL * 1024 * 1024 * 1024;

// Returns false so that callers can chain it after a failed system call with ||. It reads errno,
// so nothing may run in between, and error must not be null.
bool failed(QString* error, const char* what)
{
    *error = QStringLiteral("%1: %2").arg(QLatin1String(what),
                                          QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

qint64 statusMegabytes(const QByteArray& key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // A line such as "VmHWM:   20480 kB" loses its key, is trimmed to "20480 kB" and gives
        // 20480 / 1024 = 20. Without a matching line the result is -1.
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').first().toLongLong() / 1024;
    }
    return -1;
}

} // namespace

void SpecialFiles::addRows()
{
    QTest::addColumn<int>("kind");
    for (const Kind kind : all())
        QTest::newRow(name(kind)) << int(kind);
}

const char* SpecialFiles::name(Kind kind)
{
    switch (kind) {
    case Fifo:
        return "FIFO";
    case LinkToDevZero:
        return "link to /dev/zero";
    case Sparse10GB:
        return "sparse 10 GB file";
    }
    return "";
}

QString SpecialFiles::refusalText(Kind kind)
{
    switch (kind) {
    case Fifo:
        return QStringLiteral("FIFO");
    case LinkToDevZero:
        return QStringLiteral("character device");
    case Sparse10GB:
        return QStringLiteral("10 GB");
    }
    return QString();
}

bool SpecialFiles::make(Kind kind, const QString& path, QString* error)
{
    const QByteArray name = QFile::encodeName(path);
    // mkfifo and symlink fail on an existing path, so the old entry goes first; a missing one is
    // fine. unlink removes a link itself, never its target.
    if (::unlink(name.constData()) != 0 && errno != ENOENT)
        return failed(error, "unlink");
    switch (kind) {
    case Fifo:
        return ::mkfifo(name.constData(), 0600) == 0 || failed(error, "mkfifo");
    case LinkToDevZero:
        return ::symlink("/dev/zero", name.constData()) == 0 || failed(error, "symlink");
    case Sparse10GB: {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return failed(error, "create");
        file.close();
        // Extending the empty file sets its length without writing data, which is what keeps it
        // sparse.
        return ::truncate(name.constData(), TenGigabytes) == 0 || failed(error, "truncate");
    }
    }
    return false;
}

bool PeakMemory::reset()
{
    // "5" resets the peak resident size to the current one (Linux 4.0 on).
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// Covers the time since the last successful reset(), or the whole life of the process without one;
// -1 when it can't be read.
qint64 PeakMemory::peakMegabytes()
{
    return statusMegabytes("VmHWM:");
}

qint64 PeakMemory::currentMegabytes()
{
    return statusMegabytes("VmRSS:");
}
