#pragma once

#include "core/TolipError.h"

#include <QString>
#include <memory>
#include <unordered_map>

struct sqlite3;
class Statement;

// An error reported by SQLite, with the statement or step that failed and the file it happened in (a
// user with several year files must be told which one is the trouble).
class DbError : public TolipError
{
public:
    DbError(const QString& message, int code, const QString& path = QString())
        : TolipError(withPath(message, path)), m_code(code), m_path(path)
    {
    }
    int code() const { return m_code; }
    const QString& path() const { return m_path; }
    // The year file is held by another program (SQLITE_BUSY or SQLITE_LOCKED after the busy time-out).
    bool inUse() const { return isBusyCode(m_code); }
    static bool isBusyCode(int code);

    // What the user reads when the file stays locked: which file, and what to do about it.
    static QString inUseMessage(const QString& path);
    static DbError fileInUse(const QString& path, int code) { return DbError(inUseMessage(path), code, path, Shown); }

private:
    enum PathShown { Shown };
    DbError(const QString& message, int code, const QString& path, PathShown)
        : TolipError(message), m_code(code), m_path(path)
    {
    }

    static QString withPath(const QString& message, const QString& path)
    {
        if (path.isEmpty() || message.contains(path))
            return message;
        return message + QStringLiteral(" (file %1)").arg(path);
    }

    int m_code;
    QString m_path;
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

    // Opens (creating when missing, unless mustExist) the file with the encryption key. A file made here
    // is readable by its owner only. A file locked by another program is waited for up to the busy
    // time-out and then reported as in use.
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
    // Differs from any earlier value once this connection or another one has written to the file: what was
    // read before may be kept while it is unchanged.
    QString writeStamp();
    bool tableExists(const QString& table);
    // Column names of a table in declaration order (empty when the table does not exist).
    QStringList tableColumns(const QString& table);

    sqlite3* handle() const { return m_db; }
    QString lastErrorText() const;
    [[noreturn]] void raise(const QString& context, int code) const;
    // A DbError whose message names this connection's file; a lock held by another program gets the message
    // that says so instead of SQLite's text.
    DbError error(const QString& message, int code) const;

    // Copies the file, with its key, to path (made readable by its owner only) with SQLite's online backup. The
    // copy is complete or removed; raises DbError.
    void backupTo(const QString& path);

    // How long a statement waits for a lock held by another connection before it fails with SQLITE_BUSY.
    // The default applies to connections opened afterwards; tests shorten it.
    static void setDefaultBusyTimeoutMs(int ms);
    static int defaultBusyTimeoutMs();

    // The page cache outside bulk work: small, so that memory stays low with a large cash book. Bulk work
    // (copies, rewrites, reference loads) raises it for its duration with a BulkCache.
    static constexpr int NormalCacheKiB = 16384;
    static constexpr int BulkCacheKiB = 65536;
    void setCacheKiB(int kib);
    int cacheKiB() const { return m_cacheKiB; }

    // Refuses every statement that would change the file, with the reason given (a damaged file must not
    // be written). An empty reason allows writes again. Kept when the same file is opened again.
    void refuseWrites(const QString& reason);
    const QString& writeRefusal() const { return m_writeRefusal; }
    [[noreturn]] void raiseWriteRefused(const QString& sql) const;

private:
    void applyKeyAndSettings();
    void clearCache();

    sqlite3* m_db = nullptr;
    QString m_path;
    QString m_key;
    QString m_writeRefusal;
    int m_cacheKiB = NormalCacheKiB;
    std::unordered_map<std::string, std::unique_ptr<Statement>> m_cache;
};

// Raises the connection's page cache for the bulk work in its scope and puts it back afterwards.
class BulkCache
{
public:
    explicit BulkCache(Database& db) : m_db(db), m_previous(db.cacheKiB())
    {
        if (m_previous < Database::BulkCacheKiB)
            m_db.setCacheKiB(Database::BulkCacheKiB);
    }
    ~BulkCache()
    {
        try {
            if (m_db.isOpen() && m_db.cacheKiB() != m_previous)
                m_db.setCacheKiB(m_previous);
        } catch (...) {
        }
    }
    BulkCache(const BulkCache&) = delete;
    BulkCache& operator=(const BulkCache&) = delete;

private:
    Database& m_db;
    int m_previous;
};
