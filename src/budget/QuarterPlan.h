#pragma once

#include "budget/SpendingPlan.h"
#include "core/Money.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class Database;

// The plan of budget years up to 2020, which spread items over four quarters (id_periode 1 .. 4) instead of
// months. Deleting, reordering and correcting a rejected paper work as in the monthly plan: the window calls
// SpendingPlan for them.

// The quarter of a period row (1 .. 4), or 0 for any other period.
int quarterOfPeriod(int idPeriode);

// BOS Reguler before 2020 shares its ceiling over the quarters: 20 %, 40 %, 20 %, 20 %.
bool quarterSharesApply(int fundSource, int budgetYear);
std::array<Money, 4> quarterShares(const Money& ceiling);

// The colours of a plan row as names ("#CC0005"); empty: the grid's own.
struct RowColours
{
    QString background;
    QString foreground;
};
// Account expired: red, white text; goods reference expired: dark blue, white text; in a shifted or revised
// budget an unmarked item with spending: light grey. In every approval state.
RowColours quarterRowColours(const PlanItem& item, const PlanBudget& budget);

// The totals of one budget row.
struct QuarterTotals
{
    Money ceiling;                 // jumlah of the budget row
    Money planned;                 // every live period row of every live item
    std::array<Money, 4> quarters; // the live period rows of periods 1 .. 4
    Money remaining() const { return ceiling - planned; }
    // pInfoTotal: "Total Anggaran <name> :\n Rp. 1.000"
    QString totalText(const QString& budgetName) const;
    // pInfoTotalBelum: "Belum : Rp. 1.000", negative when the plan exceeds the ceiling
    QString remainingText() const;
};

// One of the four quarter panels.
struct QuarterPanel
{
    QString caption;        // "TW\nI" .. "TW\nIV"
    QString text;           // empty for a source without quarter panels
    bool overShare = false; // red text: BOS Reguler before 2020 planned more than the quarter's share
    int pointSize = 0;      // 12 for BOS Reguler 2020; 0 the panel's own
};
std::array<QuarterPanel, 4> quarterPanels(const PlanBudget& budget, const QuarterTotals& totals, int budgetYear);

// The block of an account by its `bhp`: "RBPG" 0 ("5.2.1"), "RBM" 2 ("5.2.3"), anything else 1 ("5.2.2").
int bhpBlock(const QString& bhp);

// The quarterly plan window's data work on one year file.
class QuarterPlan
{
public:
    static inline const QStringList BlockCaptions{QStringLiteral("5.2.1"), QStringLiteral("5.2.2"),
                                                  QStringLiteral("5.2.3")};

    QuarterPlan(Database& db, int budgetYear, const QString& schoolId);

    // One row per fund source of the school: its newest live row, when that row is active; ordered by source.
    // Names without the "BOSP" renaming.
    QList<PlanBudget> budgets();
    // Any budget row by id.
    std::optional<PlanBudget> budget(const QString& id);

    // Every live item of the budget row, with or without period rows: `jumlah` is the stored item total,
    // months[0..3] the quarters (empty where no live row), penggunaan what the cash book spent; checks are only
    // AccountExpired and GoodsReference (an expired goods reference), spent or not. Ordered by activity, account
    // and sequence number.
    QList<PlanItem> items(const PlanBudget& budget);
    QuarterTotals totals(const PlanBudget& budget);
    // Captions BlockCaptions; colours as in the monthly plan.
    BlockComparison blocks(const PlanBudget& budget);

private:
    int configuredYear();

    Database& m_db;
    int m_year;
    QString m_schoolId;
};
