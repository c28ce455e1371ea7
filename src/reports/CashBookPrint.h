#pragma once

#include "reports/ReportRunner.h"

#include <QString>
#include <QStringList>

class Database;

// The four cash-book reports (the print dialog's "Jenis Report") and their files and captions.
struct CashBookKind
{
    QString kind;  // "Buku Kas Umum", "Buku Kas Pembantu Tunai", "Buku Kas Pembantu Bank", "Buku Pembantu Pajak"
    QString stem;  // "bku", "bku-tunai", "bku-bank", "bku-pajak"
    QString title; // "Cetak Buku Kas Umum", ...
};
const QList<CashBookKind>& cashBookKinds();
// The kind by its dialog text or its stem ("Buku Kas Umum" or "bku"); nullptr when unknown.
const CashBookKind* findCashBookKind(const QString& kindOrStem);

// The cash-book print: fills rpt_bku with the month of the chosen budgets (opening balances and bank interest
// combined per code and text across budgets), then runs the kind's report over it.
class CashBookPrint
{
public:
    static constexpr int MaxBudgets = 6;

    // dataFolder as for ReportRunner (empty: the program's data folder).
    CashBookPrint(Database& db, int budgetYear, QString dataFolder = QString());

    // "delete from rpt_bku", the three fills and the re-sort, in one transaction. Throws on errors.
    void fillReportTable(const QStringList& budgets, int idPeriode);
    // The report name of the kind for the year: stem, and "-" + year after 2019.
    static QString baseName(const CashBookKind& kind, int year);
    // The runner's request: parameters :id_anggaran1..6 and :id_periode, the type rules, "Draft" when the month
    // is still open in a chosen budget.
    ReportRequest request(const QStringList& budgets, int idPeriode, const CashBookKind& kind) const;

    // fillReportTable + ReportRunner::run; an unknown kind, more than six budgets or a failing fill come back as
    // the runner's messages.
    ReportRunResult run(const QStringList& budgets, int idPeriode, const QString& kind);

private:
    Database& m_db;
    int m_year;
    QString m_folder;
};
