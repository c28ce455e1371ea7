#pragma once

#include "db/Database.h"

// Commits when commit() is called; rolls back when it leaves scope without that. When a transaction
// is already open on the connection it joins it and leaves the outer one in charge.
class Transaction
{
public:
    explicit Transaction(Database& db) : m_db(db)
    {
        if (!m_db.inTransaction()) {
            m_db.begin();
            m_owner = true;
        }
    }
    ~Transaction()
    {
        if (m_owner && !m_done) {
            try {
                m_db.rollback();
            } catch (...) {
            }
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit()
    {
        if (m_owner && !m_done)
            m_db.commit();
        m_done = true;
    }

private:
    Database& m_db;
    bool m_owner = false;
    bool m_done = false;
};
