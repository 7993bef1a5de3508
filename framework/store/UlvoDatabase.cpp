#include "UlvoDatabase.h"

#include <QFile>

#include <sqlite3.h>

namespace {

constexpr int BusyTimeoutMs = 10000;
const char SqliteHeader[] = "SQLite format 3";

} // namespace

UlvoDatabase::UlvoDatabase()
    : m_db(nullptr)
{
}

UlvoDatabase::~UlvoDatabase()
{
    close();
}

UlvoDatabase::FileKind UlvoDatabase::fileKind(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.exists() ? Unreadable : Missing;
    // The header's 16 bytes include the terminating zero.
    const QByteArray head = file.read(sizeof(SqliteHeader));
    if (head.isEmpty())
        return Empty;
    return head == QByteArray(SqliteHeader, sizeof(SqliteHeader)) ? Database : Other;
}

UlvoDatabase::OpenResult UlvoDatabase::open(const QString& path)
{
    close();
    m_path = path;
    if (fileKind(path) == Other) {
        m_error = QStringLiteral("file is not a database");
        return NotADatabase;
    }
    const QByteArray name = QFile::encodeName(path);
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(name.constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        m_error = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db))
                       : QStringLiteral("out of memory");
        close();
        return Failed;
    }
    sqlite3_extended_result_codes(m_db, 0);
    sqlite3_busy_timeout(m_db, BusyTimeoutMs);
    // SQLite reads the header lazily: the first look at the schema is what
    // tells a database from any other file.
    const int rc = sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr,
                                nullptr);
    if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        close();
        return NotADatabase;
    }
    if (rc != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        close();
        return Failed;
    }
    return Opened;
}

void UlvoDatabase::close()
{
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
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
    return fileKind(m_path) != Other;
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

qint64 UlvoDatabase::lastInsertId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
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
