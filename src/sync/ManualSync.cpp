#include "sync/ManualSync.h"

#include "core/FileUtils.h"
#include "core/ProgressObserver.h"
#include "core/TolipError.h"
#include "db/Database.h"
#include "db/SqlScript.h"
#include "db/Transaction.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>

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

// The folder's earlier contents go, so that a script dropped from a newer package of the same name does not
// run again. A link in its place is removed, never followed.
void emptyFolder(const QString& folder)
{
    const QString path = folder.endsWith(QLatin1Char('/')) ? folder.chopped(1) : folder;
    const QFileInfo info(path);
    if (info.isSymLink() || (info.exists() && !info.isDir()))
        QFile::remove(path);
    else if (info.exists() && !QDir(path).removeRecursively())
        throw TolipError(QStringLiteral("Folder kerja tidak dapat dikosongkan: %1").arg(native(path)));
    if (!FileUtils::forceDirectories(path))
        throw TolipError(QStringLiteral("Folder kerja tidak dapat dibuat: %1").arg(native(path)));
}

void writeMember(archive* a, const QString& target, const QString& package)
{
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw TolipError(QStringLiteral("File tidak dapat ditulis: %1 (%2)").arg(native(target), out.errorString()));
    char buffer[64 * 1024];
    for (;;) {
        const la_ssize_t n = archive_read_data(a, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0)
            throw TolipError(QStringLiteral("File paket tidak dapat dibaca: %1 (%2)")
                                 .arg(native(package), QString::fromUtf8(archive_error_string(a))));
        if (out.write(buffer, n) != n)
            throw TolipError(
                QStringLiteral("File tidak dapat ditulis: %1 (%2)").arg(native(target), out.errorString()));
    }
}

} // namespace

ManualSync::ManualSync(Database& db, QString workRoot, QString logFolder)
    : m_db(db), m_workRoot(QDir::fromNativeSeparators(workRoot)), m_logFolder(QDir::fromNativeSeparators(logFolder))
{
    if (!m_workRoot.endsWith(QLatin1Char('/')))
        m_workRoot += QLatin1Char('/');
    if (!m_logFolder.endsWith(QLatin1Char('/')))
        m_logFolder += QLatin1Char('/');
}

QString ManualSync::workFolderFor(const QString& packagePath) const
{
    const QString name = QFileInfo(packagePath).completeBaseName();
    // "." or ".." would put the work folder over the temporary folder itself or above it.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    return m_workRoot + name + QLatin1Char('/');
}

QString ManualSync::logPath() const
{
    return m_logFolder + QStringLiteral("syncmanual.log");
}

bool ManualSync::cancelled() const
{
    return (m_cancel && m_cancel->load()) || (m_observer && m_observer->cancelRequested());
}

void ManualSync::extract(const QString& packagePath, const QString& folder)
{
    // Every member is looked at before anything is written: one unsafe member refuses the whole package.
    {
        ArchivePtr a = openPackage(packagePath);
        while (archive_entry* entry = nextMember(a.get(), packagePath)) {
            const QString name = memberName(entry);
            const QString reason = unsafeMember(entry, name);
            if (!reason.isEmpty())
                throw TolipError(QStringLiteral("File paket ditolak: isi \"%1\" %2").arg(name, reason));
        }
    }
    QString root = QDir::fromNativeSeparators(folder);
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    emptyFolder(root);
    const QString canonicalRoot = QFileInfo(root).canonicalFilePath() + QLatin1Char('/');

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
        writeMember(a.get(), target, packagePath);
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

bool ManualSync::runScript(const QString& folder, const QString& relative, ManualSyncResult& result)
{
    const QString path = folder + relative;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TolipError(QStringLiteral("cannot read %1: %2").arg(native(path), file.errorString()));
    QString text = QString::fromUtf8(file.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QStringList statements = SqlScript::statements(text);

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
        const QString error = SqlScript::tryExec(m_db, statement);
        ++script.statements;
        // Reference scripts are lists of independent upserts: a row the year file refuses (a constraint of
        // this year's schema, a reference the school lacks) must not keep all the other rows out. The
        // failure goes to the log for support; the script goes on.
        if (!error.isEmpty()) {
            ++script.failed;
            if (!FileUtils::appendLogLine(logPath(), error + QLatin1Char('\r') + statement))
                throw TolipError(QStringLiteral("cannot write %1").arg(native(logPath())));
        }
        // A script that ends the transaction itself (COMMIT, ROLLBACK) goes on in a new one.
        if (!m_db.inTransaction())
            m_db.begin();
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
    const QString folder = workFolderFor(packagePath);
    if (folder.isEmpty())
        return refuse(QStringLiteral("Nama file paket tidak dapat dipakai: %1").arg(native(packagePath)));
    // The work folder is emptied before unpacking: a package kept inside it would be gone before it is read.
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (!canonicalFolder.isEmpty() &&
        QFileInfo(packagePath).canonicalFilePath().startsWith(canonicalFolder + QLatin1Char('/')))
        return refuse(QStringLiteral("File paket berada di dalam folder kerjanya: %1").arg(native(packagePath)));
    try {
        extract(packagePath, folder);
    } catch (const TolipError& e) {
        return refuse(e.message());
    }
    // Reference scripts write many rows: the larger page cache of bulk work serves them.
    BulkCache bulk(m_db);
    for (const QString& script : scriptsIn(folder)) {
        if (cancelled() || !runScript(folder, script, result)) {
            result.cancelled = true;
            break;
        }
    }
    return result;
}
