#include "sync/ManualSync.h"

#include "core/FileUtils.h"
#include "core/ProgressObserver.h"
#include "core/TolipError.h"
#include "db/Database.h"
#include "db/SqlScript.h"
#include "db/Transaction.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>
#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <memory>
#include <new>

namespace {

const QString StepText = QStringLiteral("Eksekusi Sinkronisasi File ....");

using ArchivePtr = std::unique_ptr<archive, decltype(&archive_read_free)>;

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

ArchivePtr openPackage(const QString& path)
{
    ArchivePtr a(archive_read_new(), &archive_read_free);
    if (!a)
        throw TolipError(QStringLiteral("File paket tidak dapat dibaca: %1").arg(native(path)));
    archive_read_support_format_zip(a.get());
    archive_read_support_format_7zip(a.get());
    const QByteArray name = QFile::encodeName(path);
    if (archive_read_open_filename(a.get(), name.constData(), 64 * 1024) != ARCHIVE_OK)
        throw TolipError(QStringLiteral("File paket tidak dapat dibaca: %1 (%2)")
                             .arg(native(path), QString::fromUtf8(archive_error_string(a.get()))));
    return a;
}

// Next member, or nullptr at the end of the archive.
archive_entry* nextMember(archive* a, const QString& path)
{
    archive_entry* entry = nullptr;
    const int rc = archive_read_next_header(a, &entry);
    if (rc == ARCHIVE_EOF)
        return nullptr;
    if (rc < ARCHIVE_WARN)
        throw TolipError(QStringLiteral("File paket tidak dapat dibaca: %1 (%2)")
                             .arg(native(path), QString::fromUtf8(archive_error_string(a))));
    return entry;
}

QString memberName(archive_entry* entry)
{
    if (const char* utf8 = archive_entry_pathname_utf8(entry))
        return QString::fromUtf8(utf8);
    const char* raw = archive_entry_pathname(entry);
    return raw ? QString::fromLocal8Bit(raw) : QString();
}

// A member's path as folder parts; archives made on Windows may separate with "\".
QStringList memberParts(const QString& name)
{
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    QStringList parts = name.split(separators, Qt::SkipEmptyParts);
    parts.removeAll(QStringLiteral("."));
    return parts;
}

// Why a member may not be written, or an empty text when it may.
QString unsafeMember(archive_entry* entry, const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("tanpa nama");
    if (archive_entry_hardlink(entry) || archive_entry_symlink(entry) || archive_entry_filetype(entry) == AE_IFLNK)
        return QStringLiteral("adalah tautan");
    const auto type = archive_entry_filetype(entry);
    if (type != AE_IFREG && type != AE_IFDIR)
        return QStringLiteral("bukan file atau folder biasa");
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return QStringLiteral("berjalur absolut");
    if (name.size() >= 2 && name[0].isLetter() && name[1] == QLatin1Char(':'))
        return QStringLiteral("memakai huruf drive");
    if (name.contains(QLatin1Char(':')))
        return QStringLiteral("memuat \":\"");
    if (memberParts(name).contains(QStringLiteral("..")))
        return QStringLiteral("memuat \"..\"");
    return QString();
}

QString sizeText(qint64 bytes)
{
    if (bytes >= 1024 * 1024)
        return QStringLiteral("%1 MB").arg(bytes / (1024 * 1024));
    if (bytes >= 1024)
        return QStringLiteral("%1 KB").arg(bytes / 1024);
    return QStringLiteral("%1 byte").arg(bytes);
}

QString tooLargeText(const ManualSyncLimits& limits)
{
    return QStringLiteral("File paket ditolak: isinya lebih dari %1 setelah dibuka")
        .arg(sizeText(limits.maxUnpackedBytes));
}

// What has been unpacked so far, checked against the limits after every block: the sizes an archive declares
// may lie.
struct UnpackedBytes
{
    const ManualSyncLimits& limits;
    qint64 packageBytes = 0;
    qint64 total = 0;

    void add(qint64 n)
    {
        total += n;
        if (total > limits.maxUnpackedBytes)
            throw TolipError(tooLargeText(limits));
        if (total > limits.ratioFloorBytes && total > limits.maxRatio * std::max<qint64>(packageBytes, 1))
            throw TolipError(
                QStringLiteral("File paket ditolak: isinya lebih dari %1 kali ukuran paketnya setelah dibuka")
                    .arg(limits.maxRatio));
    }
};

void writeMember(archive* a, const QString& target, const QString& package, UnpackedBytes& unpacked)
{
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw TolipError(QStringLiteral("File tidak dapat ditulis: %1 (%2)").arg(native(target), out.errorString()));
    char buffer[64 * 1024];
    for (;;) {
        const la_ssize_t n = archive_read_data(a, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0)
            throw TolipError(QStringLiteral("File paket tidak dapat dibaca: %1 (%2)")
                                 .arg(native(package), QString::fromUtf8(archive_error_string(a))));
        unpacked.add(n);
        if (out.write(buffer, n) != n)
            throw TolipError(
                QStringLiteral("File tidak dapat ditulis: %1 (%2)").arg(native(target), out.errorString()));
    }
}

// What the authorizer saw while one statement of a package was prepared.
struct PackageStatementUse
{
    QString denied;                   // the first thing refused, as the user reads it
    bool writesReference = false;     // inserts, updates or deletes rows of a reference table
    bool controlsTransaction = false; // BEGIN, COMMIT, ROLLBACK, SAVEPOINT, RELEASE
};

QString authName(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// Refuses, while it watches, every action of a statement beyond reading and writing rows of the reference
// tables. Set on the connection for the package's whole run; the program's own statements (its transactions,
// its cache setting) are prepared while it does not watch.
class PackageAuthorizer
{
public:
    explicit PackageAuthorizer(sqlite3* db) : m_db(db)
    {
        sqlite3_set_authorizer(m_db, &PackageAuthorizer::check, this);
    }
    ~PackageAuthorizer() { sqlite3_set_authorizer(m_db, nullptr, nullptr); }
    PackageAuthorizer(const PackageAuthorizer&) = delete;
    PackageAuthorizer& operator=(const PackageAuthorizer&) = delete;

    void watch()
    {
        m_watching = true;
        m_deniedSchemaWrite = false;
        m_use = PackageStatementUse();
    }
    void stopWatching() { m_watching = false; }
    const PackageStatementUse& use() const { return m_use; }

private:
    static int check(void* self, int action, const char* a1, const char* a2, const char* database, const char*)
    {
        auto* me = static_cast<PackageAuthorizer*>(self);
        if (!me->m_watching)
            return SQLITE_OK;
        const QString reason = me->refusal(action, authName(a1), authName(a2), authName(database));
        if (reason.isEmpty())
            return SQLITE_OK;
        // SQLite asks about the write to its schema table before the DROP or CREATE behind it, and stops at the
        // first denial: that write is noted as refused (the package is refused all the same) and the statement's
        // own action is let come to name the refusal better.
        const bool schemaWrite = isSchemaTable(authName(a1)) &&
                                 (action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE);
        if (me->m_use.denied.isEmpty() || me->m_deniedSchemaWrite) {
            me->m_use.denied = reason;
            me->m_deniedSchemaWrite = schemaWrite;
        }
        if (schemaWrite)
            return SQLITE_OK;
        return SQLITE_DENY;
    }

    QString refusal(int action, const QString& a1, const QString& a2, const QString& database)
    {
        switch (action) {
        case SQLITE_SELECT:
        case SQLITE_READ:
        case SQLITE_RECURSIVE:
            return QString();
        case SQLITE_FUNCTION: {
            static const QStringList forbidden = {QStringLiteral("load_extension"), QStringLiteral("sqlcipher_export"),
                                                  QStringLiteral("fts3_tokenizer"), QStringLiteral("readfile"),
                                                  QStringLiteral("writefile"),      QStringLiteral("edit")};
            return forbidden.contains(a2.toLower()) ? QStringLiteral("fungsi %1").arg(a2) : QString();
        }
        case SQLITE_INSERT:
        case SQLITE_UPDATE:
        case SQLITE_DELETE:
            if (database.compare(QLatin1String("main"), Qt::CaseInsensitive) == 0 && ManualSync::isReferenceTable(a1)) {
                m_use.writesReference = true;
                return QString();
            }
            return QStringLiteral("mengubah tabel %1").arg(a1);
        case SQLITE_TRANSACTION:
        case SQLITE_SAVEPOINT:
            m_use.controlsTransaction = true;
            return QString();
        case SQLITE_PRAGMA:
            return QStringLiteral("PRAGMA %1").arg(a1);
        case SQLITE_ATTACH:
            return QStringLiteral("ATTACH");
        case SQLITE_DETACH:
            return QStringLiteral("DETACH");
        case SQLITE_ALTER_TABLE:
            return QStringLiteral("ALTER TABLE %1").arg(a2);
        case SQLITE_CREATE_INDEX:
        case SQLITE_CREATE_TABLE:
        case SQLITE_CREATE_TEMP_INDEX:
        case SQLITE_CREATE_TEMP_TABLE:
        case SQLITE_CREATE_TEMP_TRIGGER:
        case SQLITE_CREATE_TEMP_VIEW:
        case SQLITE_CREATE_TRIGGER:
        case SQLITE_CREATE_VIEW:
        case SQLITE_CREATE_VTABLE:
            return QStringLiteral("CREATE %1").arg(a1);
        case SQLITE_DROP_INDEX:
        case SQLITE_DROP_TABLE:
        case SQLITE_DROP_TEMP_INDEX:
        case SQLITE_DROP_TEMP_TABLE:
        case SQLITE_DROP_TEMP_TRIGGER:
        case SQLITE_DROP_TEMP_VIEW:
        case SQLITE_DROP_TRIGGER:
        case SQLITE_DROP_VIEW:
        case SQLITE_DROP_VTABLE:
            return QStringLiteral("DROP %1").arg(a1);
        default:
            return QStringLiteral("perintah yang mengubah susunan berkas data");
        }
    }

    static bool isSchemaTable(const QString& table)
    {
        return table.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
    }

    sqlite3* m_db;
    bool m_watching = false;
    bool m_deniedSchemaWrite = false;
    PackageStatementUse m_use;
};

// Prepares the next statement of a script piece under the authorizer; nullptr with rc SQLITE_OK when only blanks
// and comments are left.
sqlite3_stmt* preparePackageStatement(sqlite3* db, PackageAuthorizer& auth, const char*& next, const char* end, int& rc)
{
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    auth.watch();
    rc = sqlite3_prepare_v2(db, next, static_cast<int>(end - next), &st, &tail);
    auth.stopWatching();
    next = tail ? tail : end;
    return st;
}

QString statementSnippet(const QString& statement)
{
    QString text = statement.simplified();
    if (text.size() > 120)
        text = text.left(117) + QStringLiteral("...");
    return text;
}

} // namespace

class ManualSync::Authorizer : public PackageAuthorizer
{
public:
    using PackageAuthorizer::PackageAuthorizer;
};

ManualSync::ManualSync(Database& db, QString dataFolder)
    : m_db(db), m_dataFolder(QDir::fromNativeSeparators(dataFolder)), m_workParent(QDir::tempPath())
{
    if (!m_dataFolder.endsWith(QLatin1Char('/')))
        m_dataFolder += QLatin1Char('/');
}

QString ManualSync::logPath() const
{
    return m_dataFolder + QStringLiteral("syncmanual.log");
}

QString ManualSync::backupFolder() const
{
    return m_dataFolder + QStringLiteral("backup/");
}

bool ManualSync::isReferenceTable(const QString& table)
{
    const QString name = table.toLower();
    return (name.startsWith(QLatin1String("ref_")) && name.size() > 4) || name == QLatin1String("mst_wilayah") ||
           name == QLatin1String("ptk");
}

bool ManualSync::cancelled() const
{
    return (m_cancel && m_cancel->load()) || (m_observer && m_observer->cancelRequested());
}

void ManualSync::extract(const QString& packagePath, const QString& folder, const ManualSyncLimits& limits)
{
    // Every member is looked at before anything is written: one unsafe member refuses the whole package.
    {
        ArchivePtr a = openPackage(packagePath);
        int members = 0;
        qint64 declared = 0;
        while (archive_entry* entry = nextMember(a.get(), packagePath)) {
            const QString name = memberName(entry);
            const QString reason = unsafeMember(entry, name);
            if (!reason.isEmpty())
                throw TolipError(QStringLiteral("File paket ditolak: isi \"%1\" %2").arg(name, reason));
            if (++members > limits.maxMembers)
                throw TolipError(
                    QStringLiteral("File paket ditolak: berisi lebih dari %1 file dan folder").arg(limits.maxMembers));
            if (archive_entry_size_is_set(entry))
                declared += std::max<qint64>(archive_entry_size(entry), 0);
            if (declared > limits.maxUnpackedBytes)
                throw TolipError(tooLargeText(limits));
        }
    }
    QString root = QDir::fromNativeSeparators(folder);
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    if (!FileUtils::forceDirectories(root))
        throw TolipError(QStringLiteral("Folder kerja tidak dapat dibuat: %1").arg(native(root)));
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath() + QLatin1Char('/');

    UnpackedBytes unpacked{limits, QFileInfo(packagePath).size()};
    ArchivePtr a = openPackage(packagePath);
    while (archive_entry* entry = nextMember(a.get(), packagePath)) {
        const QStringList parts = memberParts(memberName(entry));
        if (parts.isEmpty())
            continue;
        const QString target = root + parts.join(QLatin1Char('/'));
        if (archive_entry_filetype(entry) == AE_IFDIR) {
            if (!FileUtils::forceDirectories(target))
                throw TolipError(QStringLiteral("Folder kerja tidak dapat dibuat: %1").arg(native(target)));
            continue;
        }
        const QString parent = QFileInfo(target).absolutePath();
        if (!FileUtils::forceDirectories(parent))
            throw TolipError(QStringLiteral("Folder kerja tidak dapat dibuat: %1").arg(native(parent)));
        // The members were checked; this keeps a write inside the work folder whatever the disk holds.
        if (!(QFileInfo(parent).canonicalFilePath() + QLatin1Char('/')).startsWith(canonicalRoot))
            throw TolipError(QStringLiteral("File paket ditolak: %1 berada di luar folder kerja").arg(native(target)));
        // A second member of the same name would replace what was checked as the first.
        if (QFileInfo(target).exists() || QFileInfo(target).isSymLink())
            throw TolipError(QStringLiteral("File paket ditolak: isi \"%1\" ada dua kali").arg(memberName(entry)));
        writeMember(a.get(), target, packagePath, unpacked);
    }
}

QStringList ManualSync::scriptsIn(const QString& folder)
{
    QString root = QDir::fromNativeSeparators(folder);
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    QStringList scripts;
    QDirIterator it(root, {QStringLiteral("*.sql")}, QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = QDir::fromNativeSeparators(it.next());
        scripts << path.mid(root.size());
    }
    // The order the file system lists is not fixed; packages rely on their names for the order.
    std::sort(scripts.begin(), scripts.end());
    return scripts;
}

QString ManualSync::readScript(const QString& folder, const QString& relative) const
{
    const QString path = folder + relative;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TolipError(
            QStringLiteral("File skrip tidak dapat dibaca: %1 (%2)").arg(native(path), file.errorString()));
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QString ManualSync::checkScript(const QString& folder, const QString& relative)
{
    for (const QString& piece : SqlScript::statements(readScript(folder, relative))) {
        const QByteArray utf8 = piece.toUtf8();
        const char* next = utf8.constData();
        const char* const end = next + utf8.size();
        while (next < end) {
            int rc = SQLITE_OK;
            sqlite3_stmt* st = preparePackageStatement(m_db.handle(), *m_authorizer, next, end, rc);
            const PackageStatementUse use = m_authorizer->use();
            const bool changesFile = st && !sqlite3_stmt_readonly(st);
            sqlite3_finalize(st);
            QString denied = use.denied;
            // A statement that changes the file without writing rows the authorizer was asked about (VACUUM).
            if (denied.isEmpty() && changesFile && !use.writesReference && !use.controlsTransaction)
                denied = QStringLiteral("perintah yang mengubah berkas data");
            if (!denied.isEmpty())
                return QStringLiteral("File paket ditolak: %1 tidak diizinkan (%2: %3)")
                    .arg(denied, relative, statementSnippet(piece));
            // A statement SQLite cannot prepare (a syntax error, a missing table) runs nothing; the run logs it.
            if (rc != SQLITE_OK || !st)
                break;
        }
    }
    return QString();
}

QString ManualSync::takeBackup()
{
    const QString folder = backupFolder();
    if (!FileUtils::forceDirectories(folder))
        throw TolipError(QStringLiteral("Folder %1 tidak dapat dibuat").arg(native(folder)));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString base = QFileInfo(m_db.path()).completeBaseName() + QStringLiteral("-sync-manual-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = folder + base + QStringLiteral(".db");
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = folder + base + QStringLiteral("-%1.db").arg(n);
    m_db.backupTo(path);
    return path;
}

bool ManualSync::runScript(const QString& folder, const QString& relative, ManualSyncResult& result)
{
    const QStringList statements = SqlScript::statements(readScript(folder, relative));
    if (m_observer) {
        m_observer->step(StepText);
        m_observer->progress(0, 100);
    }
    ManualSyncResult::Script script;
    script.path = relative;
    Transaction transaction(m_db);
    for (const QString& statement : statements) {
        if (cancelled())
            return false; // the transaction rolls the script back
        ++script.statements;
        QString error;
        const QByteArray utf8 = statement.toUtf8();
        const char* next = utf8.constData();
        const char* const end = next + utf8.size();
        while (next < end && error.isEmpty()) {
            int rc = SQLITE_OK;
            sqlite3_stmt* st = preparePackageStatement(m_db.handle(), *m_authorizer, next, end, rc);
            const PackageStatementUse use = m_authorizer->use();
            if (!use.denied.isEmpty()) {
                sqlite3_finalize(st);
                // Checked before the first script ran; reaching this means the check and the run disagree.
                throw TolipError(
                    QStringLiteral("File paket ditolak: %1 tidak diizinkan (%2)").arg(use.denied, relative));
            }
            if (rc != SQLITE_OK) {
                error = m_db.lastErrorText();
                sqlite3_finalize(st);
                break;
            }
            if (!st)
                break;
            // Each script runs in the transaction the program holds; a script's own BEGIN, COMMIT or ROLLBACK
            // would split or undo it.
            if (use.controlsTransaction) {
                sqlite3_finalize(st);
                continue;
            }
            if (!m_db.writeRefusal().isEmpty() && !sqlite3_stmt_readonly(st)) {
                sqlite3_finalize(st);
                error = QStringLiteral("%1 is not written to: %2").arg(m_db.path(), m_db.writeRefusal());
                break;
            }
            m_authorizer->watch();
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            }
            m_authorizer->stopWatching();
            if (rc != SQLITE_DONE)
                error = m_db.lastErrorText();
            sqlite3_finalize(st);
            if (DbError::isBusyCode(rc))
                throw DbError::fileInUse(m_db.path(), rc);
        }
        // Reference scripts are lists of independent upserts: a row the year file refuses (a constraint of
        // this year's schema, a reference the school lacks) must not keep all the other rows out. The
        // failure goes to the log for support; the script goes on.
        if (!error.isEmpty()) {
            ++script.failed;
            if (!FileUtils::appendLogLine(logPath(), error + QLatin1Char('\r') + statement))
                throw TolipError(QStringLiteral("Log %1 tidak dapat ditulis").arg(native(logPath())));
        }
        if (m_observer)
            m_observer->progress(script.statements * 100 / statements.size(), 100);
    }
    transaction.commit();
    if (m_observer)
        m_observer->progress(100, 100);
    result.scripts << script;
    result.statementsRun += script.statements;
    result.statementsFailed += script.failed;
    return true;
}

ManualSyncResult ManualSync::run(const QString& packagePath)
{
    ManualSyncResult result;
    result.logPath = logPath();
    const auto refuse = [this, &result](const QString& reason) {
        result.refusedReason = reason;
        if (m_observer)
            m_observer->status(reason);
        return result;
    };
    if (!QFileInfo(packagePath).isFile())
        return refuse(QStringLiteral("File paket tidak ditemukan: %1").arg(native(packagePath)));
    if (!m_db.isOpen())
        return refuse(QStringLiteral("Berkas data belum dibuka"));
    if (!m_db.writeRefusal().isEmpty())
        return refuse(m_db.writeRefusal());
    // A folder of its own, made fresh: whatever the package's name and members, unpacking never meets a file of
    // the program's folders; it goes when the run ends.
    QTemporaryDir work(QDir(m_workParent).filePath(QStringLiteral("tolip-sinkron-manual-XXXXXX")));
    if (!work.isValid())
        return refuse(
            QStringLiteral("Folder kerja tidak dapat dibuat di %1 (%2)").arg(native(m_workParent), work.errorString()));
    const QString folder = QDir::fromNativeSeparators(work.path()) + QLatin1Char('/');
    QStringList scripts;
    try {
        extract(packagePath, folder, m_limits);
        scripts = scriptsIn(folder);
    } catch (const TolipError& e) {
        return refuse(e.message());
    } catch (const std::bad_alloc&) {
        return refuse(QStringLiteral("File paket ditolak: memori tidak cukup untuk membukanya"));
    }

    // Reference scripts write many rows: the larger page cache of bulk work serves them. Set before the
    // authorizer watches, as it is put back after it stopped.
    BulkCache bulk(m_db);
    Authorizer authorizer(m_db.handle());
    m_authorizer = &authorizer;
    struct Forget
    {
        Authorizer*& pointer;
        ~Forget() { pointer = nullptr; }
    } forget{m_authorizer};

    // Every statement of every script is checked before the first one runs: one that may not run refuses
    // the whole package.
    try {
        for (const QString& script : scripts) {
            const QString refusal = checkScript(folder, script);
            if (!refusal.isEmpty())
                return refuse(refusal);
        }
    } catch (const TolipError& e) {
        return refuse(e.message());
    } catch (const std::bad_alloc&) {
        return refuse(QStringLiteral("File paket ditolak: skripnya terlalu besar untuk memori yang ada"));
    }
    if (scripts.isEmpty())
        return result;
    try {
        result.backupPath = takeBackup();
    } catch (const TolipError& e) {
        return refuse(QStringLiteral("Salinan cadangan berkas data tidak dapat dibuat, paket tidak dijalankan: %1")
                          .arg(e.message()));
    }
    try {
        for (const QString& script : scripts) {
            if (cancelled() || !runScript(folder, script, result)) {
                result.cancelled = true;
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        throw TolipError(QStringLiteral("Memori tidak cukup untuk menjalankan paket %1").arg(native(packagePath)));
    }
    return result;
}
