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
        QString path; // relative to the work folder, "/" separated
        int statements = 0;
        int failed = 0;
    };

    QList<Script> scripts; // those run to the end, in the order they ran
    int statementsRun = 0;
    int statementsFailed = 0;
    QString logPath;       // where failing statements are written
    QString refusedReason; // why nothing ran: the package is missing, unreadable or unsafe
    bool cancelled = false;

    int scriptsRun() const { return static_cast<int>(scripts.size()); }
    // Every script ran; failing statements do not count against it, they are in the log.
    bool complete() const { return refusedReason.isEmpty() && !cancelled; }
};

// Brings reference data in from a package handed out on a data carrier: a ZIP or 7-Zip archive of SQL
// scripts ("*.sql" in any folder). The package is unpacked into a work folder named after it and every
// script there runs against the year file, each in its own transaction, in sorted path order.
class ManualSync
{
public:
    // workRoot: the session's temporary folder (the user folder's query/); logFolder: where syncmanual.log
    // goes (the data folder).
    ManualSync(Database& db, QString workRoot, QString logFolder);

    void setObserver(ProgressObserver* observer) { m_observer = observer; }
    // Tested before every statement; a cancelled run rolls back the script in progress and stops.
    void setCancelFlag(const std::atomic_bool* cancel) { m_cancel = cancel; }

    // Unpacks and runs the package. A missing, unreadable or unsafe package is refused (refusedReason) with
    // nothing written and nothing run. Trouble outside a statement (a transaction that cannot begin or
    // commit, a log that cannot be written) raises TolipError.
    ManualSyncResult run(const QString& packagePath);

    // workRoot + the package's file name without its extension + "/"; empty when that name is empty.
    QString workFolderFor(const QString& packagePath) const;
    QString logPath() const;

    // Checks every member of the archive and, when all are safe, writes its folders and regular files
    // under folder, replacing files of the same name. Raises TolipError, before anything is written, for a
    // member with an absolute path, a drive letter or a ".." part, for a link or a device, and for an
    // archive that cannot be read.
    static void extract(const QString& packagePath, const QString& folder);
    // Every "*.sql" under folder, as "/" separated paths relative to it, sorted.
    static QStringList scriptsIn(const QString& folder);

private:
    bool cancelled() const;
    // Runs one script in its own transaction; false when cancelled (the script is rolled back).
    bool runScript(const QString& folder, const QString& relative, ManualSyncResult& result);

    Database& m_db;
    QString m_workRoot; // with a trailing "/"
    QString m_logFolder;
    ProgressObserver* m_observer = nullptr;
    const std::atomic_bool* m_cancel = nullptr;
};
