/*
 * Tests the cash book's fund receipts. The first tests call the free functions that build and read
 * receipt descriptions, map a month to a tranche, split a budget into planned shares and raise the
 * over-limit question. The fixture tests drive the FundReceipt service against a fresh year file.
 * Each one writes month rows and sometimes a server disbursement answer through applySalur. It
 * then calls prepare to get a dialog or a refusal, save to book a receipt, and list or nextVoucher
 * to read back. open must run first, because months, serverTranche and service all use the
 * connection and year it sets.
 */
#include "Builders.h"
#include "MoneyTestSupport.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "cashbook/ApplySalur.h"
#include "cashbook/FundReceipt.h"
#include "core/TolipError.h"
#include "db/Statement.h"
#include "db/TDM.h"

namespace {

// Each case builds a text with receiptText and reads the tranche back three ways, which must all
// agree. For example, "Terima dana BOSP Tahap 1 2023" ends in "1 2023", so mid(size - 6, 1) is
// "1". The fund label depends on year and bentuk: 2023 and 2024 with bentuk 5 give BOSP, 2021 with
// bentuk 4 gives BOP, and 2022 with bentuk 5 or 2020 with bentuk 6 give BOS.
TEST(ReceiptText, NamesTheTrancheWhereBothReadersFindIt)
{
    const struct
    {
        // Inputs to receiptText, with the tranche number each reader is expected to return.
        int year, source, bentuk, tranche;
        QString text;
    } cases[] = {
        {2023, 1, 5, 1, "Terima dana BOSP Tahap 1 2023"}, {2024, 1, 5, 2, "Terima dana BOSP Tahap 2 2024"},
        {2021, 1, 4, 2, "Terima dana BOP Tahap 2 2021"},  {2022, 1, 5, 3, "Terima dana BOS Tahap 3 2022"},
        {2020, 1, 6, 1, "Terima dana BOS Tahap 1 2020"},
    };
    for (const auto& c : cases) {
        const QString text = receiptText(c.year, c.source, c.bentuk, c.tranche);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(trancheOfUraian(text), c.tranche) << text.toStdString();
        // the server's reading: the digit six places before the end
        EXPECT_EQ(text.mid(text.size() - 6, 1).toInt(), c.tranche) << text.toStdString();
        // trancheOfReceipt has to read the tahap texts the same way as the two readings above.
        EXPECT_EQ(trancheOfReceipt(text), c.tranche);
    }
    // Quarter texts (years up to 2019 and other fund sources) are listed by the quarter they name.
    EXPECT_EQ(receiptText(2019, 1, 5, 4), QStringLiteral("Terima dana BOS bulan Oktober - November 2019"));
    // Source 3 gets a quarter text even in 2023, and trancheOfReceipt maps the named months April
    // - Juni back to 2.
    EXPECT_EQ(receiptText(2023, 3, 5, 2), QStringLiteral("Terima dana BOS bulan April - Juni 2023"));
    EXPECT_EQ(trancheOfReceipt(receiptText(2023, 3, 5, 2)), 2);
    // A text that names no tranche yields 0, not an error.
    EXPECT_EQ(trancheOfReceipt(QStringLiteral("Setor tunai")), 0);
}

// The month table shows that the split depends on year and source. For source 1 in 2021, March is
// tranche 1 while April and August are tranche 2. Sources 11 and 12 in 2021 put July in tranche 3
// and October in tranche 4. Month 0 falls in no tranche.
TEST(ReceiptRules, TrancheOfTheMonthAndPlannedShare)
{
    const struct
    {
        // source feeds trancheIndexOfMonth. The shares table below uses bentuk in its place.
        int year, source, month, tranche;
    } months[] = {
        {2021, 1, 3, 1}, {2021, 1, 4, 2}, {2021, 1, 8, 2},  {2022, 1, 9, 3},   {2020, 1, 12, 3},
        {2019, 1, 4, 2}, {2023, 3, 6, 2}, {2021, 11, 7, 3}, {2021, 12, 10, 4}, {2021, 1, 0, 0},
    };
    // The year and month are streamed so that a failing row can be identified inside the loop.
    for (const auto& c : months)
        EXPECT_EQ(trancheIndexOfMonth(c.year, c.source, c.month), c.tranche) << c.year << "/" << c.month;

    // With a budget of rp(100), each planned share reads directly as a percentage. For example,
    // 2023 bentuk 5 splits 50/50, 2021 bentuk 4 splits 60/40 and leaves tranche 3 at 0, and 2019
    // gives tranche 2 40 and tranche 4 20.
    const struct
    {
        int year, bentuk, tranche;
        qint64 planned;
    } shares[] = {
        {2023, 5, 1, 50}, {2023, 5, 2, 50}, {2019, 5, 2, 40}, {2019, 5, 4, 20}, {2021, 4, 1, 60},
        {2021, 4, 2, 40}, {2021, 4, 3, 0},  {2021, 5, 1, 30}, {2022, 6, 3, 30},
    };
    for (const auto& c : shares)
        EXPECT_EQ(plannedShare(c.year, c.bentuk, c.tranche, rp(100)), rp(c.planned))
            << c.year << " bentuk " << c.bentuk << " tahap " << c.tranche;
}

// checkAmount returns no question while the amount fits in planned minus received. With
// 120,000,000 planned and 100,000,000 received, 20,000,000 passes and 20,000,001 quotes a maximum
// of 20.000.000. Once received equals planned, the text switches to the "already received" form
// quoting the planned total. When received is already over planned (150 against 100), the maximum
// question quotes the negative remainder, -50.
TEST(ReceiptRules, KelebihanBatasAsksAboutTheMaximumOrAboutMoreMoney)
{
    const struct
    {
        // Whole rupiah amounts, wrapped with rp before they are passed in.
        qint64 planned, received, amount;
        const char* question; // empty: accepted at once
    } cases[] = {
        {120000000, 100000000, 20000000, ""},
        {120000000, 100000000, 20000001, "Penerimaan melebihi batas maximal 20.000.000, Apakah ingin dilanjutkan"},
        {120000000, 120000000, 1,
         "Anggaran sudah diterima sesuai pembagian yang disalurkan 120.000.000, Apakah masih menerima dana ?"},
        {100, 150, 1, "Penerimaan melebihi batas maximal -50, Apakah ingin dilanjutkan"},
    };
    for (const auto& c : cases) {
        const auto q = checkAmount({rp(c.planned), rp(c.received)}, rp(c.amount));
        // The first character of an empty C string is 0, which marks the case that must return no
        // question.
        if (*c.question == 0) {
            EXPECT_FALSE(q.has_value()) << c.amount;
            continue;
        }
        // ASSERT ends the iteration before q is dereferenced on the lines below.
        ASSERT_TRUE(q.has_value()) << c.amount;
        EXPECT_EQ(q->caption, QStringLiteral("Kelebihan Batas"));
        EXPECT_EQ(q->text, QString::fromUtf8(c.question));
    }
}

// A year file with the fixture budget; its months and receipts are written per test.
class FundReceiptTest : public TolipTest
{
protected:
    // Sets m_year before anything else, because months, serverTranche and service all read it.
    // Then creates the year file under home(), opens it as Con1 and inserts the active fixture
    // budget with the given source and total.
    void open(int year, int source, qint64 jumlah)
    {
        m_year = year;
        makeSchoolYearFile(home(), year);
        dm.openCon1(home() + QStringLiteral("DUMAClient%1.db").arg(year));
        BudgetRow().source(source).total(rp(jumlah)).active().insert(dm.Con1);
    }

    // Months before `open` closed, `open` itself open (0: none open).
    void months(int closedUpTo, int openMonth)
    {
        // Each closed month gets both an opening and a closing, with its activation on the 1st;
        // the month is zero-padded, e.g. "2023-02-01".
        for (int m = 1; m <= closedUpTo; ++m)
            LedgerMonthRow()
                .period(80 + m)
                .activated(QStringLiteral("%1-%2-01").arg(m_year).arg(m, 2, 10, QLatin1Char('0')))
                .opening(Money(), Money())
                .closing(Money(), Money())
                .insert(dm.Con1);
        // The open month gets an opening but no closing. openMonth 0 leaves no month open, which
        // RefusesWithoutAnOpenMonth relies on.
        if (openMonth > 0)
            LedgerMonthRow()
                .period(80 + openMonth)
                .activated(QStringLiteral("%1-%2-01").arg(m_year).arg(openMonth, 2, 10, QLatin1Char('0')))
                .opening(Money(), Money())
                .insert(dm.Con1);
    }

    // Builds an answer holding tranches 1 through tahap, all with the same amount and date, and
    // applies it to the fixture budget. This is what turns the dialog into a locked one.
    void serverTranche(int tahap, const QString& date, qint64 amount)
    {
        SalurData d;
        for (int t = 1; t <= tahap; ++t) {
            SalurTranche s;
            s.tahap = t;
            s.total = rp(amount);
            s.tanggal = date;
            d.tranches.append(s);
        }
        applySalur(dm.Con1, m_year, QStringLiteral("PenggunaAAAAAAAAAAAAAA"), FixtureBudgetId, d);
    }

    // Bentuk defaults to 5, the value the receipt texts use for BOSP in 2023.
    FundReceipt service(int bentuk = 5) { return FundReceipt(dm.Con1, m_year, "PenggunaAAAAAAAAAAAAAA", bentuk); }

    QString scalar(const QString& sql)
    {
        Statement st(dm.Con1, sql);
        return st.step() ? st.text(0) : QStringLiteral("<none>");
    }

    TDM dm;
    int m_year = 0;
};

// January is closed and February is open, and the server gave tranche 1 on 10 February for
// 150,000,000. The dialog therefore offers only that tranche, prefilled and locked, and limits the
// date to the open month.
TEST_F(FundReceiptTest, ServerTrancheFillsAndLocksTheDialogAndBooksIt)
{
    open(2023, 1, 300000000);
    months(1, 2);
    serverTranche(1, "2023-02-10", 150000000);
    FundReceipt s = service();
    const ReceiptPreparation p = s.prepare(FixtureBudgetId);
    // The refusal text is only streamed when the assertion fails, that is, when refusal holds a
    // value.
    ASSERT_FALSE(p.refusal.has_value()) << p.refusal->text.toStdString();
    const ReceiptDialog& d = p.dialog;
    EXPECT_EQ(d.entries, QStringList{"Tahap 1"});
    EXPECT_EQ(d.tranche(), 1);
    EXPECT_EQ(d.tahapLabel, QStringLiteral("Tahap"));
    // While the dialog is locked, save refuses any amount or date other than the server's, as the
    // throws below show.
    EXPECT_TRUE(d.locked);
    EXPECT_EQ(d.proposedDate, QDate(2023, 2, 10));
    EXPECT_EQ(d.proposedAmount, rp(150000000));
    EXPECT_EQ(d.amounts.planned, rp(150000000));
    // The date range is the open month; 2023 is not a leap year, so February ends on the 28th.
    EXPECT_EQ(d.minDate, QDate(2023, 2, 1));
    EXPECT_EQ(d.maxDate, QDate(2023, 2, 28));

    // the server's values cannot be changed
    EXPECT_THROW(s.save(d, {1, QDate(2023, 2, 10), rp(100000000)}), TolipError);
    // The right amount on another day is refused as well.
    EXPECT_THROW(s.save(d, {1, QDate(2023, 2, 11), rp(150000000)}), TolipError);

    // BBU01 is the first voucher because no receipt exists yet. The row is written with code 2,
    // the server date and amount, and the user id as updater.
    const WrittenReceipt w = s.save(d, {1, QDate(2023, 2, 10), rp(150000000)});
    EXPECT_EQ(w.uraian, QStringLiteral("Terima dana BOSP Tahap 1 2023"));
    EXPECT_EQ(w.noBukti, QStringLiteral("BBU01"));
    EXPECT_EQ(scalar("select tanggal_transaksi || '|' || saldo || '|' || id_ref_bku || '|' || updater_id from "
                     "kas_umum where no_bukti='BBU01'"),
              QStringLiteral("2023-02-10|150000000|2|PenggunaAAAAAAAAAAAAAA"));
    // Booking also sets that month row's bank opening to the receipt amount and its activation
    // date to the receipt date.
    EXPECT_EQ(scalar("select saldo_awal_bank || '|' || tanggal_aktivasi from aktivasi_bku where id_periode=1"),
              QStringLiteral("150000000|2023-02-10"));

    // booked: the next tranche is not disbursed yet
    const ReceiptPreparation again = s.prepare(FixtureBudgetId);
    // Once tranche 1 is booked, the answer holds no unbooked tranche, so prepare refuses with the
    // not-yet-disbursed message.
    ASSERT_TRUE(again.refusal.has_value());
    EXPECT_EQ(again.refusal->caption, QStringLiteral("Error Salur"));
    EXPECT_EQ(again.refusal->title, QStringLiteral("Sekolah ini belum disalurkan"));
    EXPECT_EQ(again.refusal->text, QStringLiteral("Silahkan hubungi dinas untuk konfirmasi salur dari Lembayung"));
}

// February is closed and March is open, while the server's tranche is dated 10 February. The
// refusal quotes the tranche number and its date in long Indonesian form.
TEST_F(FundReceiptTest, ServerTrancheOfAnotherMonthIsRefused)
{
    open(2023, 1, 300000000);
    months(2, 3);
    serverTranche(1, "2023-02-10", 150000000);
    const ReceiptPreparation p = service().prepare(FixtureBudgetId);
    ASSERT_TRUE(p.refusal.has_value());
    EXPECT_EQ(p.refusal->caption, QStringLiteral("Error Salur"));
    EXPECT_EQ(p.refusal->title, QStringLiteral("Sekolah ini belum disalurkan"));
    EXPECT_EQ(p.refusal->text, QStringLiteral("Sekolah ini belum disalurkan pada bulan ini, penyaluran tahap 1 "
                                              "tanggal 10 Februari 2023"));
}

// In 2021 the 300,000,000 budget gives tranche 1 a 30 % share and tranche 2 a 40 % share. May
// falls in tranche 2, whose 120,000,000 already has 100,000,000 booked in April, so 20,000,000 is
// proposed. The code-4 row of 12 May supplies the proposed date.
TEST_F(FundReceiptTest, RegularTrancheProposesWhatIsLeftOfItsShare)
{
    open(2021, 1, 300000000);
    months(4, 5);
    LedgerRow()
        .code(2)
        .date("2021-04-20")
        .receipt("BBU01")
        .uraian("Terima dana BOS Tahap 2 2021")
        .amount(rp(100000000))
        .insert(dm.Con1);
    LedgerRow().id("Kas2").code(4).date("2021-05-12").insert(dm.Con1);
    FundReceipt s = service(5);
    ReceiptPreparation p = s.prepare(FixtureBudgetId);
    ASSERT_FALSE(p.refusal.has_value()) << p.refusal->text.toStdString();
    ReceiptDialog& d = p.dialog;
    EXPECT_EQ(d.entries, (QStringList{"Tahap 1", "Tahap 2"}));
    EXPECT_EQ(d.tranche(), 2);
    // No server answer was applied, so the dialog stays editable.
    EXPECT_FALSE(d.locked);
    EXPECT_EQ(d.amounts.planned, rp(120000000));
    EXPECT_EQ(d.amounts.received, rp(100000000));
    EXPECT_EQ(d.proposedAmount, rp(20000000));
    // receivedText writes "Rp. " with dot thousands separators.
    EXPECT_EQ(d.receivedText(), QStringLiteral("Rp. 100.000.000"));
    EXPECT_EQ(d.proposedDate, QDate(2021, 5, 12)); // the budget's latest entry of the month

    // 25,000,000 is more than the 20,000,000 left and raises a question; exactly 20,000,000 does
    // not.
    EXPECT_TRUE(checkAmount(d.amounts, rp(25000000)).has_value());
    EXPECT_FALSE(checkAmount(d.amounts, rp(20000000)).has_value());

    // Index 0 is tranche 1. Its planned share is recomputed as 30 % of 300,000,000 = 90,000,000,
    // nothing has been received for it yet, and the whole share is proposed.
    s.selectTranche(d, 0);
    EXPECT_EQ(d.amounts.planned, rp(90000000));
    EXPECT_EQ(d.amounts.received, Money());
    EXPECT_EQ(d.proposedAmount, rp(90000000));

    // a date outside the open month is not taken
    EXPECT_THROW(s.save(d, {1, QDate(2021, 4, 30), rp(1)}), TolipError);
    // 30 April lies in the closed month; 3 May is inside the open one. The voucher continues after
    // the April row's BBU01.
    const WrittenReceipt w = s.save(d, {1, QDate(2021, 5, 3), rp(90000000)});
    EXPECT_EQ(w.uraian, QStringLiteral("Terima dana BOS Tahap 1 2021"));
    EXPECT_EQ(w.noBukti, QStringLiteral("BBU02"));
    // Selecting the tranche again re-reads the book. The 90,000,000 just saved now counts as
    // received, the proposal drops to zero, and any further rupiah gets the "already received"
    // question.
    s.selectTranche(d, 0);
    EXPECT_EQ(d.amounts.received, rp(90000000));
    EXPECT_EQ(d.proposedAmount, Money());
    const auto q = checkAmount(d.amounts, rp(1));
    ASSERT_TRUE(q.has_value());
    EXPECT_EQ(q->text, QStringLiteral("Anggaran sudah diterima sesuai pembagian yang disalurkan 90.000.000, "
                                      "Apakah masih menerima dana ?"));

    // Receipts come back with the April tranche-2 row before the May tranche-1 row. The tranche
    // summary holds only tranche 1, with its 90,000,000.
    const ReceiptList list = s.list(FixtureBudgetId);
    ASSERT_EQ(list.receipts.size(), 2);
    EXPECT_EQ(list.receipts[0].tranche, 2);
    EXPECT_EQ(list.receipts[1].tranche, 1);
    ASSERT_EQ(list.tranches.size(), 1);
    EXPECT_EQ(list.tranches[0].tranche, 1);
    EXPECT_EQ(list.tranches[0].received, rp(90000000));
}

// Source 3 counts in quarters: in July quarters 1-3 are offered and the whole 100,000,000 is
// proposed. Quarter 3 is booked twice (30,000,000 + 10,000,000) and quarter 1 once (5,000,000).
// The queried month row holds the 40,000,000 of quarter 3.
TEST_F(FundReceiptTest, OtherFundSourcesCountTheirTrancheTotals)
{
    open(2021, 3, 100000000);
    months(6, 7);
    FundReceipt s = service();
    ReceiptPreparation p = s.prepare(FixtureBudgetId);
    ASSERT_FALSE(p.refusal.has_value());
    EXPECT_EQ(p.dialog.entries, (QStringList{"Triwulan 1", "Triwulan 2", "Triwulan 3"}));
    EXPECT_EQ(p.dialog.tahapLabel, QStringLiteral("Triwulan"));
    EXPECT_EQ(p.dialog.proposedAmount, rp(100000000));
    s.save(p.dialog, {3, QDate(2021, 7, 5), rp(30000000)});
    s.save(p.dialog, {3, QDate(2021, 7, 6), rp(10000000)});
    s.save(p.dialog, {1, QDate(2021, 7, 6), rp(5000000)});
    EXPECT_EQ(scalar("select saldo_awal_bank from aktivasi_bku where id_periode=3"), QStringLiteral("40000000"));

    // After the second prepare, received is the 40,000,000 of quarter 3 alone, while the remainder
    // subtracts all 45,000,000 booked.
    p = s.prepare(FixtureBudgetId);
    // the budget less every receipt so far
    EXPECT_EQ(p.dialog.amounts.received, rp(40000000));
    EXPECT_EQ(p.dialog.amounts.remainder(), rp(55000000));
    // The first listed receipt carries the quarter text for July - September.
    EXPECT_EQ(s.list(FixtureBudgetId).receipts[0].uraian,
              QStringLiteral("Terima dana BOS bulan Juli - September 2021"));
}

// Source 11 gets one entry with the label "Penerimaan". With January open and no rows, the
// proposed date is the first of that month.
TEST_F(FundReceiptTest, AfirmasiHasOneEntryOfItsOwn)
{
    open(2022, 11, 50000000);
    months(0, 1);
    const ReceiptPreparation p = service().prepare(FixtureBudgetId);
    ASSERT_FALSE(p.refusal.has_value());
    EXPECT_EQ(p.dialog.entries, QStringList{"Penerimaan BOS Afirmasi"});
    EXPECT_EQ(p.dialog.tahapLabel, QStringLiteral("Penerimaan"));
    EXPECT_EQ(p.dialog.tranche(), 1);
    EXPECT_EQ(p.dialog.proposedDate, QDate(2022, 1, 1));
}

TEST_F(FundReceiptTest, RefusesWithoutAnOpenMonth)
{
    const struct
    {
        int closedUpTo, open;
        const char* text;
    } cases[] = {
        {0, 0, "Anda belum membuat laporan bulan Januari !!!"},
        {1, 0, "Belum ada laporan bulan aktif !!!"},
    };
    open(2022, 1, 100000000);
    for (const auto& c : cases) {
        // Clears the month rows each time, so the second case does not also see the first case's
        // rows.
        dm.Con1.exec("delete from aktivasi_bku");
        months(c.closedUpTo, c.open);
        const ReceiptPreparation p = service().prepare(FixtureBudgetId);
        ASSERT_TRUE(p.refusal.has_value()) << c.text;
        EXPECT_EQ(p.refusal->caption, QStringLiteral("Error Penerimaan Anggaran"));
        EXPECT_EQ(p.refusal->title, QStringLiteral("Tidak dapat meneriman dana BOS"));
        EXPECT_EQ(p.refusal->text, QString::fromUtf8(c.text));
    }
}

// nextVoucher counts vouchers across every budget and includes deleted rows, so another budget's
// deleted BBU09 moves the next number to BBU10. Two saves then take BBU10 and BBU11.
TEST_F(FundReceiptTest, VoucherNumbersRunOverAllBudgetsAndABadOneWritesNothing)
{
    open(2022, 1, 100000000);
    months(0, 1);
    FundReceipt s = service();
    EXPECT_EQ(s.nextVoucher(), QStringLiteral("BBU01"));
    // a deleted receipt of another budget still counts
    LedgerRow()
        .id("Other")
        .code(2)
        .budget("OtherBudget")
        .receipt("BBU09")
        .deleted()
        .created("2022-01-02 08:00:00")
        .insert(dm.Con1);
    EXPECT_EQ(s.nextVoucher(), QStringLiteral("BBU10"));

    const ReceiptPreparation p = s.prepare(FixtureBudgetId);
    ASSERT_FALSE(p.refusal.has_value());
    EXPECT_EQ(s.save(p.dialog, {1, QDate(2022, 1, 3), rp(1000)}).noBukti, QStringLiteral("BBU10"));
    EXPECT_EQ(s.save(p.dialog, {1, QDate(2022, 1, 3), rp(1000)}).noBukti, QStringLiteral("BBU11"));

    // A voucher that is not BBU plus a number, created later than every other row, makes save
    // throw. The bank opening stays at the 2,000 of the two earlier saves.
    LedgerRow().id("Bad").code(2).receipt("BBUx7").created("2030-01-01 00:00:00").insert(dm.Con1);
    EXPECT_THROW(s.save(p.dialog, {1, QDate(2022, 1, 3), rp(1000)}), TolipError);
    EXPECT_EQ(scalar("select saldo_awal_bank from aktivasi_bku where id_periode=1"), QStringLiteral("2000"));
    // Three live code-2 rows: the two saved receipts and the BBUx7 row itself, with none added by
    // the failed save.
    EXPECT_EQ(scalar("select count(1) from kas_umum where id_ref_bku=2 and soft_delete=0 and "
                     "id_anggaran='" +
                     QString::fromLatin1(FixtureBudgetId) + "'"),
              QStringLiteral("3"));
}

// The server's disbursement answer applied to a 2023 budget whose January SiLPA opening is 7,000,000 bank and
// 3,000,000 cash and which booked tranche 1 with another amount.
class ApplySalurTest : public FundReceiptTest
{
protected:
    // Runs the base SetUp before open. January (period 81) is closed with a remaining SiLPA of
    // 7,000,000 bank and 3,000,000 cash, matching the code-28 and code-29 opening rows, and
    // February (82) is open.
    void SetUp() override
    {
        FundReceiptTest::SetUp();
        open(2023, 1, 300000000);
        LedgerMonthRow().period(81).opening(Money(), Money()).closing(Money(), Money()).insert(dm.Con1);
        LedgerMonthRow().period(82).activated("2023-02-01").opening(Money(), Money()).insert(dm.Con1);
        // The builder writes zero openings, so the remaining SiLPA split is set directly.
        dm.Con1.exec("update aktivasi_bku set saldo_awal_bank_sisa=7000000, saldo_awal_tunai_sisa=3000000 "
                     "where id_periode=81");
        LedgerRow().id("Open28").code(28).date("2023-01-01").amount(rp(7000000)).uraian("Saldo Bank").insert(dm.Con1);
        LedgerRow().id("Open29").code(29).date("2023-01-01").amount(rp(3000000)).uraian("Saldo Tunai").insert(dm.Con1);
        // Tranche 1 is booked as 140,000,000 on 1 February, while the answer will say 150,000,000
        // on 10 February.
        LedgerRow()
            .id("Rcpt1")
            .code(2)
            .date("2023-02-01")
            .receipt("BBU01")
            .uraian("Terima dana BOSP Tahap 1 2023")
            .amount(rp(140000000))
            .insert(dm.Con1);
        // A stale salur row for tahap 9. The first test's listing of the salur table shows it is
        // gone after applySalur.
        dm.Con1.exec(
            "insert into salur (sekolah_id, npsn, tahap, jenis, id_ref_sumber_dana, nilai_salur_bersih, tahun) "
            "values ('Old', '1', 9, 'dana_salur', 1, 1, 2023)");
    }

    // The answer gives a SiLPA of 9,000,000 dated 5 January, a carry-over of 500,000 and tranche 1
    // of 150,000,000 with a 2.5 % penalty. finished is passed through as selesaiLaporanTahunLalu.
    SalurData answer(bool finished)
    {
        SalurData d;
        d.selesaiLaporanTahunLalu = finished;
        d.silpaTotal = rp(9000000);
        d.silpaTanggal = "2023-01-05";
        d.carryOver = rp(500000);
        SalurTranche t;
        t.tahap = 1;
        t.total = rp(150000000);
        t.tanggal = "2023-02-10";
        // The raw value 25000 stands for 2.5, so the raw unit is a ten-thousandth.
        t.dendaPersen = Money::fromRaw(25000); // 2.5 %
        d.tranches.append(t);
        return d;
    }
};

// January's total becomes SiLPA plus carry-over, 9,000,000 + 500,000 = 9,500,000. Cash keeps its
// 3,000,000, so the bank part becomes 6,500,000, both in the month row and in the code-28 opening
// row. The receipt takes the server's amount and date.
TEST_F(ApplySalurTest, CorrectsJanuarySilpaAndTheTranchesReceipt)
{
    const SalurApplied a = applySalur(dm.Con1, 2023, "PenggunaAAAAAAAAAAAAAA", FixtureBudgetId, answer(true));
    EXPECT_TRUE(a.januaryCorrected);
    EXPECT_EQ(a.receiptsCorrected, 1);
    EXPECT_TRUE(a.balancesCarried);
    // expected 9,500,000: the cash part stays, the bank part takes the difference
    EXPECT_EQ(scalar("select saldo_awal_bank_sisa || '|' || saldo_awal_tunai_sisa from aktivasi_bku where "
                     "id_periode=81"),
              QStringLiteral("6500000|3000000"));
    EXPECT_EQ(scalar("select saldo from kas_umum where id_ref_bku=28 and soft_delete=0"), QStringLiteral("6500000"));
    EXPECT_EQ(scalar("select saldo || '|' || tanggal_transaksi from kas_umum where id_kas_umum='Rcpt1'"),
              QStringLiteral("150000000|2023-02-10"));
    // Three rows remain, each with the finished flag set to 1: the carry-over, tranche 1 and the
    // SiLPA. The stale tahap-9 row is not among them.
    EXPECT_EQ(scalar("select group_concat(jenis || ':' || tahap || ':' || nilai_salur_bersih || ':' || "
                     "selesai_laporan_tahun_lalu, ' ') from (select * from salur order by jenis, tahap)"),
              QStringLiteral("carry_over:0:500000:1 dana_salur:1:150000000:1 silpa:0:9000000:1"));
    // The penalty is stored as 2.5, the tranche is marked as received, and the approval date is
    // the tranche date.
    EXPECT_EQ(scalar("select pengurang_denda_persen || '|' || tidak_terima_dana || '|' || tanggal_disetujui from "
                     "salur where jenis='dana_salur'"),
              QStringLiteral("2.5|0|2023-02-10"));
}

// While last year's report is unfinished, January keeps its 7,000,000 bank, no silpa row is
// written, and the carry-over row stores flag 0.
TEST_F(ApplySalurTest, LeavesJanuaryAloneUntilLastYearsReportIsFinished)
{
    const SalurApplied a = applySalur(dm.Con1, 2023, "PenggunaAAAAAAAAAAAAAA", FixtureBudgetId, answer(false));
    EXPECT_FALSE(a.januaryCorrected);
    EXPECT_EQ(scalar("select saldo_awal_bank_sisa from aktivasi_bku where id_periode=81"), QStringLiteral("7000000"));
    EXPECT_EQ(scalar("select count(1) from salur where jenis='silpa'"), QStringLiteral("0"));
    EXPECT_EQ(scalar("select selesai_laporan_tahun_lalu from salur where jenis='carry_over'"), QStringLiteral("0"));

    // an answer that matches changes nothing in the cash book
    const SalurApplied again = applySalur(dm.Con1, 2023, "PenggunaAAAAAAAAAAAAAA", FixtureBudgetId, answer(false));
    EXPECT_EQ(again.receiptsCorrected, 0);
    EXPECT_FALSE(again.balancesCarried);
}

} // namespace
