/*
 * Computes a budget's cash-book balances and spending totals by reading kas_umum rows and sorting
 * each row's amount into the CashCodes column sets. It also writes the monthly opening rows and
 * the aktivasi_bku balances that chain one month to the next. The SQL texts are built once from
 * the code lists and kept in function-local statics. ledgerRowsSql unites a budget's own rows with
 * the tax children of its spending rows, and walkRows feeds each row through a precomputed bit
 * mask per code and is_tunai into ColumnSums. PeriodBalance, BalanceBeforeDay and YearBalance
 * share that path, while CarryPeriodBalances calls UpsertOpeningRow and PeriodBalance month by
 * month inside one transaction.
 */
#include "cashbook/DUMAHelper.h"

#include "core/BudgetName.h"
#include "core/CashCodes.h"
#include "core/Clock.h"
#include "core/DUMADBUtils.h"
#include "core/DateText.h"
#include "core/Ids.h"
#include "core/ServerDate.h"
#include "core/TolipError.h"
#include "db/AppConfig.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/Transaction.h"

#include <array>
#include <nlohmann/json.hpp>

namespace {

using CashCodes::CodeSet;
using CashCodes::joined;

// Codes 0..35 get a mask row; ColumnSums::add ignores any code outside that range.
constexpr int MaxCode = 36;

// Throws TolipError for a month outside 1..12 rather than returning an invalid date.
QDate monthStart(int year, int month)
{
    const QDate d(year, month, 1);
    if (!d.isValid())
        throw TolipError(QStringLiteral("bulan %1-%2 tidak valid").arg(year).arg(month));
    return d;
}

// Throws TolipError for a day the month lacks, e.g. day 31 of month 4, so no range is ever built
// from an invalid date.
QDate dayOf(int year, int month, int day)
{
    const QDate d(year, month, day);
    if (!d.isValid())
        throw TolipError(QStringLiteral("tanggal %1-%2-%3 tidak valid").arg(year).arg(month).arg(day));
    return d;
}

// SQL of is_tunai from the code of the row a row hangs on.
QString isTunaiSql(const QString& codeColumn)
{
    // is_tunai is 1 when the hanging code is a cash spending code, 2 when it is a bank spending
    // code, and 0 otherwise; for tax children the caller passes the parent's code column.
    return QStringLiteral("case when %1 in (%2) then 1 when %1 in (%3) then 2 else 0 end")
        .arg(codeColumn, joined(CashCodes::cashSpendingCodes()), joined(CashCodes::bankSpendingCodes()));
}

// "case when ... then <value> else 0 end" for one set.
QString setColumnSql(const CodeSet& s, const QString& value)
{
    // Example: a set with codes A,B and tax code T at taxIsTunai 1 gives "case when (k.id_ref_bku
    // in (A,B) or (k.is_tunai = 1 and k.id_ref_bku in (T))) then <value> else 0 end as <column>",
    // the same test as CodeSet::contains.
    QString cond = QStringLiteral("k.id_ref_bku in (%1)").arg(joined(s.codes));
    if (!s.taxCodes.isEmpty())
        cond = QStringLiteral("(%1 or (k.is_tunai = %2 and k.id_ref_bku in (%3)))")
                   .arg(cond)
                   .arg(s.taxIsTunai)
                   .arg(joined(s.taxCodes));
    return QStringLiteral("case when %1 then %2 else 0 end as %3").arg(cond, value, s.column);
}

// The rows a ledger range consists of: the budget's own rows of the given codes, and the live tax
// children of its live spending rows, which take their parent's date and place.
QString ledgerRowsSql(const QList<int>& ownCodes, const QString& childColumns, const QString& ownColumns)
{
    // Both halves use the half-open range start <= date < end. A child is chosen by its parent's
    // date, code and soft_delete, and its own date is never read, so it moves with its parent. The
    // two column lists must name the same columns in the same order for the union all.
    return QStringLiteral(
               "select %1, %2 as is_tunai from kas_umum a "
               "where a.soft_delete=0 and a.id_anggaran=:id_anggaran and a.tanggal_transaksi >= :tanggal_start "
               "and a.tanggal_transaksi < :tanggal_end and a.id_ref_bku in (%3) "
               "union all "
               "select %4, %5 as is_tunai from kas_umum p join kas_umum c on c.parent_id_kas_umum = p.id_kas_umum "
               "where p.soft_delete=0 and p.id_anggaran=:id_anggaran and p.tanggal_transaksi >= :tanggal_start "
               "and p.tanggal_transaksi < :tanggal_end and p.id_ref_bku in (%6) "
               "and c.soft_delete=0 and c.id_ref_bku in (%7)")
        .arg(ownColumns, isTunaiSql(QStringLiteral("a.id_ref_bku")), joined(ownCodes), childColumns,
             isTunaiSql(QStringLiteral("p.id_ref_bku")), joined(CashCodes::spendingCodes()),
             joined(CashCodes::taxChildCodes()));
}

// For each (code, is_tunai), the bit mask of the set columns it counts in.
using MaskTable = std::array<std::array<quint32, 3>, MaxCode>;

// Example: a code counted in sets 0 and 6 for is_tunai 1 gets masks[code][1] = 1 + 64 = 65. Bit i
// is 1u << i, so a set list must stay within 32 columns.
MaskTable buildMasks(const QList<CodeSet>& sets)
{
    MaskTable masks{};
    for (int code = 0; code < MaxCode; ++code)
        for (int t = 0; t < 3; ++t)
            for (int i = 0; i < sets.size(); ++i)
                if (sets[i].contains(code, t))
                    masks[code][t] |= 1u << i;
    return masks;
}

const MaskTable& ledgerMasks()
{
    // Built on first use and kept for the rest of the program.
    static const MaskTable m = buildMasks(CashCodes::ledgerSets());
    return m;
}

const MaskTable& yearMasks()
{
    static const MaskTable m = buildMasks(CashCodes::yearSets());
    return m;
}

// Sums per set column, then the summary pairs (debit − credit) of the first eighteen columns.
struct ColumnSums
{
    // One sum per column index: indices 0..17 form nine debit/credit pairs, and 18 and 19 are read
    // as the transfer totals.
    std::array<Money, 22> sum{};

    void add(const MaskTable& masks, int code, int isTunai, const Money& amount)
    {
        if (code < 0 || code >= MaxCode || isTunai < 0 || isTunai > 2)
            return;
        // Shifts the mask right and adds the amount at each index whose bit is set; mask 65 adds
        // to sum[0] and sum[6] and stops after bit 6.
        quint32 m = masks[code][isTunai];
        for (int i = 0; m; ++i, m >>= 1)
            if (m & 1u)
                sum[i] += amount;
    }

    void addTo(TBalanceSummary& s, bool withTransfers) const
    {
        s.saldo += sum[0] - sum[1];
        s.saldo_reg += sum[2] - sum[3];
        s.saldo_silpa += sum[4] - sum[5];
        s.saldo_tunai += sum[6] - sum[7];
        s.saldo_tunai_reg += sum[8] - sum[9];
        s.saldo_tunai_silpa += sum[10] - sum[11];
        s.saldo_nontunai += sum[12] - sum[13];
        s.saldo_nontunai_reg += sum[14] - sum[15];
        s.saldo_nontunai_silpa += sum[16] - sum[17];
        // Only when asked: BalanceBeforeDay passes true, PeriodBalance and YearBalance pass false.
        if (withTransfers) {
            s.total_tr_bank += sum[18];
            s.total_tr_tunai += sum[19];
        }
    }
};

// Walks the rows of a range (code, amount, date, is_tunai) and adds their set sums to the summary.
// Returns the latest date read (empty when there was no row).
QString walkRows(Statement& st, const QString& idAnggaran, const QString& start, const QString& end,
                 const MaskTable& masks, TBalanceSummary& summary, bool withTransfers)
{
    // The statement's columns must come in the order code, amount, date, is_tunai, which is how
    // runningBalance's and YearBalance's texts produce them.
    st.bind(":id_anggaran", idAnggaran).bind(":tanggal_start", start).bind(":tanggal_end", end);
    ColumnSums sums;
    QString last;
    while (st.step()) {
        sums.add(masks, st.integer(0), st.integer(3), st.money(1));
        const QString date = st.text(2);
        // ISO date text compares like the dates themselves, so the largest string is the latest
        // day.
        if (date > last)
            last = date;
    }
    // Reset so that the cached statement can be bound again on the next call.
    st.reset();
    sums.addTo(summary, withTransfers);
    return last;
}

QDateTime parseStamp(const QString& text)
{
    return parseServerDateTime(text);
}

} // namespace

DUMAHelper::DUMAHelper(Database& db, int budgetYear, QString updaterId)
    : m_db(db), m_year(budgetYear), m_updaterId(std::move(updaterId))
{
}

QString DUMAHelper::FundLabel() const
{
    // A budget year before 2023 gives "BOS"; 2023 and later give "BOSP".
    return m_year < 2023 ? QStringLiteral("BOS") : QStringLiteral("BOSP");
}

QString DUMAHelper::BuildLedgerQuery()
{
    // Tax rows share their parent's date and stamp; they follow the parent.
    static const QString sql = [] {
        // flag_ columns count rows, taking the value 1; all other columns sum k.saldo.
        QStringList setColumns;
        for (const CodeSet& s : CashCodes::ledgerSets())
            setColumns << setColumnSql(s, s.column.startsWith(QLatin1String("flag_")) ? QStringLiteral("1")
                                                                                      : QStringLiteral("k.saldo"));
        const QString own = QStringLiteral(
            "a.id_kas_umum, a.parent_id_kas_umum, a.id_ref_bku, a.tanggal_transaksi, a.id_rapbs_periode, "
            "a.kode_rekening, a.no_bukti, a.uraian, a.saldo, a.id_kas_nota, a.create_date");
        // A child row takes its parent's date, account code, voucher, nota and create_date, with
        // null for id_rapbs_periode, so the joins give it no kd_ columns.
        const QString child =
            QStringLiteral("c.id_kas_umum, c.parent_id_kas_umum, c.id_ref_bku, p.tanggal_transaksi, null, "
                           "p.kode_rekening, p.no_bukti, c.uraian, c.saldo, p.id_kas_nota, p.create_date");
        // Within one date and create_date, "parent_id_kas_umum is not null" sorts 0 before 1, so
        // each parent comes before its tax children.
        return QStringLiteral(
                   "select k.id_kas_umum, k.parent_id_kas_umum, k.id_ref_bku, k.tanggal_transaksi, "
                   "substr(rk.id_kode,1,3) as kd_pro, substr(rk.id_kode,4,3) as kd_sub, "
                   "substr(rk.id_kode,7,3) as kd_keg, k.kode_rekening, k.no_bukti, k.uraian, %1, "
                   "0 as balance, k.id_kas_nota "
                   "from (%2) k "
                   "left join rapbs_periode rp on rp.id_rapbs_periode = k.id_rapbs_periode and rp.soft_delete=0 "
                   "left join rapbs r on r.id_rapbs = rp.id_rapbs and r.soft_delete=0 "
                   "left join ref_kode rk on rk.id_ref_kode = r.id_ref_kode "
                   "order by k.tanggal_transaksi, k.create_date, k.parent_id_kas_umum is not null, k.id_ref_bku")
            .arg(setColumns.join(QStringLiteral(", ")), ledgerRowsSql(CashCodes::ledgerOwnRowCodes(), child, own));
    }();
    return sql;
}

QString DUMAHelper::BuildSpendingTaxQuery()
{
    // saldo is the spending amount plus its live children's paid tax minus their withheld tax;
    // pajak is the paid tax alone; is_tunai is 1 for cash spending and 0 for bank spending.
    static const QString sql =
        QStringLiteral("select k.id_anggaran, k.tanggal_transaksi, k.saldo + ifnull(t.pajak_bersih, 0) as saldo, "
                       "ifnull(t.pajak, 0) as pajak, case when k.id_ref_bku in (%1) then 1 else 0 end as is_tunai "
                       "from kas_umum k left join ("
                       "  select parent_id_kas_umum, "
                       "    sum(case when id_ref_bku in (%2) then saldo else 0 end) as pajak, "
                       "    sum(case when id_ref_bku in (%2) then saldo else 0 end) - "
                       "    sum(case when id_ref_bku in (%3) then saldo else 0 end) as pajak_bersih "
                       "  from kas_umum where soft_delete=0 and id_ref_bku in (%4) and parent_id_kas_umum is not null "
                       "  group by parent_id_kas_umum) t on t.parent_id_kas_umum = k.id_kas_umum "
                       "where k.soft_delete=0 and k.id_anggaran=:id_anggaran and k.id_ref_bku in (%5)")
            .arg(joined(CashCodes::cashSpendingCodes()), joined(CashCodes::taxPaidCodes()),
                 joined(CashCodes::taxWithheldCodes()), joined(CashCodes::taxChildCodes()),
                 joined(CashCodes::spendingCodes()));
    return sql;
}

TBalanceSummary DUMAHelper::runningBalance(const QString& idAnggaran, const QString& start, const QString& end,
                                           bool withTransfers)
{
    // The columns code, amount, date come first, with is_tunai fourth from ledgerRowsSql, matching
    // what walkRows reads.
    static const QString sql =
        ledgerRowsSql(CashCodes::ledgerOwnRowCodes(), QStringLiteral("c.id_ref_bku, c.saldo, p.tanggal_transaksi"),
                      QStringLiteral("a.id_ref_bku, a.saldo, a.tanggal_transaksi"));
    TBalanceSummary s;
    const QString last = walkRows(m_db.cached(sql), idAnggaran, start, end, ledgerMasks(), s, withTransfers);
    // A range with no row gives an invalid tanggal_terakhir, which each caller replaces or clears.
    s.tanggal_terakhir = last.isEmpty() ? QDateTime() : parseStamp(last);
    return s;
}

TBalanceSummary DUMAHelper::PeriodBalance(const QString& idAnggaran, int year, int month, int day, int mode)
{
    const QDate first = monthStart(year, month);
    const QDate next = first.addMonths(1);
    QDate start = first;
    QDate end;
    // For day 15: mode 1 takes the whole month; mode 2 the 1st to the 15th inclusive (end is the
    // 16th); mode 3 the 16th to the month's end; any other mode the 1st to the 14th. The day must
    // be valid even in mode 1.
    switch (mode) {
    case 1:
        end = next;
        break;
    case 2:
        end = dayOf(year, month, day).addDays(1);
        break;
    case 3:
        start = dayOf(year, month, day).addDays(1);
        end = next;
        break;
    default:
        end = dayOf(year, month, day);
        break;
    }
    TBalanceSummary s = runningBalance(idAnggaran, isoDate(start), isoDate(end), false);
    // With no row, the latest date becomes the month's first day at midnight.
    if (!s.tanggal_terakhir.isValid())
        s.tanggal_terakhir = QDateTime(first, QTime(0, 0));
    return s;
}

TBalanceSummary DUMAHelper::BalanceBeforeDay(const QString& idAnggaran, int year, int month, int day)
{
    // Sums the rows before the day, together with the tr_bank and tr_tunai totals; the day itself
    // is left out because the end bound is exclusive.
    TBalanceSummary s =
        runningBalance(idAnggaran, isoDate(monthStart(year, month)), isoDate(dayOf(year, month, day)), true);
    // The latest date is cleared on every call.
    s.tanggal_terakhir = QDateTime();
    return s;
}

int DUMAHelper::NextCashDepositDay(const QString& idAnggaran, int year, int month, int day)
{
    // Any deposit dated after the day counts, the next day included (dates carry no time of day).
    const QDate endMonth = monthStart(year, month).addMonths(1);
    static const QString sql =
        QStringLiteral(
            "select ifnull(min(tanggal_transaksi), :endMonth) as date_last from kas_umum "
            "where id_anggaran=:id_anggaran and tanggal_transaksi >= :nextDay and tanggal_transaksi < :endMonth "
            "and id_ref_bku in (%1) and soft_delete=0")
            .arg(joined(CashCodes::cashDepositCodes()));
    Statement& st = m_db.cached(sql);
    st.bind(":endMonth", isoDate(endMonth))
        .bind(":id_anggaran", idAnggaran)
        .bind(":nextDay", isoDate(dayOf(year, month, day).addDays(1)));
    // The ifnull always yields a row. With no deposit that row holds the next month's first day,
    // so the result is 1; for example, day 31 of a 31-day month searches an empty range and
    // returns 1.
    const QString date = st.step() ? st.text(0) : isoDate(endMonth);
    st.reset();
    return ParseIsoDate(date).day();
}

TBalanceSummary DUMAHelper::YearBalance(const QString& idAnggaran)
{
    int year = 0;
    {
        // The year comes from the stored configuration, not from m_year; text that is not a number
        // gives 0.
        year = readConfig(m_db, ConfigKey::BudgetYear).trimmed().toInt();
    }
    // Zero-padded four-digit years, so these texts compare correctly against the ISO date column.
    const QString jan1 = QStringLiteral("%1-01-01").arg(year, 4, 10, QLatin1Char('0'));
    const QString jan2 = QStringLiteral("%1-01-02").arg(year, 4, 10, QLatin1Char('0'));
    const QString nextJan1 = QStringLiteral("%1-01-01").arg(year + 1, 4, 10, QLatin1Char('0'));

    TBalanceSummary s;
    // Opening: the opening rows of 1 January.
    {
        // The column holds plain dates: a range on the column itself lets the index on
        // (id_anggaran, tanggal_transaksi) serve it, and a time of day written by an older version still
        // counts as that day.
        static const QString sql =
            QStringLiteral("select id_ref_bku, saldo from kas_umum k where soft_delete=0 and id_anggaran=:id_anggaran "
                           "and id_ref_bku in (%1) and k.tanggal_transaksi >= :jan1 and k.tanggal_transaksi < :jan2")
                .arg(joined(CashCodes::openingCodes()));
        Statement& st = m_db.cached(sql);
        st.bind(":id_anggaran", idAnggaran).bind(":jan1", jan1).bind(":jan2", jan2);
        // Only opening codes are selected, so the default branch collects the fourth of them, the
        // SiLPA cash opening.
        Money bankReg, cashReg, bankSilpa, cashSilpa;
        while (st.step()) {
            const Money m = st.money(1);
            switch (st.integer(0)) {
            case CashCodes::Code::OpeningBank:
                bankReg += m;
                break;
            case CashCodes::Code::OpeningCash:
                cashReg += m;
                break;
            case CashCodes::Code::SilpaOpeningBank:
                bankSilpa += m;
                break;
            default:
                cashSilpa += m;
                break;
            }
        }
        st.reset();
        // Every summary pair starts from these openings. The year sets carry no opening codes, so
        // the walk below adds only the year's movements on top of them.
        s.saldo = bankReg + cashReg + bankSilpa + cashSilpa;
        s.saldo_tunai = cashReg + cashSilpa;
        s.saldo_nontunai = bankReg + bankSilpa;
        s.saldo_reg = cashReg + bankReg;
        s.saldo_tunai_reg = cashReg;
        s.saldo_nontunai_reg = bankReg;
        s.saldo_silpa = cashSilpa + bankSilpa;
        s.saldo_tunai_silpa = cashSilpa;
        s.saldo_nontunai_silpa = bankSilpa;
    }
    static const QString sql =
        ledgerRowsSql(CashCodes::yearRowCodes(), QStringLiteral("c.id_ref_bku, c.saldo, p.tanggal_transaksi"),
                      QStringLiteral("a.id_ref_bku, a.saldo, a.tanggal_transaksi"));
    // Walks the whole year from 1 January up to the next 1 January through the year masks, without
    // transfer totals; with no row, the latest date is 1 January at midnight.
    const QString last = walkRows(m_db.cached(sql), idAnggaran, jan1, nextJan1, yearMasks(), s, false);
    s.tanggal_terakhir = last.isEmpty() ? QDateTime(ParseIsoDate(jan1), QTime(0, 0)) : parseStamp(last);
    return s;
}

TSpendingTotals DUMAHelper::SpendingTotals(const QString& idAnggaran)
{
    // Each spending row with its live tax children, summed here so that the totals stay exact.
    static const QString sql =
        QStringLiteral(
            "select p.id_kas_umum, p.id_ref_bku, p.saldo, c.id_ref_bku, c.saldo "
            "from kas_umum p left join kas_umum c on c.parent_id_kas_umum = p.id_kas_umum and c.soft_delete=0 "
            "and c.id_ref_bku in (%1) "
            "where p.soft_delete=0 and p.id_anggaran=:id_anggaran and p.id_ref_bku in (%2) "
            "order by p.id_kas_umum")
            .arg(joined(CashCodes::taxChildCodes()), joined(CashCodes::spendingCodes()));
    Statement& st = m_db.cached(sql);
    st.bind(":id_anggaran", idAnggaran);
    TSpendingTotals t;
    // Rows come ordered by parent id, one per live child, or one with null child columns when
    // there is no child. The parent's own amount is therefore added only when its id first
    // appears.
    QString current;
    bool cash = false;
    const auto addSpending = [&](const Money& amount) {
        (cash ? t.belanja_tunai : t.belanja_nontunai) += amount;
        t.belanja += amount;
    };
    while (st.step()) {
        const QString id = st.text(0);
        if (id != current) {
            current = id;
            const int code = st.integer(1);
            // cash is kept for the child rows of this parent that follow.
            cash = CashCodes::cashSpendingCodes().contains(code);
            addSpending(st.money(2));
        }
        if (st.isNull(3))
            continue;
        const int childCode = st.integer(3);
        const Money tax = st.money(4);
        // Example: spending of 100 with paid tax 10 and withheld tax 10 adds 100 + 10 − 10 = 100
        // to belanja and 10 to pajak.
        if (CashCodes::taxPaidCodes().contains(childCode)) {
            // tax paid over: part of the spending and of the tax
            addSpending(tax);
            (cash ? t.pajak_tunai : t.pajak_nontunai) += tax;
            t.pajak += tax;
        } else {
            addSpending(-tax); // withheld tax came back in
        }
    }
    st.reset();
    return t;
}

bool DUMAHelper::LatestBudgetOfSource(int idRefSumberDana, bool onlyNotRejected, TBudgetInfo& info)
{
    // The filter goes into the outer query, with the column prefixed "a.", and into the subquery
    // that finds the highest revision, so rejected revisions are skipped in both.
    const QString notRejected = onlyNotRejected ? QStringLiteral(" and ifnull(alasan_penolakan,'')=''") : QString();
    Statement st(
        m_db,
        QStringLiteral("select a.id_anggaran, s.kode, s.nama_sumber_dana, a.jumlah, a.id_ref_sumber_dana, "
                       "a.tanggal_pengajuan, a.tanggal_pengesahan, a.alasan_penolakan, a.is_revisi "
                       "from anggaran a join ref_sumber_dana s on s.id_ref_sumber_dana = a.id_ref_sumber_dana "
                       "join mst_sekolah m on m.sekolah_id = a.sekolah_id "
                       "where a.id_ref_sumber_dana=:source and a.soft_delete=0 and a.is_aktif=1 %1 "
                       "and a.is_revisi = (select max(is_revisi) from anggaran where id_ref_sumber_dana=:source "
                       "and soft_delete=0 %2) "
                       "order by a.id_ref_sumber_dana")
            .arg(QString(notRejected).replace(QLatin1String("alasan_penolakan"), QLatin1String("a.alasan_penolakan")),
                 notRejected));
    st.bind(":source", idRefSumberDana);
    // Only the first row counts; when the source has no budget the method returns false and leaves
    // info untouched.
    if (!st.step())
        return false;

    // A configured year that parses as a number overrides the helper's year for the budget name.
    int year = m_year;
    {
        const QString text = readConfig(m_db, ConfigKey::BudgetYear);
        if (!text.isEmpty()) {
            bool ok = false;
            const int configured = text.trimmed().toInt(&ok);
            if (ok)
                year = configured;
        }
    }
    const int revisi = st.integer(8);
    const QString nama = planBudgetName(st.text(2), revisi, year);

    const QString alasan = st.text(7);
    // The status is set by the first test that holds: a rejection reason gives 4, an approval date
    // 3, a submission date 2, and otherwise 1.
    int status;
    if (!alasan.isEmpty())
        status = 4;
    else if (!st.isNull(6))
        status = 3;
    else if (!st.isNull(5))
        status = 2;
    else
        status = 1;

    info.id_anggaran = st.text(0);
    info.kode = st.text(1);
    info.nama = nama;
    info.jumlah = st.money(3);
    info.id_ref_sumber_dana = st.integer(4);
    info.status_pengesahan = status;
    info.alasan_penolakan = alasan;
    info.is_revisi = revisi;
    return true;
}

void DUMAHelper::UpsertOpeningRow(const QString& idAnggaran, int code, const QString& isoDateText,
                                  const QString& monthName, const Money& amount, const QString& placeWord,
                                  const QString& yearText)
{
    // A range on the column itself, so that the index on (id_anggaran, tanggal_transaksi) serves it.
    Statement& find = m_db.cached(QStringLiteral(
        "select id_kas_umum, saldo from kas_umum where id_anggaran=:id and id_ref_bku=:code and soft_delete=0 "
        "and tanggal_transaksi >= :date and tanggal_transaksi < :nextDate"));
    find.bind(":id", idAnggaran)
        .bind(":code", code)
        .bind(":date", isoDateText)
        .bind(":nextDate", isoDate(ParseIsoDate(isoDateText).addDays(1)));
    // find is reset before any other statement runs, because it is a cached statement that the
    // next call reuses.
    if (find.step()) {
        const QString id = find.text(0);
        const Money current = find.money(1);
        find.reset();
        // An unchanged amount is left alone, so that re-chaining an up-to-date book changes nothing.
        if (current != amount) {
            Statement& upd =
                m_db.cached(QStringLiteral("update kas_umum set saldo=:saldo, last_update=:now where id_kas_umum=:id"));
            // Only saldo and last_update change; updater_id keeps its old value.
            upd.bind(":saldo", amount).bind(":now", Clock::nowText()).bind(":id", id);
            upd.execute();
        }
        return;
    }
    find.reset();
    Statement& ins = m_db.cached(QStringLiteral(
        "insert into kas_umum (id_kas_umum,id_ref_bku,id_anggaran,tanggal_transaksi,no_bukti,uraian,saldo,is_lock,"
        "soft_delete,create_date,last_update,updater_id) "
        "values (:id, :code, :anggaran, :date, '', :uraian, :saldo, 0, 0, :now, :now, :updater)"));
    // A new row gets a fresh id, an empty voucher number, is_lock 0, and a text of the form "Saldo
    // Kas Bank Bulan <month> <year>".
    ins.bind(":id", UniqueId())
        .bind(":code", code)
        .bind(":anggaran", idAnggaran)
        .bind(":date", isoDateText)
        .bind(":uraian", QStringLiteral("Saldo Kas %1 Bulan %2 %3").arg(placeWord, monthName, yearText))
        .bind(":saldo", amount)
        .bind(":now", Clock::nowText())
        .bind(":updater", m_updaterId);
    ins.execute();
}

void DUMAHelper::CarryPeriodBalances(const QString& idAnggaran, int idRefSumberDana)
{
    // SiLPA sources keep their balances in the _sisa columns of aktivasi_bku; each write nulls the
    // other kind's columns.
    const bool silpa = isSilpaSource(idRefSumberDana);
    QList<int> periods;
    {
        Statement st(m_db, QStringLiteral("select id_periode from aktivasi_bku where id_periode > 80 and "
                                          "id_anggaran=:id and soft_delete=0 order by id_periode"));
        st.bind(":id", idAnggaran);
        while (st.step())
            periods << st.integer(0);
    }
    // The writes for all months share one transaction, which is committed after the last month.
    Transaction tx(m_db);
    for (int i = 0; i < periods.size(); ++i) {
        const int periode = periods[i];
        const int month = periode - 80;
        const QString start = isoDate(monthStart(m_year, month));

        // The row is read again on each pass, so it sees any openings that the previous pass wrote
        // into periode + 1.
        Statement row(
            m_db,
            QStringLiteral("select saldo_awal_bank, saldo_awal_tunai, saldo_awal_bank_sisa, saldo_awal_tunai_sisa, "
                           "saldo_akhir_bank, saldo_akhir_bank_sisa from aktivasi_bku "
                           "where id_periode=:p and id_anggaran=:id and soft_delete=0"));
        row.bind(":p", periode).bind(":id", idAnggaran);
        if (!row.step())
            continue;
        const Money awalBank = row.money(0), awalTunai = row.money(1);
        const Money awalBankSisa = row.money(2), awalTunaiSisa = row.money(3);
        // A month counts as closed when the closing bank column of its own kind is set.
        const bool closed = silpa ? !row.isNull(5) : !row.isNull(4);
        row.reset();

        // The opening rows name the month they were carried from.
        const QString prevMonth = periode == 81 ? MonthName(12) : MonthName(periode - 81);
        const QString prevYear = QString::number(periode == 81 ? m_year - 1 : m_year);
        using namespace CashCodes::Code;
        UpsertOpeningRow(idAnggaran, OpeningBank, start, prevMonth, awalBank, QStringLiteral("Bank"), prevYear);
        UpsertOpeningRow(idAnggaran, OpeningCash, start, prevMonth, awalTunai, QStringLiteral("Tunai"), prevYear);
        UpsertOpeningRow(idAnggaran, SilpaOpeningBank, start, prevMonth, awalBankSisa, QStringLiteral("Bank"),
                         prevYear);
        UpsertOpeningRow(idAnggaran, SilpaOpeningCash, start, prevMonth, awalTunaiSisa, QStringLiteral("Tunai"),
                         prevYear);

        // The whole month's balance is read after the four openings are upserted; day 1 only has
        // to be a valid day.
        const TBalanceSummary b = PeriodBalance(idAnggaran, m_year, month, 1, 1);
        // Only a closed month gets its closing columns rewritten; an open month is left as it is.
        if (closed) {
            Statement upd(m_db, silpa ? QStringLiteral("update aktivasi_bku set saldo_akhir_bank=null,"
                                                       "saldo_akhir_tunai=null,saldo_akhir_bank_sisa=:bank,"
                                                       "saldo_akhir_tunai_sisa=:cash where id_anggaran=:id and "
                                                       "id_periode=:p")
                                      : QStringLiteral("update aktivasi_bku set saldo_akhir_bank_sisa=null,"
                                                       "saldo_akhir_tunai_sisa=null,saldo_akhir_bank=:bank,"
                                                       "saldo_akhir_tunai=:cash where id_anggaran=:id and "
                                                       "id_periode=:p"));
            // The bank column takes saldo_nontunai and the cash column takes saldo_tunai.
            upd.bind(":bank", b.saldo_nontunai)
                .bind(":cash", b.saldo_tunai)
                .bind(":id", idAnggaran)
                .bind(":p", periode);
            upd.execute();
        }
        // Every month except the last in the list writes its balance as the opening of the
        // following month, periode + 1.
        if (i + 1 < periods.size()) {
            Statement upd(m_db, silpa ? QStringLiteral("update aktivasi_bku set saldo_awal_bank=null,"
                                                       "saldo_awal_tunai=null,saldo_awal_bank_sisa=:bank,"
                                                       "saldo_awal_tunai_sisa=:cash where id_anggaran=:id and "
                                                       "id_periode=:p")
                                      : QStringLiteral("update aktivasi_bku set saldo_awal_bank_sisa=null,"
                                                       "saldo_awal_tunai_sisa=null,saldo_awal_bank=:bank,"
                                                       "saldo_awal_tunai=:cash where id_anggaran=:id and "
                                                       "id_periode=:p"));
            upd.bind(":bank", b.saldo_nontunai)
                .bind(":cash", b.saldo_tunai)
                .bind(":id", idAnggaran)
                .bind(":p", periode + 1);
            upd.execute();
        }
    }
    tx.commit();
}

QDate DUMAHelper::ParseIsoDate(const QString& text)
{
    // Only the first ten characters are parsed, so any time of day is dropped.
    return parseServerDateTime(text.left(10)).date();
}

QString DUMAHelper::PeriodIdForYear(const QString& jsonText, const QString& yearText)
{
    // Malformed JSON, or JSON that is not an array, returns an empty QString.
    try {
        const auto j = nlohmann::json::parse(jsonText.toStdString());
        if (!j.is_array())
            return QString();
        // Numbers are turned into text, so a number and a string with the same digits both match
        // yearText; other types give empty text.
        const auto asText = [](const nlohmann::json& v) -> QString {
            if (v.is_string())
                return QString::fromStdString(v.get<std::string>());
            if (v.is_number_integer())
                return QString::number(v.get<qint64>());
            if (v.is_number())
                return QString::number(v.get<double>());
            return QString();
        };
        for (const auto& e : j) {
            if (!e.is_object() || !e.contains("tahun"))
                continue;
            // The first object whose tahun matches decides; if it has no periodeId, the result is
            // empty text.
            if (asText(e["tahun"]) == yearText)
                return e.contains("periodeId") ? asText(e["periodeId"]) : QString();
        }
    } catch (const std::exception&) {
    }
    return QString();
}

int DUMAHelper::quarterOf(int idPeriode)
{
    // Month ids 81..92 map to quarters 1..4, e.g. 84 gives (84 − 81) / 3 + 1 = 2; any other value
    // is returned unchanged.
    if (idPeriode >= 81 && idPeriode <= 92)
        return (idPeriode - 81) / 3 + 1;
    return idPeriode;
}
