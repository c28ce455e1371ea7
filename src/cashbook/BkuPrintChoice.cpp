/*
 * Builds the cash-book print dialog's six budget boxes from the year's approved budgets and lists
 * the months the dialog may print for the checked boxes. BkuPrintChoice builds its boxes once, in
 * the constructor. setChecked accepts only the tags of enabled boxes. checkedBudgets maps the
 * checked tags back to budget ids in box order. months() hands those ids and the draft flag to
 * printMonths, which queries aktivasi_bku again on each call.
 */
#include "cashbook/BkuPrintChoice.h"

#include "cashbook/DUMAHelper.h"
#include "cashbook/MonthActivation.h"
#include "db/Statement.h"

#include <QDate>

#include <algorithm>

namespace {

// The months query has exactly six id placeholders; ids beyond the sixth are dropped.
constexpr int MaxBudgets = 6;

// The print dialog shows one box for both sources of a pair.
int boxTagOf(int idRefSumberDana)
{
    // Example: a budget of source 35 lands in box 34, and one of source 12 in box 11; every other
    // source keeps its own number as the tag.
    switch (idRefSumberDana) {
    case 12:
        return 11;
    case 35:
        return 34;
    default:
        return idRefSumberDana;
    }
}

// Returns the highest activated month id above 80, or 0 when the budget has none, so one budget
// without an activated month makes printMonths return nothing.
int lastActivated(Database& db, const QString& idAnggaran)
{
    Statement st(db, QStringLiteral("select ifnull(max(id_periode),0) from aktivasi_bku where id_anggaran=?1 and "
                                    "id_periode>80 and soft_delete=0"));
    st.bind(1, idAnggaran);
    return st.step() ? st.integer(0) : 0;
}

} // namespace

QList<PrintBudgetBox> printBudgetBoxes(Database& db, int budgetYear)
{
    const QString label = DUMAHelper(db, budgetYear, QString()).FundLabel();
    const struct
    {
        const char* caption;
        int tag;
    } layout[] = {
        {"BOS Reguler", 1},        {"Afirmasi / Kinerja", 11},
        {"SiLPA BOS Reguler", 33}, {"SiLPA Afirmasi / Kinerja", 34},
        {"BOS Daerah", 3},         {"Lainnya", 5},
    };
    QList<PrintBudgetBox> boxes;
    // Example: from 2023 on, FundLabel gives "BOSP", so "BOS Daerah" is shown as "BOSP Daerah".
    for (const auto& l : layout)
        boxes.append({QString::fromUtf8(l.caption).replace(QStringLiteral("BOS"), label), l.tag, false, QString()});
    // By fund source: of a pair, the higher source (Kinerja, SiLPA Kinerja) takes the box when both exist.
    for (const MonthBudget& b : approvedBudgets(db, budgetYear)) {
        // Each budget is written into every box whose tag matches. When both sources of a pair are
        // approved, the one that comes later in approvedBudgets' order keeps the box's idAnggaran.
        for (PrintBudgetBox& box : boxes) {
            if (box.tag == boxTagOf(b.idRefSumberDana)) {
                box.enabled = true;
                box.idAnggaran = b.idAnggaran;
            }
        }
    }
    return boxes;
}

QList<PrintMonth> printMonths(Database& db, int budgetYear, const QStringList& idAnggaran, bool draft)
{
    // Empty and repeated ids are skipped and only the first six are kept, in their given order.
    QStringList ids;
    for (const QString& id : idAnggaran)
        if (!id.isEmpty() && !ids.contains(id) && ids.size() < MaxBudgets)
            ids << id;
    if (ids.isEmpty())
        return {};
    // Starts at 92, the last month id, and falls to the earliest last-activated month among the
    // budgets; a 0 from any budget ends with no months.
    int upTo = 92;
    for (const QString& id : ids)
        upTo = std::min(upTo, lastActivated(db, id));
    if (upTo == 0)
        return {};

    // Per month: how many of the budgets have it, and whether any has it open in its own closing column.
    Statement st(db, QStringLiteral("select b.id_periode, ifnull(p.periode,''), count(distinct b.id_anggaran), "
                                    "max(case when a.id_ref_sumber_dana>=31 then b.saldo_akhir_bank_sisa is null "
                                    "else b.saldo_akhir_bank is null end) "
                                    "from aktivasi_bku b join anggaran a on a.id_anggaran=b.id_anggaran "
                                    "left join ref_periode p on p.id_periode=b.id_periode "
                                    "where b.id_anggaran in (:id_anggaran1, :id_anggaran2, :id_anggaran3, "
                                    ":id_anggaran4, :id_anggaran5, :id_anggaran6) "
                                    "and b.id_periode>80 and b.id_periode<=:upto and b.soft_delete=0 "
                                    "group by b.id_periode, p.periode order by b.id_periode"));
    // Every placeholder must be bound, so those past the chosen budgets get an empty string.
    for (int i = 0; i < MaxBudgets; ++i) {
        const QByteArray name = ":id_anggaran" + QByteArray::number(i + 1);
        st.bind(name.constData(), i < ids.size() ? ids[i] : QString());
    }
    st.bind(":upto", upTo);
    QList<PrintMonth> months;
    while (st.step()) {
        // A budget without the month has not closed it either.
        const bool final = st.integer(2) == ids.size() && st.integer(3) == 0;
        if (!draft && !final)
            continue;
        PrintMonth m;
        m.idPeriode = st.integer(0);
        m.periode = st.text(1);
        m.status = final ? QStringLiteral("Final") : QStringLiteral("Draft");
        // Month ids 81..92 stand for January..December, so the month is idPeriode − 80; the last
        // day is the next month's first day minus one, e.g. 28 or 29 for February.
        const QDate first(budgetYear, m.idPeriode - 80, 1);
        m.firstDay = first.toString(Qt::ISODate);
        m.lastDay = first.addMonths(1).addDays(-1).toString(Qt::ISODate);
        months.append(m);
    }
    return months;
}

QStringList printReportKinds()
{
    return {QStringLiteral("Buku Kas Umum"), QStringLiteral("Buku Kas Pembantu Tunai"),
            QStringLiteral("Buku Kas Pembantu Bank"), QStringLiteral("Buku Pembantu Pajak")};
}

BkuPrintChoice::BkuPrintChoice(Database& db, int budgetYear)
    : m_db(db), m_year(budgetYear), m_boxes(printBudgetBoxes(db, budgetYear))
{
}

void BkuPrintChoice::setChecked(int tag, bool checked)
{
    const auto box =
        std::find_if(m_boxes.cbegin(), m_boxes.cend(), [&](const PrintBudgetBox& b) { return b.tag == tag; });
    if (box == m_boxes.cend() || !box->enabled)
        return;
    // Removing the tag first keeps it from being listed twice when it is checked again.
    m_checked.removeAll(tag);
    if (checked)
        m_checked.append(tag);
}

bool BkuPrintChoice::isChecked(int tag) const
{
    return m_checked.contains(tag);
}

QStringList BkuPrintChoice::checkedBudgets() const
{
    QStringList ids;
    for (const PrintBudgetBox& b : m_boxes)
        if (m_checked.contains(b.tag))
            ids << b.idAnggaran;
    return ids;
}

QList<PrintMonth> BkuPrintChoice::months() const
{
    return printMonths(m_db, m_year, checkedBudgets(), m_draft);
}
