/*
 * Exercises DUMAHelper's cash-book arithmetic and the CashCodes tables against a real year
 * database. The CashBookTest fixture builds the 2023 year file, opens it on dm.Con1 and seeds two
 * budgets. Each test writes kas_umum rows through add() and reads them back through a helper from
 * helper(), so every query sees the rows written so far. Table-driven tests wrap each case in
 * begin()/rollback() on the same connection so cases never see each other's rows. Money compares
 * exactly with four decimal places in raw form, as Money::fromRaw(200001) standing for 20.0001
 * shows.
 */
#include "Builders.h"
#include "DbTestSupport.h"
#include "MoneyTestSupport.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "cashbook/DUMAHelper.h"
#include "core/CashCodes.h"
#include "db/Statement.h"
#include "db/TDM.h"

#include <sqlcipher/sqlite3.h>

namespace {

// A 2023 year file with one regular budget (BOS Reguler) and one SiLPA budget, and a way to write
// cash-book rows in a line.
class CashBookTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        // The file name opened next must carry the same year as the one made here.
        makeSchoolYearFile(home(), 2023);
        dm.openCon1(home() + "DUMAClient2023.db");
        // Both budgets exist before any ledger row is written; REG has source 1 and SIL source 35,
        // the values later passed to CarryPeriodBalances and LatestBudgetOfSource.
        budget("REG", 1).insert(dm.Con1);
        budget("SIL", 35).insert(dm.Con1);
    }

    // An active budget of 150 million.
    static BudgetRow budget(const char* id, int source)
    {
        // Every budget shares this total and creation date, so only id and source tell them apart;
        // callers chain revision, submission or approval onto the returned row.
        return BudgetRow().id(id).source(source).total(rp(150000000)).active().created("2023-01-02");
    }

    // Writes a cash-book row named by its id; the create stamp follows the order of writing.
    void add(const char* id, int code, const char* date, const Money& amount, const char* parent = nullptr,
             const char* anggaran = "REG", int deleted = 0)
    {
        // m_seq is pre-incremented and zero-padded to two digits, so the first row gets second 01
        // and stamps sort in writing order; the receipt becomes BK-<id> and the description the id
        // itself, which the ledger-query test reads back.
        LedgerRow row = LedgerRow()
                            .id(id)
                            .code(code)
                            .budget(anggaran)
                            .date(date)
                            .receipt(QStringLiteral("BK-%1").arg(QLatin1String(id)))
                            .uraian(QLatin1String(id))
                            .amount(amount)
                            .deleted(deleted)
                            .created(QStringLiteral("2023-01-01 08:00:%1").arg(++m_seq, 2, 10, QLatin1Char('0')));
        // Only child rows, such as tax or transfer halves, name a parent; top-level rows leave it
        // unset.
        if (parent)
            row.parent(parent);
        row.insert(dm.Con1);
    }

    // Builds an aktivasi_bku row for one budget and period; tests chain opening, closing or
    // silpa() onto it before inserting.
    static LedgerMonthRow month(const char* anggaran, int periode)
    {
        return LedgerMonthRow().budget(anggaran).period(periode).updater("U");
    }

    // Result as text, one line per row with columns joined by '|' and NULL spelled out, as the
    // expected strings show.
    QString rows(const QString& sql) { return queryRowsText(dm.Con1, sql); }

    // Each call builds a new helper on dm.Con1 for year 2023 with a fixed user name.
    DUMAHelper helper() { return DUMAHelper(dm.Con1, 2023, QStringLiteral("PenggunaAAAAAAAAAAAAAA")); }

    TDM dm;
    // Counter behind the create stamps; it keeps rising across rolled-back cases, which changes
    // only the seconds, not the order.
    int m_seq = 0;
};

// Code 8 opens the bank at 1,000,000; withdrawal code 3 with its code 12 child moves 300,000 to
// cash, giving bank 700,000 and cash 300,000 while the total stays 1,000,000. Deposit code 5 with
// its code 13 child then moves 100,000 back: bank 800,000, cash 200,000.
TEST_F(CashBookTest, TransfersBetweenBankAndCashLeaveTheTotal)
{
    add("ob", 8, "2023-03-01", rp(1000000));
    add("w", 3, "2023-03-05", rp(300000));
    add("w12", 12, "2023-03-05", rp(300000), "w");
    // Arguments are budget, year, month, day and range mode; mode 1 covers the whole month, so the
    // day plays no part here.
    auto b = helper().PeriodBalance("REG", 2023, 3, 1, 1);
    EXPECT_EQ(b.saldo, rp(1000000));
    EXPECT_EQ(b.saldo_nontunai, rp(700000));
    EXPECT_EQ(b.saldo_tunai, rp(300000));
    EXPECT_EQ(b.saldo_reg, rp(1000000));
    EXPECT_EQ(b.saldo_silpa, Money());
    add("d", 5, "2023-03-06", rp(100000));
    add("d13", 13, "2023-03-06", rp(100000), "d");
    b = helper().PeriodBalance("REG", 2023, 3, 1, 1);
    EXPECT_EQ(b.saldo, rp(1000000));
    EXPECT_EQ(b.saldo_nontunai, rp(800000));
    EXPECT_EQ(b.saldo_tunai, rp(200000));
    EXPECT_EQ(b.saldo_tunai_reg, rp(200000));
    // The last date is that of the latest counted row, 6 March, at midnight.
    EXPECT_EQ(b.tanggal_terakhir, QDateTime(QDate(2023, 3, 6), QTime(0, 0)));
}

TEST_F(CashBookTest, TaxChildrenMoveThePlaceOfTheirParent)
{
    // Each case writes the same book with a different parent; the two 11,000 tax children follow
    // the parent's place and cancel each other.
    const struct
    {
        const char* name;
        int parentCode;
        int parentDeleted;
        qint64 tunai, nontunai, saldo;
    } cases[] = {
        // opening 500k cash and 2m bank; spending 100k with 11k tax withheld and paid
        {"cash spending", 4, 0, 400000, 2000000, 2400000},
        {"bank spending", 15, 0, 500000, 1900000, 2400000},
        {"deleted parent", 4, 1, 500000, 2000000, 2500000},
    };
    for (const auto& c : cases) {
        // begin/rollback lets the ids repeat across cases. Cash spending: cash 500,000 − 100,000 =
        // 400,000, bank untouched; bank spending: bank 2,000,000 − 100,000 = 1,900,000; a deleted
        // parent drops the 100,000 and the total stays 2,500,000.
        dm.Con1.begin();
        add("ot", 9, "2023-04-01", rp(500000));
        add("ob", 8, "2023-04-01", rp(2000000));
        add("sp", c.parentCode, "2023-04-10", rp(100000), nullptr, "REG", c.parentDeleted);
        add("t10", 10, "2023-04-12", rp(11000), "sp");
        add("t11", 11, "2023-04-12", rp(11000), "sp");
        const auto b = helper().PeriodBalance("REG", 2023, 4, 1, 1);
        EXPECT_EQ(b.saldo_tunai, rp(c.tunai)) << c.name;
        EXPECT_EQ(b.saldo_nontunai, rp(c.nontunai)) << c.name;
        EXPECT_EQ(b.saldo, rp(c.saldo)) << c.name;
        dm.Con1.rollback();
    }
}

TEST_F(CashBookTest, TheFourRangesOfAMonth)
{
    // Rows on 5, 10 and 20 May plus one on each side of the month; day 10 is the split point for
    // the modes below.
    add("a", 2, "2023-05-05", rp(5));
    add("b", 2, "2023-05-10", rp(10));
    add("c", 2, "2023-05-20", Money::fromRaw(200001)); // 20.0001
    add("d", 2, "2023-06-01", rp(1000));               // next month
    add("e", 2, "2023-04-30", rp(1000));               // previous month
    // Mode 1 is the whole month (15 + 20.0001), mode 2 up to and including the day (5 + 10), mode
    // 3 after it (20.0001), mode 0 before it (5); the last date is the latest row inside each
    // range.
    const struct
    {
        int mode;
        Money saldo;
        const char* last;
    } cases[] = {
        {1, rp(15) + Money::fromRaw(200001), "2023-05-20"},
        {2, rp(15), "2023-05-10"},
        {3, Money::fromRaw(200001), "2023-05-20"},
        {0, rp(5), "2023-05-05"},
    };
    for (const auto& c : cases) {
        const auto b = helper().PeriodBalance("REG", 2023, 5, 10, c.mode);
        EXPECT_EQ(b.saldo, c.saldo) << c.mode;
        EXPECT_EQ(b.tanggal_terakhir.date(), QDate::fromString(c.last, Qt::ISODate)) << c.mode;
    }
    // A month with no rows gives zero money and falls back to the first of that month as its last
    // date.
    const auto empty = helper().PeriodBalance("REG", 2023, 7, 1, 1);
    EXPECT_EQ(empty.saldo, Money());
    EXPECT_EQ(empty.saldo_tunai, Money());
    EXPECT_EQ(empty.tanggal_terakhir, QDateTime(QDate(2023, 7, 1), QTime(0, 0)));
    // 30 February is no date, and PeriodBalance reports it by throwing TolipError.
    EXPECT_THROW(helper().PeriodBalance("REG", 2023, 2, 30, 2), TolipError);
}

TEST_F(CashBookTest, CashDepositDayAndTheMoneyThatLeftBeforeIt)
{
    // Withdrawal on the 3rd, cash spending on the 8th, deposit on the 11th.
    add("ob", 8, "2023-03-01", rp(1000000));
    add("w", 3, "2023-03-03", rp(400000));
    add("w12", 12, "2023-03-03", rp(400000), "w");
    add("sp", 4, "2023-03-08", rp(150000));
    add("d", 5, "2023-03-11", rp(50000));
    add("d13", 13, "2023-03-11", rp(50000), "d");
    add("d2", 25, "2023-03-20", rp(1), nullptr, "REG", 1);          // deleted
    // From day 10 or earlier the next deposit day is 11; from the 11th nothing later counts, since
    // the row on the 20th is deleted, and the answer falls back to 1, as it does on 31 December.
    EXPECT_EQ(helper().NextCashDepositDay("REG", 2023, 3, 10), 11); // the next day counts
    EXPECT_EQ(helper().NextCashDepositDay("REG", 2023, 3, 5), 11);
    EXPECT_EQ(helper().NextCashDepositDay("REG", 2023, 3, 11), 1); // none later in the month
    EXPECT_EQ(helper().NextCashDepositDay("REG", 2023, 12, 31), 1);

    // Only days 1 to 10 count: the 400,000 withdrawal is bank traffic, the 150,000 spending cash
    // traffic, leaving 400,000 − 150,000 = 250,000 in cash; the last date here stays invalid
    // rather than falling back to a day.
    const auto before = helper().BalanceBeforeDay("REG", 2023, 3, 11);
    EXPECT_EQ(before.total_tr_bank, rp(400000));
    EXPECT_EQ(before.total_tr_tunai, rp(150000));
    EXPECT_EQ(before.saldo_tunai, rp(250000));
    EXPECT_FALSE(before.tanggal_terakhir.isValid());
    // Before day 1 there is nothing, so every total is zero.
    const auto dayOne = helper().BalanceBeforeDay("REG", 2023, 3, 1);
    EXPECT_EQ(dayOne.saldo, Money());
    EXPECT_EQ(dayOne.total_tr_bank, Money());
}

TEST_F(CashBookTest, Code22IsSilpaBankMoneyAndCode1CountsNowhere)
{
    // Code 1 rows go into both budgets and must add nothing; code 22 on SIL counts as SiLPA bank
    // money and none of it as regular money.
    add("x1", 1, "2023-02-01", rp(999));
    add("x22", 22, "2023-02-02", rp(700), nullptr, "SIL");
    add("x1s", 1, "2023-02-02", rp(999), nullptr, "SIL");
    EXPECT_EQ(helper().PeriodBalance("REG", 2023, 2, 1, 1).saldo, Money());
    const auto b = helper().PeriodBalance("SIL", 2023, 2, 1, 1);
    EXPECT_EQ(b.saldo, rp(700));
    EXPECT_EQ(b.saldo_silpa, rp(700));
    EXPECT_EQ(b.saldo_nontunai_silpa, rp(700));
    EXPECT_EQ(b.saldo_reg, Money());
}

TEST_F(CashBookTest, YearBalanceStartsFromTheFirstOfJanuary)
{
    // Opening codes 8 and 9 count only on 1 January; February's code 8 and the 2024 row stay out.
    // Total 1,000 + 200 + 5,000 − 700 = 5,500, of which only the 200 opening is cash; the two 70
    // tax children cancel.
    add("o8", 8, "2023-01-01", rp(1000));
    add("o9", 9, "2023-01-01", rp(200));
    add("r", 2, "2023-01-01", rp(5000));
    add("f8", 8, "2023-02-01", rp(123456)); // a later month's opening is carried money, not movement
    add("s", 15, "2023-06-10", rp(700));
    add("t10", 10, "2023-06-10", rp(70), "s");
    add("t11", 11, "2023-06-10", rp(70), "s");
    add("n", 2, "2024-01-01", rp(99999)); // next year
    const auto y = helper().YearBalance("REG");
    EXPECT_EQ(y.saldo, rp(1000 + 200 + 5000 - 700));
    EXPECT_EQ(y.saldo_tunai, rp(200));
    EXPECT_EQ(y.saldo_nontunai, rp(1000 + 5000 - 700));
    EXPECT_EQ(y.saldo_nontunai_reg, rp(1000 + 5000 - 700));
    EXPECT_EQ(y.tanggal_terakhir.date(), QDate(2023, 6, 10));
    // With no rows the last date falls back to 1 January of the helper's year.
    const auto none = helper().YearBalance("SIL");
    EXPECT_EQ(none.saldo, Money());
    EXPECT_EQ(none.tanggal_terakhir.date(), QDate(2023, 1, 1));
}

TEST_F(CashBookTest, YearOpeningIsReadThroughTheDateIndex)
{
    // An opening written with a time of day by an older version still belongs to 1 January.
    add("o8", 8, "2023-01-01 00:00:00", rp(1000));
    add("o9", 9, "2023-01-01", rp(200));
    add("x8", 8, "2023-01-02", rp(5)); // a later day's opening is not the year's
    // 1,000 from the time-stamped row reaches the bank and 200 the cash; the 5 on 2 January is
    // left out.
    const auto y = helper().YearBalance("REG");
    EXPECT_EQ(y.saldo_nontunai_reg, rp(1000));
    EXPECT_EQ(y.saldo_tunai_reg, rp(200));

    // Every statement the routine left on the connection reaches the budget's rows through the index on
    // (id_anggaran, tanggal_transaksi) with both columns, not by reading all of the budget's rows.
    int openingQueries = 0;
    // sqlite3_next_stmt walks every statement still prepared on the handle; the loop only reads
    // their SQL and leaves them open.
    for (sqlite3_stmt* st = sqlite3_next_stmt(dm.Con1.handle(), nullptr); st;
         st = sqlite3_next_stmt(dm.Con1.handle(), st)) {
        const QString sql = QString::fromUtf8(sqlite3_sql(st));
        // Matching is on exact SQL text, so rewording the code list in the opening query makes the
        // count 0 and fails the test.
        if (!sql.contains("id_ref_bku in (8,9,28,29)"))
            continue;
        ++openingQueries;
        // EXPLAIN QUERY PLAN shows a range term on tanggal_transaksi only when the search uses the
        // index with the date as a range after the budget equality.
        const QString plan = rows("explain query plan " + sql);
        EXPECT_TRUE(plan.contains("tanggal_transaksi>")) << plan.toStdString();
    }
    // Exactly one such statement must exist; none or a second copy fails.
    EXPECT_EQ(openingQueries, 1);
}

TEST_F(CashBookTest, SpendingTotalsWithTheirTaxes)
{
    add("c", 4, "2023-03-02", rp(100000));
    add("c10", 10, "2023-03-02", rp(10000), "c");
    add("c11", 11, "2023-03-02", rp(10000), "c");
    add("b", 15, "2023-03-03", Money::fromRaw(2000005000)); // 200,000.5
    add("b11", 11, "2023-03-03", rp(5000), "b");
    add("bx", 11, "2023-03-03", rp(777), "b", "REG", 1); // deleted child
    add("gone", 4, "2023-03-04", rp(1), nullptr, "REG", 1);
    // Cash: 100,000 + 10,000 − 10,000 = 100,000 spending and 10,000 tax; bank: 200,000.5 + 5,000 =
    // 205,000.5 and 5,000 tax; the deleted child and the deleted parent add nothing, giving totals
    // of 305,000.5 and 15,000.
    const auto t = helper().SpendingTotals("REG");
    EXPECT_EQ(t.belanja_tunai, rp(100000));
    EXPECT_EQ(t.pajak_tunai, rp(10000));
    EXPECT_EQ(t.belanja_nontunai, Money::fromRaw(2050005000));
    EXPECT_EQ(t.pajak_nontunai, rp(5000));
    EXPECT_EQ(t.belanja, Money::fromRaw(3050005000));
    EXPECT_EQ(t.pajak, rp(15000));
}

TEST_F(CashBookTest, TheLedgerQueryGivesChildrenTheirParentsDateAndPlace)
{
    add("ob", 8, "2023-03-01", rp(1000));
    add("sp", 15, "2023-03-09", rp(300));
    add("t10", 10, "2023-03-30", rp(30), "sp");
    // BuildLedgerQuery is static SQL with three named parameters, here covering 1 March to 1
    // April.
    Statement st(dm.Con1, DUMAHelper::BuildLedgerQuery());
    st.bind(":id_anggaran", "REG").bind(":tanggal_start", "2023-03-01").bind(":tanggal_end", "2023-04-01");
    QStringList seen;
    const int cols = st.columnCount();
    QStringList names;
    for (int i = 0; i < cols; ++i)
        names << st.columnName(i);
    // Apart from the id at 0 and the date at 3, columns are found by name, so reordering the
    // others does not break this test.
    EXPECT_EQ(names.first(), QStringLiteral("id_kas_umum"));
    EXPECT_TRUE(names.contains("kd_pro") && names.contains("flag_nontunai") && names.contains("balance"));
    const int debitNontunai = names.indexOf("debit_nontunai");
    const int flagTunai = names.indexOf("flag_tunai");
    while (st.step())
        seen << QStringLiteral("%1 %2 %3 %4 %5")
                    .arg(st.text(0), st.text(3), st.text(names.indexOf("no_bukti")), st.text(debitNontunai),
                         st.text(flagTunai));
    // t10, written on 30 March, comes out on 9 March with receipt BK-sp and 30 in debit_nontunai
    // because its parent is bank spending code 15; no row is flagged as cash.
    EXPECT_EQ(seen,
              QStringList({"ob 2023-03-01 BK-ob 1000 0", "sp 2023-03-09 BK-sp 0 0", "t10 2023-03-09 BK-sp 30 0"}));
}

TEST_F(CashBookTest, CarryPeriodBalancesChainsEveryActivatedMonth)
{
    const Money jan = rp(1000000);
    const Money zero;
    // Period 81 is January with a 1,000,000 bank opening; 82 has closings set and 83 none.
    month("REG", 81).opening(jan, zero).closing(zero, zero).insert(dm.Con1);
    month("REG", 82).closing(zero, zero).insert(dm.Con1);
    month("REG", 83).insert(dm.Con1);
    add("r", 2, "2023-01-15", rp(500000));
    add("sp", 15, "2023-02-10", rp(200000));
    add("w", 3, "2023-03-02", rp(100000));
    add("w12", 12, "2023-03-02", rp(100000), "w");
    auto h = helper();
    // January: 1,000,000 + 500,000 = 1,500,000 closing, carried into February's opening; February:
    // 1,500,000 − 200,000 = 1,300,000, carried into March; March's own closing stays NULL.
    h.CarryPeriodBalances("REG", 1);
    EXPECT_EQ(rows("select id_periode, saldo_awal_bank, saldo_awal_tunai, saldo_akhir_bank, saldo_akhir_tunai, "
                   "saldo_awal_bank_sisa, saldo_akhir_bank_sisa from aktivasi_bku where id_anggaran='REG' "
                   "order by id_periode"),
              QStringLiteral("81|1000000|0|1500000|0|NULL|NULL\n"
                             "82|1500000|0|1300000|0|NULL|NULL\n"
                             "83|1300000|0|NULL|NULL|NULL|NULL"));
    // Each carried month also gets bank (8) and cash (9) opening rows on its first day, named
    // after the month before; January's names December 2022.
    EXPECT_EQ(rows("select tanggal_transaksi, id_ref_bku, saldo, uraian from kas_umum where id_ref_bku in (8,9) "
                   "order by tanggal_transaksi, id_ref_bku"),
              QStringLiteral("2023-01-01|8|1000000|Saldo Kas Bank Bulan Desember 2022\n"
                             "2023-01-01|9|0|Saldo Kas Tunai Bulan Desember 2022\n"
                             "2023-02-01|8|1500000|Saldo Kas Bank Bulan Januari 2023\n"
                             "2023-02-01|9|0|Saldo Kas Tunai Bulan Januari 2023\n"
                             "2023-03-01|8|1300000|Saldo Kas Bank Bulan Februari 2023\n"
                             "2023-03-01|9|0|Saldo Kas Tunai Bulan Februari 2023"));
    // Three months with two rows each give six rows of codes 28 and 29 as well.
    EXPECT_EQ(rows("select count(*) from kas_umum where id_ref_bku in (28,29)"), QStringLiteral("6"));

    // a second run on an up-to-date book changes nothing
    const QString before = rows("select * from kas_umum order by id_kas_umum") + rows("select * from aktivasi_bku");
    // Running again with nothing changed must leave both tables identical, so no rows are
    // duplicated or restamped.
    h.CarryPeriodBalances("REG", 1);
    EXPECT_EQ(rows("select * from kas_umum order by id_kas_umum") + rows("select * from aktivasi_bku"), before);

    // a change in January ripples through every later month
    dm.Con1.exec("update kas_umum set saldo=600000 where id_kas_umum='r'");
    h.CarryPeriodBalances("REG", 1);
    EXPECT_EQ(rows("select id_periode, saldo_awal_bank, saldo_akhir_bank from aktivasi_bku where id_anggaran='REG' "
                   "order by id_periode"),
              QStringLiteral("81|1000000|1600000\n82|1600000|1400000\n83|1400000|NULL"));
    EXPECT_EQ(rows("select saldo from kas_umum where id_ref_bku=8 and tanggal_transaksi='2023-03-01'"),
              QStringLiteral("1400000"));
}

TEST_F(CashBookTest, SilpaBudgetsWriteOnlyTheCarriedOverColumns)
{
    const Money bank = rp(800);
    const Money cash = rp(50);
    // The SiLPA month opens with 800 bank and 50 cash in the carried-over columns; code 24 then
    // spends 30 cash on 20 January.
    month("SIL", 81).silpa().opening(bank, cash).closing(Money(), Money()).insert(dm.Con1);
    month("SIL", 82).silpa().insert(dm.Con1);
    // stale values in the regular columns are cleared where the carried-over ones are written
    dm.Con1.exec("update aktivasi_bku set saldo_akhir_bank=1 where id_anggaran='SIL' and id_periode=81");
    dm.Con1.exec("update aktivasi_bku set saldo_awal_bank=1 where id_anggaran='SIL' and id_periode=82");
    add("sp", 24, "2023-01-20", rp(30), nullptr, "SIL");
    // January closes at bank 800 and cash 50 − 30 = 20, carried into February's opening; both
    // stale regular values come back NULL, and February's code 29 row holds the 20.
    helper().CarryPeriodBalances("SIL", 35);
    EXPECT_EQ(rows("select id_periode, saldo_awal_bank, saldo_akhir_bank, saldo_awal_bank_sisa, "
                   "saldo_awal_tunai_sisa, saldo_akhir_bank_sisa, saldo_akhir_tunai_sisa from aktivasi_bku "
                   "where id_anggaran='SIL' order by id_periode"),
              QStringLiteral("81|NULL|NULL|800|50|800|20\n82|NULL|NULL|800|20|NULL|NULL"));
    EXPECT_EQ(rows("select saldo from kas_umum where id_ref_bku=29 and tanggal_transaksi='2023-02-01'"),
              QStringLiteral("20"));
}

TEST_F(CashBookTest, NewestBudgetOfASource)
{
    TBudgetInfo info;
    info.nama = QStringLiteral("untouched");
    // No budget of source 3 exists, so the call returns false and leaves info as it was.
    EXPECT_FALSE(helper().LatestBudgetOfSource(3, false, info));
    EXPECT_EQ(info.nama, QStringLiteral("untouched"));

    // R2 is the higher revision but rejected; with false it still wins, status 4, while true picks
    // the approved R1 with status 3.
    budget("R1", 1).revision(1).submittedOn("2023-02-01").approvedOn("2023-02-03").insert(dm.Con1);
    budget("R2", 1).revision(2).submittedOn("2023-03-01").rejection("Volume salah").insert(dm.Con1);
    ASSERT_TRUE(helper().LatestBudgetOfSource(1, false, info));
    EXPECT_EQ(info.id_anggaran, QStringLiteral("R2"));
    EXPECT_EQ(info.status_pengesahan, 4);
    EXPECT_EQ(info.nama, QStringLiteral("BOSP Reguler Revisi Ke 2"));
    EXPECT_EQ(info.kode, QStringLiteral("4.3.1.01"));
    EXPECT_EQ(info.jumlah, rp(150000000));
    ASSERT_TRUE(helper().LatestBudgetOfSource(1, true, info));
    EXPECT_EQ(info.id_anggaran, QStringLiteral("R1"));
    EXPECT_EQ(info.status_pengesahan, 3);

    const struct
    {
        int revisi;
        const char* year;
        const char* nama;
    } names[] = {
        {0, "2022", "BOS Afirmasi"},
        {100, "2022", "BOS Afirmasi Perubahan"},
        {3, "2022", "BOS Afirmasi Revisi Ke 3"},
        {101, "2022", "BOS Afirmasi Perubahan Revisi Ke 1"},
        {1, "2018", "BOS Afirmasi Perubahan"},
        {2, "2018", "BOS Afirmasi"},
        {100, "2023", "BOSP Afirmasi Perubahan"},
    };
    // Each case sets tahun_anggaran in app_config and writes one source-11 budget: before 2023 the
    // label is BOS, from 2023 BOSP; revision 100 adds Perubahan, 101 Perubahan Revisi Ke 1; in
    // 2018 revision 1 alone means Perubahan. A budget never submitted has status 1.
    for (const auto& n : names) {
        dm.Con1.begin();
        dm.Con1.exec(QStringLiteral("update app_config set varValue='%1' where varName='tahun_anggaran'")
                         .arg(QLatin1String(n.year)));
        budget("A", 11).revision(n.revisi).insert(dm.Con1);
        ASSERT_TRUE(helper().LatestBudgetOfSource(11, false, info));
        EXPECT_EQ(info.nama, QLatin1String(n.nama)) << n.revisi << " " << n.year;
        EXPECT_EQ(info.status_pengesahan, 1);
        dm.Con1.rollback();
    }
}

TEST(CashBookHelpers, SmallRoutines)
{
    // Unreadable parts fall back to 1901 for the year and 1 for month and day, as the empty string
    // shows.
    EXPECT_EQ(DUMAHelper::ParseIsoDate("2023-07-09"), QDate(2023, 7, 9));
    EXPECT_EQ(DUMAHelper::ParseIsoDate("xxxx-07-09"), QDate(1901, 7, 9));
    EXPECT_EQ(DUMAHelper::ParseIsoDate(""), QDate(1901, 1, 1));
    // tahun and periodeId may be numbers or strings; an absent year or broken JSON gives an empty
    // string.
    const QString json = R"([{"tahun":2022,"periodeId":86},{"tahun":"2023","periodeId":"90"}])";
    EXPECT_EQ(DUMAHelper::PeriodIdForYear(json, "2022"), QStringLiteral("86"));
    EXPECT_EQ(DUMAHelper::PeriodIdForYear(json, "2023"), QStringLiteral("90"));
    EXPECT_EQ(DUMAHelper::PeriodIdForYear(json, "2021"), QString());
    EXPECT_EQ(DUMAHelper::PeriodIdForYear("{not json", "2023"), QString());
    // FundLabel needs only the year, so an unopened Database will do: 2022 gives BOS, 2023 BOSP.
    Database none;
    EXPECT_EQ(DUMAHelper(none, 2022, {}).FundLabel(), QStringLiteral("BOS"));
    EXPECT_EQ(DUMAHelper(none, 2023, {}).FundLabel(), QStringLiteral("BOSP"));
    // Periods 81 to 92 fall into quarters of three; values outside come back unchanged, as 5 and
    // 93 do.
    const int quarters[][2] = {{81, 1}, {83, 1}, {84, 2}, {89, 3}, {90, 4}, {92, 4}, {5, 5}, {93, 93}};
    for (const auto& q : quarters)
        EXPECT_EQ(DUMAHelper::quarterOf(q[0]), q[1]) << q[0];
}

TEST(CashCodesTable, EveryCodeOfTheBookHasItsRole)
{
    // each code's place agrees with the place sets
    for (const auto& c : CashCodes::allCodes()) {
        // A Both code must sit in the cash and the bank set alike, and a code's Direction must
        // match the debit or credit set.
        const bool inCash = CashCodes::ledgerSet("flag_tunai").codes.contains(c.code);
        const bool inBank = CashCodes::ledgerSet("flag_nontunai").codes.contains(c.code);
        using P = CashCodes::Place;
        EXPECT_EQ(inCash, c.place == P::Cash || c.place == P::Both) << c.code;
        EXPECT_EQ(inBank, c.place == P::Bank || c.place == P::Both) << c.code;
        const bool debit = CashCodes::ledgerSet("debit").codes.contains(c.code);
        const bool credit = CashCodes::ledgerSet("credit").codes.contains(c.code);
        EXPECT_EQ(debit, c.direction == CashCodes::Direction::In) << c.code;
        EXPECT_EQ(credit, c.direction == CashCodes::Direction::Out) << c.code;
    }
    // The year-wide debit set is pinned to an explicit list, while year credit must equal ledger
    // credit.
    EXPECT_EQ(CashCodes::yearSet("debit").codes, QList<int>({2, 5, 6, 10, 12, 22, 25, 26, 30, 32}));
    EXPECT_EQ(CashCodes::yearSet("credit").codes, CashCodes::ledgerSet("credit").codes);
}

TEST(CashCodesTable, NamedSetsAgreeWithTheRolesOfTheCodes)
{
    using namespace CashCodes;
    for (int code : spendingCodes())
        EXPECT_EQ(isTunaiOf(code), cashSpendingCodes().contains(code) ? 1 : 2) << code;
    // Tax children take their parent's place; withheld ones are In, paid ones Out, and Kind::Reg
    // marks the regular subset.
    for (int code : taxChildCodes()) {
        const CodeInfo* info = find(code);
        ASSERT_NE(info, nullptr) << code;
        EXPECT_EQ(info->place, Place::AsParent) << code;
        EXPECT_EQ(taxWithheldCodes().contains(code), info->direction == Direction::In) << code;
        EXPECT_EQ(taxPaidCodes().contains(code), info->direction == Direction::Out) << code;
        EXPECT_EQ(regTaxChildCodes().contains(code), info->kind == Kind::Reg) << code;
    }
    EXPECT_EQ(kenangaTaxCodes(), QList<int>({Code::TaxWithheld, Code::TaxPaid}));
    for (int code : cashDepositCodes())
        EXPECT_EQ(find(code)->place, Place::Both) << code;
    EXPECT_EQ(openingCodes(), QList<int>({8, 9, 28, 29}));
    // Ranks of the ledger order: a SiLPA code ranks with its regular twin; codes without one come first.
    for (const auto& [code, rank] : ledgerRanks()) {
        EXPECT_EQ(ledgerRank(code), rank);
        // Codes below 20 are checked against code + 20, their SiLPA twin.
        if (code < 20) {
            EXPECT_EQ(ledgerRank(code + 20), rank) << code;
        }
    }
    // Codes outside the table, such as 0 and 99, get rank 0.
    EXPECT_EQ(ledgerRank(0), 0);
    EXPECT_EQ(ledgerRank(99), 0);
    // Bank opening sorts before cash spending in the ledger.
    EXPECT_LT(ledgerRank(Code::OpeningBank), ledgerRank(Code::CashSpending));
}

} // namespace
