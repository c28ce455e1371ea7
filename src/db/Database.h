#pragma once

#include "core/TolipError.h"

#include <QString>
#include <memory>
#include <unordered_map>

struct sqlite3;
class Statement;

// An error reported by SQLite, with the statement or step that failed.
class DbError : public TolipError
{
public:
    DbError(const QString& message, int code) : TolipError(message), m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

// One SQLCipher connection. Opening checks the key at once (a wrong key or a file that is not a
// database fails in open(), not at the first query). Statements prepared through cached() live as
// long as the connection is open.
class Database
{
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (creating when missing, unless mustExist) the file with the encryption key.
    void open(const QString& path, const QString& key, bool mustExist = false);
    void close();
    void reopen();
    bool isOpen() const { return m_db != nullptr; }
    const QString& path() const { return m_path; }

    // Runs one or more statements without results.
    void exec(const QString& sql);
    // Prepares a statement kept for reuse on this connection (reset before it is handed out).
    Statement& cached(const QString& sql);

    // Transactions: the connection is in autocommit mode unless a transaction is open.
    bool inTransaction() const;
    void begin();
    void commit();
    void rollback();
    // Commits when a transaction is open; errors are swallowed (the caller has nothing to do about them).
    void commitIfOpen() noexcept;

    qint64 lastInsertRowId() const;
    int changes() const;
    bool tableExists(const QString& table);
    // Column names of a table in declaration order (empty when the table does not exist).
    QStringList tableColumns(const QString& table);

    sqlite3* handle() const { return m_db; }
    QString lastErrorText() const;
    [[noreturn]] void raise(const QString& context, int code) const;

private:
    void applyKeyAndSettings();
    void clearCache();

    sqlite3* m_db = nullptr;
    QString m_path;
    QString m_key;
    std::unordered_map<std::string, std::unique_ptr<Statement>> m_cache;
};
