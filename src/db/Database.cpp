#include "db/Database.h"

#include "db/Statement.h"

#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <sqlcipher/sqlite3.h>

namespace {
std::atomic<int> g_busyTimeoutMs{5000};

// SQLite makes new files with the umask's permissions; a year file holds a school's accounts and its
// users' password hashes, so it is made readable by its owner only before SQLite writes to it.
// SQLite's journal files take the permissions of the database file.
void createPrivateFile(const QString& path)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        f.close();
}
} // namespace

bool DbError::isBusyCode(int code)
{
    return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
}

QString DbError::inUseMessage(const QString& path)
{
    return QStringLiteral("Berkas data %1 sedang dipakai program lain; tutup program itu lalu coba lagi")
        .arg(QFileInfo(path).fileName());
}

void Database::setDefaultBusyTimeoutMs(int ms)
{
    g_busyTimeoutMs = ms;
}

int Database::defaultBusyTimeoutMs()
{
    return g_busyTimeoutMs;
}

Database::Database() = default;

Database::~Database()
{
    close();
}

void Database::open(const QString& path, const QString& key, bool mustExist)
{
    close();
    if (mustExist && !QFileInfo::exists(path))
        throw DbError(QStringLiteral("file not found: %1").arg(path), SQLITE_CANTOPEN, path);
    if (!mustExist && !path.isEmpty() && !path.startsWith(QLatin1Char(':')) && !QFileInfo::exists(path))
        createPrivateFile(path);
    // A refusal to write belongs to the file it was given for.
    if (path != m_path)
        m_writeRefusal.clear();
    m_path = path;
    m_key = key;
    m_cacheKiB = NormalCacheKiB;
    const int flags = SQLITE_OPEN_READWRITE | (mustExist ? 0 : SQLITE_OPEN_CREATE) | SQLITE_OPEN_NOMUTEX;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr);
    m_db = db;
    if (rc != SQLITE_OK) {
        const QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close(db);
        m_db = nullptr;
        throw DbError(QStringLiteral("cannot open %1: %2").arg(path, text), rc, path);
    }
    try {
        applyKeyAndSettings();
    } catch (...) {
        sqlite3_close(m_db);
        m_db = nullptr;
        throw;
    }
}

void Database::applyKeyAndSettings()
{
    const QByteArray key = m_key.toUtf8();
    if (!key.isEmpty()) {
        const int rc = sqlite3_key(m_db, key.constData(), key.size());
        if (rc != SQLITE_OK)
            raise(QStringLiteral("cannot set the key of %1").arg(m_path), rc);
    }
    // Set before the first read: a file another program holds locked is waited for, not taken for a
    // file with another key.
    const int timeoutMs = g_busyTimeoutMs;
    sqlite3_busy_timeout(m_db, timeoutMs);
    // The key is only checked when the first page is read: do it now, so that a wrong key or a file
    // that is not a database fails here with a clear message.
    const int rc = sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (DbError::isBusyCode(rc))
        throw DbError::fileInUse(m_path, rc);
    if (rc != SQLITE_OK)
        throw DbError(
            QStringLiteral("%1 is not a database of this program or has another key (%2)").arg(m_path, lastErrorText()),
            rc, m_path);
    setCacheKiB(m_cacheKiB);
}

void Database::setCacheKiB(int kib)
{
    // Decrypting pages is the main cost of a read; the cache decides how often a page is decrypted again.
    exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kib));
    m_cacheKiB = kib;
}

void Database::refuseWrites(const QString& reason)
{
    m_writeRefusal = reason;
}

void Database::raiseWriteRefused(const QString& sql) const
{
    throw DbError(QStringLiteral("%1 is not written to: %2 (refused: %3)").arg(m_path, m_writeRefusal, sql.left(200)),
                  SQLITE_READONLY, m_path);
}

void Database::close()
{
    clearCache();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void Database::reopen()
{
    const QString path = m_path;
    const QString key = m_key;
    open(path, key, true);
}

void Database::clearCache()
{
    m_cache.clear();
}

void Database::exec(const QString& sql)
{
    if (!m_db)
        throw DbError(QStringLiteral("no open database"), SQLITE_MISUSE, m_path);
    // Statement by statement, so that each one can be checked against a refusal to write.
    const QByteArray utf8 = sql.toUtf8();
    const char* next = utf8.constData();
    const char* const end = next + utf8.size();
    while (next < end) {
        sqlite3_stmt* st = nullptr;
        const char* tail = nullptr;
        int rc = sqlite3_prepare_v2(m_db, next, static_cast<int>(end - next), &st, &tail);
        if (rc != SQLITE_OK)
            throw error(QStringLiteral("%1 (while running: %2)").arg(lastErrorText(), sql.left(200)), rc);
        next = tail;
        if (!st)
            continue; // white space or a comment
        if (!m_writeRefusal.isEmpty() && !sqlite3_stmt_readonly(st)) {
            sqlite3_finalize(st);
            raiseWriteRefused(sql);
        }
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) {
            const QString text = lastErrorText();
            sqlite3_finalize(st);
            throw error(QStringLiteral("%1 (while running: %2)").arg(text, sql.left(200)), rc);
        }
        sqlite3_finalize(st);
    }
}

Statement& Database::cached(const QString& sql)
{
    const std::string k = sql.toStdString();
    auto it = m_cache.find(k);
    if (it == m_cache.end())
        it = m_cache.emplace(k, std::make_unique<Statement>(*this, sql)).first;
    it->second->reset();
    it->second->clearBindings();
    return *it->second;
}

bool Database::inTransaction() const
{
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

void Database::begin()
{
    // A deferred transaction that reads first and writes later cannot wait for another program's lock: SQLite
    // answers the upgrade from a read lock with SQLITE_BUSY at once (waiting could deadlock). Taking the write
    // lock at the start waits the full busy time-out instead. A file opened read-only can only be read.
    if (m_db && sqlite3_db_readonly(m_db, "main") == 1)
        exec(QStringLiteral("BEGIN"));
    else
        exec(QStringLiteral("BEGIN IMMEDIATE"));
}

void Database::commit()
{
    exec(QStringLiteral("COMMIT"));
}

void Database::rollback()
{
    if (inTransaction())
        exec(QStringLiteral("ROLLBACK"));
}

void Database::commitIfOpen() noexcept
{
    try {
        if (inTransaction())
            commit();
    } catch (...) {
    }
}

qint64 Database::lastInsertRowId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

int Database::changes() const
{
    return m_db ? sqlite3_changes(m_db) : 0;
}

QString Database::writeStamp()
{
    if (!m_db)
        return {};
    Statement& st = cached(QStringLiteral("PRAGMA data_version"));
    const qint64 version = st.step() ? st.int64(0) : 0;
    st.reset();
    return QStringLiteral("%1:%2").arg(sqlite3_total_changes(m_db)).arg(version);
}

bool Database::tableExists(const QString& table)
{
    Statement& st = cached(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1 COLLATE NOCASE"));
    st.bind(1, table);
    const bool found = st.step();
    st.reset();
    return found;
}

QStringList Database::tableColumns(const QString& table)
{
    // This SQLite has no pragma_table_info() function; the name is quoted as an identifier instead.
    QString quoted = table;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    Statement st(*this, QStringLiteral("PRAGMA table_info(\"%1\")").arg(quoted));
    QStringList names;
    while (st.step())
        names << st.text(1);
    return names;
}

QString Database::lastErrorText() const
{
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("no open database");
}

void Database::raise(const QString& context, int code) const
{
    throw error(QStringLiteral("%1: %2").arg(context, lastErrorText()), code);
}

DbError Database::error(const QString& message, int code) const
{
    if (DbError::isBusyCode(code))
        return DbError::fileInUse(m_path, code);
    return DbError(message, code, m_path);
}

void Database::backupTo(const QString& path)
{
    if (!m_db)
        throw DbError(QStringLiteral("no open database"), SQLITE_MISUSE, m_path);
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        throw DbError(QStringLiteral("backup file already exists: %1").arg(path), SQLITE_CANTOPEN, path);
    createPrivateFile(path);
    if (!QFileInfo(path).isFile())
        throw DbError(QStringLiteral("cannot create the backup file %1").arg(path), SQLITE_CANTOPEN, path);
    sqlite3* copy = nullptr;
    int rc = sqlite3_open_v2(path.toUtf8().constData(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    QString failure;
    if (rc == SQLITE_OK && !m_key.isEmpty()) {
        const QByteArray key = m_key.toUtf8();
        rc = sqlite3_key(copy, key.constData(), key.size());
    }
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(copy, g_busyTimeoutMs);
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", m_db, "main");
        if (!backup) {
            rc = sqlite3_errcode(copy);
        } else {
            rc = sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
            if (rc == SQLITE_DONE)
                rc = SQLITE_OK;
        }
    }
    if (rc != SQLITE_OK)
        failure = copy ? QString::fromUtf8(sqlite3_errmsg(copy)) : QStringLiteral("out of memory");
    sqlite3_close_v2(copy);
    if (rc != SQLITE_OK) {
        QFile::remove(path);
        if (DbError::isBusyCode(rc))
            throw DbError::fileInUse(m_path, rc);
        throw DbError(QStringLiteral("cannot back up %1 to %2: %3").arg(m_path, path, failure), rc, m_path);
    }
}
