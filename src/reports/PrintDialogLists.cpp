/*
 * Builds the choice lists of the report print dialogs from one year file: budgets by fund source
 * and approval state, and periods made of months coded 81..92 (January..December). liveBudgets and
 * currentBudgets read the anggaran table, activeMonths reads one budget's cash-book activations,
 * and spanStatus turns those months into "Final", "Draft" or no offer for quarters, half-years and
 * tranches. Each list is queried afresh on every call, and the year given at construction decides
 * the fund label, the budget names, the tranche spans and the dates of each period.
 */
#include "reports/PrintDialogLists.h"

#include "core/BudgetName.h"
#include "db/AppConfig.h"
#include "db/Statement.h"

#include <QDate>

#include <algorithm>

namespace {

// Status texts a period carries; "Draft" is also the watermark the report prints.
const QString Final = QStringLiteral("Final");
const QString Draft = QStringLiteral("Draft");

// A period made of the months first..last (81..92).
struct MonthSpan
{
    int id;
    const char* name;
    int first;
    int last;
};

// Month codes are 80 plus the calendar month, so Triwulan 2 = 84..86 is April to June; the spans
// of each array follow one another without gaps and together cover 81..92.
constexpr MonthSpan Quarters[] = {
    {1, "Triwulan 1", 81, 83}, {2, "Triwulan 2", 84, 86}, {3, "Triwulan 3", 87, 89}, {4, "Triwulan 4", 90, 92}};
constexpr MonthSpan HalfYears[] = {{1, "Semester 1", 81, 86}, {2, "Semester 2", 87, 92}};
// Before 2023 the three tranches last 3, 5 and 4 months. Their ids are 11..13, not the 1..4 of
// quarters and half-years.
constexpr MonthSpan Tranches[] = {{11, "Tahap 1", 81, 83}, {12, "Tahap 2", 84, 88}, {13, "Tahap 3", 89, 92}};
// From 2023 the regular fund is paid in two tranches.
constexpr MonthSpan TranchesFrom2023[] = {{11, "Tahap 1", 81, 86}, {12, "Tahap 2", 87, 92}};

// Indexed by period code minus 81, so 81 is "Januari" and 92 "Desember".
const char* const MonthNames[] = {"Januari", "Februari", "Maret",     "April",   "Mei",      "Juni",
                                  "Juli",    "Agustus",  "September", "Oktober", "November", "Desember"};

QDate firstDayOf(int year, int idPeriode)
{
    // The period code minus 80 is the month, e.g. 82 is February; a code outside 81..92 gives an
    // invalid date.
    return QDate(year, idPeriode - 80, 1);
}

QDate lastDayOf(int year, int idPeriode)
{
    // Goes one month forward and one day back, e.g. 82 in 2024 gives 2024-03-01 minus a day =
    // 2024-02-29, so leap years need no special case.
    return firstDayOf(year, idPeriode).addMonths(1).addDays(-1);
}

// Calendar bounds of a span as ISO text: Semester 2 (87..92) of 2024 gives 2024-07-01 to
// 2024-12-31, with an empty status meaning no watermark.
PrintPeriod periodOf(int year, int id, const QString& name, int firstMonth, int lastMonth, const QString& status)
{
    PrintPeriod p;
    p.idPeriode = id;
    p.periode = name;
    p.status = status;
    p.firstDay = firstDayOf(year, firstMonth).toString(Qt::ISODate);
    p.lastDay = lastDayOf(year, lastMonth).toString(Qt::ISODate);
    return p;
}

} // namespace

// The budget year is read from the stored configuration; the second constructor takes it directly
// and skips that read.
PrintDialogLists::PrintDialogLists(Database& db) : PrintDialogLists(db, readConfig(db, ConfigKey::BudgetYear).toInt())
{
}

PrintDialogLists::PrintDialogLists(Database& db, int budgetYear) : m_db(db), m_year(budgetYear) {}

QString PrintDialogLists::fundLabel() const
{
    return m_year < 2023 ? QStringLiteral("BOS") : QStringLiteral("BOSP");
}

QString PrintDialogLists::budgetName(const QString& sourceName, int isRevisi) const
{
    // The print dialogs keep the fund source's own name; only their captions follow the year's fund label.
    return planBudgetBaseName(sourceName, isRevisi, m_year);
}

QList<PrintDialogLists::LiveBudget> PrintDialogLists::liveBudgets() const
{
    // The two "is not null" columns come back as 0 or 1 and are read below as submitted and
    // approved; the inner join on mst_sekolah leaves out budgets whose school row is absent.
    Statement st(m_db, QStringLiteral("select a.id_anggaran, a.id_ref_sumber_dana, a.is_revisi, s.nama_sumber_dana, "
                                      "a.jumlah, m.bentuk_pendidikan_id, a.tanggal_pengajuan is not null, "
                                      "a.tanggal_pengesahan is not null "
                                      "from anggaran a "
                                      "join ref_sumber_dana s on s.id_ref_sumber_dana = a.id_ref_sumber_dana "
                                      "join mst_sekolah m on m.sekolah_id = a.sekolah_id "
                                      "where a.soft_delete = 0 "
                                      "order by a.id_ref_sumber_dana, a.is_revisi desc, a.id_anggaran"));
    QList<LiveBudget> list;
    while (st.step()) {
        LiveBudget b;
        b.budget.idAnggaran = st.text(0);
        b.budget.idRefSumberDana = st.integer(1);
        b.budget.isRevisi = st.integer(2);
        // The name is built first so that the BOP swap below works on the text budgetName returns.
        b.budget.nama = budgetName(st.text(3), b.budget.isRevisi);
        // Schools below primary level are funded by BOP, not BOS.
        if (st.integer(5) < 5)
            b.budget.nama.replace(QLatin1String("BOS"), QLatin1String("BOP"));
        // A null amount becomes a default Money instead of being read as a number.
        b.budget.jumlah = st.isNull(4) ? Money() : st.money(4);
        b.submitted = st.integer(6) != 0;
        b.approved = st.integer(7) != 0;
        list.append(b);
    }
    return list;
}

QList<DumaSourceRow> PrintDialogLists::dumaRows(bool withUnapproved) const
{
    // Fixed rows with their fund source ids; a live budget of any other source, such as 11 or 12,
    // appears in no row.
    QList<DumaSourceRow> rows{{QStringLiteral("BOS Reguler"), {1}, {}},
                              {QStringLiteral("BOS Daerah"), {3}, {}},
                              {QStringLiteral("Lainnya"), {5}, {}},
                              {QStringLiteral("SiLPA BOS Reguler"), {33, 34, 35}, {}}};
    const QList<LiveBudget> live = liveBudgets();
    for (DumaSourceRow& row : rows) {
        // Only the caption follows the year: from 2023 "SiLPA BOS Reguler" reads "SiLPA BOSP
        // Reguler", while budget names keep their own text.
        row.caption.replace(QLatin1String("BOS"), fundLabel());
        for (const LiveBudget& b : live)
            if (row.sources.contains(b.budget.idRefSumberDana) && (withUnapproved || b.approved))
                row.budgets.append(b.budget);
        // The SiLPA row mixes three sources; its newest revisions still come first.
        std::stable_sort(row.budgets.begin(), row.budgets.end(),
                         [](const PrintBudget& a, const PrintBudget& b) { return a.isRevisi > b.isRevisi; });
    }
    return rows;
}

QList<PrintBudget> PrintDialogLists::dumaMonthBudgets(bool draft) const
{
    QList<PrintBudget> list;
    // With draft every live budget is kept; otherwise only those with a submission date.
    for (const LiveBudget& b : liveBudgets())
        if (draft || b.submitted)
            list.append(b.budget);
    return list;
}

QList<PrintOption> PrintDialogLists::monthOptions()
{
    QList<PrintOption> months;
    for (int i = 0; i < 12; ++i)
        months.append({QString::fromLatin1(MonthNames[i]), 81 + i});
    return months;
}

QList<PrintBudget> PrintDialogLists::currentBudgets() const
{
    // Only active, submitted, approved and not rejected rows are read, ordered so that each
    // source's current version comes first: highest revision, then latest approval.
    Statement st(m_db, QStringLiteral("select a.id_anggaran, a.id_ref_sumber_dana, a.is_revisi, s.nama_sumber_dana, "
                                      "a.jumlah, a.tanggal_pengesahan "
                                      "from anggaran a "
                                      "join ref_sumber_dana s on s.id_ref_sumber_dana = a.id_ref_sumber_dana "
                                      "where a.soft_delete = 0 and a.is_aktif = 1 and a.tanggal_pengajuan is not null "
                                      "and a.tanggal_pengesahan is not null and ifnull(a.alasan_penolakan, '') = '' "
                                      "order by a.id_ref_sumber_dana, a.is_revisi desc, a.tanggal_pengesahan desc, "
                                      "a.id_anggaran"));
    QList<PrintBudget> list;
    // source starts at -1 so the first row read always opens a group.
    int source = -1;
    int revision = 0;
    QString approvedOn;
    while (st.step()) {
        const int s = st.integer(1);
        const int r = st.integer(2);
        const QString on = st.text(5);
        // The first row of a source is its current revision; rows approved at the same moment stay with it.
        if (s == source && (r != revision || on != approvedOn))
            continue;
        // Example: source 1 with rows (rev 2, approved T), (rev 2, T), (rev 1, …) keeps the first
        // two; the first row of the next source opens a new group.
        source = s;
        revision = r;
        approvedOn = on;
        PrintBudget b;
        b.idAnggaran = st.text(0);
        b.idRefSumberDana = s;
        b.isRevisi = r;
        // These names do not get the BOP replacement that liveBudgets applies.
        b.nama = budgetName(st.text(3), r);
        b.jumlah = st.isNull(4) ? Money() : st.money(4);
        list.append(b);
    }
    return list;
}

QMap<int, PrintDialogLists::ActiveMonth> PrintDialogLists::activeMonths(const QString& idAnggaran) const
{
    // A carried-over (SiLPA) budget closes its months in the _sisa columns.
    Statement st(m_db, QStringLiteral("select b.id_periode, b.tanggal_aktivasi, ifnull(b.tanggal_finish, ''), "
                                      "case when a.id_ref_sumber_dana < 30 then b.saldo_akhir_bank "
                                      "else b.saldo_akhir_bank_sisa end is not null "
                                      "from aktivasi_bku b join anggaran a on a.id_anggaran = b.id_anggaran "
                                      "where b.id_anggaran = ?1 and b.id_periode > 80 and b.id_periode <= 92 "
                                      "and b.soft_delete = 0 order by b.id_periode"));
    st.bind(1, idAnggaran);
    QMap<int, ActiveMonth> months;
    // Keyed by month code; a second row for the same month replaces the first, and a null
    // tanggal_finish arrives as empty text.
    while (st.step())
        months.insert(st.integer(0), {st.text(1), st.text(2), st.integer(3) != 0});
    return months;
}

int PrintDialogLists::highestMonthOfCurrentBudgets(const QList<int>& sources) const
{
    // Stays 0 when no current budget of the given sources has an activated month.
    int highest = 0;
    for (const PrintBudget& b : currentBudgets()) {
        if (!sources.contains(b.idRefSumberDana))
            continue;
        const QMap<int, ActiveMonth> months = activeMonths(b.idAnggaran);
        if (!months.isEmpty())
            highest = std::max(highest, months.lastKey());
    }
    return highest;
}

namespace {

// "Final" when every month of the span is activated and its last month closed, "Draft" when some month is
// activated and drafts are allowed, empty when the span is not offered.
template <typename Months> QString spanStatus(const Months& months, const MonthSpan& span, bool draft)
{
    // "Final" needs every month activated but checks the closing balance of the last month only.
    // Example: Triwulan 2 (84..86) with 84 and 85 activated gives "Draft" when draft is true and
    // no period otherwise.
    int activated = 0;
    for (int m = span.first; m <= span.last; ++m)
        activated += months.contains(m) ? 1 : 0;
    if (activated == span.last - span.first + 1 && months.value(span.last).closed)
        return Final;
    if (activated > 0 && draft)
        return Draft;
    return {};
}

} // namespace

QList<PrintPeriod> PrintDialogLists::bkuPeriods(int reportCode, const QString& idAnggaran, bool draft) const
{
    QList<PrintPeriod> list;
    if (reportCode == BkuReportCode::Realisation) {
        // Sources 1, 11, 12 and the SiLPA sources 33..35; the chosen budget plays no part here.
        const int highest = highestMonthOfCurrentBudgets({1, 11, 12, 33, 34, 35});
        // 0 means no month is activated, so no period is offered.
        if (highest <= 80)
            return list;
        // Rounds the reached months up to whole half-years: highest 83 gives (3+5)/6 = 1, Semester
        // 1 only; 87 gives (7+5)/6 = 2, both semesters.
        const int half = (highest - 80 + 5) / 6;
        // The status stays empty, so these periods print without a watermark.
        for (const MonthSpan& s : HalfYears)
            if (s.id <= half)
                list.append(periodOf(m_year, s.id, QString::fromLatin1(s.name), s.first, s.last, QString()));
        return list;
    }
    // Every other code needs a budget; with none chosen the list is empty.
    if (idAnggaran.isEmpty())
        return list;
    const QMap<int, ActiveMonth> months = activeMonths(idAnggaran);
    if (reportCode == BkuReportCode::Sptjm) {
        for (const MonthSpan& s : HalfYears) {
            const QString status = spanStatus(months, s, draft);
            if (!status.isEmpty())
                list.append(periodOf(m_year, s.id, QString::fromLatin1(s.name), s.first, s.last, status));
        }
        return list;
    }
    // Codes 11..13, and any code not handled above, list each activated month. Its bounds come
    // from the activation and finish dates, not the calendar, so an unfinished month has an empty
    // last day.
    for (auto it = months.cbegin(); it != months.cend(); ++it) {
        // Without draft, months whose closing balance is unset are left out.
        if (!draft && !it->closed)
            continue;
        PrintPeriod p;
        p.idPeriode = it.key();
        // activeMonths only returns keys 81..92, so the index stays within the twelve names.
        p.periode = QString::fromLatin1(MonthNames[it.key() - 81]);
        p.status = it->closed ? Final : Draft;
        p.firstDay = it->start;
        p.lastDay = it->finish;
        list.append(p);
    }
    return list;
}

QList<PrintOption> PrintDialogLists::periodKinds()
{
    return {{QStringLiteral("Semester"), PeriodKind::HalfYear},
            {QStringLiteral("Tahap"), PeriodKind::Tranche},
            {QStringLiteral("Triwulan"), PeriodKind::Quarter},
            {QStringLiteral("Bulan"), PeriodKind::Month}};
}

QList<PrintPeriod> PrintDialogLists::realisasiPeriods(const QString& idAnggaran, bool draft, int kind) const
{
    QList<PrintPeriod> list;
    if (idAnggaran.isEmpty())
        return list;
    const QMap<int, ActiveMonth> months = activeMonths(idAnggaran);
    // Month periods use calendar bounds through periodOf, unlike bkuPeriods, which uses the
    // activation dates.
    if (kind == PeriodKind::Month) {
        for (auto it = months.cbegin(); it != months.cend(); ++it)
            if (draft || it->closed)
                list.append(periodOf(m_year, it.key(), QString::fromLatin1(MonthNames[it.key() - 81]), it.key(),
                                     it.key(), it->closed ? Final : Draft));
        return list;
    }
    QList<MonthSpan> spans;
    switch (kind) {
    case PeriodKind::Quarter:
        spans = {std::begin(Quarters), std::end(Quarters)};
        break;
    case PeriodKind::Tranche:
        // From 2023 the tranche list holds two six-month tranches, covering the same months as the
        // half-years but with ids 11 and 12.
        if (m_year >= 2023)
            spans = {std::begin(TranchesFrom2023), std::end(TranchesFrom2023)};
        else
            spans = {std::begin(Tranches), std::end(Tranches)};
        break;
    // Any kind other than Quarter, Tranche or Month, including HalfYear, lists the two half-years.
    default:
        spans = {std::begin(HalfYears), std::end(HalfYears)};
        break;
    }
    for (const MonthSpan& s : spans) {
        const QString status = spanStatus(months, s, draft);
        if (!status.isEmpty())
            list.append(periodOf(m_year, s.id, QString::fromLatin1(s.name), s.first, s.last, status));
    }
    return list;
}
