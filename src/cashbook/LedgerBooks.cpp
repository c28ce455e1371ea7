/*
 * Builds one budget's monthly ledger from kas_umum and splits it into general, cash, bank and tax
 * books, each with a running balance. buildLedgerSql makes a union of up to three parts: the
 * budget's own rows, tax rows lifted onto their spending parent, and, in the regular window only,
 * folded opening rows. It then orders the union and joins the plan's activity codes, and ledgerSql
 * keeps both variants once built. read binds the month's half-open date range and walks the rows
 * in that order. The window's column sets decide which columns each amount lands in, so every
 * balance depends on all earlier rows of the month.
 */
#include "cashbook/LedgerBooks.h"

#include "core/CashCodes.h"
#include "core/DateText.h"
#include "core/TolipError.h"
#include "db/Database.h"
#include "db/Statement.h"

#include <QDate>
#include <QStringList>

namespace {

using CashCodes::CodeSet;
using CashCodes::joined;

// The window's own column sets. They differ from the shared ledger's: funds paid back (14, 34) count in
// the total only, and the SiLPA window leaves out the SiLPA receipt (22).
struct WindowSets
{
    // ownCodes are the codes read as plain rows. cashParents and bankParents are the spending
    // codes whose tax children are lifted, and they decide is_tunai 1 or 2. taxCodes are the child
    // codes; the first of them counts as withheld in the tax book.
    QList<int> ownCodes;
    QList<int> cashParents;
    QList<int> bankParents;
    QList<int> taxCodes;
    // Each set is tested with a row's code and the is_tunai value the query gives it: 0 for own
    // and opening rows, 1 under a cash parent, 2 under a bank parent.
    CodeSet debit, credit, debitTunai, creditTunai, debitBank, creditBank, flagTunai, flagBank;
};

const WindowSets& regularSets()
{
    // A function static, built on the first call and shared by every read; the initialisers follow
    // the struct's field order, since it is aggregate-initialised.
    static const WindowSets s = {
        {2, 3, 4, 5, 6, 7, 12, 13, 14, 15},
        {4},
        {15},
        {10, 11},
        {QStringLiteral("debit"), {2, 5, 6, 8, 9, 10, 12}, {}, 0},
        {QStringLiteral("credit"), {3, 4, 7, 11, 13, 14, 15}, {}, 0},
        {QStringLiteral("debit_tunai"), {3, 9}, {10}, 1},
        {QStringLiteral("credit_tunai"), {4, 5}, {11}, 1},
        {QStringLiteral("debit_nontunai"), {2, 5, 6, 8}, {10}, 2},
        {QStringLiteral("credit_nontunai"), {3, 7, 15}, {11}, 2},
        {QStringLiteral("flag_tunai"), {3, 4, 5, 9}, {10, 11}, 1},
        {QStringLiteral("flag_nontunai"), {2, 3, 5, 6, 7, 8, 15}, {10, 11}, 2},
    };
    return s;
}

const WindowSets& silpaSets()
{
    // The SiLPA counterpart of the regular sets, used both to build the SiLPA query and to split
    // its rows into columns.
    static const WindowSets s = {
        {23, 24, 25, 26, 27, 28, 29, 32, 33, 34, 35},
        {24},
        {35},
        {30, 31},
        {QStringLiteral("debit"), {25, 26, 28, 29, 30, 32}, {}, 0},
        {QStringLiteral("credit"), {23, 24, 27, 31, 33, 34, 35}, {}, 0},
        {QStringLiteral("debit_tunai"), {23, 29}, {30}, 1},
        {QStringLiteral("credit_tunai"), {24, 25}, {31}, 1},
        {QStringLiteral("debit_nontunai"), {25, 26, 28}, {30}, 2},
        {QStringLiteral("credit_nontunai"), {23, 27, 35}, {31}, 2},
        {QStringLiteral("flag_tunai"), {23, 24, 25, 29}, {30, 31}, 1},
        {QStringLiteral("flag_nontunai"), {23, 25, 26, 27, 28, 35}, {30, 31}, 2},
    };
    return s;
}

QString rankSql()
{
    // Turns CashCodes::ledgerRanks into a SQL case on the union's code: a pair such as code 5 with
    // rank 3 adds " when 5 then 3", and a code without a rank sorts as 0.
    QString sql = QStringLiteral("case k.id_ref_bku");
    for (const auto& [code, rank] : CashCodes::ledgerRanks())
        sql += QStringLiteral(" when %1 then %2").arg(code).arg(rank);
    return sql + QStringLiteral(" else 0 end");
}

Money amountIf(const CodeSet& set, int code, int isTunai, const Money& amount)
{
    // A row lands in a column whole or not at all: the full amount when the set takes this code
    // and is_tunai, otherwise a zero Money.
    return set.contains(code, isTunai) ? amount : Money();
}

QString buildLedgerSql(bool silpa)
{
    const WindowSets& s = silpa ? silpaSets() : regularSets();
    // Every part reads the budget's rows of the range on (id_anggaran, tanggal_transaksi), which the
    // index serves; the range is half-open on plain dates.
    const QString range =
        QStringLiteral("%1.soft_delete=0 and %1.id_anggaran=:id_anggaran and "
                       "%1.tanggal_transaksi >= :tanggal_start and %1.tanggal_transaksi < :tanggal_end");
    QStringList parts;
    // Opening rows of codes 8, 9, 28 and 29 are grouped per date into code 8 (8 and 28) or 9 (9
    // and 29). The id and uraian come from the regular row when one exists, and saldo is the sum.
    // A day with 1,000 under 8 and 500 under 28 gives one code-8 row of 1,500, with an empty id if
    // only the 28 row exists.
    if (!silpa) {
        // One opening line per day and place: the SiLPA opening amounts join the regular ones.
        parts << QStringLiteral("select max(case when a.id_ref_bku in (8,9) then a.id_kas_umum end) as id_kas_umum, "
                                "null as parent_id_kas_umum, case when a.id_ref_bku in (8,28) then 8 else 9 end as "
                                "id_ref_bku, a.tanggal_transaksi, null as id_rapbs_periode, null as kode_rekening, "
                                "null as no_bukti, ifnull(max(case when a.id_ref_bku in (8,9) then a.uraian end), "
                                "max(a.uraian)) as uraian, sum(a.saldo) as saldo, null as id_kas_nota, "
                                "min(a.create_date) as create_date, null as status_bku, 0 as is_tunai "
                                "from kas_umum a where %1 and a.id_ref_bku in (8,9,28,29) "
                                "group by a.tanggal_transaksi, case when a.id_ref_bku in (8,28) then 8 else 9 end")
                     .arg(range.arg(QStringLiteral("a")));
    }
    // The budget's own rows of the window's codes, all with is_tunai 0.
    parts << QStringLiteral(
                 "select a.id_kas_umum, a.parent_id_kas_umum, a.id_ref_bku, a.tanggal_transaksi, "
                 "a.id_rapbs_periode, a.kode_rekening, a.no_bukti, a.uraian, a.saldo, a.id_kas_nota, "
                 "a.create_date, a.status_bku, 0 as is_tunai from kas_umum a where %1 and a.id_ref_bku in (%2)")
                 .arg(range.arg(QStringLiteral("a")), joined(s.ownCodes));
    // Tax rows are reached through their parent in range. They borrow the parent's date, account,
    // receipt number, note, create_date and status, so they sort and display beside it. They keep
    // their own text and amount, and carry no plan period, so their activity code columns come
    // back empty.
    parts << QStringLiteral(
                 "select c.id_kas_umum, p.id_kas_umum, c.id_ref_bku, p.tanggal_transaksi, null, "
                 "p.kode_rekening, p.no_bukti, c.uraian, c.saldo, p.id_kas_nota, p.create_date, p.status_bku, "
                 "case when p.id_ref_bku in (%2) then 1 else 2 end "
                 "from kas_umum p join kas_umum c on c.parent_id_kas_umum = p.id_kas_umum "
                 "where %1 and p.id_ref_bku in (%2,%3) and c.soft_delete=0 and c.id_ref_bku in (%4)")
                 .arg(range.arg(QStringLiteral("p")), joined(s.cashParents), joined(s.bankParents), joined(s.taxCodes));
    // The plan joins are left joins with soft_delete inside the join condition, so a row whose
    // plan entry is missing or deleted still appears, with empty codes. substr cuts id_kode into
    // three 3-character pieces, read below as kd_pro, kd_sub and kd_keg.
    return QStringLiteral("select k.id_kas_umum, k.parent_id_kas_umum, k.id_ref_bku, k.tanggal_transaksi, "
                          "substr(rk.id_kode,1,3), substr(rk.id_kode,4,3), substr(rk.id_kode,7,3), k.kode_rekening, "
                          "k.no_bukti, k.uraian, k.saldo, k.id_kas_nota, k.status_bku, k.is_tunai "
                          "from (%1) k "
                          "left join rapbs_periode rp on rp.id_rapbs_periode = k.id_rapbs_periode and rp.soft_delete=0 "
                          "left join rapbs r on r.id_rapbs = rp.id_rapbs and r.soft_delete=0 "
                          "left join ref_kode rk on rk.id_ref_kode = r.id_ref_kode "
                          // Ties past the rank keep a spending row's taxes with it, in a stable order.
                          "order by k.tanggal_transaksi, k.create_date, %2, "
                          "ifnull(k.parent_id_kas_umum, k.id_kas_umum), k.id_kas_umum")
        .arg(parts.join(QStringLiteral(" union all ")), rankSql());
}

} // namespace

QString LedgerBookReader::ledgerSql(bool silpa)
{
    // Function statics are initialised once on the first call, so each variant's string is
    // assembled only once per process.
    static const QString regular = buildLedgerSql(false);
    static const QString silpaSql = buildLedgerSql(true);
    return silpa ? silpaSql : regular;
}

LedgerBooks LedgerBookReader::read(const QString& idAnggaran, int year, int month, bool silpa)
{
    // A month outside 1..12 or a bad year gives an invalid date and is refused before any query
    // runs.
    const QDate first(year, month, 1);
    if (!first.isValid())
        throw TolipError(QStringLiteral("bulan %1-%2 tidak valid").arg(year).arg(month));
    const WindowSets& s = silpa ? silpaSets() : regularSets();
    Statement& st = m_db.cached(ledgerSql(silpa));
    // The end bound is the next month's first day: December 2024 binds 2024-12-01 and 2025-01-01.
    st.bind(":id_anggaran", idAnggaran)
        .bind(":tanggal_start", isoDate(first))
        .bind(":tanggal_end", isoDate(first.addMonths(1)));

    LedgerBooks books;
    // The statement is held by the database, not by this call, so it is reset on the throwing path
    // too before rethrowing, leaving it ready for the next read.
    try {
        while (st.step()) {
            LedgerBookRow row;
            row.id_kas_umum = st.text(0);
            row.parent_id_kas_umum = st.text(1);
            row.id_ref_bku = st.integer(2);
            row.tanggal_transaksi = st.text(3);
            row.kd_pro = st.text(4);
            row.kd_sub = st.text(5);
            row.kd_keg = st.text(6);
            row.kode_rekening = st.text(7);
            row.no_bukti = st.text(8);
            row.uraian = st.text(9);
            const Money amount = st.money(10);
            row.id_kas_nota = st.text(11);
            // Only the regular window maps status S or N to a spending label; SiLPA rows keep
            // belanja empty.
            if (!silpa) {
                const QString status = st.text(12);
                row.belanja = status == QLatin1String("S")   ? QStringLiteral("Kenanga")
                              : status == QLatin1String("N") ? QStringLiteral("Non Kenanga")
                                                             : QString();
            }
            const int code = row.id_ref_bku;
            // Column 13 is the is_tunai value the query assigned; with the code, it picks the
            // columns.
            const int isTunai = st.integer(13);

            const Money debit = amountIf(s.debit, code, isTunai, amount);
            const Money credit = amountIf(s.credit, code, isTunai, amount);
            const Money debitTunai = amountIf(s.debitTunai, code, isTunai, amount);
            const Money creditTunai = amountIf(s.creditTunai, code, isTunai, amount);
            const Money debitBank = amountIf(s.debitBank, code, isTunai, amount);
            const Money creditBank = amountIf(s.creditBank, code, isTunai, amount);
            // Balances accumulate in query order, so each row shows the running total after
            // itself. A row in neither debit nor credit adds zero and still shows the unchanged
            // balance.
            books.saldoTotal += debit - credit;
            books.saldoTunai += debitTunai - creditTunai;
            books.saldoBank += debitBank - creditBank;

            row.debit = debit;
            row.credit = credit;
            row.balance = books.saldoTotal;
            // The row is appended to umum by value before its debit, credit and balance are
            // overwritten for the cash, bank and tax books, so each book keeps its own figures.
            books.umum << row;
            if (s.flagTunai.contains(code, isTunai)) {
                row.debit = debitTunai;
                row.credit = creditTunai;
                row.balance = books.saldoTunai;
                books.tunai << row;
            }
            if (s.flagBank.contains(code, isTunai)) {
                row.debit = debitBank;
                row.credit = creditBank;
                row.balance = books.saldoBank;
                books.bank << row;
            }
            // Tax rows also feed the tax book: the first tax code (10 or 30) counts as withheld
            // in, the other as paid over out. 50 withheld and then 50 paid over leaves saldoPajak
            // at 0.
            if (s.taxCodes.contains(code)) {
                const bool withheld = code == s.taxCodes.first();
                row.debit = withheld ? amount : Money();
                row.credit = withheld ? Money() : amount;
                books.saldoPajak += row.debit - row.credit;
                row.balance = books.saldoPajak;
                books.pajak << row;
            }
        }
    } catch (...) {
        st.reset();
        throw;
    }
    // On the normal path the statement is reset too, after the last step.
    st.reset();
    return books;
}
