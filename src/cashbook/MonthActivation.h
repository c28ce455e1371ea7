#pragma once

#include "core/Money.h"
#include "core/Refusal.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

class Database;

// Which month of a budget may be activated or closed next, as the months window shows it: the month buttons,
// where the deletion command goes, and the two fund commands. The rule is a pure function of plain values so
// that the window, tolip-cli and the tests share it; readMonthButtons reads those values from a year file.

// The last month (id_periode) of an initial, not amended, budget: 86 up to 2019, 88 for 2020 to 2022, from 2023
// the configured revision period. A value that is not a month of the year counts as 88.
int initialBudgetLastPeriod(int budgetYear, const QString& periodePerubahan, const QString& monthPerubahan);

enum class MonthState { NotActive, Open, Closed };

// "Hapus BKU" up to 2020 (moved under a month and tagged with it), "Pengajuan Hapus BKU" from 2021.
enum class DeletionCommand { None, HapusBku, PengajuanHapusBku };

// An aktivasi_bku row of the budget: its month and whether its closing column is set.
struct ActivatedMonth
{
    int idPeriode = 0;
    bool closed = false;
};

struct MonthRuleInput
{
    int budgetYear = 0;
    int idRefSumberDana = 0;
    int isRevisi = 0;
    int lastInitialPeriod = 88;   // initialBudgetLastPeriod of the year
    bool monthPerubahan3 = false; // "month_perubahan" is "3"
    QList<ActivatedMonth> months; // the budget's live rows with id_periode above 80, in any order
};

struct MonthButtons
{
    static constexpr int FirstPeriod = 81;
    static constexpr int LastPeriod = 92;

    std::array<bool, 12> shown{};        // index 0 is January (81)
    std::array<MonthState, 12> states{}; // every row of the budget, shown or not
    int enabledPeriod = 0;               // the one enabled month button; 0 when none
    bool enabledActive = false;          // it has the active image: the month is open and clicking closes it
    DeletionCommand deletion = DeletionCommand::None;
    int deletionUnder = 0;        // the month button the deletion command sits under; 0 when there is none
    int deletionTag = 0;          // "Hapus BKU" only: that month's id_periode + 100
    int limit = 0;                // how many months the budget may activate
    bool transferEnabled = false; // "Penerimaan Transfer"
    bool sptmhEnabled = false;    // "Cetak SPTMH"

    bool isShown(int idPeriode) const;
    MonthState state(int idPeriode) const;
};

MonthButtons decideMonthButtons(const MonthRuleInput& in);

// The window's state for one budget of the open year file.
struct MonthWindowState
{
    QString idAnggaran;
    int idRefSumberDana = 0;
    int isRevisi = 0;
    int lastInitialPeriod = 0;
    // A deletion request of the fund source waits ("lock_bku_" + source is set): nothing may be done.
    bool frozen = false;
    QString frozenText;
    MonthButtons buttons; // all disabled while frozen
};

inline const QString DeletionPendingText = QStringLiteral("Sumber dana ini dalam proses pengajuan hapus BKU");

// Reads the budget, the configuration and the budget's month rows; throws when the file has no such budget.
MonthWindowState readMonthButtons(Database& db, int budgetYear, const QString& idAnggaran);

// The months window's commands as one rule for the window and every months operation: a refusal, with the text
// the window (or tolip-cli) shows, or none when the window offers the command for that month. MonthBook
// (activate, close), MonthSync (send, deletion) and MonthDeletion read them from readMonthButtons inside their
// write transaction, so no copy of the rule lives anywhere else.
inline const QString MonthsWindowCaption = QStringLiteral("Aktivasi BKU");
// "Bulan Maret tidak dapat diaktifkan sekarang": the month's button is not offered for that.
Refusal monthNotOffered(int idPeriode, const QString& verb);
// Activating: the month's button is the enabled one and shows the inactive image.
std::optional<Refusal> activationRefusal(const MonthWindowState& w, int idPeriode);
// Closing: the month's button is the enabled one and shows the active image (the month is open).
std::optional<Refusal> closingRefusal(const MonthWindowState& w, int idPeriode);
// Sending (again): the month is closed.
std::optional<Refusal> sendRefusal(const MonthWindowState& w, int idPeriode);
// "Hapus BKU" (up to 2020): the command is shown and carries the month (deletionTag - 100).
std::optional<Refusal> directDeletionRefusal(const MonthWindowState& w, int idPeriode);
// "Pengajuan Hapus BKU" (from 2021): the command is shown.
std::optional<Refusal> deletionRequestRefusal(const MonthWindowState& w);

// A budget the months window offers: approved, active, one per fund source.
struct MonthBudget
{
    QString idAnggaran;
    int idRefSumberDana = 0;
    QString kode;
    QString nama; // display name, as the plan names the budget version
    int isRevisi = 0;
    Money jumlah;
    QString tanggalPengesahan;
};

// Per fund source the approved row with the highest is_revisi, then the latest approval; by fund source.
QList<MonthBudget> approvedBudgets(Database& db, int budgetYear);
