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

// All or nothing, also when the caller already holds a transaction on the connection (which Transaction would
// join and leave open after a failure): a savepoint rolls back exactly this operation's writes. Outside a
// transaction the savepoint is one, and release() commits it.
class Savepoint
{
public:
    Savepoint(Database& db, const char* name) : m_db(db), m_name(QString::fromLatin1(name))
    {
        m_db.exec(QStringLiteral("SAVEPOINT ") + m_name);
    }
    ~Savepoint()
    {
        if (m_released)
            return;
        try {
            if (m_db.inTransaction())
                m_db.exec(QStringLiteral("ROLLBACK TO ") + m_name + QStringLiteral("; RELEASE ") + m_name);
        } catch (...) {
        }
    }
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    void release()
    {
        m_db.exec(QStringLiteral("RELEASE ") + m_name);
        m_released = true;
    }

private:
    Database& m_db;
    QString m_name;
    bool m_released = false;
};
