#include "UlvoRegularFile_p.h"

#include <QDebug>
#include <QFile>
#include <QLocale>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 ChunkSize = 64 * 1024;

QString kindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISCHR(mode))
        return QStringLiteral("a character device");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    return QStringLiteral("not a plain file");
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Owns a descriptor until the end of the scope.
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const
    {
        return m_fd;
    }

private:
    int m_fd;
};

class Reading
{
public:
    Reading(const QString& path, qint64 maximumSize, QString* why)
        : m_path(path)
        , m_maximumSize(maximumSize)
        , m_why(why)
    {
    }

    bool read(QByteArray* bytes)
    {
        const QByteArray name = QFile::encodeName(m_path);
        // A look before the open keeps devices from being opened at all; the
        // look at the open file below is the one that counts.
        struct stat info;
        if (::stat(name.constData(), &info) != 0)
            return fail(systemError(errno));
        if (!isAcceptable(info))
            return false;
        // O_NONBLOCK: a FIFO put in the file's place meanwhile opens at once
        // instead of waiting for a writer.
        Descriptor file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (file.get() < 0)
            return fail(systemError(errno));
        if (::fstat(file.get(), &info) != 0)
            return fail(systemError(errno));
        if (!isAcceptable(info))
            return false;
        return readAll(file.get(), info.st_size, bytes);
    }

private:
    bool isAcceptable(const struct stat& info)
    {
        if (!S_ISREG(info.st_mode))
            return refuse(QStringLiteral("not a regular file but %1").arg(kindOf(info.st_mode)));
        if (info.st_size > m_maximumSize)
            return refuseAsTooLarge(info.st_size);
        return true;
    }

    // Never more than one byte over the cap: that byte tells a file that
    // grew past it since the look at its size.
    bool readAll(int fd, qint64 expected, QByteArray* bytes)
    {
        QByteArray content;
        content.reserve(int(expected) + 1);
        for (;;) {
            const int had = content.size();
            const qint64 room = qMin<qint64>(ChunkSize, m_maximumSize + 1 - had);
            content.resize(had + int(room));
            const ssize_t got = ::read(fd, content.data() + had, size_t(room));
            const int error = errno;
            content.resize(had + int(qMax<ssize_t>(got, 0)));
            if (got < 0 && error == EINTR)
                continue;
            if (got < 0)
                return fail(systemError(error));
            if (got == 0)
                break;
            if (content.size() > m_maximumSize)
                return refuseAsTooLarge(content.size());
        }
        *bytes = content;
        return true;
    }

    bool refuseAsTooLarge(qint64 size)
    {
        const QString limit = UlvoRegularFile::sizeText(m_maximumSize);
        QString sizeText = UlvoRegularFile::sizeText(size);
        if (sizeText == limit)
            sizeText = QStringLiteral("%1 bytes").arg(size);
        return refuse(QStringLiteral("%1, more than the %2 read at most").arg(sizeText, limit));
    }

    bool refuse(const QString& why)
    {
        qWarning().noquote() << "UlvoRegularFile: not reading" << m_path + QLatin1Char(':') << why;
        return fail(why);
    }

    bool fail(const QString& why)
    {
        if (m_why)
            *m_why = why;
        return false;
    }

    const QString m_path;
    const qint64 m_maximumSize;
    QString* m_why;
};

} // namespace

bool UlvoRegularFile::read(const QString& path, qint64 maximumSize, QByteArray* bytes, QString* why)
{
    return Reading(path, maximumSize, why).read(bytes);
}

QString UlvoRegularFile::sizeText(qint64 bytes)
{
    // "4.0 MB" reads as a measurement; a limit of 4 MB is written "4 MB".
    QString text = QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
    return text.replace(QLatin1String(".0 "), QLatin1String(" "));
}
