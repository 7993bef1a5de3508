#include "UlvoDatabase.h"

#include <QFile>

#include <sqlite3.h>

#include <cstring>
#include <sys/stat.h>

namespace {

constexpr int BusyTimeoutMs = 10000;
// With its terminating zero: the first 16 bytes of every database file.
const char SqliteHeader[] = "SQLite format 3";

} // namespace

UlvoDatabase::UlvoDatabase()
    : m_db(nullptr)
    , m_hasIdentity(false)
    , m_device(0)
    , m_inode(0)
{
}

UlvoDatabase::~UlvoDatabase()
{
    close();
}

UlvoDatabase::OpenResult UlvoDatabase::open(const QString& path)
{
    close();
    m_path = path;
    const QByteArray name = QFile::encodeName(path);
    struct stat before;
    const bool existed = ::stat(name.constData(), &before) == 0;
    const bool hadJournal = ::stat((name + "-wal").constData(), &before) == 0;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(name.constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        m_error = openError();
        close();
        return Failed;
    }
    // The index names the user's files: private, and so are the journals,
    // which SQLite makes later with the database's mode.
    if (recordIdentity() && !existed)
        ::chmod(name.constData(), S_IRUSR | S_IWUSR);
    sqlite3_extended_result_codes(m_db, 0);
    sqlite3_busy_timeout(m_db, BusyTimeoutMs);
    // Before SQLite reads anything: a journal beside garbage must neither be
    // taken for its pages nor checkpointed into it.
    if (header() == OtherBytes) {
        m_error = QStringLiteral("file is not a database");
        close();
        return NotADatabase;
    }
    // SQLite reads the header lazily: the first look at the schema is what
    // tells a database from any other file. A file refused is let go as it
    // was found: a journal it had is neither checkpointed into it nor
    // removed, and the empty ones this look made go again.
    const int rc = sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr,
                                nullptr);
    if (rc != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        if (hadJournal)
            abandon();
        else
            close();
        return rc == SQLITE_NOTADB ? NotADatabase : Failed;
    }
    return Opened;
}

QString UlvoDatabase::openError() const
{
    if (!m_db)
        return QStringLiteral("out of memory");
    QString error = QString::fromUtf8(sqlite3_errmsg(m_db));
    const int cause = sqlite3_system_errno(m_db);
    if (sqlite3_errcode(m_db) == SQLITE_CANTOPEN && cause != 0)
        error += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(cause)));
    return error;
}

bool UlvoDatabase::recordIdentity()
{
    struct stat info;
    m_hasIdentity = ::stat(QFile::encodeName(m_path).constData(), &info) == 0;
    m_device = m_hasIdentity ? info.st_dev : 0;
    m_inode = m_hasIdentity ? info.st_ino : 0;
    return m_hasIdentity;
}

// The first bytes of the database file itself, read through SQLite's own
// descriptor: past the write-ahead log, and without a descriptor of ours.
UlvoDatabase::Header UlvoDatabase::header() const
{
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
        || !file->pMethods)
        return Unread;
    char head[sizeof(SqliteHeader)];
    const int rc = file->pMethods->xRead(file, head, int(sizeof(head)), 0);
    if (rc == SQLITE_OK)
        return std::memcmp(head, SqliteHeader, sizeof(head)) == 0 ? DatabaseHeader : OtherBytes;
    if (rc != SQLITE_IOERR_SHORT_READ)
        return Unread;
    // A store SQLite has just made is empty until its first checkpoint.
    sqlite3_int64 size = -1;
    return file->pMethods->xFileSize(file, &size) == SQLITE_OK && size == 0 ? EmptyFile
                                                                            : OtherBytes;
}

void UlvoDatabase::close()
{
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_hasIdentity = false;
}

void UlvoDatabase::abandon()
{
    if (m_db)
        sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    close();
}

bool UlvoDatabase::isOpen() const
{
    return m_db != nullptr;
}

bool UlvoDatabase::isFileCurrent() const
{
    if (!m_db)
        return true;
    int moved = 0;
    if (sqlite3_file_control(m_db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved)
        return false;
    if (m_hasIdentity) {
        struct stat info;
        if (::stat(QFile::encodeName(m_path).constData(), &info) != 0 || info.st_dev != m_device
            || info.st_ino != m_inode)
            return false;
    }
    return header() != OtherBytes;
}

bool UlvoDatabase::exec(const char* sql)
{
    if (!m_db) {
        m_error = QStringLiteral("the media index is not open");
        return false;
    }
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        m_error = QString::fromUtf8(message ? message : sqlite3_errmsg(m_db));
        sqlite3_free(message);
        return false;
    }
    return true;
}

UlvoStatement UlvoDatabase::prepare(const char* sql, bool persistent)
{
    UlvoStatement statement(m_db, sql, persistent);
    if (!statement.isValid())
        m_error = statement.error();
    return statement;
}

int UlvoDatabase::userVersion()
{
    UlvoStatement statement = prepare("PRAGMA user_version");
    if (statement.step() != UlvoStatement::Row)
        return -1;
    return statement.integer(0);
}

int UlvoDatabase::changes() const
{
    return m_db ? sqlite3_changes(m_db) : 0;
}

QString UlvoDatabase::lastError() const
{
    return m_error;
}

void UlvoDatabase::setLastError(const QString& error)
{
    m_error = error;
}

sqlite3* UlvoDatabase::handle() const
{
    return m_db;
}
