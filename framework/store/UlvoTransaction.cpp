/*
 * Sends the transaction's SQL and keeps in m_active whether one is open, which makes the
 * destructor's rollback do nothing after a commit.
 */
#include "UlvoTransaction_p.h"

#include "UlvoDatabase.h"

UlvoTransaction::UlvoTransaction(UlvoDatabase& db)
    : m_db(db)
    , m_active(db.exec("BEGIN IMMEDIATE"))
{
}

UlvoTransaction::~UlvoTransaction()
{
    rollback();
}

bool UlvoTransaction::isActive() const
{
    return m_active;
}

bool UlvoTransaction::commit()
{
    if (!m_active)
        return false;
    if (!m_db.exec("COMMIT")) {
        // A COMMIT that fails, for instance as busy, can leave the transaction open.
        rollback();
        return false;
    }
    m_active = false;
    return true;
}

void UlvoTransaction::rollback()
{
    if (!m_active)
        return;
    // Keep the error that caused the rollback, not the rollback's own.
    const QString error = m_db.lastError();
    m_db.exec("ROLLBACK");
    m_db.setLastError(error);
    m_active = false;
}
