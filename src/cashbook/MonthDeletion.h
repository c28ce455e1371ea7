#pragma once

#include "core/Refusal.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class Database;

// How the fund receipts of the month tranches (aktivasi_bku rows 1 to 4) follow a deletion of booked months: the
// tranche whose receipts start in the deleted month goes with its later ones; otherwise the receipts from the
// deleted month on are taken off the tranche they were counted in.
struct TrancheCorrection
{
    enum Kind { Drop, Subtract };
    Kind kind = Subtract;
    int tranche = 0;

    bool operator==(const TrancheCorrection&) const = default;
};

// The correction for deleting month idPeriode (81..92); throws TolipError for any other value.
TrancheCorrection trancheCorrection(int idPeriode, int budgetYear, int idRefSumberDana);

// Whether deleting from month idPeriode reopens the month before it (closing balances cleared, its interest rows
// marked deleted). January has none before it; the regular fund source keeps it closed up to 2019 and, from
// 2020, when September goes.
bool reopensPreviousMonth(int idPeriode, int budgetYear, int idRefSumberDana);

// A deletion request that waits for the district office, as app_config keeps it per fund source.
struct PendingDeletion
{
    int idRefSumberDana = 0;
    QString requestId; // a UniqueId; the server sees it as IdToGuidText
    QString idAnggaran;
    int minPeriode = 0;
    int maxPeriode = 0;
};

// The months of the request dialog: every month up to the budget's last activated one may be chosen, and the
// choice is always a run of months that ends with the last activated one.
class DeletionMonthChoice
{
public:
    static constexpr int FirstPeriod = 81;
    static constexpr int LastPeriod = 92;

    explicit DeletionMonthChoice(int lastActivated = 0) : m_last(lastActivated) {}

    int lastActivated() const { return m_last; }
    bool isEnabled(int idPeriode) const;
    bool isChecked(int idPeriode) const;
    // Checking a month checks every enabled later month; unchecking one unchecks every earlier month. A disabled
    // month or one outside the year changes nothing.
    void toggle(int idPeriode, bool checked);
    // The checked months, ascending.
    QList<int> chosen() const;

private:
    int m_last = 0;
    std::array<bool, 12> m_checked{};
};

// The dialog's OK check: "Bulan belum dipilih", "Alasan belum diisi", or empty when the request may go.
QString deletionRequestError(const QList<int>& months, const QString& reason);

// The request document posted to the server: approval_id, id_sumber_dana, bulan_hapus (ascending), alasan_hapus.
QString deletionRequestDocument(const QString& requestId, int idRefSumberDana, QList<int> months,
                                const QString& reason);

// The local side of deleting booked cash-book months, and the configuration of waiting requests. The server's
// part (token, delete, request, status) belongs to the caller, which calls these once the server has agreed.
//
// Every statement of an operation runs in its own guard inside the operation's one transaction: a statement that
// fails is logged (err-hapusBku.log in the data folder) and skipped, the others still run, and the operation
// returns the failures (empty when all went well). Dates are the budget year's.
class MonthDeletion
{
public:
    MonthDeletion(Database& db, int budgetYear, QString updaterId);

    // Undoes the closing of month idPeriode: removes the budget's ledger rows (with their notes) and month rows
    // after it and clears its closing balances.
    QStringList reopenMonth(const QString& idAnggaran, int idPeriode);

    // Deletion agreed by the server, budget years up to 2020: removes the ledger rows (with their notes) and the
    // month rows from month idPeriode on, corrects the tranches and reopens the month before when the rule says.
    QStringList deleteFromMonth(const QString& idAnggaran, int idRefSumberDana, int idPeriode);

    // An approved request, budget years from 2021: from the highest month down to the lowest, marks the rows from
    // that month on deleted, corrects the tranches by marking, and reopens the month before when the rule says.
    // Applying it twice changes nothing more. Throws TolipError when the months are not a run within the year.
    QStringList applyApprovedRequest(const QString& idAnggaran, int idRefSumberDana, int minPeriode, int maxPeriode);

    // The gated operations: each takes the file's write lock (WriteTransaction), reads its rule and refuses
    // (RefusedError) before it writes.

    // "Hapus BKU" (up to 2020): whether the months window offers the command for month idPeriode (its tag);
    // the refusal with the window's text otherwise. Asked before the server is, and again by deleteAgreedMonths.
    std::optional<Refusal> directDeletionRefusal(const QString& idAnggaran, int idPeriode);
    // The server agreed to delete the months from idPeriode on: deleteFromMonth under the rule above, and the
    // months reopened or deleted are no longer counted as sent.
    QStringList deleteAgreedMonths(const QString& idAnggaran, int idRefSumberDana, int idPeriode);

    // "Pengajuan Hapus BKU" (from 2021) with the dialog's choice: the command shown, January activated, the
    // months a run that ends with the last activated month, a reason; the refusal with the window's text
    // otherwise. Asked before the request goes to the server.
    std::optional<Refusal> deletionRequestRefusal(const QString& idAnggaran, const QList<int>& months,
                                                  const QString& reason);
    // The office approved a waiting request: applyApprovedRequest, the sent months forgotten and the request
    // cleared, in one write transaction, only while the request still waits (another program may have applied
    // it); false, with nothing written, when it no longer does. The failed statements land in failures.
    bool applyWaitingRequest(const PendingDeletion& request, QStringList* failures = nullptr);

    // The last month (id_periode) of the budget that is activated and not deleted; 0 when there is none.
    int lastActivatedMonth(const QString& idAnggaran);
    bool januaryActivated(const QString& idAnggaran);

    // Freezes the fund source until the office decides: the four values of a waiting request, and "lock_bku" so
    // that the window asks about it. One transaction; throws on failure.
    void storeRequest(int idRefSumberDana, const QString& requestId, const QString& idAnggaran, int minPeriode,
                      int maxPeriode);
    // The waiting requests, by fund source.
    QList<PendingDeletion> pendingRequests();
    // Frees the fund source; "lock_bku" goes with the last waiting request.
    void clearRequest(int idRefSumberDana);

private:
    class Run;

    QString firstDay(int idPeriode) const;
    void reopenPrevious(Run& run, const QString& idAnggaran, int idPeriode);
    void correctTranches(Run& run, const QString& idAnggaran, int idRefSumberDana, int idPeriode, bool mark);

    Database& m_db;
    int m_year;
    QString m_updaterId;
};
