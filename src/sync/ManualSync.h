#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>

class Database;
class ProgressObserver;

// How a manual synchronisation ended.
struct ManualSyncResult
{
    struct Script
    {
        QString path; // relative to the package's root, "/" separated
        int statements = 0;
        int failed = 0;
    };

    QList<Script> scripts; // those run to the end, in the order they ran
    int statementsRun = 0;
    int statementsFailed = 0;
    QString logPath;       // where failing statements are written
    QString backupPath;    // the copy of the year file taken before the first script ran
    QString refusedReason; // why nothing ran: the package is missing, unreadable or unsafe
    bool cancelled = false;

    int scriptsRun() const { return static_cast<int>(scripts.size()); }
    // Every script ran; failing statements do not count against it, they are in the log.
    bool complete() const { return refusedReason.isEmpty() && !cancelled; }
};

// What a package may hold. A package beyond them is refused before anything is unpacked or run.
struct ManualSyncLimits
{
    int maxMembers = 1000;
    qint64 maxUnpackedBytes = 128LL * 1024 * 1024;
    // Unpacked bytes per byte of the package; checked once the unpacked size passes ratioFloorBytes (small
    // scripts of blanks may pack better than that without being a danger).
    qint64 maxRatio = 100;
    qint64 ratioFloorBytes = 1024 * 1024;
};

// Brings reference data in from a package handed out on a data carrier: a ZIP or 7-Zip archive of SQL
// scripts ("*.sql" in any folder). The package is unpacked into a fresh temporary folder of its own (removed
// afterwards), every statement of every script is checked first, a copy of the year file is taken, and then the
// scripts run against the year file, each in its own transaction, in sorted path order.
//
// A package may only read and insert, update, delete or replace rows of the reference tables; a statement that
// would do anything else (change the schema or the key, attach a file, write another table) refuses the whole
// package before any statement runs.
class ManualSync
{
public:
    // dataFolder: where syncmanual.log goes and whose backup/ receives the copy of the year file.
    ManualSync(Database& db, QString dataFolder);

    void setObserver(ProgressObserver* observer) { m_observer = observer; }
    // Tested before every statement; a cancelled run rolls back the script in progress and stops.
    void setCancelFlag(const std::atomic_bool* cancel) { m_cancel = cancel; }
    void setLimits(const ManualSyncLimits& limits) { m_limits = limits; }
    // The folder in which the temporary work folder is made; the system's temporary folder by default.
    void setWorkParent(const QString& folder) { m_workParent = folder; }

    // Unpacks, checks and runs the package. A missing, unreadable, oversized or unsafe package is refused
    // (refusedReason) with nothing written and nothing run. Trouble outside a statement (a transaction that cannot
    // begin or commit, a log that cannot be written) raises TolipError.
    ManualSyncResult run(const QString& packagePath);

    QString logPath() const;
    QString backupFolder() const;

    // The tables a package may write: the reference tables ("ref_..."), the regions and the staff.
    static bool isReferenceTable(const QString& table);

    // Checks every member of the archive and, when all are safe and within the limits, writes its folders and
    // regular files under folder. Raises TolipError, before anything is written, for a member with an absolute
    // path, a drive letter or a ".." part, for a link or a device, for too many members or a declared size over
    // the limit, and for an archive that cannot be read; while writing, for unpacked bytes over the size or ratio
    // limit.
    static void extract(const QString& packagePath, const QString& folder,
                        const ManualSyncLimits& limits = ManualSyncLimits());
    // Every "*.sql" under folder, as "/" separated paths relative to it, sorted.
    static QStringList scriptsIn(const QString& folder);

private:
    class Authorizer;

    bool cancelled() const;
    QString readScript(const QString& folder, const QString& relative) const;
    // Empty when every statement of the script may run, else why the package is refused.
    QString checkScript(const QString& folder, const QString& relative);
    QString takeBackup();
    // Runs one script in its own transaction; false when cancelled (the script is rolled back).
    bool runScript(const QString& folder, const QString& relative, ManualSyncResult& result);

    Database& m_db;
    QString m_dataFolder; // with a trailing "/"
    QString m_workParent;
    ManualSyncLimits m_limits;
    ProgressObserver* m_observer = nullptr;
    const std::atomic_bool* m_cancel = nullptr;
    Authorizer* m_authorizer = nullptr; // set on the connection while run() works
};
