// The cash-book repairs of the year-file upgrade and the 2020 unit cost.
#include "db/YearUpgrade.h"

#include "core/CashCodes.h"
#include "core/Clock.h"
#include "core/DateText.h"
#include "core/Ids.h"
#include "core/TolipError.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "db/Transaction.h"
#include "db/UpgradeLedgerScan.h"

#include <QDate>
#include <QVariant>
#include <algorithm>
#include <vector>

namespace {

// ---- Kenanga tax rows

// A tax row counts as income tax by its text; rows flagged as VAT or regional tax never do, even when
// the payment's own text (which they repeat) mentions "PPh".
const char* const IncomeTaxChild = "c.parent_id_kas_umum = k.id_kas_umum and c.id_ref_bku = %1 and c.soft_delete=0 "
                                   "and c.uraian like '%PPh%' and c.is_ppn=0 and c.is_sspd=0";
// Matches any live child row with this code whose text mentions "PPn", whatever its flags;
// kenangaCandidates uses it with "not exists", so a payment that already has such a row with this
// code is left alone.
const char* const VatChild = "c.parent_id_kas_umum = k.id_kas_umum and c.id_ref_bku = %1 and c.soft_delete=0 "
                             "and c.uraian like '%PPn%'";

// Selects live payments ('S', not deleted) that have an income-tax child row with this code but no
// "PPn" child row with it, leaving out the three listed accounts unless the account is flagged as
// regional tax. Column 11 carries the code literally, so in the union of all codes each result row
// says which code found it, and one payment can come back once per code.
QString kenangaCandidates(int code)
{
    return QStringLiteral(
               "select k.id_kas_umum, k.id_rapbs_periode, k.kode_rekening, k.id_anggaran, "
               "k.tanggal_transaksi, k.create_date, k.last_update, k.updater_id, k.uraian, k.saldo, "
               "ifnull(r.is_sspd,0), %1 from kas_umum k join ref_rekening r on r.kode_rekening = k.kode_rekening "
               "where k.status_bku='S' and k.soft_delete=0 "
               "and exists (select 1 from kas_umum c where %2) "
               "and not exists (select 1 from kas_umum c where %3) "
               "and not (r.kode_rekening in ('5.1.02.01.01.0052','5.1.02.01.01.0053','5.1.02.01.01.0055') "
               "and ifnull(r.is_sspd,0)=0)")
        .arg(code)
        .arg(QString::fromLatin1(IncomeTaxChild).arg(code), QString::fromLatin1(VatChild).arg(code));
}

// Both the existence probe of FixKenangaTaxRows (with "limit 1") and the set its last step
// soft-deletes; a row counts only when its parent payment is live.
QString incomeTaxRowsOfKenanga()
{
    return QStringLiteral("select a.id_kas_umum from kas_umum a where ") + kenangaIncomeTaxRow(QStringLiteral("a")) +
           QStringLiteral(" and ") + kenangaParentExists(QStringLiteral("a"));
}

// Values taken from the payment for the tax row that replaces its income-tax row; the QVariant
// fields are kept as read and bound back with bindVariant.
struct NewTaxRow
{
    QVariant idRapbsPeriode, kodeRekening, idAnggaran, tanggal, createDate, lastUpdate, updaterId;
    QString parentId;
    QString uraian;
    Money saldo;
    // The Kenanga tax code of the candidate query that returned the payment; sspd comes from the
    // account's is_sspd.
    int code = 0;
    bool sspd = false;
};

// ---- 2021 balances

// Codes added and subtracted for each closing balance of a month.
struct BalanceCodes
{
    // The member of BKUMonthBalance that this entry adds into.
    Money BKUMonthBalance::*field;
    const CashCodes::ClosingCodes* codes;
};

// CalcBKUMonth tests every row against all four entries, so one code may count towards more than
// one balance.
const std::vector<BalanceCodes>& monthBalanceCodes()
{
    static const std::vector<BalanceCodes> codes = {
        {&BKUMonthBalance::SaldoAkhirBank, &CashCodes::closingBank()},
        {&BKUMonthBalance::SaldoAkhirTunai, &CashCodes::closingCash()},
        {&BKUMonthBalance::SaldoAkhirBankSisa, &CashCodes::closingSilpaBank()},
        {&BKUMonthBalance::SaldoAkhirTunaiSisa, &CashCodes::closingSilpaCash()},
    };
    return codes;
}

// The latest approved revision of each fund source: the highest is_revisi from 100 on, and within it
// the latest approval.
const char* const LatestApprovedBudgets =
    "select a.id_anggaran from anggaran a where a.soft_delete=0 and a.is_revisi>=100 "
    "and a.is_revisi = (select max(x.is_revisi) from anggaran x where x.soft_delete=0 and x.is_revisi>=100 "
    "and x.id_ref_sumber_dana=a.id_ref_sumber_dana) "
    "and not exists (select 1 from anggaran y where y.soft_delete=0 and y.id_ref_sumber_dana=a.id_ref_sumber_dana "
    "and y.is_revisi=a.is_revisi and ifnull(y.tanggal_pengesahan,'') > ifnull(a.tanggal_pengesahan,''))";

// ---- 2020 unit cost

// The unit cost per pupil of BOS Reguler in 2020 by form of education.
constexpr qint64 UnitCosts2020[][2] = {{5, 900000}, {6, 1100000}, {13, 1500000}, {15, 1600000}, {29, 2000000}};

// Forms not in the table give 0, which Fix2020UnitCost takes as nothing to fix; form 13, for
// instance, gives 1500000.
qint64 unitCost2020(int bentukPendidikan)
{
    for (const auto& [form, cost] : UnitCosts2020) {
        if (form == bentukPendidikan)
            return cost;
    }
    return 0;
}

// Builds "case <column> when 5 then 900000 ... end"; a form without a cost yields NULL, which the
// selection drops with "is not null".
QString unitCost2020Sql(const QString& formColumn)
{
    QString sql = QStringLiteral("case ") + formColumn;
    for (const auto& [form, cost] : UnitCosts2020)
        sql += QStringLiteral(" when %1 then %2").arg(form).arg(cost);
    return sql + QStringLiteral(" end");
}

} // namespace

// Runs in one transaction: a probe for any income-tax row of a live Kenanga payment, then the read
// of all candidates, the inserts, and last the soft delete of the income-tax rows.
KenangaFix FixKenangaTaxRows(Database& db)
{
    KenangaFix result;
    Transaction t(db);
    // Every candidate hangs on an income-tax row that the last step deletes: without one there is nothing
    // to do.
    bool anyIncomeTaxRow = false;
    {
        // One matching row is enough to decide that the candidates are worth reading.
        Statement st(db, incomeTaxRowsOfKenanga() + QStringLiteral(" limit 1"));
        anyIncomeTaxRow = st.step();
    }
    if (!anyIncomeTaxRow) {
        t.commit();
        return result;
    }

    // The candidate read is finished and its statement closed before the first insert, so rows
    // written here are never read back as candidates.
    std::vector<NewTaxRow> rows;
    {
        QStringList candidates;
        for (int code : CashCodes::kenangaTaxCodes())
            candidates << kenangaCandidates(code);
        Statement st(db, candidates.join(QStringLiteral(" union all ")));
        while (st.step()) {
            NewTaxRow r;
            r.parentId = st.text(0);
            r.idRapbsPeriode = st.value(1);
            r.kodeRekening = st.value(2);
            r.idAnggaran = st.value(3);
            r.tanggal = st.value(4);
            r.createDate = st.value(5);
            r.lastUpdate = st.value(6);
            r.updaterId = st.value(7);
            // The query turns a NULL is_sspd into 0; only exactly 1 makes the row regional tax.
            r.sspd = st.int64(10) == 1;
            r.code = st.integer(11);
            const QString kind = r.sspd ? QStringLiteral("SSPD ") : QStringLiteral("PPn ");
            // "Terima" for withheld codes, otherwise "Setor", then the kind and the payment's
            // text: a withheld code, VAT and "Beli ATK" give "Terima PPn Beli ATK".
            r.uraian = (CashCodes::taxWithheldCodes().contains(r.code) ? QStringLiteral("Terima ")
                                                                       : QStringLiteral("Setor ")) +
                       kind + st.text(8);
            const Money parent = st.money(9);
            // Regional tax: 10 %; VAT: the 11 % contained in a price that includes it. Each product is
            // rounded as the currency type rounds it, the result down to a whole rupiah.
            r.saldo = r.sspd ? parent.mulRate(u"0.1", Money::Rounding::FloorRupiah)
                             : parent.mulRate(u"0.9009009009009", Money::Rounding::HalfEvenToGrid)
                                   .mulRate(u"0.11", Money::Rounding::FloorRupiah);
            rows.push_back(std::move(r));
        }
    }

    // Every new row sets exactly one of is_ppn and is_sspd to 1 and all is_pph flags to 0, so none
    // of them can match taxRowNotVat and the delete below never reaches them.
    Statement ins(
        db,
        QStringLiteral("insert into kas_umum (id_kas_umum, id_kas_nota, id_rapbs_periode, kode_rekening, id_ref_bku, "
                       "id_anggaran, parent_id_kas_umum, tanggal_transaksi, no_bukti, uraian, uraian_pajak, saldo, "
                       "status_bku, volume, is_ppn, is_pph_21, is_pph_22, is_pph_23, is_pph_4, is_sspd, is_lock, "
                       "tanggal_lock, soft_delete, create_date, last_update, updater_id) "
                       "values (?1, NULL, ?2, ?3, ?4, ?5, ?6, ?7, '', ?8, NULL, ?9, NULL, NULL, ?10, 0, 0, 0, 0, "
                       "?11, 0, NULL, 0, ?12, ?13, ?14)"));
    for (const NewTaxRow& r : rows) {
        // Each row gets a fresh id; the statement is bound again and executed once per row.
        ins.bind(1, UniqueId())
            .bindVariant(2, r.idRapbsPeriode)
            .bindVariant(3, r.kodeRekening)
            .bind(4, r.code)
            .bindVariant(5, r.idAnggaran)
            .bind(6, r.parentId)
            .bindVariant(7, r.tanggal)
            .bind(8, r.uraian)
            .bind(9, r.saldo)
            .bind(10, r.sspd ? 0 : 1)
            .bind(11, r.sspd ? 1 : 0)
            .bindVariant(12, r.createDate)
            .bindVariant(13, r.lastUpdate)
            .bindVariant(14, r.updaterId);
        ins.execute();
        ++result.taxRowsAdded;
    }

    // The IN set is read again here, after the inserts, and still finds only the old income-tax
    // rows because the new ones carry a VAT or regional-tax flag.
    Statement del(db, QStringLiteral("update kas_umum set soft_delete=1, last_update = ?1 where id_kas_umum in (%1)")
                          .arg(incomeTaxRowsOfKenanga()));
    del.bind(1, Clock::nowText());
    del.execute();
    // The number of rows changed by this update alone.
    result.incomeTaxRowsDeleted = db.changes();
    t.commit();
    return result;
}

// Sums a budget's live rows over the half-open range from the first of the month to the first of
// the next; the dates compare as text, so "2021-03-31 10:00:00" falls in March. An invalid month
// such as 13 throws, and December ends at January 1 of the next year.
BKUMonthBalance CalcBKUMonth(Database& db, const QString& IDAnggaran, int Bulan, int Tahun)
{
    const QDate first(Tahun, Bulan, 1);
    if (!first.isValid())
        throw TolipError(QStringLiteral("CalcBKUMonth: no month %1 of %2").arg(Bulan).arg(Tahun));
    // Summed here rather than with SQL sum(): amounts with decimals stay exact.
    Statement st(db, QStringLiteral("select id_ref_bku, saldo from kas_umum where soft_delete=0 and id_anggaran=?1 "
                                    "and tanggal_transaksi >= ?2 and tanggal_transaksi < ?3"));
    st.bind(1, IDAnggaran).bind(2, isoDate(first)).bind(3, isoDate(first.addMonths(1)));
    BKUMonthBalance result;
    while (st.step()) {
        const int code = st.integer(0);
        const Money saldo = st.money(1);
        // A code may be in plus, minus or both of an entry; each test applies separately.
        for (const BalanceCodes& b : monthBalanceCodes()) {
            if (b.codes->plus.contains(code))
                result.*b.field += saldo;
            if (b.codes->minus.contains(code))
                result.*b.field -= saldo;
        }
    }
    return result;
}

// Only for 2021: takes the first budget by id among the latest approved revisions whose period 88
// has neither closing balance, then recomputes each month from that period on, with month =
// id_periode − 80 (88 is August).
Repair2021 Repair2021Balances(TDM& dm, int year)
{
    Repair2021 result;
    if (year != 2021)
        return result;
    Database& db = dm.Con1;
    Transaction t(db);
    {
        Statement st(db, QStringLiteral("select b.id_anggaran from aktivasi_bku b where b.soft_delete=0 "
                                        "and b.id_periode=88 and b.saldo_akhir_bank is null "
                                        "and b.saldo_akhir_tunai is null and b.id_anggaran in (%1) "
                                        "order by b.id_anggaran limit 1")
                             .arg(QString::fromLatin1(LatestApprovedBudgets)));
        if (st.step())
            result.idAnggaran = st.text(0);
    }
    // The transaction and the connection are committed even when no budget needs the repair.
    if (result.idAnggaran.isEmpty()) {
        t.commit();
        dm.CommitCon();
        return result;
    }

    struct Month
    {
        int periode;
        bool lastNull;
    };
    // Periods from 88 on, in order; lastNull marks a period without closing balances.
    std::vector<Month> months;
    {
        Statement st(db, QStringLiteral("select id_periode,case when saldo_akhir_bank is null and saldo_akhir_tunai "
                                        "is null then 1 else 0 end as last_null from aktivasi_bku where soft_delete=0 "
                                        "and id_anggaran=?1 and id_periode > 87 order by id_periode"));
        st.bind(1, result.idAnggaran);
        while (st.step())
            months.push_back({st.integer(0), st.integer(1) == 1});
    }

    Statement closing(db, QStringLiteral("UPDATE aktivasi_bku SET saldo_akhir_bank=?1, saldo_akhir_tunai=?2 "
                                         "WHERE id_periode=?3 AND id_anggaran=?4"));
    Statement opening(db, QStringLiteral("UPDATE aktivasi_bku SET saldo_awal_bank=?1, saldo_awal_tunai=?2 "
                                         "WHERE id_periode=?3 AND id_anggaran=?4"));
    // The opening rows are dated on the first of the month; a time of day written by an older version
    // still counts as that day.
    Statement openingRow(db, QStringLiteral("UPDATE kas_umum SET saldo=?1 WHERE tanggal_transaksi >= ?2 "
                                            "AND tanggal_transaksi < ?3 AND id_ref_bku=?4 AND soft_delete=0 "
                                            "AND id_anggaran=?5"));
    // The order carries the balances forward: a month's closing becomes the next month's opening,
    // both in aktivasi_bku and in the opening rows of kas_umum, before the next month is summed. A
    // last period without balances stays unset; a last period with them is recomputed but has no
    // successor to update.
    for (size_t i = 0; i < months.size(); ++i) {
        const bool last = i + 1 == months.size();
        if (last && months[i].lastNull)
            break;
        const BKUMonthBalance b = CalcBKUMonth(db, result.idAnggaran, months[i].periode - 80, 2021);
        // Rounded to whole rupiah, halves to even: 1500.50 becomes 1500 and 1501.50 becomes 1502.
        const Money bank = b.SaldoAkhirBank.rounded(Money::Rounding::HalfEvenRupiah);
        const Money cash = b.SaldoAkhirTunai.rounded(Money::Rounding::HalfEvenRupiah);
        closing.bind(1, bank).bind(2, cash).bind(3, months[i].periode).bind(4, result.idAnggaran);
        closing.execute();
        ++result.monthsRecomputed;
        if (last)
            continue;
        const int next = months[i + 1].periode;
        opening.bind(1, bank).bind(2, cash).bind(3, next).bind(4, result.idAnggaran);
        opening.execute();
        // The range of one day, so an opening row written with a time of day on the first of the
        // month is still updated.
        const QDate day(2021, next - 80, 1);
        for (const auto& [code, amount] :
             {std::pair{CashCodes::Code::OpeningBank, bank}, std::pair{CashCodes::Code::OpeningCash, cash}}) {
            openingRow.bind(1, amount)
                .bind(2, isoDate(day))
                .bind(3, isoDate(day.addDays(1)))
                .bind(4, code)
                .bind(5, result.idAnggaran);
            openingRow.execute();
        }
    }
    t.commit();
    dm.CommitCon();
    return result;
}

// Only for 2020 and a form with a known cost. Finds BOS Reguler budgets (fund source 1) whose unit
// cost is missing or differs from the school's, and when any exists, returns the warning and
// rewrites them.
UnitCostFix Fix2020UnitCost(TDM& dm, int year, int bentukPendidikan)
{
    UnitCostFix result;
    const qint64 cost = unitCost2020(bentukPendidikan);
    if (year != 2020 || cost == 0)
        return result;
    Database& db = dm.Con1;
    // A budget without a unit cost differs from the fixed one as well.
    const QString schoolCost = unitCost2020Sql(QStringLiteral("s.bentuk_pendidikan_id"));
    const QString selection =
        QStringLiteral("select a.id_anggaran from anggaran a join mst_sekolah s on s.sekolah_id = a.sekolah_id "
                       "where a.soft_delete=0 and a.id_ref_sumber_dana=1 and (%1) is not null "
                       "and (a.harga_satuan is null or a.harga_satuan <> (%1))")
            .arg(schoolCost);
    Transaction t(db);
    {
        // One differing budget is enough to raise the warning.
        Statement st(db, selection + QStringLiteral(" limit 1"));
        result.warningDue = st.step();
    }
    if (result.warningDue) {
        result.title = QStringLiteral("Info Update Kertas Kerja");
        result.text = QStringLiteral("Sistem mendeteksi anda telah mengaktifkan kertas kerja BOS Reguler tahun 2020. "
                                     "Jumlah anggaran BOS Reguler pada aplikasi secara otomatis akan berubah "
                                     "menyesuaikan unit cost berdasarkan Juknis BOS Reguler 2020. "
                                     "Kertas kerja yang sudah disahkan akan dibatalkan kembali\n"
                                     "\n"
                                     "Lakukan langkah berikut ini:\n"
                                     "1. Klik menu aktivasi kertas kerja untuk melakukan update jumlah siswa\n"
                                     "2. Perbaiki kembali kertas kerja sesuai jumlah anggaran yang baru");
        // Sets the amount to volume times the cost and withdraws submission and approval, so each
        // changed budget has to be approved again.
        Statement upd(db, QStringLiteral("update anggaran set jumlah=volume*?1, harga_satuan=?1, "
                                         "tanggal_pengajuan=null, tanggal_pengesahan=null, is_approve=0, "
                                         "last_update=?2 where id_anggaran in (%1)")
                              .arg(selection));
        upd.bind(1, cost).bind(2, Clock::nowText());
        upd.execute();
        // The number of budgets the update changed.
        result.budgetsUpdated = db.changes();
    }
    // Committed whether or not anything was changed, followed by the connection's commit.
    t.commit();
    dm.CommitCon();
    return result;
}
