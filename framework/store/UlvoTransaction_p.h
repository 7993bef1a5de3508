#pragma once

class UlvoDatabase;

// A write transaction that rolls back unless commit() succeeded, so an early
// return or a failed statement leaves the store as it was. Starts IMMEDIATE:
// the write lock is taken up front, and a concurrent writer waits on the busy
// timeout rather than failing half-way.
class UlvoTransaction
{
public:
    explicit UlvoTransaction(UlvoDatabase& db);
    ~UlvoTransaction();
    UlvoTransaction(const UlvoTransaction&) = delete;
    UlvoTransaction& operator=(const UlvoTransaction&) = delete;

    bool isActive() const;
    bool commit();
    void rollback();

private:
    UlvoDatabase& m_db;
    bool m_active;
};
