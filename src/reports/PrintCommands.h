#pragma once

#include "reports/ReportRunner.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Database;

// The dialog a print command opens before its report runs.
enum class PrintDialogKind {
    FundSourceApproved,      // one budget per fund source (BOS Reguler, BOS Daerah, Lainnya, SiLPA), approved only
    FundSourceAll,           // the same, every live budget
    BudgetAndMonth,          // a budget and a month (81..92)
    BudgetSelectorAll,       // the budget selector QAnggaran with every live budget
    BudgetSelectorSubmitted, // QAnggaran with submitted budgets only
    BudgetAndPeriod,         // a budget and a period of the code's list (11..15)
    PeriodOnly,              // a semester (code 15)
    BudgetPeriodKind,        // a budget, the kind of period and the period
    CashBook,                // the cash-book print dialog (see CashBookPrint)
};

// The parameters of the three queries, by group of commands.
enum class PrintParamRule {
    FundSources, // by position 1..4: the four chosen budgets; an empty choice gets a fresh GUID
    BudgetMonth, // :id_anggaran and :id_periode by name
    Rka,         // position 1 := budget (from 2020); before: 1 := sekolah_id, 2 := budget
    Triwulan,    // position 1 := budget
    PeriodCode,  // :id_anggaran when the file has it, :id_periode by name
    PeriodKind,  // :id_anggaran and :id_periode by name, the period read as a number
    CashBook,
};

// One ribbon command as the year has it.
struct PrintCommand
{
    QString name;    // "actPrintBHP"
    QString caption; // the ribbon's text, "Barang Habis Pakai"
    PrintDialogKind dialog = PrintDialogKind::BudgetSelectorAll;
    int periodCode = 0;  // the period list of BudgetAndPeriod / PeriodOnly (11..15)
    QString dialogTitle; // BudgetPeriodKind: "Print SPTJM", ...
    QString baseName;    // empty for the cash book, whose name follows its kind
    QString title;
    PrintParamRule params = PrintParamRule::Rka;
    std::array<QStringList, 3> moneyColumns;
    std::array<QStringList, 3> dateColumns;
    bool periodWatermark = false; // "Draft" when the chosen period's status is "Draft"
};

// Every command the year offers, in the ribbon's order.
QList<PrintCommand> printCommands(int year);
// The command of that name for the year; none when the year does not offer it.
std::optional<PrintCommand> printCommand(const QString& name, int year);

// What the command's dialog gathered.
struct PrintChoice
{
    QStringList budgets;  // FundSources: up to four, in dialog order (empty text: not chosen)
    QString idAnggaran;   // the chosen budget
    QString idPeriode;    // the chosen period as the dialog holds it
    QString sekolahId;    // the school (Rka before 2020)
    QString periodStatus; // "Draft" or "Final"
};

// The runner's request for a command and the dialog's choice.
ReportRequest printRequest(const PrintCommand& command, const PrintChoice& choice, int year);

// The budget selector's list: live budgets with their display name.
struct QAnggaranRow
{
    QString idAnggaran;
    int idRefSumberDana = 0;
    int isRevisi = 0;
    QString nama;
};
// draft false: submitted budgets only. Ordered by fund source, newest revision first; "BOS" reads "BOP" when
// the school's bentuk_pendidikan_id is below 5.
QList<QAnggaranRow> QAnggaran(Database& db, int year, bool draft);
