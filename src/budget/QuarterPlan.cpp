/*
 * Builds the data of the quarterly plan window from the year file: the budget rows per fund
 * source, their items with the period rows folded into four quarter cells, the totals against the
 * ceiling, and the text and colours of the four quarter panels. QuarterPlan::items and totals both
 * read the period rows through planPeriodRows and map them with quarterOfPeriod, so periods
 * outside 1 .. 4 never reach a quarter. totals still counts those rows in planned. quarterPanels
 * takes those totals and splits the ceiling with quarterShares.
 */
#include "budget/QuarterPlan.h"

#include "db/AppConfig.h"
#include "db/Database.h"
#include "db/Statement.h"

#include <QHash>

int quarterOfPeriod(int idPeriode)
{
    // Any other period, such as 0 or 5, maps to 0, which callers treat as "not a quarter".
    return idPeriode >= 1 && idPeriode <= 4 ? idPeriode : 0;
}

bool quarterSharesApply(int fundSource, int budgetYear)
{
    return fundSource == 1 && budgetYear < 2020;
}

std::array<Money, 4> quarterShares(const Money& ceiling)
{
    std::array<Money, 4> shares;
    // Example: a ceiling of 1,000,000 gives 200,000, 400,000, 200,000 and 200,000. Each share is
    // rounded on its own, so the four need not add up to the ceiling exactly.
    const int percent[4] = {20, 40, 20, 20};
    for (int q = 0; q < 4; ++q)
        shares[q] = ceiling.mulRatio(percent[q], 100, Money::Rounding::HalfEvenToGrid);
    return shares;
}

RowColours quarterRowColours(const PlanItem& item, const PlanBudget& budget)
{
    switch (item.check) {
    case ReferenceCheck::AccountExpired:
        return {QStringLiteral("#CC0005"), QStringLiteral("#FFFFFF")};
    case ReferenceCheck::GoodsReference:
        return {QStringLiteral("#004266"), QStringLiteral("#FFFFFF")};
    case ReferenceCheck::None:
        // Only the grey background is set; the empty foreground keeps the grid's text colour. An
        // item with zero or negative spending keeps the grid's own colours.
        if (budget.isRevisi > 0 && item.penggunaan > Money())
            return {QStringLiteral("#F3F3F3"), QString()};
        break;
    default:
        break;
    }
    // Any other check gives empty colours, which means the grid's own.
    return {};
}

QString QuarterTotals::totalText(const QString& budgetName) const
{
    return QStringLiteral("Total Anggaran %1 :\n Rp. %2").arg(budgetName, ceiling.toDisplay());
}

QString QuarterTotals::remainingText() const
{
    return QStringLiteral("Belum : Rp. ") + remaining().toDisplay();
}

std::array<QuarterPanel, 4> quarterPanels(const PlanBudget& budget, const QuarterTotals& totals, int budgetYear)
{
    static const char* const numerals[4] = {"I", "II", "III", "IV"};
    // The shares are worked out for every source but are only used for source 1 before 2020.
    const std::array<Money, 4> shares = quarterShares(budget.jumlah);
    std::array<QuarterPanel, 4> panels;
    for (int q = 0; q < 4; ++q) {
        QuarterPanel& p = panels[q];
        p.caption = QStringLiteral("TW\n") + QLatin1String(numerals[q]);
        const Money planned = totals.quarters[q];
        switch (budget.source) {
        case 1:
            if (quarterSharesApply(budget.source, budgetYear)) {
                // Example: a share of 400,000 with 450,000 planned shows Belum as share minus
                // planned, -50,000, and sets overShare.
                p.text = QStringLiteral(" Sudah : Rp. ") + planned.toDisplay() + QStringLiteral("\n Belum : Rp. ") +
                         (shares[q] - planned).toDisplay();
                p.overShare = planned > shares[q];
            } else {
                p.text = QStringLiteral(" Rp. ") + planned.toDisplay();
                p.pointSize = 12;
            }
            break;
        case 3:
        case 5:
            p.text = QStringLiteral(" Sudah Dianggarkan  : Rp. ") + planned.toDisplay();
            break;
        case 11:
        case 12:
        case 33:
        case 34:
        case 35:
            p.text = QStringLiteral(" SiLPA  : Rp. ") + planned.toDisplay();
            break;
        // Sources not listed leave the text empty, so the panel shows only its caption.
        default:
            break;
        }
    }
    return panels;
}

int bhpBlock(const QString& bhp)
{
    // The code is trimmed first, so " RBM " still maps to 2; an empty or unknown code falls into
    // block 1.
    const QString code = bhp.trimmed();
    if (code == QLatin1String("RBPG"))
        return 0;
    if (code == QLatin1String("RBM"))
        return 2;
    return 1;
}

QuarterPlan::QuarterPlan(Database& db, int budgetYear, const QString& schoolId)
    : m_db(db), m_year(budgetYear), m_schoolId(schoolId)
{
}

int QuarterPlan::configuredYear()
{
    return planConfiguredYear(m_db, m_year);
}

QList<PlanBudget> QuarterPlan::budgets()
{
    // ?1 is bound once and serves both the outer row and the subquery. The subquery takes the
    // highest is_revisi among the school's live rows of the same source, so a source whose newest
    // row is inactive returns nothing. If several active rows share that highest value, all of
    // them come back, newest first.
    Statement st(m_db, QStringLiteral("select %1 from anggaran a "
                                      "join ref_sumber_dana s on s.id_ref_sumber_dana = a.id_ref_sumber_dana "
                                      "where a.sekolah_id=?1 and a.soft_delete=0 and a.is_aktif=1 and "
                                      "a.is_revisi = (select max(x.is_revisi) from anggaran x where "
                                      "x.soft_delete=0 and x.sekolah_id=?1 and "
                                      "x.id_ref_sumber_dana = a.id_ref_sumber_dana) "
                                      "order by a.id_ref_sumber_dana, a.create_date desc")
                           .arg(planBudgetColumns()));
    st.bind(1, m_schoolId);
    return planBudgetsOf(st, configuredYear(), false);
}

std::optional<PlanBudget> QuarterPlan::budget(const QString& id)
{
    return planBudgetById(m_db, id, configuredYear(), false);
}

QList<PlanItem> QuarterPlan::items(const PlanBudget& budget)
{
    Statement st(m_db, QStringLiteral("select %1, r.jumlah, rk.expired_date is not null, "
                                      "b.id_barang is not null and b.expired_date is not null %2 "
                                      "where r.id_anggaran=?1 and r.soft_delete=0 "
                                      "order by k3.id_kode, r.kode_rekening, r.urutan, r.id_rapbs")
                           .arg(planItemColumns(), planItemTables()));
    st.bind(1, budget.id);

    const QList<PlanPeriodRow> periods = planPeriodRows(m_db, budget.id);
    const QHash<QString, PlanSpent> spent = planSpentByItem(m_db, budget, periods);
    QList<PlanItem> list;
    QHash<QString, qsizetype> index;
    while (st.step()) {
        PlanItem it = planItemOf(st);
        // Columns 30 to 32 are the three expressions the query adds after planItemColumns(): the
        // stored total and the two expiry flags. Account expiry wins over the goods flag.
        it.jumlah = st.money(30);
        it.isSisa = it.keterangan == QLatin1String("sisa");
        // An item missing from the spending hash gets a default-constructed PlanSpent.
        const PlanSpent used = spent.value(it.idRapbs);
        it.penggunaan = used.amount;
        it.volumePenggunaan = used.volume;
        if (st.int64(31) != 0)
            it.check = ReferenceCheck::AccountExpired;
        else if (st.int64(32) != 0)
            it.check = ReferenceCheck::GoodsReference;
        // The index remembers each item's list position, so the period rows below can be added in
        // one pass.
        index.insert(it.idRapbs, list.size());
        list.append(it);
    }
    for (const PlanPeriodRow& row : periods) {
        const int quarter = quarterOfPeriod(row.period);
        const auto at = index.constFind(row.item);
        // Rows of other periods, and rows whose item is not in the list (such as an item with
        // soft_delete set), are skipped.
        if (quarter == 0 || at == index.constEnd())
            continue;
        std::optional<Money>& cell = list[*at].months[quarter - 1];
        // A quarter cell stays empty until its first row arrives; several rows of one quarter add
        // up, so 100,000 and 50,000 give 150,000.
        cell = cell.value_or(Money()) + row.jumlah;
    }
    return list;
}

QuarterTotals QuarterPlan::totals(const PlanBudget& budget)
{
    QuarterTotals t;
    t.ceiling = budget.jumlah;
    for (const PlanPeriodRow& row : planPeriodRows(m_db, budget.id)) {
        // planned counts every row, but the quarters only count rows of periods 1 .. 4, so the
        // four quarters can sum to less than planned.
        t.planned += row.jumlah;
        if (const int quarter = quarterOfPeriod(row.period))
            t.quarters[quarter - 1] += row.jumlah;
    }
    return t;
}

BlockComparison QuarterPlan::blocks(const PlanBudget& budget)
{
    // The account argument is ignored; only the bhp code decides the block.
    return compareBlocks(m_db, budget, [](const QString&, const QString& bhp) { return bhpBlock(bhp); });
}
