#pragma once

#include "cashbook/BkuPrintChoice.h"
#include "core/Money.h"

#include <QList>
#include <QMap>
#include <QString>

class Database;

// The lists behind the report print dialogs (which budget, which period), without their widgets, and the
// choices the dialogs hand to the report runner.

// A budget version as the print dialogs list it.
struct PrintBudget
{
    QString idAnggaran;
    int idRefSumberDana = 0;
    int isRevisi = 0;
    QString nama; // display name
    Money jumlah;
};

// A period of any length has the shape of the cash-book print dialog's month: id, name, "Final"/"Draft" (or
// empty when the report prints no watermark), first and last day.
using PrintPeriod = PrintMonth;

// A fund-source row of the DUMA print dialog: its caption ("BOS" already replaced by the year's fund label) and
// its budgets.
struct DumaSourceRow
{
    QString caption;
    QList<int> sources;
    QList<PrintBudget> budgets;
};

// A choice of a drop-down whose value differs from its position: the kinds of period, the months.
struct PrintOption
{
    QString text;
    int value = 0;
};

// What the dialogs hand to the report runner.

// TFormDialogPrintDUMA: the budget of each fund-source row, empty when the row has none.
struct DumaPrintChoice
{
    QString bosReguler;      // fund source 1
    QString bosDaerah;       // 3
    QString lainnya;         // 5
    QString silpaBosReguler; // 33, 34, 35
};

// TFormDialogPrintDUMAMonth
struct DumaMonthPrintChoice
{
    QString idAnggaran;
    int idPeriode = 0; // 81 .. 92
};

// TFormDialogPrintBKU and TFormDialogPrintRealisasi: the budget, the period and the status the report prints
// ("Final", "Draft", or empty for no watermark).
struct PeriodPrintChoice
{
    QString idAnggaran;
    int idPeriode = 0;
    QString status;
    QString tanggalStart;
    QString tanggalEnd;
};

// The report codes of the cash-book period dialog.
namespace BkuReportCode {
inline constexpr int Consumables = 11;
inline constexpr int CapitalGoods = 12;
inline constexpr int ObjectsOfSpending = 13;
inline constexpr int Sptjm = 14;       // before 2023
inline constexpr int Realisation = 15; // before 2023
} // namespace BkuReportCode

// The kinds of period of the realisation dialog ("Jenis Periode").
namespace PeriodKind {
inline constexpr int Quarter = 1;
inline constexpr int HalfYear = 2;
inline constexpr int Tranche = 3;
inline constexpr int Month = 4;
} // namespace PeriodKind

// The lists of one open year file; the year is the file's tahun_anggaran. Queries throw on database errors.
class PrintDialogLists
{
public:
    explicit PrintDialogLists(Database& db);
    PrintDialogLists(Database& db, int budgetYear);

    int year() const { return m_year; }
    // "BOS" before 2023, "BOSP" from then on.
    QString fundLabel() const;
    // The display name of a budget version of the year.
    QString budgetName(const QString& sourceName, int isRevisi) const;

    // The four rows of the DUMA dialog in their order; without withUnapproved only approved budgets. Each row's
    // budgets are ordered by revision, highest first. Budgets of a school with bentuk_pendidikan_id below 5 read
    // "BOP" for "BOS".
    QList<DumaSourceRow> dumaRows(bool withUnapproved) const;
    // Every live budget, with draft = false only submitted ones; by fund source, highest revision first. Named as
    // in dumaRows.
    QList<PrintBudget> dumaMonthBudgets(bool draft) const;
    // "Januari" (81) .. "Desember" (92).
    static QList<PrintOption> monthOptions();

    // Per fund source the approved, active, not rejected row with the highest revision, and of those the latest
    // approved (all of them on a tie); by fund source.
    QList<PrintBudget> currentBudgets() const;

    // The periods of the cash-book period dialog for a report code (see BkuReportCode). Code 15 ignores the
    // budget and lists the half-years reached by the regular, affirmation, performance and SiLPA budgets.
    QList<PrintPeriod> bkuPeriods(int reportCode, const QString& idAnggaran, bool draft) const;

    // "Semester" 2, "Tahap" 3, "Triwulan" 1, "Bulan" 4, in this order.
    static QList<PrintOption> periodKinds();
    // The periods of a kind (see PeriodKind; any other value is treated as a half-year).
    QList<PrintPeriod> realisasiPeriods(const QString& idAnggaran, bool draft, int kind) const;

private:
    struct ActiveMonth
    {
        QString start;
        QString finish;
        bool closed = false; // closing bank balance set
    };
    QMap<int, ActiveMonth> activeMonths(const QString& idAnggaran) const;
    struct LiveBudget
    {
        PrintBudget budget;
        bool submitted = false;
        bool approved = false;
    };
    // Every budget not deleted, by fund source and revision (highest first), named as the DUMA dialogs name them.
    QList<LiveBudget> liveBudgets() const;
    int highestMonthOfCurrentBudgets(const QList<int>& sources) const;

    Database& m_db;
    int m_year;
};
