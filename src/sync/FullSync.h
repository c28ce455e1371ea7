#pragma once

#include "server/ServerAccount.h"
#include "server/ServerSettings.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <nlohmann/json_fwd.hpp>

class Database;
class HttpClient;
class ProgressObserver;
class TDM;

// What a run covers: everything, the report templates only, or nothing but the session.
enum class TTypeSync { tsAll, tsReport, tsAnggaran };

struct FullSyncContext
{
    ServerSettings server;
    SchoolAccountSource account;
    QString userName;   // getUsername: the e-mail of the local pengguna row
    QString npsn;       // getNPSN
    QString sekolahId;  // getSekolahID
    QString penggunaId; // getPenggunaID
    int budgetYear = 0;
    int activeYear = 0;
    bool loggedIn = true;
    QString dataFolder; // receives report/, query/ and download/
    TTypeSync typeSync = TTypeSync::tsAll;
    const std::atomic_bool* cancel = nullptr;
};

// One step of a run as the benchmark and the CLI see it.
struct FullSyncStepTime
{
    QString name;
    qint64 ms = 0;
};

struct FullSyncResult
{
    enum class Outcome { Done, Failed, Cancelled };
    Outcome outcome = Outcome::Failed;
    QString status;     // the status-bar text of a failure
    QString panel;      // the step panel's last text
    QString notice;     // the main window's notice; empty after a cancellation
    QString penggunaId; // the user's id after the run (the server's braced GUID once it answered)
    int pagesPosted = 0;
    QList<FullSyncStepTime> steps;

    bool ok() const { return outcome == Outcome::Done; }
};

inline const QString FullSyncOkNotice = QStringLiteral("<b>Sync Data Berhasil</b>");
inline const QString FullSyncErrorNotice = QStringLiteral("<font color=\"FF0000\"><b>Sync Data Error</b></font>");

// The full synchronisation: downloads the server's configuration, school, report templates, regions, user id,
// additional-fund ceilings, transfers, references and staff; then uploads the whole plan and cash book with
// their finals. Every download step writes in its own transaction, so a failure or a cancellation inside a step
// leaves that step's tables as they were, and the steps before it stay written.
class FullSync
{
public:
    FullSync(TDM& dm, FullSyncContext context, ProgressObserver& observer);
    FullSyncResult run();

    // The reference load: rows into a twin table of `table` (its own CREATE statement, renamed), batches of
    // BatchRows through one prepared statement, then rows missing from the download expired and the rest merged
    // with one "insert or replace". `table` and `key` must come from our own list. Runs in the caller's
    // transaction when one is open. Returns the number of rows loaded.
    static constexpr int BatchRows = 1000;
    static int loadReference(Database& db, const QString& table, const QString& key, const nlohmann::json& rows,
                             ProgressObserver* observer = nullptr, const std::atomic_bool* cancel = nullptr,
                             const QString& label = QString(), bool expireMissing = true);
    // One reference table of our list (ref_kode, ref_rekening, ref_acuan_barang) brought up to date from its
    // newest last_update; the submission refreshes them the same way. Returns the rows loaded.
    static int refreshReference(Database& db, HttpClient& client, const QString& base, const QString& table,
                                bool expireMissing, ProgressObserver* observer, const std::atomic_bool* cancel);
    // The staff list (ptk) replaced as a whole by the server's; a failure keeps the previous list.
    static int replaceStaff(Database& db, HttpClient& client, const QString& base, ProgressObserver* observer,
                            const std::atomic_bool* cancel);
    // The "CREATE TABLE [t_temp] ..." and "DROP TABLE t_temp" texts of a table (QGetTable).
    static QPair<QString, QString> twinTableScripts(Database& db, const QString& table);

private:
    struct Run;
    bool cancelled() const;
    void checkCancel() const;
    // The "/api/bku/salur" answer: the salur rows, the January SiLPA opening and the tranche receipts.
    void applyTransfers(Database& db, const QByteArray& body, const QString& updaterId);

    TDM& m_dm;
    FullSyncContext m_context;
    ProgressObserver& m_observer;
};
