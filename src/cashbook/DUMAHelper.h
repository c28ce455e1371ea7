#pragma once

#include "core/Money.h"

#include <QDate>
#include <QDateTime>
#include <QString>

class Database;

// Running balances over a range of the cash book.
struct TBalanceSummary
{
    Money saldo;
    Money saldo_reg;
    Money saldo_silpa;
    Money saldo_tunai;
    Money saldo_nontunai;
    Money saldo_tunai_reg;
    Money saldo_nontunai_reg;
    Money saldo_tunai_silpa;
    Money saldo_nontunai_silpa;
    Money total_tr_bank;
    Money total_tr_tunai;
    QDateTime tanggal_terakhir;
};

struct TSpendingTotals
{
    Money belanja;
    Money belanja_tunai;
    Money belanja_nontunai;
    Money pajak;
    Money pajak_tunai;
    Money pajak_nontunai;
};

struct TBudgetInfo
{
    QString id_anggaran;
    QString kode;
    QString nama;
    Money jumlah;
    int id_ref_sumber_dana = 0;
    int status_pengesahan = 0; // 1 draft, 2 submitted, 3 approved, 4 rejected
    QString alasan_penolakan;
    int is_revisi = 0;
};

// The cash book's shared routines: ledger queries, balances of a period, of a day, of the year and of
// the spending, the newest budget of a fund source, and the re-chaining of month balances. They work on
// the open year file for the session's budget year; updaterId is the logged-in user written on rows.
class DUMAHelper
{
public:
    DUMAHelper(Database& db, int budgetYear, QString updaterId);

    // The ledger SQL: parameters :id_anggaran, :tanggal_start, :tanggal_end (dates, half-open range).
    static QString BuildLedgerQuery();
    // Spending rows with their tax: parameter :id_anggaran.
    static QString BuildSpendingTaxQuery();

    // mode 1 the whole month, 2 up to and including the day, 3 the rest of the month after the day,
    // anything else the days before the day.
    TBalanceSummary PeriodBalance(const QString& idAnggaran, int year, int month, int day, int mode);
    // From the first of the month up to, not including, the day; with the money that left bank and cash.
    TBalanceSummary BalanceBeforeDay(const QString& idAnggaran, int year, int month, int day);
    // Day of the month of the first cash deposit after the day in that month; 1 when there is none.
    int NextCashDepositDay(const QString& idAnggaran, int year, int month, int day);
    TBalanceSummary YearBalance(const QString& idAnggaran);
    TSpendingTotals SpendingTotals(const QString& idAnggaran);
    // Leaves info unchanged and returns false when the source has no active budget.
    bool LatestBudgetOfSource(int idRefSumberDana, bool onlyNotRejected, TBudgetInfo& info);
    // Rewrites opening rows and balances of every activated month of the budget, in order.
    void CarryPeriodBalances(const QString& idAnggaran, int idRefSumberDana);
    void UpsertOpeningRow(const QString& idAnggaran, int code, const QString& isoDate, const QString& monthName,
                          const Money& amount, const QString& placeWord, const QString& yearText);

    QString BudgetYear() const { return QString::number(m_year); }
    int BudgetYearInt() const { return m_year; }
    // "BOS" before 2023, "BOSP" from then on.
    QString FundLabel() const;

    static QDate ParseIsoDate(const QString& text);
    // The periodeId of the first element whose tahun equals the year; empty on no match or bad JSON.
    static QString PeriodIdForYear(const QString& jsonText, const QString& yearText);
    static bool isSilpaSource(int idRefSumberDana) { return idRefSumberDana >= 31; }
    // 81..83 -> 1, ..., 90..92 -> 4; any other value maps to itself.
    static int quarterOf(int idPeriode);

private:
    TBalanceSummary runningBalance(const QString& idAnggaran, const QString& start, const QString& end,
                                   bool withTransfers);

    Database& m_db;
    int m_year;
    QString m_updaterId;
};
