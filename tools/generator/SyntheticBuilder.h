#pragma once

#include "GenRandom.h"
#include "SyntheticModel.h"
#include "SyntheticSchool.h"

#include <QHash>
#include <QStringList>

class Database;

// Decides the whole school in memory from the template's reference rows and the options: identities,
// budgets, items with their months, the cash book month by month, then the money that has to have
// arrived for no balance to go below zero, the plan volumes that cover the spending, and the chained
// month balances.
class SyntheticBuilder
{
public:
    SyntheticBuilder(Database& db, const SyntheticSchoolOptions& options);

    // Reference rows are read from the open file; the result refers to them, so the builder must outlive it.
    synth::School build();

private:
    struct SpendLine
    {
        int item;
        int vol;
        Money amount;
    };
    struct TaxPair
    {
        QString terima;
        QString setor;
        Money amount;
        bool ppn = false, sspd = false, pph21 = false, pph23 = false, pph4 = false;
        bool withNote = false;
    };
    struct SpendPlan
    {
        std::vector<SpendLine> lines;
        std::vector<TaxPair> taxes;
        QString statusBku;
        bool note = false;
        Money total;
        int rows() const { return static_cast<int>(lines.size() + 2 * taxes.size()); }
    };
    // One booking of a month, as a range of ledger rows; dates and times are given once the month is known.
    struct Event
    {
        int firstRow;
        int endRow;
        int note = -1;
        int entry = -1;
    };

    void loadReference();
    QString newId();
    void makeIdentity();
    void makeBudgets();
    void makeItems(int budget, int count, bool withForcedKinds, int teacherItems);
    int pickAccount(int budget, bool honorAllowed, int wantedKind);
    const synth::Activity* pickActivity(int source, bool honor, bool teacher);
    bool activityAllowed(const synth::Activity& a, int source) const;

    void simulate(int budget);
    std::vector<int> monthRowSplit(const synth::Budget& b);
    SpendPlan planSpending(int budget, int month, int maxRows, int forcedItem, bool forceTax);
    void addSpending(int budget, int month, const SpendPlan& plan, bool cash, bool deleted, std::vector<Event>& events);
    void addTransfer(int budget, bool withdrawal, const Money& amount, std::vector<Event>& events);
    void addReceipt(int budget, int month, std::vector<Event>& events);
    void placeEvents(int budget, int month, std::vector<Event>& events);
    int addRow(int budget, int code, const QString& uraian, const Money& saldo);

    void finishPlan(int budget);
    void sizeMoney(int budget);
    void addSlack(int budget, Money amount);
    void chainBalances(int budget);
    void makeFirstVersion();
    // Budget years up to 2020 plan by quarter.
    void foldIntoQuarters();
    void numberVouchers();
    void sortLedger();

    Money bankDelta(const synth::LedgerRow& row) const;
    Money cashDelta(const synth::LedgerRow& row) const;
    int trancheOf(const synth::Budget& b, int month) const;
    QString receiptText(const synth::Budget& b, int month) const;
    QDate monthStart(int month) const { return QDate(m_year, month, 1); }
    QDate monthEnd(int month) const { return monthStart(month).addMonths(1).addDays(-1); }

    Database& m_db;
    SyntheticSchoolOptions m_options;
    int m_year;
    GenRandom m_rng;
    synth::School m_school;

    QList<synth::Activity> m_activities;
    QList<synth::Account> m_accounts;
    QStringList m_regions;
    QHash<int, QString> m_voucherPrefix;

    int m_mainBudget = 1;
    int m_firstVersion = 0;
    int m_shiftMonth = 0;
    int m_nowMonth = 0;
    int m_nowDay = 18;
    int m_noteCounter = 0;
    int m_goodsItem = -1; // items of the main budget that the deleted entries use
    int m_serviceItem = -1;
    Money m_cash; // the cash box of the budget being simulated

    // Per budget: its rows in the ledger vector, the first of the four opening rows of each month, and the
    // receipt rows with their month.
    std::vector<std::pair<int, int>> m_rowRange;
    std::vector<std::array<int, synth::Months + 1>> m_openingRow;
    std::vector<std::vector<std::pair<int, int>>> m_receiptRows;
};
