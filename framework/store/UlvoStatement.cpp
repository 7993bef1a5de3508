/*
 * Wraps one prepared SQLite statement: the constructor compiles the SQL, the bind calls fill its
 * parameters, step() moves through the rows and the column getters read the current one. The
 * object owns the statement but only borrows the connection, which noteError() reads. While m_stmt
 * is null, after a failed prepare or a move, binding does nothing and step() returns Failed.
 */
#include "UlvoStatement.h"

#include <sqlite3.h>

#include <utility>

UlvoStatement::UlvoStatement()
    : m_db(nullptr)
    , m_stmt(nullptr)
{
}

UlvoStatement::UlvoStatement(sqlite3* db, const char* sql, bool persistent)
    : m_db(db)
    , m_stmt(nullptr)
{
    const unsigned flags = persistent ? SQLITE_PREPARE_PERSISTENT : 0;
    if (!db) {
        m_error = QStringLiteral("no database connection");
        return;
    }
    if (sqlite3_prepare_v3(db, sql, -1, flags, &m_stmt, nullptr) != SQLITE_OK) {
        noteError();
        m_stmt = nullptr;
    }
}

UlvoStatement::~UlvoStatement()
{
    sqlite3_finalize(m_stmt);
}

UlvoStatement::UlvoStatement(UlvoStatement&& other) noexcept
    : m_db(std::exchange(other.m_db, nullptr))
    , m_stmt(std::exchange(other.m_stmt, nullptr))
    , m_error(std::move(other.m_error))
{
}

UlvoStatement& UlvoStatement::operator=(UlvoStatement&& other) noexcept
{
    // A self-move would finalize the statement and then keep the dangling pointer.
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_db = std::exchange(other.m_db, nullptr);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_error = std::move(other.m_error);
    }
    return *this;
}

bool UlvoStatement::isValid() const
{
    return m_stmt != nullptr;
}

QString UlvoStatement::error() const
{
    return m_error;
}

UlvoStatement& UlvoStatement::bind(int index, const QString& value)
{
    if (m_stmt) {
        const QByteArray utf8 = value.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, since utf8 is gone on return. A null
        // QString is bound as empty text, not as NULL.
        sqlite3_bind_text(m_stmt, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
    }
    return *this;
}

// Binds without a copy: the caller's bytes must stay unchanged until the parameter is bound again
// or cleared by reset() or run().
UlvoStatement& UlvoStatement::bindText(int index, const char* utf8, int size)
{
    if (m_stmt)
        sqlite3_bind_text(m_stmt, index, utf8, size, SQLITE_STATIC);
    return *this;
}

UlvoStatement& UlvoStatement::bind(int index, qint64 value)
{
    if (m_stmt)
        sqlite3_bind_int64(m_stmt, index, value);
    return *this;
}

UlvoStatement& UlvoStatement::bind(int index, int value)
{
    return bind(index, qint64(value));
}

UlvoStatement& UlvoStatement::bindNull(int index)
{
    if (m_stmt)
        sqlite3_bind_null(m_stmt, index);
    return *this;
}

UlvoStatement::StepResult UlvoStatement::step()
{
    if (!m_stmt)
        return Failed;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return Row;
    if (rc == SQLITE_DONE)
        return Done;
    noteError();
    return Failed;
}

bool UlvoStatement::run()
{
    const StepResult result = step();
    // Runs after a failure too, so the statement can be bound again; step() has already saved the
    // error text.
    reset();
    return result != Failed;
}

void UlvoStatement::reset()
{
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        // sqlite3_reset() keeps bound values; clearing them makes a parameter left unbound next
        // time NULL.
        sqlite3_clear_bindings(m_stmt);
    }
}

int UlvoStatement::parameterCount() const
{
    return m_stmt ? sqlite3_bind_parameter_count(m_stmt) : 0;
}

int UlvoStatement::columnCount() const
{
    return m_stmt ? sqlite3_column_count(m_stmt) : 0;
}

bool UlvoStatement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

qint64 UlvoStatement::int64(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

int UlvoStatement::integer(int column) const
{
    return sqlite3_column_int(m_stmt, column);
}

QString UlvoStatement::text(int column) const
{
    int length = 0;
    const char* data = textData(column, &length);
    return QString::fromUtf8(data, length);
}

const char* UlvoStatement::textData(int column, int* length) const
{
    // The text comes before its length: this call may convert the value, and the byte count must
    // be that of the UTF-8 form. The pointer lasts only until the next step, reset or conversion.
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    *length = sqlite3_column_bytes(m_stmt, column);
    return data;
}

sqlite3_stmt* UlvoStatement::handle() const
{
    return m_stmt;
}

void UlvoStatement::noteError()
{
    m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
}
