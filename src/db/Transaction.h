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
// transaction it opens a write transaction (BEGIN IMMEDIATE), and release() commits it.
class Savepoint
{
public:
    Savepoint(Database& db, const char* name) : m_db(db), m_name(QString::fromLatin1(name))
    {
        // alone, it is a write transaction of its own: one that began deferred would be refused at once (without
        // the busy wait) when its first write meets another program's lock
        if (!m_db.inTransaction()) {
            m_db.begin();
            m_owner = true;
        }
        m_db.exec(QStringLiteral("SAVEPOINT ") + m_name);
    }
    ~Savepoint()
    {
        if (m_released)
            return;
        try {
            if (m_db.inTransaction())
                m_db.exec(QStringLiteral("ROLLBACK TO ") + m_name + QStringLiteral("; RELEASE ") + m_name);
            if (m_owner)
                m_db.rollback();
        } catch (...) {
        }
    }
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    void release()
    {
        m_db.exec(QStringLiteral("RELEASE ") + m_name);
        if (m_owner)
            m_db.commit();
        m_released = true;
    }

private:
    Database& m_db;
    QString m_name;
    bool m_owner = false;
    bool m_released = false;
};

// The write transaction of one operation that checks a state rule before it writes: BEGIN IMMEDIATE takes the
// file's write lock first, so no other connection can change what the rule read between the check and the
// writes (a second writer waits for the busy time-out, then fails). Inside a caller's transaction it is a
// savepoint of that transaction. commit() makes the writes last; leaving scope without it rolls them back.
class WriteTransaction
{
public:
    WriteTransaction(Database& db, const char* name) : m_db(db), m_name(QString::fromLatin1(name))
    {
        if (m_db.inTransaction()) {
            m_db.exec(QStringLiteral("SAVEPOINT ") + m_name);
            m_savepoint = true;
        } else {
            m_db.exec(QStringLiteral("BEGIN IMMEDIATE"));
        }
    }
    ~WriteTransaction()
    {
        if (m_done)
            return;
        try {
            if (!m_db.inTransaction())
                return;
            if (m_savepoint)
                m_db.exec(QStringLiteral("ROLLBACK TO ") + m_name + QStringLiteral("; RELEASE ") + m_name);
            else
                m_db.rollback();
        } catch (...) {
        }
    }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    void commit()
    {
        if (m_done)
            return;
        if (m_savepoint)
            m_db.exec(QStringLiteral("RELEASE ") + m_name);
        else
            m_db.commit();
        m_done = true;
    }

private:
    Database& m_db;
    QString m_name;
    bool m_savepoint = false;
    bool m_done = false;
};
