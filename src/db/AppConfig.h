#pragma once

#include <QString>

class Database;
class TDM;

// The keys of a year file's configuration table (app_config). Every key the program reads or writes is
// named here and nowhere else; the CLI's "config get/set" is the one place that takes keys from outside.
namespace ConfigKey {
inline const QString Active = QStringLiteral("active");               // "1": the file is set up for a school
inline const QString BudgetYear = QStringLiteral("tahun_anggaran");   // the file's budget year
inline const QString ActiveYear = QStringLiteral("tahun_aktif");      // the year last logged in to
inline const QString FirstYear = QStringLiteral("tahun_min");         // first year of the login's year list
inline const QString SchoolId = QStringLiteral("sekolah_id");
inline const QString BudgetId = QStringLiteral("id_anggaran");
inline const QString ResetRequested = QStringLiteral("requestReset"); // "1": a forgotten-password request waits
inline const QString HasReset = QStringLiteral("hasReset");           // "1": the district office reset it
inline const QString AppVersion = QStringLiteral("version_app");      // version of the program that last ran
inline const QString NotesShownFor = QStringLiteral("show_after_update"); // version whose notes were shown
inline const QString ExtraFundCheck = QStringLiteral("cek_bos_tambahan"); // hour of the last check
// the school account's password, inside the encrypted file only: never logged or shown
inline const QString SchoolAccountPassword = QStringLiteral("password_akun_sekolah");
// work papers: the revision's month (older years), the revision period per year, additional funds found
// by the data download, and the number of shifts the district office allows
inline const QString MonthPerubahan = QStringLiteral("month_perubahan");
inline const QString PeriodePerubahan = QStringLiteral("periode_perubahan");
inline const QString BosTambahan = QStringLiteral("bos_tambahan");
inline const QString CountAllowPergeseran = QStringLiteral("count_allow_pergeseran");
// + fund source id: not empty while a request to delete that source's booked months waits for the office
inline const QString LockBkuPrefix = QStringLiteral("lock_bku_");
// + fund source id, while such a request waits: its budget and its lowest and highest month (id_periode)
inline const QString LockBkuBudgetPrefix = QStringLiteral("lock_bku_id_anggaran_");
inline const QString DeletionMinPrefix = QStringLiteral("req_del_bku_min_");
inline const QString DeletionMaxPrefix = QStringLiteral("req_del_bku_max_");
// + fund source id, from sending a deletion request until the server's answer is stored: "identifier|budget|
// months", so that a request sent again after a lost answer is the same request
inline const QString DeletionSentPrefix = QStringLiteral("req_del_bku_sent_");
// "1": the months window asks the server about waiting requests whenever it can reach it
inline const QString LockBku = QStringLiteral("lock_bku");
inline const QString ApprovalBku = QStringLiteral("approval_bku"); // "1": a month send opens session type 4
inline const QString JenisKinerja = QStringLiteral("jenis_kinerja"); // is_bos_prop/is_komite value of AfKin activities
inline const QString LedgerChecked = QStringLiteral("ledger_checked");       // the upgrade's ledger scan mark
inline const QString IntegrityChecked = QStringLiteral("integrity_checked"); // day of the last sound check
// the school committee's head and number, for the first period of persons in charge
inline const QString NamaKomite = QStringLiteral("nama_komite");
inline const QString NipKomite = QStringLiteral("nip_komite");
} // namespace ConfigKey

// A value of app_config read over any connection, with the double quotes older versions wrote around some
// values removed; empty when the key is missing.
QString readConfig(Database& db, const QString& key);
// The same value exactly as stored: for values whose quotes belong to them (the JSON of "periode_perubahan").
QString readConfigRaw(Database& db, const QString& key);

// Named access to app_config over the data module's main connection. Reads throw when no file is open; writes
// never throw (the data module logs a failure to err-setConfig.log) and return whether the value was written.
// A write of the value already stored writes nothing.
class AppConfig
{
public:
    explicit AppConfig(TDM& dm) : m_dm(dm) {}

    bool active();
    // The budget year of the file; 0 when it holds none.
    int budgetYear();
    QString budgetYearText();
    bool setBudgetYear(int year);
    QString activeYear();
    bool setActiveYear(int year);
    // The first year of the year list, or fallback when the file names none.
    int firstYear(int fallback);
    QString schoolId();
    QString budgetId();

    bool resetRequested();
    bool setResetRequested(bool pending);
    bool setHasReset(bool done);

    QString appVersion();
    bool setAppVersion(const QString& version);
    QString notesShownFor();
    bool setNotesShownFor(const QString& version);
    QString extraFundCheck();
    bool setExtraFundCheck(const QString& hour);

    // The school account's password, exactly as stored (quotes are part of a password).
    QString schoolAccountPassword();

private:
    QString value(const QString& key);
    bool set(const QString& key, const QString& value);

    TDM& m_dm;
};
