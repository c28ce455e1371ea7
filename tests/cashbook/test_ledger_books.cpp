// The ledger window's three books: which lines each book shows, their running balances, the two variants
// (regular and SiLPA), and the closing balances against the period balance on a synthetic school.
#include "Builders.h"
#include "CashBookTestSupport.h"
#include "DbTestSupport.h"
#include "MoneyTestSupport.h"
#include "SchoolFixture.h"
#include "SyntheticSchool.h"
#include "TestSupport.h"
#include "cashbook/DUMAHelper.h"
#include "cashbook/LedgerBooks.h"
#include "db/Statement.h"
#include "db/TDM.h"

namespace {

// A 2023 year file with two approved, active budgets: a regular one of source 1 and SilpaBudget of
// source 33.
class LedgerBooksTest : public TolipTest
{
protected:
    void SetUp() override
    {
        dm.openCon1(makeSchoolYearFile(home(), 2023));
        BudgetRow().source(1).total(rp(100000000)).approve().active().insert(db);
        BudgetRow().id(SilpaBudget).source(33).total(rp(10000000)).approve().active().insert(db);
    }
    // A row of March 2023 created at the given time of the 1st, so the rank alone orders a day's rows.
    void row(const char* id, int code, const Money& amount, const QString& budget = RegularBudget,
             const char* date = "2023-03-10", const char* parent = nullptr)
    {
        LedgerRow r;
        // The uraian is the id itself, so the tests can tell which row became which line.
        r.id(QString::fromLatin1(id)).code(code).budget(budget).date(QString::fromLatin1(date)).amount(amount);
        r.created(QStringLiteral("%1 08:00:00").arg(QString::fromLatin1(date))).uraian(QString::fromLatin1(id));
        // Only counter-rows and tax rows get a parent.
        if (parent)
            r.parent(QString::fromLatin1(parent));
        r.insert(db);
    }
    // A budget is read in the SiLPA variant exactly when it is SilpaBudget.
    LedgerBooks read(const QString& budget, int month = 3)
    {
        return LedgerBookReader(db).read(budget, 2023, month, budget == SilpaBudget);
    }

    TDM dm;
    Database& db = dm.Con1;
};

} // namespace

// Bank openings 8 and 28 fold into one code-8 line: 5,000,000 + 1,000,000 = 6,000,000. Cash
// openings 9 and 29 fold into a code-9 line of 200,000. The counter-row is inserted first but
// listed after its withdrawal. The general book closes at 6,000,000 + 200,000 - 1,000,000 +
// 1,000,000 - 300,000 = 5,900,000.
TEST_F(LedgerBooksTest, WithdrawalAppearsInTheThreeBooksAndOpeningRowsFold)
{
    row("Open8AAAAAAAAAAAAAAAAA", 8, rp(5000000), RegularBudget, "2023-03-01");
    row("Open28AAAAAAAAAAAAAAAA", 28, rp(1000000), RegularBudget, "2023-03-01");
    row("Open9AAAAAAAAAAAAAAAAA", 9, rp(0), RegularBudget, "2023-03-01");
    row("Open29AAAAAAAAAAAAAAAA", 29, rp(200000), RegularBudget, "2023-03-01");
    row("CounterAAAAAAAAAAAAAAA", 12, rp(1000000), RegularBudget, "2023-03-10", "WithdrawAAAAAAAAAAAAAA");
    row("WithdrawAAAAAAAAAAAAAA", 3, rp(1000000));
    row("ReturnAAAAAAAAAAAAAAAA", 14, rp(300000), RegularBudget, "2023-03-12");
    // Outside the book: another month, another budget, a deleted row.
    row("AprilAAAAAAAAAAAAAAAAA", 2, rp(7), RegularBudget, "2023-04-01");
    row("OtherAAAAAAAAAAAAAAAAA", 2, rp(7), SilpaBudget);
    LedgerRow().id("GoneAAAAAAAAAAAAAAAAAA").code(2).date("2023-03-11").amount(rp(7)).deleted().insert(db);

    const LedgerBooks b = read(RegularBudget);
    // Lines read code:debit:credit:balance.
    EXPECT_EQ(bookLines(b.umum), (QStringList{"8:6000000:0:6000000", "9:200000:0:6200000", "3:0:1000000:5200000",
                                              "12:1000000:0:6200000", "14:0:300000:5900000"}));
    // The withdrawal is a debit in the cash book and a credit in the bank book. Its counter-row,
    // code 12, appears only in the general book.
    EXPECT_EQ(bookLines(b.tunai), (QStringList{"9:200000:0:200000", "3:1000000:0:1200000"}));
    // Funds paid back count in the total only.
    EXPECT_EQ(bookLines(b.bank), (QStringList{"8:6000000:0:6000000", "3:0:1000000:5000000"}));
    EXPECT_EQ(b.saldoTotal, rp(5900000));
    EXPECT_EQ(b.saldoTunai, rp(1200000));
    EXPECT_EQ(b.saldoBank, rp(5000000));
    EXPECT_EQ(b.umum[0].uraian, QStringLiteral("Open8AAAAAAAAAAAAAAAAA")) << "the regular row names the line";
    EXPECT_EQ(b.umum[3].parent_id_kas_umum, QStringLiteral("WithdrawAAAAAAAAAAAAAA"));

    // February has no rows, so its general book is empty.
    EXPECT_TRUE(read(RegularBudget, 2).umum.isEmpty());
}

// Regular spending uses code 4 (cash) or 15 (bank), and SiLPA spending uses 24 or 35, with tax
// pairs 10/11 or 30/31. Although the tax rows are dated 2 March and the withheld row is inserted
// after the paid row, the lines run spending, withheld, paid. The balances step -500,000,
// -450,000, -500,000.
TEST_F(LedgerBooksTest, TaxLinesFollowTheirSpendingRowsPlace)
{
    const struct
    {
        bool silpa;
        int spending, withheld, paid;
        bool cash;
    } cases[] = {
        {false, 4, 10, 11, true}, {false, 15, 10, 11, false}, {true, 24, 30, 31, true}, {true, 35, 30, 31, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spending);
        // Each case starts from an empty kas_umum.
        db.exec("delete from kas_umum");
        const QString budget = c.silpa ? SilpaBudget : RegularBudget;
        // The tax rows carry other dates and an earlier stamp: they still take their parent's place.
        row("SpendAAAAAAAAAAAAAAAAA", c.spending, rp(500000), budget, "2023-03-15");
        row("PaidAAAAAAAAAAAAAAAAAA", c.paid, rp(50000), budget, "2023-03-02", "SpendAAAAAAAAAAAAAAAAA");
        row("WithheldAAAAAAAAAAAAAA", c.withheld, rp(50000), budget, "2023-03-02", "SpendAAAAAAAAAAAAAAAAA");
        // A deleted tax child of the same parent must produce no line.
        LedgerRow()
            .id("GoneTaxAAAAAAAAAAAAAAA")
            .code(c.paid)
            .budget(budget)
            .parent("SpendAAAAAAAAAAAAAAAAA")
            .amount(rp(9))
            .deleted()
            .insert(db);
        // A later row of code 6 or 26, which lands only in the bank book.
        row("LaterAAAAAAAAAAAAAAAAA", c.silpa ? 26 : 6, rp(1000), budget, "2023-03-20");
        // Sets the voucher and status directly. The paid line below shows the parent's date and
        // voucher rather than its own.
        db.exec("update kas_umum set no_bukti='BNU01', status_bku='S' where id_kas_umum='SpendAAAAAAAAAAAAAAAAA'");

        const LedgerBooks b = read(budget);
        const QString s = QString::number(c.spending), w = QString::number(c.withheld), p = QString::number(c.paid);
        const QStringList place = {s + ":0:500000:-500000", w + ":50000:0:-450000", p + ":0:50000:-500000"};
        EXPECT_EQ(bookLines(b.umum).mid(0, 3), place);
        EXPECT_EQ(bookLines(c.cash ? b.tunai : b.bank).mid(0, 3), place);
        EXPECT_EQ(bookLines(c.cash ? b.bank : b.tunai).size(), c.cash ? 1 : 0) << "at most the interest row";
        // For cash spending, the bank book holds only that later row; for bank spending, it holds
        // all four lines and the cash book holds none.
        EXPECT_EQ(bookLines(b.bank).size(), c.cash ? 1 : 4);
        ASSERT_EQ(b.umum.size(), 4);
        EXPECT_EQ(b.umum[2].tanggal_transaksi, QStringLiteral("2023-03-15"));
        EXPECT_EQ(b.umum[2].no_bukti, QStringLiteral("BNU01"));
        EXPECT_EQ(b.umum[2].parent_id_kas_umum, QStringLiteral("SpendAAAAAAAAAAAAAAAAA"));
        // belanja is filled only for the regular budget.
        EXPECT_EQ(b.umum[2].belanja, c.silpa ? QString() : QStringLiteral("Kenanga"));
    }
}

// The regular codes 8, 9, 2 and 3 in the SiLPA budget are ignored, and openings 28 and 29 stay as
// separate lines. The general book closes at 4,000,000 + 100,000 - 600,000 + 600,000 + 200,000 -
// 200,000 - 50,000 = 4,050,000.
TEST_F(LedgerBooksTest, SilpaWindowShowsOnlySilpaCodesUnfolded)
{
    for (int code : {8, 9, 2, 3})
        row(qPrintable(QStringLiteral("Reg%1").arg(code).leftJustified(22, u'A')), code, rp(1), SilpaBudget,
            "2023-03-01");
    row("Open28AAAAAAAAAAAAAAAA", 28, rp(4000000), SilpaBudget, "2023-03-01");
    row("Open29AAAAAAAAAAAAAAAA", 29, rp(100000), SilpaBudget, "2023-03-01");
    row("WithdrawAAAAAAAAAAAAAA", 23, rp(600000), SilpaBudget);
    row("CounterAAAAAAAAAAAAAAA", 32, rp(600000), SilpaBudget, "2023-03-10", "WithdrawAAAAAAAAAAAAAA");
    row("DepositAAAAAAAAAAAAAAA", 25, rp(200000), SilpaBudget);
    row("CounterDepositAAAAAAAA", 33, rp(200000), SilpaBudget, "2023-03-10", "DepositAAAAAAAAAAAAAAA");
    row("ReturnAAAAAAAAAAAAAAAA", 34, rp(50000), SilpaBudget, "2023-03-11");
    // A SiLPA row in a regular budget is not the regular window's.
    row("SilpaInRegularAAAAAAAA", 23, rp(5), RegularBudget);

    const LedgerBooks b = read(SilpaBudget);
    EXPECT_EQ(bookLines(b.umum),
              (QStringList{"28:4000000:0:4000000", "29:100000:0:4100000", "23:0:600000:3500000", "32:600000:0:4100000",
                           "25:200000:0:4300000", "33:0:200000:4100000", "34:0:50000:4050000"}));
    // The deposit (25) is a credit in the cash book and a debit in the bank book. The counters 32
    // and 33 and the return 34 appear in the general book alone.
    EXPECT_EQ(bookLines(b.tunai), (QStringList{"29:100000:0:100000", "23:600000:0:700000", "25:0:200000:500000"}));
    EXPECT_EQ(bookLines(b.bank), (QStringList{"28:4000000:0:4000000", "23:0:600000:3400000", "25:200000:0:3600000"}));
    EXPECT_TRUE(read(RegularBudget).umum.isEmpty());
}

// A fixed seed makes the generated school repeatable. For every month of every budget that has a
// ledger, each closing balance must equal the PeriodBalance figure once the other variant's codes
// are taken out.
TEST_F(LedgerBooksTest, ClosingBalancesMatchThePeriodBalanceOnASyntheticSchool)
{
    SyntheticSchoolOptions o;
    o.year = 2023;
    o.items = 40;
    o.ledgerRows = 600;
    o.seed = 11;
    const SyntheticSchoolResult r = generateSyntheticSchool(o, scratch(QStringLiteral("school")));
    Database school;
    school.open(r.path, TolipTest::dbKey(), true);
    DUMAHelper helper(school, 2023, QString());
    // The sum of the month's live rows of some codes; tax children do not matter here.
    const auto sumOf = [&school](const QString& budget, int month, const char* codes) {
        Statement st(school,
                     QStringLiteral("select ifnull(sum(saldo), 0) from kas_umum where soft_delete=0 and "
                                    "id_anggaran=?1 and substr(tanggal_transaksi,1,7)=?2 and id_ref_bku in (%1)")
                         .arg(QLatin1String(codes)));
        st.bind(1, budget).bind(2, QStringLiteral("2023-%1").arg(month, 2, 10, QLatin1Char('0')));
        return st.step() ? st.money(0) : Money();
    };
    int checked = 0;
    for (const SyntheticBudget& budget : r.budgets) {
        if (!budget.hasLedger)
            continue;
        const bool silpa = DUMAHelper::isSilpaSource(budget.source);
        for (int month = 1; month <= budget.months; ++month) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(budget.id).arg(month).toStdString());
            const LedgerBooks b = LedgerBookReader(school).read(budget.id, 2023, month, silpa);
            const TBalanceSummary p = helper.PeriodBalance(budget.id, 2023, month, 1, 1);
            // The window leaves the funds paid back out of the bank book, and a window leaves out the
            // rows of the other variant's codes.
            const Money otherTotal =
                silpa ? sumOf(budget.id, month, "2,5,6,8,9,12,22") - sumOf(budget.id, month, "3,4,7,13,14,15")
                      : sumOf(budget.id, month, "22,25,26,32") - sumOf(budget.id, month, "23,24,27,33,34,35");
            const Money otherTunai = silpa ? sumOf(budget.id, month, "3,9") - sumOf(budget.id, month, "4,5")
                                           : sumOf(budget.id, month, "23") - sumOf(budget.id, month, "24,25");
            const Money otherBank = silpa ? sumOf(budget.id, month, "2,5,6,8,22") - sumOf(budget.id, month, "3,7,15")
                                          : sumOf(budget.id, month, "22,25,26") - sumOf(budget.id, month, "23,27,35");
            const Money returned = sumOf(budget.id, month, silpa ? "34" : "14");
            EXPECT_EQ(b.saldoTotal, p.saldo - otherTotal);
            EXPECT_EQ(b.saldoTunai, p.saldo_tunai - otherTunai);
            // The returned sum is added back because the bank book leaves the return out while the
            // period's non-cash balance subtracts it.
            EXPECT_EQ(b.saldoBank, p.saldo_nontunai - otherBank + returned);
            for (const QList<LedgerBookRow>* book : {&b.umum, &b.tunai, &b.bank}) {
                Money running;
                for (const LedgerBookRow& line : *book) {
                    // Every line's balance must be the running sum of debit minus credit, in all
                    // three books.
                    running += line.debit - line.credit;
                    EXPECT_EQ(line.balance, running);
                }
            }
            // An empty general book closes at zero.
            EXPECT_EQ(b.umum.isEmpty() ? Money() : b.umum.last().balance, b.saldoTotal);
            ++checked;
        }
    }
    // At least four months must be checked, so the test cannot pass while checking nothing.
    EXPECT_GT(checked, 3);
}

// The tax book holds only the tax codes: withheld is a debit and paid over is a credit. The first
// pair nets to 0. The second spending is withheld but not paid, so the book closes at 30,000.
TEST_F(LedgerBooksTest, TheTaxLinesMakeABookOfTheirOwn)
{
    for (const bool silpa : {false, true}) {
        SCOPED_TRACE(silpa);
        db.exec("delete from kas_umum");
        const QString budget = silpa ? SilpaBudget : RegularBudget;
        row("SpendAAAAAAAAAAAAAAAAA", silpa ? 35 : 15, rp(2220000), budget, "2023-03-15");
        row("WithheldAAAAAAAAAAAAAA", silpa ? 30 : 10, rp(220000), budget, "2023-03-15", "SpendAAAAAAAAAAAAAAAAA");
        row("PaidAAAAAAAAAAAAAAAAAA", silpa ? 31 : 11, rp(220000), budget, "2023-03-15", "SpendAAAAAAAAAAAAAAAAA");
        row("Spend2AAAAAAAAAAAAAAAA", silpa ? 35 : 15, rp(1500000), budget, "2023-03-16");
        row("Withheld2AAAAAAAAAAAAA", silpa ? 30 : 10, rp(30000), budget, "2023-03-16", "Spend2AAAAAAAAAAAAAAAA");
        const LedgerBooks b = read(budget);
        const int in = silpa ? 30 : 10, out = silpa ? 31 : 11;
        EXPECT_EQ(bookLines(b.pajak),
                  (QStringList{QStringLiteral("%1:220000:0:220000").arg(in), QStringLiteral("%1:0:220000:0").arg(out),
                               QStringLiteral("%1:30000:0:30000").arg(in)}));
        EXPECT_EQ(b.saldoPajak, rp(30000)) << "withheld and not yet paid over";
    }
}
