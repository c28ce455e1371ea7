/*
 * Reads and edits a school's spending plan in the local database: budget rows (anggaran), their
 * items (rapbs), the items' month rows (rapbs_periode) and the spending booked against those month
 * rows in kas_umum. Free functions hold the shared column lists and row readers, so their column
 * order and the readers' indexes must change together. SpendingPlan holds the database and the
 * session year and uses these functions to list budgets, list items with totals, spending and
 * reference checks, and compare account blocks between a budget row and its predecessor. Each edit
 * opens a transaction, re-reads the item, asks for a refusal, and only then writes and commits.
 */
#include "budget/SpendingPlan.h"

#include "core/DUMADBUtils.h"
#include "db/AppConfig.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/Transaction.h"

namespace {

using Result = WorkPaperOutcome::Result;

// The cash-book codes of spending.
constexpr const char* SpendingCodes = "4,24,15,35";

} // namespace

// Column order is fixed: planBudgetOf reads indexes 0 to 10 in this order. The ifnull wrappers
// turn missing dates and reasons into empty text, which approvalStateOf treats as "not set".
QString planBudgetColumns()
{
    return QStringLiteral("a.id_anggaran, s.kode, s.nama_sumber_dana, a.jumlah, a.id_ref_sumber_dana, "
                          "ifnull(a.tanggal_pengajuan,''), ifnull(a.tanggal_pengesahan,''), "
                          "ifnull(a.alasan_penolakan,''), a.is_revisi, a.sisa_anggaran, ifnull(a.updater_id,'') ");
}

// Reads one row laid out by planBudgetColumns; the statement must already be stepped onto that
// row.
PlanBudget planBudgetOf(Statement& st, int year, bool bospNames)
{
    PlanBudget b;
    b.id = st.text(0);
    b.kode = st.text(1);
    // isRevisi is read before the name because both name builders take it.
    b.isRevisi = st.integer(8);
    b.nama =
        bospNames ? planBudgetName(st.text(2), b.isRevisi, year) : planBudgetBaseName(st.text(2), b.isRevisi, year);
    b.jumlah = st.money(3);
    b.source = st.integer(4);
    b.rejection = st.text(7);
    b.state = approvalStateOf(st.text(5), st.text(6), b.rejection);
    b.sisaAnggaran = st.money(9);
    b.updaterId = st.text(10);
    return b;
}

// Checks run in order, so a rejection reason wins over any dates. For example, a submitted date
// with an empty approved date gives Submitted, and both dates set gives Approved. An approved date
// with no submitted date gives Unknown.
ApprovalState approvalStateOf(const QString& submittedOn, const QString& approvedOn, const QString& rejection)
{
    if (!rejection.isEmpty())
        return ApprovalState::Rejected;
    if (submittedOn.isEmpty() && approvedOn.isEmpty())
        return ApprovalState::Draft;
    if (approvedOn.isEmpty())
        return ApprovalState::Submitted;
    if (!submittedOn.isEmpty())
        return ApprovalState::Approved;
    return ApprovalState::Unknown; // approved without having been submitted
}

QString approvalColour(ApprovalState state)
{
    // Unknown, and any value not listed, falls through to white.
    switch (state) {
    case ApprovalState::Draft:
        return QStringLiteral("#E1FFE1");
    case ApprovalState::Submitted:
        return QStringLiteral("#FFF4F4");
    case ApprovalState::Approved:
        return QStringLiteral("#F4F9FF");
    case ApprovalState::Rejected:
        return QStringLiteral("#D6BFFF");
    case ApprovalState::Unknown:
        break;
    }
    return QStringLiteral("#FFFFFF");
}

QString BlockComparison::colour(int block) const
{
    // Gives one of two colours, depending on whether the block at this index differs.
    return differs(block) ? QStringLiteral("#FFC1C2") : QStringLiteral("#E3F2FC");
}

int accountBlock(const QString& kodeRekening)
{
    const QString head = kodeRekening.left(6);
    if (head == QLatin1String("5.1.02"))
        return 0;
    if (head == QLatin1String("5.2.05"))
        return 2;
    return 1;
}

SpendingPlan::SpendingPlan(Database& db, int budgetYear) : m_db(db), m_year(budgetYear) {}

// Live month rows of the live items of one budget row. An empty onlyItem means every item. The ?2
// filter is added to the SQL only when an item is given, so parameter 2 is bound only then.
QList<PlanPeriodRow> planPeriodRows(Database& db, const QString& budgetId, const QString& onlyItem)
{
    Statement st(db, QStringLiteral("select rp.id_rapbs, rp.id_periode, rp.jumlah, rp.id_rapbs_periode, "
                                    "ifnull(rp.updater_id,'') from rapbs_periode rp "
                                    "join rapbs r on rp.id_rapbs = r.id_rapbs "
                                    "where r.id_anggaran=?1 and r.soft_delete=0 and rp.soft_delete=0 %1")
                          .arg(onlyItem.isEmpty() ? QString() : QStringLiteral("and rp.id_rapbs = ?2")));
    st.bind(1, budgetId);
    if (!onlyItem.isEmpty())
        st.bind(2, onlyItem);
    QList<PlanPeriodRow> rows;
    while (st.step())
        rows.append({st.text(0), st.integer(1), st.money(2), st.text(3), st.text(4)});
    return rows;
}

// Reads the configured budget year after trimming spaces, so " 2024 " gives 2024. Empty or
// non-numeric text falls back to the session year.
int planConfiguredYear(Database& db, int sessionYear)
{
    bool ok = false;
    const int year = readConfig(db, ConfigKey::BudgetYear).trimmed().toInt(&ok);
    return ok ? year : sessionYear;
}

QList<PlanBudget> planBudgetsOf(Statement& st, int year, bool bospNames)
{
    // Only neighbouring rows are compared, so the query must order by source. With create_date
    // descending, the first row kept for each source is the newest.
    QList<PlanBudget> list;
    while (st.step()) {
        PlanBudget b = planBudgetOf(st, year, bospNames);
        // two live rows of one level would be a broken file; show the newest once
        if (!list.isEmpty() && list.last().source == b.source)
            continue;
        list.append(b);
    }
    return list;
}

// Looks the row up by id alone, with no soft_delete or is_aktif filter. Returns nullopt when no
// row has that id.
std::optional<PlanBudget> planBudgetById(Database& db, const QString& id, int year, bool bospNames)
{
    Statement st(db, QStringLiteral("select %1 from anggaran a "
                                    "join ref_sumber_dana s on s.id_ref_sumber_dana = a.id_ref_sumber_dana "
                                    "where a.id_anggaran=?1")
                         .arg(planBudgetColumns()));
    st.bind(1, id);
    if (!st.step())
        return std::nullopt;
    return planBudgetOf(st, year, bospNames);
}

int SpendingPlan::configuredYear()
{
    return planConfiguredYear(m_db, m_year);
}

// The max(is_revisi) is taken per source over all live rows. If that newest row is not active, the
// source is left out rather than shown with an older row. The names use the configured year, not
// the session year.
QList<PlanBudget> SpendingPlan::budgets()
{
    // The newest live row per source (highest is_revisi), listed only when it is the active one.
    Statement st(m_db, QStringLiteral("select %1 from anggaran a "
                                      "join ref_sumber_dana s on s.id_ref_sumber_dana = a.id_ref_sumber_dana "
                                      "join mst_sekolah m on m.sekolah_id = a.sekolah_id "
                                      "where a.soft_delete=0 and a.is_aktif=1 and a.is_revisi = "
                                      "(select max(x.is_revisi) from anggaran x where x.soft_delete=0 "
                                      "and x.id_ref_sumber_dana = a.id_ref_sumber_dana) "
                                      "order by a.id_ref_sumber_dana, a.create_date desc")
                           .arg(planBudgetColumns()));
    return planBudgetsOf(st, configuredYear());
}

std::optional<PlanBudget> SpendingPlan::budget(const QString& id)
{
    return planBudgetById(m_db, id, configuredYear());
}

// Returns the text "column != value". itemsOf uses the first word as the column and the text from
// the third word on as the bound value. An empty jenisKinerja counts as "1". For example, source 3
// with jenis_kinerja "2" gives "is_bos_kab != 2". Sources 34 and 35 change column from 2023 on,
// and an unknown source gives empty text, meaning no condition.
QString SpendingPlan::fundSourceCondition(int source, const QString& jenisKinerja, int year)
{
    const QString p = jenisKinerja.isEmpty() ? QStringLiteral("1") : jenisKinerja;
    auto cond = [](const char* column, const QString& value) {
        return QLatin1String(column) + QStringLiteral(" != ") + value;
    };
    switch (source) {
    case 1:
    case 33:
        return cond("is_bos_pusat", QStringLiteral("1"));
    case 3:
        return cond("is_bos_kab", p);
    case 5:
        return cond("is_lainnnya", p);
    case 11:
        return cond("is_bos_prop", p);
    case 12:
        return cond("is_komite", p);
    case 34:
        return year < 2023 ? cond("is_bos_pusat", QStringLiteral("1")) : cond("is_bos_prop", p);
    case 35:
        return year < 2023 ? cond("is_bos_pusat", QStringLiteral("1")) : cond("is_komite", p);
    default:
        return QString();
    }
}

// Works in two passes. It first sums the booked amount and volume per month-row id from kas_umum,
// then adds each month row's sum to the item that owns that month row. Items with nothing booked
// get no entry, so callers' value() lookups return a zero PlanSpent.
QHash<QString, PlanSpent> planSpentByItem(Database& db, const PlanBudget& budget, const QList<PlanPeriodRow>& rows,
                                          const QString& onlyItem)
{
    QHash<QString, PlanSpent> result;
    // Approved: spending booked on the row's own month rows. Otherwise the copies show what was booked on
    // the rows they were copied from, under the predecessor budget row.
    const bool approved = budget.state == ApprovalState::Approved;
    const QString bookedUnder = approved ? budget.id : budget.updaterId;
    // An unapproved budget row with no predecessor has nothing to look under, so the result is
    // empty.
    if (bookedUnder.isEmpty())
        return result;
    Statement kas(db, QStringLiteral("select id_rapbs_periode, saldo, ifnull(volume,0) from kas_umum "
                                     "where id_anggaran=?1 and soft_delete=0 and id_rapbs_periode is not null "
                                     "and id_ref_bku in (%1) %2")
                          .arg(QLatin1String(SpendingCodes),
                               // one item: only what was booked on its rows (or the rows they copy)
                               onlyItem.isEmpty() ? QString()
                                                  : QStringLiteral("and id_rapbs_periode in (select case when ?3 "
                                                                   "then id_rapbs_periode else updater_id end "
                                                                   "from rapbs_periode where id_rapbs = ?2)")));
    kas.bind(1, bookedUnder);
    if (!onlyItem.isEmpty())
        kas.bind(2, onlyItem).bind(3, approved ? 1 : 0);
    QHash<QString, PlanSpent> perPeriod;
    while (kas.step()) {
        // operator[] creates a zeroed entry the first time a month row is seen.
        PlanSpent& s = perPeriod[kas.text(0)];
        s.amount += kas.money(1);
        s.volume += kas.int64(2);
    }
    if (perPeriod.isEmpty())
        return result;
    for (const PlanPeriodRow& row : rows) {
        // Uses the same key as the booking. Under an unapproved copy, a month row finds the
        // spending of the row it was copied from.
        const auto it = perPeriod.constFind(approved ? row.id : row.updaterId);
        if (it == perPeriod.constEnd())
            continue;
        PlanSpent& s = result[row.item];
        s.amount += it->amount;
        s.volume += it->volume;
    }
    return result;
}

// These 30 columns, indexes 0 to 29, are read by planItemOf. itemsOf appends flags at 30 to 38 and
// the stored total at 39, so adding a column here shifts all of those indexes.
QString planItemColumns()
{
    return QStringLiteral(
        "r.id_rapbs, r.sekolah_id, r.id_anggaran, r.id_ref_kode, r.id_ref_tahun_anggaran, "
        "r.kode_rekening, ifnull(r.id_barang,''), ifnull(r.urutan,''), r.uraian, ifnull(r.uraian_text,''), "
        "r.volume, r.satuan, r.harga_satuan, ifnull(r.v1,0), ifnull(r.s1,''), ifnull(r.v2,0), ifnull(r.s2,''), "
        "ifnull(r.v3,0), ifnull(r.s3,''), ifnull(r.v4,0), ifnull(r.s4,''), ifnull(r.keterangan,''), "
        "r.create_date, r.last_update, ifnull(r.updater_id,''), "
        "k3.id_kode, k1.id_kode || ' - ' || k1.uraian_kode, k2.id_kode || ' - ' || k2.uraian_kode, "
        "k3.id_kode || '. - ' || k3.uraian_kode, r.kode_rekening || ' - ' || rk.rekening");
}

// Inner joins: an item whose activity lacks two parent levels, or whose account has no
// ref_rekening row, is not listed. Goods are left-joined, so a missing goods row gives nulls,
// which the goods flags test for.
QString planItemTables()
{
    return QStringLiteral("from rapbs r "
                          "join ref_kode k3 on k3.id_ref_kode = r.id_ref_kode "
                          "join ref_kode k2 on k2.id_ref_kode = k3.parent_kode "
                          "join ref_kode k1 on k1.id_ref_kode = k2.parent_kode "
                          "join ref_rekening rk on rk.kode_rekening = r.kode_rekening "
                          "left join ref_acuan_barang b on b.id_barang = r.id_barang");
}

PlanItem planItemOf(Statement& st)
{
    PlanItem it;
    it.idRapbs = st.text(0);
    it.sekolahId = st.text(1);
    it.idAnggaran = st.text(2);
    it.idRefKode = st.text(3);
    it.idRefTahunAnggaran = st.integer(4);
    it.kodeRekening = st.text(5);
    it.idBarang = st.text(6);
    it.urutan = st.text(7);
    it.uraian = st.text(8);
    it.uraianText = st.text(9);
    it.volume = st.int64(10);
    it.satuan = st.text(11);
    it.hargaSatuan = st.money(12);
    // Volume and unit pairs alternate: pair i is read from 13+2i and 14+2i, so the fourth pair is
    // read from 19 and 20.
    for (int i = 0; i < 4; ++i) {
        it.v[i] = st.int64(13 + 2 * i);
        it.s[i] = st.text(14 + 2 * i);
    }
    it.keterangan = st.text(21);
    it.createDate = st.text(22);
    it.lastUpdate = st.text(23);
    it.updaterId = st.text(24);
    it.idKode = st.text(25);
    it.program = st.text(26);
    it.subProgram = st.text(27);
    it.uraianKegiatan = st.text(28);
    it.rekUraian = st.text(29);
    return it;
}

namespace {

// Periods 81 to 92 map to months 1 to 12; for example, period 83 adds to months[2]. Rows with
// other periods count in planned but in no month.
PlanTotals totalsOf(const PlanBudget& budget, const QList<PlanPeriodRow>& rows)
{
    PlanTotals t;
    t.ceiling = budget.jumlah;
    for (const PlanPeriodRow& row : rows) {
        t.planned += row.jumlah;
        const int month = row.period - 80;
        if (month >= 1 && month <= 12)
            t.months[month - 1] += row.jumlah;
    }
    return t;
}

} // namespace

QList<PlanItem> SpendingPlan::items(const PlanBudget& budget, PlanTotals* totals)
{
    return itemsOf(budget, QString(), totals);
}

std::optional<PlanItem> SpendingPlan::item(const PlanBudget& budget, const QString& idRapbs)
{
    // An empty id would mean "all items" to itemsOf, so it is rejected before any query.
    if (idRapbs.isEmpty())
        return std::nullopt;
    const QList<PlanItem> one = itemsOf(budget, idRapbs, nullptr);
    if (one.isEmpty())
        return std::nullopt;
    return one.first();
}

// Runs three queries and merges them: the items with their check flags, the month rows, and the
// spending per item. The month rows fill each item's jumlah and month cells in a last pass.
QList<PlanItem> SpendingPlan::itemsOf(const PlanBudget& budget, const QString& onlyItem, PlanTotals* totals)
{
    const QString notAllowed =
        fundSourceCondition(budget.source, readConfig(m_db, QStringLiteral("jenis_kinerja")).trimmed(), m_year);
    // The condition's column comes from the fixed list above; its value is bound (?2).
    QString notAllowedSql = QStringLiteral("0");
    // For example, "is_komite != 2" becomes "k3.is_komite != ?2" with "2" bound. With no
    // condition, flag 7 is the constant 0 and ?2 stays unbound.
    if (!notAllowed.isEmpty())
        notAllowedSql = QStringLiteral("k3.") + notAllowed.section(QLatin1Char(' '), 0, 0) + QStringLiteral(" != ?2");
    const QString conditionValue = notAllowed.section(QLatin1Char(' '), 2);

    // One row per item: the staff links are asked with exists, so several links never repeat the item.
    Statement st(
        m_db,
        QStringLiteral(
            "select %1, "
            // 30: the reference checks, each as a flag; which wins depends on the spending, known later
            "rk.expired_date is not null, "
            "b.id_barang is not null and b.expired_date is not null, "
            "ifnull(r.id_barang,'') <> '' and b.id_barang is null, "
            "ifnull(r.id_barang,'') = '' and substr(k3.id_kode,4,2) <> '12' and exists "
            "(select 1 from ref_acuan_barang g where g.kode_rekening = r.kode_rekening and g.expired_date is null), "
            "substr(r.kode_rekening,1,3) = '5.2' and ifnull(r.id_barang,'') = '', "
            "k3.uraian_kode like '%guru%' and k3.expired_date is null and substr(k3.id_kode,4,2) = '12' and "
            "(not exists (select 1 from rapbs_ptk x where x.id_rapbs = r.id_rapbs) or exists "
            "(select 1 from rapbs_ptk x join ptk p on p.ptk_id = x.ptk_id where x.id_rapbs = r.id_rapbs "
            "and p.soft_delete = 1)), "
            "k3.expired_date is not null, "
            "%2, "
            "b.id_barang is not null and b.expired_date is null and "
            "((b.batas_atas > 0 and r.harga_satuan > b.batas_atas) or r.harga_satuan < b.batas_bawah), "
            // 39: the stored total, which the account blocks sum
            "r.jumlah "
            "%3 "
            "where r.id_anggaran=?1 and r.soft_delete=0 %4 and exists "
            "(select 1 from rapbs_periode rp where rp.id_rapbs = r.id_rapbs and rp.soft_delete=0) "
            "order by k3.id_kode, r.kode_rekening, r.urutan, r.id_rapbs")
            .arg(planItemColumns(), notAllowedSql, planItemTables(),
                 onlyItem.isEmpty() ? QString() : QStringLiteral("and r.id_rapbs = ?3")));
    st.bind(1, budget.id);
    if (!notAllowed.isEmpty())
        st.bind(2, conditionValue);
    if (!onlyItem.isEmpty())
        st.bind(3, onlyItem);

    // One read of the month rows serves the totals, the spending and the per-item sums, all
    // filtered to the same item when one is given.
    const QList<PlanPeriodRow> months = planPeriodRows(m_db, budget.id, onlyItem);
    if (totals)
        *totals = totalsOf(budget, months);
    const QHash<QString, PlanSpent> spent = planSpentByItem(m_db, budget, months, onlyItem);
    QList<PlanItem> list;
    QHash<QString, qsizetype> index;
    while (st.step()) {
        PlanItem it = planItemOf(st);
        it.storedJumlah = st.money(39);
        // Only the exact text "sisa" in keterangan marks the item.
        it.isSisa = it.keterangan == QLatin1String("sisa");
        const PlanSpent used = spent.value(it.idRapbs);
        it.penggunaan = used.amount;
        it.volumePenggunaan = used.volume;

        // The first matching check wins. The teacher check (flag 5) and the price check (flag 8)
        // apply even after spending; the others apply only while nothing has been spent. For
        // example, an expired account with spending skips flag 0 and goes on to the later checks.
        const bool nothingSpent = it.penggunaan.isZero();
        auto flag = [&st](int i) { return st.int64(30 + i) != 0; };
        if (nothingSpent && flag(0))
            it.check = ReferenceCheck::AccountExpired;
        else if (nothingSpent && (flag(1) || flag(2) || flag(3) || flag(4)))
            it.check = ReferenceCheck::GoodsReference;
        else if (flag(5))
            it.check = ReferenceCheck::TeacherWithoutStaff;
        else if (nothingSpent && (flag(6) || flag(7)))
            it.check = ReferenceCheck::ActivityNotAllowed;
        else if (flag(8))
            it.check = ReferenceCheck::PriceOutOfRange;
        // Records each item's position so the month pass can find it without searching.
        index.insert(it.idRapbs, list.size());
        list.append(it);
    }

    // Month rows whose item was not listed, for example because a join dropped it, are skipped. A
    // month with no row keeps an empty cell, so it can be told apart from a month that sums to
    // zero.
    for (const PlanPeriodRow& row : months) {
        const auto at = index.constFind(row.item);
        if (at == index.constEnd())
            continue;
        PlanItem& it = list[*at];
        it.jumlah += row.jumlah;
        const int month = row.period - 80;
        if (month >= 1 && month <= 12) {
            std::optional<Money>& cell = it.months[month - 1];
            cell = cell.value_or(Money()) + row.jumlah;
        }
    }
    return list;
}

PlanTotals SpendingPlan::totals(const PlanBudget& budget)
{
    // No item filter, so this covers every live month row of the budget row.
    return totalsOf(budget, planPeriodRows(m_db, budget.id));
}

// Sums the stored totals of items that have a live month row, by block. The budget row's own items
// go into revisi and its predecessor's items (found through updaterId) go into awal; awal stays
// untouched when there is no predecessor. blockOf must return 0 to 2, because it indexes a
// three-element array.
BlockComparison compareBlocks(Database& db, const PlanBudget& budget,
                              const std::function<int(const QString& kodeRekening, const QString& bhp)>& blockOf)
{
    BlockComparison c;
    auto sumInto = [&](const QString& budgetId, std::array<Money, 3>& sums) {
        if (budgetId.isEmpty())
            return;
        Statement st(db, QStringLiteral("select r.kode_rekening, r.jumlah, ifnull(k.bhp,'') from rapbs r "
                                        "join ref_rekening k on k.kode_rekening = r.kode_rekening "
                                        "where r.id_anggaran=?1 and r.soft_delete=0 and exists (select 1 from "
                                        "rapbs_periode rp where rp.id_rapbs = r.id_rapbs and rp.soft_delete=0)"));
        st.bind(1, budgetId);
        while (st.step())
            sums[blockOf(st.text(0), st.text(2))] += st.money(1);
    };
    sumInto(budget.id, c.revisi);
    sumInto(budget.updaterId, c.awal);
    return c;
}

BlockComparison SpendingPlan::blocks(const PlanBudget& budget)
{
    // The bhp value is ignored here, so only the account code decides the block.
    return compareBlocks(m_db, budget,
                         [](const QString& kodeRekening, const QString&) { return accountBlock(kodeRekening); });
}

// Adjusts only revisi in place after an edit, without re-querying. For example, an item of 100
// whose account changes from 5.1.02 to 5.2.05 takes 100 from block 0 and adds 100 to block 2.
void SpendingPlan::moveBlocks(BlockComparison& blocks, const PlanItem& before, const PlanItem& after)
{
    // a listed item has a live month row and a known account, so it counts in the sums before and after
    blocks.revisi[accountBlock(before.kodeRekening)] -= before.storedJumlah;
    blocks.revisi[accountBlock(after.kodeRekening)] += after.storedJumlah;
}

WorkPaperMessage SpendingPlan::deleteQuestion(const QString& uraianText)
{
    return {DeleteCaption, QStringLiteral("Hapus Uraian : ") + uraianText + QStringLiteral(" ?"), QString()};
}

// urutan is cast to an integer, so ordering and arithmetic work on numbers. Returns nullopt for a
// missing or soft-deleted item.
std::optional<SpendingPlan::ItemRef> SpendingPlan::liveItem(const QString& itemId)
{
    Statement st(m_db, QStringLiteral("select id_rapbs, id_anggaran, id_ref_kode, kode_rekening, "
                                      "cast(urutan as integer) from rapbs where id_rapbs=?1 and soft_delete=0"));
    st.bind(1, itemId);
    if (!st.step())
        return std::nullopt;
    return ItemRef{st.text(0), st.text(1), st.text(2), st.text(3), st.integer(4)};
}

// Refuses only when the item is a copy of a live item of an earlier row and spending is booked on
// it. Zero or negative spending is not refused, and neither is an item whose budget row cannot be
// read.
std::optional<WorkPaperMessage> SpendingPlan::deleteRefusal(const QString& itemId)
{
    const std::optional<ItemRef> item = liveItem(itemId);
    if (!item)
        return std::nullopt;
    const std::optional<PlanBudget> owner = budget(item->budgetId);
    if (!owner)
        return std::nullopt;
    // A copy of a live item of an earlier budget row was planned before the shift or revision.
    Statement copy(m_db, QStringLiteral("select count(1) from rapbs r where r.soft_delete=0 and r.id_anggaran=?1 "
                                        "and r.id_rapbs=?2 and not exists (select 1 from rapbs r2 "
                                        "where r2.soft_delete = 0 and r.updater_id = r2.id_rapbs)"));
    copy.bind(1, item->budgetId).bind(2, itemId);
    // A count of 0 means the item's updater_id points to a live item, which is what makes it a
    // copy.
    const bool isCopy = copy.step() && copy.int64(0) == 0;
    if (!isCopy)
        return std::nullopt;
    const PlanSpent used = planSpentByItem(m_db, *owner, planPeriodRows(m_db, owner->id, itemId), itemId).value(itemId);
    if (used.amount <= Money())
        return std::nullopt;
    return WorkPaperMessage{DeleteRefusedCaption, DeleteRefusedTitle, DeleteRefusedTitle};
}

WorkPaperOutcome SpendingPlan::refusedOutcome(const Refusal& refusal, const QString& budgetId)
{
    WorkPaperOutcome o = WorkPaperOutcome::of(Result::Refused, budgetId);
    // the windows' task dialogs show the title; a refusal without one shows its text there
    o.message = WorkPaperMessage{refusal.caption, refusal.title.isEmpty() ? refusal.text : refusal.title, refusal.text};
    return o;
}

// The owner budget's refusal is checked first and wins. For a delete refusal, the title becomes
// the refusal's text with an empty title, so refusedOutcome shows that text in the task dialog.
std::optional<Refusal> SpendingPlan::commandRefusal(PlanCommand command, const QString& itemId)
{
    const std::optional<ItemRef> item = liveItem(itemId);
    if (!item)
        return std::nullopt;
    const std::optional<PlanBudget> owner = budget(item->budgetId);
    if (!owner)
        return std::nullopt;
    if (std::optional<Refusal> refusal = planCommandsRefusal(*owner))
        return refusal;
    if (command == PlanCommand::Delete) {
        if (const std::optional<WorkPaperMessage> refusal = deleteRefusal(itemId))
            return Refusal{refusal->caption, QString(), refusal->title};
    }
    return std::nullopt;
}

// Steps run in a fixed order: open the write transaction, re-read the item, check for a refusal,
// mark the item deleted, commit. Every early return leaves before the commit. Its month rows are
// not touched, but planPeriodRows joins on live items, so they drop out of all totals.
WorkPaperOutcome SpendingPlan::deleteItem(const QString& itemId)
{
    // the rule is read under the file's write lock, so nothing changes it before the write
    WriteTransaction work(m_db, "plan_item_delete");
    const std::optional<ItemRef> item = liveItem(itemId);
    if (!item || !budget(item->budgetId))
        return WorkPaperOutcome::of(Result::NothingToDo, item ? item->budgetId : QString());
    if (const std::optional<Refusal> refusal = commandRefusal(PlanCommand::Delete, itemId))
        return refusedOutcome(*refusal, item->budgetId);
    Statement st(m_db, QStringLiteral("update rapbs set soft_delete=1 where id_rapbs=?1"));
    st.bind(1, itemId);
    st.execute();
    work.commit();
    return WorkPaperOutcome::of(Result::Done, item->budgetId);
}

// One statement is reused for both writes, so it is reset and its bindings cleared between them.
// The caller runs it inside its transaction.
void SpendingPlan::swap(const ItemRef& item, int itemNumber, const QString& otherId, int otherNumber)
{
    Statement st(m_db, QStringLiteral("update rapbs set urutan=?1 where id_rapbs=?2"));
    st.bind(1, ZeroPad(itemNumber, 3)).bind(2, item.id);
    st.execute();
    st.reset();
    st.clearBindings();
    st.bind(1, ZeroPad(otherNumber, 3)).bind(2, otherId);
    st.execute();
}

WorkPaperOutcome SpendingPlan::moveUp(const QString& itemId)
{
    return move(itemId, true);
}

WorkPaperOutcome SpendingPlan::moveDown(const QString& itemId)
{
    return move(itemId, false);
}

// Neighbours are searched only within the same budget row, activity and account. Going up, an item
// at 5 whose nearest lower neighbour is at 3 becomes 3, and the neighbour becomes 4. Going down,
// an item at 5 whose nearest higher neighbour is at 8 becomes 6, and the neighbour becomes 5. No
// number between them is taken, so neither write collides with another item.
WorkPaperOutcome SpendingPlan::move(const QString& itemId, bool up)
{
    WriteTransaction work(m_db, "plan_item_move");
    const std::optional<ItemRef> item = liveItem(itemId);
    if (!item || !budget(item->budgetId))
        return WorkPaperOutcome::of(Result::NothingToDo, item ? item->budgetId : QString());
    if (const std::optional<Refusal> refusal = commandRefusal(up ? PlanCommand::MoveUp : PlanCommand::MoveDown, itemId))
        return refusedOutcome(*refusal, item->budgetId);
    if (up) {
        // The search covers 1 to urutan-1, so an item numbered 1 or lower has nothing above it.
        if (item->urutan <= 1)
            return WorkPaperOutcome::of(Result::NothingToDo, item->budgetId);
        // the nearest number below, over any gap; this item takes it and the other moves just below this one
        Statement st(m_db, QStringLiteral("select id_rapbs, cast(urutan as integer) u from rapbs where soft_delete=0 "
                                          "and id_anggaran=?1 and id_ref_kode=?2 and kode_rekening=?3 "
                                          "and cast(urutan as integer) between 1 and ?4 - 1 order by u desc, id_rapbs "
                                          "limit 1"));
        st.bind(1, item->budgetId).bind(2, item->activity).bind(3, item->account).bind(4, item->urutan);
        if (!st.step())
            return WorkPaperOutcome::of(Result::NothingToDo, item->budgetId);
        const int found = st.integer(1);
        const QString otherId = st.text(0);
        swap(*item, found, otherId, found + 1);
    } else {
        // the nearest number above, over any gap; this item moves one up and the other takes this one's number
        Statement st(m_db, QStringLiteral("select id_rapbs, cast(urutan as integer) u from rapbs where soft_delete=0 "
                                          "and id_anggaran=?1 and id_ref_kode=?2 and kode_rekening=?3 "
                                          "and cast(urutan as integer) > ?4 order by u, id_rapbs limit 1"));
        st.bind(1, item->budgetId).bind(2, item->activity).bind(3, item->account).bind(4, item->urutan);
        if (!st.step())
            return WorkPaperOutcome::of(Result::NothingToDo, item->budgetId);
        const QString otherId = st.text(0);
        swap(*item, item->urutan + 1, otherId, item->urutan);
    }
    work.commit();
    return WorkPaperOutcome::of(Result::Done, item->budgetId);
}

// Empty when the budget row is missing or has no reason.
QString SpendingPlan::rejectionReason(const QString& budgetId)
{
    Statement st(m_db, QStringLiteral("select ifnull(alasan_penolakan,'') from anggaran where id_anggaran=?1"));
    st.bind(1, budgetId);
    return st.step() ? st.text(0) : QString();
}

// Only a Rejected row is changed. Both dates are cleared, but the rejection reason is left in
// place, and approvalStateOf reports Rejected as long as a reason is set.
WorkPaperOutcome SpendingPlan::correctRejected(const QString& budgetId)
{
    const std::optional<PlanBudget> b = budget(budgetId);
    if (!b || b->state != ApprovalState::Rejected)
        return WorkPaperOutcome::of(Result::NothingToDo, budgetId);
    Savepoint work(m_db, "plan_correct_rejected");
    Statement st(m_db, QStringLiteral("update anggaran set tanggal_pengajuan=null, tanggal_pengesahan=null "
                                      "where id_anggaran=?1"));
    st.bind(1, budgetId);
    st.execute();
    work.release();
    return WorkPaperOutcome::of(Result::Done, budgetId);
}

// The date is written as two-digit day and month, then a four-digit year, joined by dashes.
QString SpendingPlan::correctionFileName(const QDate& today)
{
    return QStringLiteral("Koreksi Kertas Kerja ") + today.toString(QStringLiteral("dd-MM-yyyy")) +
           QStringLiteral(".rtf");
}

QByteArray SpendingPlan::correctionRtf(const QString& reason)
{
    QByteArray rtf("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 ");
    for (const QChar c : reason) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            rtf += '\\' + QByteArray(1, static_cast<char>(u));
        else if (c == QLatin1Char('\n'))
            rtf += "\\par\n";
        else if (c == QLatin1Char('\r'))
            continue;
        else if (u < 0x80)
            rtf += static_cast<char>(u);
        else // RTF's \u takes a signed 16-bit number, then a fallback character
            rtf += "\\u" + QByteArray::number(static_cast<qint16>(u)) + '?';
    }
    rtf += "}";
    return rtf;
}
