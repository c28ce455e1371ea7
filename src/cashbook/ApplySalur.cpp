/*
 * Replaces the local salur table with the server's disbursement answer and brings the cash book
 * into line with it. applySalur reads the school and the budget's fund source, empties salur, then
 * writes a silpa row (only when last year's report is finished), a carry_over row when one is
 * given, and one dana_salur row per tranche, each through writeSalur's update-then-insert. The
 * silpa row is followed by the January opening correction, and each tranche row by the correction
 * of its receipt rows. When either correction changed something, the month balances are carried
 * again. Everything runs inside one savepoint that is released only at the very end.
 */
#include "cashbook/ApplySalur.h"

#include "cashbook/DUMAHelper.h"
#include "core/CashCodes.h"
#include "core/Clock.h"
#include "core/TolipError.h"
#include "db/Statement.h"
#include "db/Transaction.h"

namespace {

// The school identity written into every salur row: sekolahId is part of the row's key, and npsn
// is a plain column.
struct School
{
    QString sekolahId;
    QString npsn;
};

// Takes the first live school. The throw comes before salur is emptied, so a file without a school
// keeps its old salur rows.
School schoolOf(Database& db)
{
    Statement st(db, QStringLiteral("select sekolah_id, npsn from mst_sekolah where soft_delete=0 limit 1"));
    if (!st.step())
        throw TolipError(QStringLiteral("mst_sekolah has no school"));
    return {st.text(0), st.text(1)};
}

// An absent value becomes SQL NULL rather than zero, so a missing penalty or deduction stays
// distinguishable from a zero one.
void bindOptional(Statement& st, const char* name, const std::optional<Money>& value)
{
    if (value)
        st.bind(name, *value);
    else
        st.bindNull(name);
}

// tahap stays 0 for the silpa and carry_over rows; only tranche rows set it.
struct SalurRow
{
    int tahap = 0;
    QString jenis;
    Money nilai;
    std::optional<Money> dendaPersen, dendaTotal, pengurangSilpa, pengurangCarryOver;
    QString tanggal; // empty: null
    // Stays null for the silpa and carry_over rows; tranche rows always set it to 0 or 1.
    std::optional<int> tidakTerimaDana;
    int selesai = 0;
};

// Insert or update by the table's unique key (no UPSERT in this SQLite).
void writeSalur(Database& db, const School& school, int year, const SalurRow& r)
{
    // The shared SET list also rewrites npsn, so a row matched by sekolah_id takes the current
    // npsn.
    const QString values =
        QStringLiteral("nilai_salur_bersih=:nilai, pengurang_denda_persen=:persen, pengurang_denda_total=:denda, "
                       "pengurang_silpa=:silpa, pengurang_carry_over=:carry, tanggal_disetujui=:tanggal, "
                       "tidak_terima_dana=:tidak, selesai_laporan_tahun_lalu=:selesai, npsn=:npsn");
    // A single binder for both statements: it binds every name that either the update or the
    // insert uses.
    auto bindAll = [&](Statement& st) {
        st.bind(":nilai", r.nilai);
        bindOptional(st, ":persen", r.dendaPersen);
        bindOptional(st, ":denda", r.dendaTotal);
        bindOptional(st, ":silpa", r.pengurangSilpa);
        bindOptional(st, ":carry", r.pengurangCarryOver);
        if (r.tanggal.isEmpty())
            st.bindNull(":tanggal");
        else
            st.bind(":tanggal", r.tanggal);
        if (r.tidakTerimaDana)
            st.bind(":tidak", *r.tidakTerimaDana);
        else
            st.bindNull(":tidak");
        st.bind(":selesai", r.selesai);
        st.bind(":npsn", school.npsn);
        st.bind(":sekolah", school.sekolahId);
        st.bind(":tahap", r.tahap);
        st.bind(":jenis", r.jenis);
        st.bind(":tahun", year);
    };
    // The key is sekolah_id, tahap, jenis, fund source 1 and year. The fund source is fixed at 1
    // in both the update and the insert.
    Statement upd(db, QStringLiteral("update salur set ") + values +
                          QStringLiteral(" where sekolah_id=:sekolah and tahap=:tahap and jenis=:jenis and "
                                         "id_ref_sumber_dana=1 and tahun=:tahun"));
    bindAll(upd);
    upd.execute();
    // changes() counts the rows of the last statement. Because applySalur empties salur first, the
    // update only matches when one answer repeats a key, for example two tranches with the same
    // tahap; the later one then overwrites the earlier.
    if (db.changes() > 0)
        return;
    Statement ins(db, QStringLiteral("insert into salur (sekolah_id, npsn, tahap, jenis, id_ref_sumber_dana, "
                                     "nilai_salur_bersih, pengurang_denda_persen, pengurang_denda_total, "
                                     "pengurang_silpa, pengurang_carry_over, tanggal_disetujui, tidak_terima_dana, "
                                     "tahun, selesai_laporan_tahun_lalu) values (:sekolah, :npsn, :tahap, :jenis, 1, "
                                     ":nilai, :persen, :denda, :silpa, :carry, :tanggal, :tidak, :tahun, :selesai)"));
    bindAll(ins);
    ins.execute();
}

// The January SiLPA opening (codes 28 and 29 on 1 January) against the server's SiLPA: the bank part absorbs
// the difference, the cash part stays. True when the month row changed.
bool correctJanuary(Database& db, int year, const QString& idAnggaran, const Money& expected)
{
    using namespace CashCodes::Code;
    // Sums both opening codes dated 1 January for the budget; the second column is the bank share.
    Statement st(db, QStringLiteral("select sum(saldo), sum(case when id_ref_bku=:bank then saldo else 0 end) "
                                    "from kas_umum where id_anggaran=:id and id_ref_bku in (:bank, :cash) and "
                                    "soft_delete=0 and substr(tanggal_transaksi,1,10)=:jan"));
    st.bind(":bank", SilpaOpeningBank)
        .bind(":cash", SilpaOpeningCash)
        .bind(":id", idAnggaran)
        .bind(":jan", QStringLiteral("%1-01-01").arg(year));
    // With no opening rows the sum is null, and there is nothing to correct.
    if (!st.step() || st.isNull(0))
        return false;
    const Money total = st.money(0);
    const Money bank = st.money(1);
    // The correction goes to aktivasi_bku's opening for period 81, not to the kas_umum rows read
    // above. Example: total 10.000.000 with bank 8.000.000 and expected 12.000.000 keeps cash at
    // 2.000.000 and sets bank to 10.000.000.
    if (expected == total)
        return false;
    const Money cash = total - bank;
    Statement upd(db, QStringLiteral("update aktivasi_bku set saldo_awal_bank_sisa=:bank, saldo_awal_tunai_sisa=:cash, "
                                     "last_update=:now where id_anggaran=:id and id_periode=81"));
    upd.bind(":bank", expected - cash).bind(":cash", cash).bind(":now", Clock::nowText()).bind(":id", idAnggaran);
    upd.execute();
    return true;
}

// Receipt rows of the tranche (its digit stands six characters before the end of uraian) that differ from it.
int correctReceipts(Database& db, const QString& idAnggaran, const SalurTranche& t)
{
    // Only live receipt rows (code 2) of the budget are touched, and only if their amount differs.
    // For a uraian of length 20, the tranche digit is character 15.
    Statement st(db, QStringLiteral("update kas_umum set saldo=:total, tanggal_transaksi=case when :tanggal='' then "
                                    "tanggal_transaksi else :tanggal end, last_update=:now "
                                    "where soft_delete=0 and id_anggaran=:id and id_ref_bku=2 and "
                                    "substr(uraian,length(uraian)-5,1)=:tahap and saldo<>:total"));
    // substr gives text: the tranche is compared as its digit. A tranche without a date keeps the row's date.
    st.bind(":total", t.total)
        .bind(":tanggal", t.tanggal)
        .bind(":now", Clock::nowText())
        .bind(":id", idAnggaran)
        .bind(":tahap", QString::number(t.tahap));
    st.execute();
    // Returns the number of rows changed, which applySalur adds up across tranches.
    return db.changes();
}

} // namespace

SalurApplied applySalur(Database& db, int budgetYear, QString updaterId, const QString& idAnggaran,
                        const SalurData& data)
{
    SalurApplied result;
    // Any throw below happens before release, so the savepoint never ends as a partial write.
    Savepoint sp(db, "apply_salur");
    const School school = schoolOf(db);
    int source = 0;
    {
        // The fund source is needed only for carrying the balances at the end. An unknown budget
        // id throws before anything is written.
        Statement st(db, QStringLiteral("select id_ref_sumber_dana from anggaran where id_anggaran=:id"));
        st.bind(":id", idAnggaran);
        if (!st.step())
            throw TolipError(QStringLiteral("anggaran %1 tidak ditemukan").arg(idAnggaran));
        source = st.integer(0);
    }
    // Empties salur for every school, year and fund source, not only for this budget; the writes
    // below rebuild it.
    db.exec(QStringLiteral("delete from salur"));
    // Last year's report flag as the 0/1 written into the carry_over and tranche rows.
    const int selesai = data.selesaiLaporanTahunLalu ? 1 : 0;

    if (data.selesaiLaporanTahunLalu) {
        SalurRow r;
        r.jenis = QStringLiteral("silpa");
        r.nilai = data.silpaTotal;
        r.tanggal = data.silpaTanggal;
        r.selesai = 1;
        writeSalur(db, school, budgetYear, r);
        // Expected opening is SiLPA plus carry-over, or SiLPA plus zero Money when there is no
        // carry-over.
        result.januaryCorrected =
            correctJanuary(db, budgetYear, idAnggaran, data.silpaTotal + data.carryOver.value_or(Money()));
    }
    if (data.carryOver) {
        SalurRow r;
        r.jenis = QStringLiteral("carry_over");
        r.nilai = *data.carryOver;
        r.selesai = selesai;
        writeSalur(db, school, budgetYear, r);
    }
    for (const SalurTranche& t : data.tranches) {
        SalurRow r;
        r.tahap = t.tahap;
        r.jenis = QStringLiteral("dana_salur");
        r.nilai = t.total;
        r.dendaPersen = t.dendaPersen;
        r.dendaTotal = t.dendaTotal;
        r.pengurangSilpa = t.pengurangSilpa;
        r.pengurangCarryOver = t.pengurangCarryOver;
        r.tanggal = t.tanggal;
        r.tidakTerimaDana = t.tidakTerimaDana ? 1 : 0;
        r.selesai = selesai;
        writeSalur(db, school, budgetYear, r);
        result.receiptsCorrected += correctReceipts(db, idAnggaran, t);
    }
    // Carrying is needed only when kas_umum or aktivasi_bku changed; salur rows alone do not
    // affect the balances.
    if (result.januaryCorrected || result.receiptsCorrected > 0) {
        DUMAHelper(db, budgetYear, std::move(updaterId)).CarryPeriodBalances(idAnggaran, source);
        result.balancesCarried = true;
    }
    sp.release();
    return result;
}
