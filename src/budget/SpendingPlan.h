#pragma once

#include "budget/ItemEntryLocks.h"
#include "budget/WorkPaperService.h"
#include "core/BudgetName.h"
#include "core/Money.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class Database;
class Statement;

// Approval state of a budget row as the spending plan window colours its header.
enum class ApprovalState {
    Unknown = 0,
    Draft = 1,     // neither submitted nor approved
    Submitted = 2, // waiting for approval
    Approved = 3,
    Rejected = 4, // a rejection reason, whatever the dates
};

// Dates empty meaning NULL or empty text.
ApprovalState approvalStateOf(const QString& submittedOn, const QString& approvedOn, const QString& rejection);
// Header colour of the state ("#E1FFE1", ..., "#FFFFFF" for unknown).
QString approvalColour(ApprovalState state);

// The budget list's display names planBudgetName and planBudgetBaseName live in core/BudgetName.h.

// One budget row of the window (an entry of the budget list, or any row read by id).
struct PlanBudget
{
    QString id;   // id_anggaran
    QString kode; // the fund source's code
    QString nama; // display name
    Money jumlah; // ceiling
    Money sisaAnggaran;
    int source = 0; // id_ref_sumber_dana
    int isRevisi = 0;
    QString rejection; // alasan_penolakan
    QString updaterId; // the predecessor row of a shift or revision
    ApprovalState state = ApprovalState::Unknown;

    // Shifts of the first version or of the revision compare account blocks.
    bool showsBlocks() const { return isRevisi != 0 && isRevisi != 100; }
    bool showsSpent() const { return isRevisi != 0; }
    // Items may be added, changed, deleted and moved.
    bool editable() const { return state == ApprovalState::Draft || state == ApprovalState::Rejected; }
};

// Budget rows as the plan windows read them: the select list over anggaran a joined with ref_sumber_dana s,
// and one row of it (the name after the file's year; bospNames: with the renaming of later years).
QString planBudgetColumns();
PlanBudget planBudgetOf(Statement& st, int year, bool bospNames = true);
// The rows of a budget-list statement (planBudgetColumns first, newest first per source), one per fund source.
QList<PlanBudget> planBudgetsOf(Statement& st, int year, bool bospNames = true);
// Any budget row by id.
std::optional<PlanBudget> planBudgetById(Database& db, const QString& id, int year, bool bospNames = true);
// The file's "tahun_anggaran" as a number, else the session's year: the year the display names follow.
int planConfiguredYear(Database& db, int sessionYear);

// Why an item is marked: the reference check categories (0 none).
enum class ReferenceCheck {
    None = 0,
    AccountExpired = 1,
    GoodsReference = 2,
    ActivityNotAllowed = 3,
    TeacherWithoutStaff = 4,
    PriceOutOfRange = 5,
};

// One row of the plan grid: an item with its months and what was spent on it.
struct PlanItem
{
    QString idRapbs;
    QString sekolahId;
    QString idAnggaran;
    QString idRefKode;
    int idRefTahunAnggaran = 0;
    QString kodeRekening;
    QString idBarang;
    QString urutan;
    QString uraian;
    QString uraianText;
    qint64 volume = 0;
    QString satuan;
    Money hargaSatuan;
    std::array<qint64, 4> v{};
    std::array<QString, 4> s;
    QString keterangan;
    QString createDate;
    QString lastUpdate;
    QString updaterId;

    Money jumlah;       // the live month rows, released remainder (negative) included
    Money storedJumlah; // the item row's own total, as the account blocks sum it
    QString idKode;  // activity code
    QString program; // "05. - ..." of level 1
    QString subProgram;
    QString uraianKegiatan;
    QString rekUraian;
    std::array<std::optional<Money>, 12> months; // bulan1..bulan12; empty where no row
    Money penggunaan;                            // spent in the cash book
    qint64 volumePenggunaan = 0;
    bool isSisa = false; // keterangan "sisa"
    ReferenceCheck check = ReferenceCheck::None;
};

// Plan rows as the plan windows read them: the item's columns 0..29 (select list), the tables they come from
// (rapbs r, ref_kode k3/k2/k1, ref_rekening rk, ref_acuan_barang b), and one row's stored columns.
QString planItemColumns();
QString planItemTables();
PlanItem planItemOf(Statement& st);

// The totals panels and the month histogram.
struct PlanTotals
{
    Money ceiling;                                        // jumlah of the budget row
    Money planned;                                        // every live month row of every live item
    Money remaining() const { return ceiling - planned; } // negative when the plan exceeds the ceiling
    std::array<Money, 12> months{};                       // January..December, remainder rows in December
};

// Sums of the three account blocks, before ("Awal", the predecessor row) and after ("Revisi", this row).
struct BlockComparison
{
    static inline const QStringList Blocks{QStringLiteral("5.1.02"), QStringLiteral("5.2.02"),
                                           QStringLiteral("5.2.05")};
    std::array<Money, 3> awal{};
    std::array<Money, 3> revisi{};
    bool differs(int block) const { return awal.at(block) != revisi.at(block); }
    // "#FFC1C2" when the block's sums differ, else "#E3F2FC"
    QString colour(int block) const;
};
// "5.1.02", "5.2.05", or "5.2.02" for every other account.
int accountBlock(const QString& kodeRekening);
// The block sums of the live items with a live period row of a budget row ("Revisi") and of its predecessor
// ("Awal"); blockOf gives the block 0..2 of an account from its code and its `bhp`. Accounts not in
// ref_rekening are not counted.
BlockComparison compareBlocks(Database& db, const PlanBudget& budget,
                              const std::function<int(const QString& kodeRekening, const QString& bhp)>& blockOf);

// A live period row of a live item of one budget row.
struct PlanPeriodRow
{
    QString item;
    int period = 0;
    Money jumlah;
    QString id;
    QString updaterId;
};
// Read whole (amounts summed by the caller stay exact); onlyItem empty: every item of the budget row.
QList<PlanPeriodRow> planPeriodRows(Database& db, const QString& budgetId, const QString& onlyItem = QString());

// What the cash book spent on an item.
struct PlanSpent
{
    Money amount;
    qint64 volume = 0;
};
// Per item of the rows: an approved budget row counts what was booked under it on its own rows; otherwise the
// copies show what was booked on the rows they were copied from, under the predecessor budget row.
// onlyItem: only that item's spending is read.
QHash<QString, PlanSpent> planSpentByItem(Database& db, const PlanBudget& budget, const QList<PlanPeriodRow>& rows,
                                          const QString& onlyItem = QString());

// The spending plan window's data work on one year file: the budget list, the plan rows with their months,
// spending and reference checks, the totals and block comparison, and the window's own writes (delete,
// reorder, correcting a rejected paper). Every write runs in one savepoint and binds its values.
class SpendingPlan
{
public:
    static inline const QString DeleteRefusedCaption = QStringLiteral("DUMA Error");
    static inline const QString DeleteRefusedTitle =
        QStringLiteral("Tidak dapat dihapus, karena sudah dianggarkan sebelum perubahan atau pergeseran !!!");
    static inline const QString DeleteCaption = QStringLiteral("Hapus Belanja");
    static inline const QString RejectionCaption = QStringLiteral("Informasi Alasan Kertas Kerja Ditolak");

    // budgetYear: the session's; the display names follow the file's "tahun_anggaran" when it is set.
    SpendingPlan(Database& db, int budgetYear);

    // One row per fund source: its newest live row, when that row is active; ordered by source.
    QList<PlanBudget> budgets();
    // Any budget row by id, listed or not.
    std::optional<PlanBudget> budget(const QString& id);

    // The plan rows of a budget row, ordered by activity, account and sequence number. An item with several
    // staff links comes once.
    // totals: filled from the same reading when given (what totals() gives).
    QList<PlanItem> items(const PlanBudget& budget, PlanTotals* totals = nullptr);
    // One plan row as items() gives it (after an edit), nullopt when the item is not listed.
    std::optional<PlanItem> item(const PlanBudget& budget, const QString& idRapbs);
    PlanTotals totals(const PlanBudget& budget);
    BlockComparison blocks(const PlanBudget& budget);
    // The blocks after one listed item changed from before to after (both listed): what blocks() then gives.
    static void moveBlocks(BlockComparison& blocks, const PlanItem& before, const PlanItem& after);

    // The fund-source condition that makes an activity not allowed ("is_bos_kab != 1"), empty when none.
    static QString fundSourceCondition(int source, const QString& jenisKinerja, int year);

    // The question before deleting: caption "Hapus Belanja", title "Hapus Uraian : ... ?".
    static WorkPaperMessage deleteQuestion(const QString& uraianText);
    // The refusal when the item is a copy from before the shift or revision and already has spending.
    std::optional<WorkPaperMessage> deleteRefusal(const QString& itemId);
    // Why the command may not run on the item: a plan that is not a draft or rejected (the window's commands are
    // off), or for Delete the copied item with spending; nullopt when it may (or when the item is not there).
    // The window asks before it offers the command; the writes below ask again under the write lock.
    std::optional<Refusal> commandRefusal(PlanCommand command, const QString& itemId);
    // Marks the item deleted (its month rows and staff links stay; every query skips them through the item).
    // Refused (with the texts to show, nothing written) as commandRefusal says.
    WorkPaperOutcome deleteItem(const QString& itemId);
    // Swaps the item with its neighbour in the same activity and account; numbers stay three digits. Refused in
    // a plan that is neither a draft nor rejected.
    WorkPaperOutcome moveUp(const QString& itemId);
    WorkPaperOutcome moveDown(const QString& itemId);

    QString rejectionReason(const QString& budgetId);
    // "Koreksi Kertas Kerja": clears the submission and approval dates; the reason stays.
    WorkPaperOutcome correctRejected(const QString& budgetId);
    // The file the reason is saved to when the save dialog is cancelled.
    static QString correctionFileName(const QDate& today);
    static QByteArray correctionRtf(const QString& reason);

private:
    struct ItemRef
    {
        QString id;
        QString budgetId;
        QString activity;
        QString account;
        int urutan = 0;
    };
    std::optional<ItemRef> liveItem(const QString& itemId);
    QList<PlanItem> itemsOf(const PlanBudget& budget, const QString& onlyItem, PlanTotals* totals);
    void swap(const ItemRef& item, int itemNumber, const QString& otherId, int otherNumber);
    WorkPaperOutcome move(const QString& itemId, bool up);
    static WorkPaperOutcome refusedOutcome(const Refusal& refusal, const QString& budgetId);
    int configuredYear();

    Database& m_db;
    int m_year;
};
