// Activating and closing cash-book months on a year file: opening amounts and rows, the chain of months, the
// closing dialog's limits and checks, the interest rows, the closing balances, and the undo of a closing.
#include "Builders.h"
#include "DbTestSupport.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "cashbook/MonthBook.h"
#include "db/TDM.h"
#include "db/Statement.h"

namespace {

class MonthBookTest : public TolipTest
{
protected:
    // Each call opens a new year file, replacing the connection of any earlier call. It then seeds
    // two active, approved budgets: one of fund source 1 holding 100,000,000 under the builder's
    // default id, and SilpaBudget of source 33 holding 10,000,000.
    void open(int year)
    {
        SchoolFixture school;
        school.yearText = QString::number(year);
        dm.openCon1(makeSchoolYearFile(home(), year, school));
        BudgetRow().source(1).total(Money::fromRupiah(100000000)).approve().active().insert(db);
        BudgetRow().id(SilpaBudget).source(33).total(Money::fromRupiah(10000000)).approve().active().insert(db);
    }
    // Returns the first column of the query's first row, so each SQL check below joins its columns
    // into one string with '|' or ':' and compares that string.
    QString value(const QString& sql) { return firstValue(db, sql); }
    // The opening rows of a month as "code:amount:text" lines, by code.
    QStringList openingRows(const QString& budget, const QString& date)
    {
        // Only the four opening codes are read: 8 and 9 for bank and cash, 28 and 29 for their
        // SiLPA counterparts. Ordering by code keeps the list comparable when rows are written in
        // another order.
        Statement st(db, QStringLiteral("select id_ref_bku, saldo, uraian from kas_umum where id_anggaran=?1 and "
                                        "tanggal_transaksi=?2 and id_ref_bku in (8,9,28,29) order by id_ref_bku"));
        st.bind(1, budget).bind(2, date);
        QStringList rows;
        while (st.step())
            rows << QStringLiteral("%1:%2:%3").arg(st.integer(0)).arg(st.money(1).toPlainText(), st.text(2));
        return rows;
    }

    // Declared before db so that dm is constructed first; db binds to dm.Con1 when the fixture is
    // built.
    TDM dm;
    Database& db = dm.Con1;
};

} // namespace

TEST_F(MonthBookTest, JanuaryOfASilpaBudgetSplitsTheTotalIntoTheSilpaRows)
{
    open(2023);
    MonthBook book(db, 2023, FixtureUserId);
    // Period 81 is January, and 82 and 83 follow as February and March, as the dates checked below
    // show.
    const ActivationPlan plan = book.planActivation(SilpaBudget, 81);
    EXPECT_TRUE(plan.needsDialog);
    EXPECT_FALSE(plan.needsServerData);
    // The dialog proposes SilpaBudget's whole total, 10,000,000, for the user to split between
    // bank and cash.
    EXPECT_EQ(plan.dialogTotal, Money::fromRupiah(10000000));
    EXPECT_EQ(plan.question, QStringLiteral("Apakah anda yakin bulan Januari akan diaktifkan?"));
    EXPECT_EQ(plan.title, QStringLiteral("Aktivasi Bulan"));

    // The split is 7,000,000 bank plus 3,000,000 cash, which adds up to the proposed total.
    book.activate(SilpaBudget, 81, MonthBook::dialogAmounts(Money::fromRupiah(7000000), Money::fromRupiah(3000000)));
    // A SiLPA budget books its opening into the _sisa columns and leaves the regular opening
    // columns at 0. The month runs from its first to its last day.
    EXPECT_EQ(value("select saldo_awal_bank||'|'||saldo_awal_tunai||'|'||saldo_awal_bank_sisa||'|'||"
                    "saldo_awal_tunai_sisa||'|'||tanggal_aktivasi||'|'||tanggal_finish from aktivasi_bku "
                    "where id_periode=81"),
              QStringLiteral("0|0|7000000|3000000|2023-01-01|2023-01-31"));
    // All four opening rows are written. The regular pair holds 0, and the SiLPA pair holds the
    // split. Their texts name December of the year before.
    EXPECT_EQ(openingRows(SilpaBudget, "2023-01-01"),
              (QStringList{"8:0:Saldo Kas Bank Bulan Desember 2022", "9:0:Saldo Kas Tunai Bulan Desember 2022",
                           "28:7000000:Saldo Kas Bank Bulan Desember 2022",
                           "29:3000000:Saldo Kas Tunai Bulan Desember 2022"}));
}

TEST_F(MonthBookTest, WhichJanuariesAskTheOpeningDialog)
{
    // Each case gives the year file and budget, then whether January's plan asks the dialog and
    // whether it needs the server's transfer data.
    const struct
    {
        int year;
        const char* budget;
        bool dialog;
        bool server;
    } cases[] = {
        {2023, "AnggaranAAAAAAAAAAAAAA", true, true}, {2022, "AnggaranAAAAAAAAAAAAAA", false, false},
        {2022, "AnggaranSilpaAAAAAAAAA", true, false}, {2021, "AnggaranSilpaAAAAAAAAA", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year);
        // Each case opens its own year file, so the plans do not share rows.
        open(c.year);
        const ActivationPlan plan =
            MonthBook(db, c.year, FixtureUserId).planActivation(QString::fromLatin1(c.budget), 81);
        EXPECT_EQ(plan.needsDialog, c.dialog);
        EXPECT_EQ(plan.needsServerData, c.server);
    }
    // Fund source 1 from 2023 splits the net SiLPA of the server's transfer data; none counts as 0.
    MonthBook book(db, 2023, FixtureUserId);
    // With no salur row the transfer total is zero rather than an error.
    EXPECT_TRUE(book.silpaTransferTotal().isZero());
    // One net SiLPA transfer of 2,500,000 for fund source 1 in 2023 becomes the whole total.
    db.exec("insert into salur (sekolah_id, npsn, tahap, jenis, id_ref_sumber_dana, nilai_salur_bersih, tahun) "
            "values ('SekolahAAAAAAAAAAAAAAA', '20301234', 0, 'silpa', 1, 2500000, 2023)");
    EXPECT_EQ(book.silpaTransferTotal(), Money::fromRupiah(2500000));
}

TEST_F(MonthBookTest, MonthsFollowEachOtherAndCarryTheClosingAmounts)
{
    open(2022);
    MonthBook book(db, 2022, FixtureUserId);
    const QString budget = QString::fromLatin1(FixtureBudgetId);
    // Months must be activated in order, so February cannot come before January.
    EXPECT_THROW(book.activate(budget, 82, {}), std::exception) << "February before January";
    book.activate(budget, 81, book.planActivation(budget, 81).amounts);
    // January's opening rows are written even when every amount is 0.
    EXPECT_EQ(openingRows(budget, "2022-01-01").size(), 4) << "four rows, also when 0";
    EXPECT_THROW(book.activate(budget, 82, {}), std::exception) << "January still open";
    EXPECT_THROW(book.activate(budget, 81, {}), std::exception) << "January twice";

    // The receipt (code 2) of 5,000,000 less the withdrawal (code 3) of 1,000,000 leaves 4,000,000
    // in the bank. The withdrawal also becomes the 1,000,000 of cash checked at the closing.
    LedgerRow().id("ReceiptAAAAAAAAAAAAAAA").code(2).date("2022-01-10").amount(Money::fromRupiah(5000000)).insert(db);
    LedgerRow().id("WithdrawAAAAAAAAAAAAAA").code(3).date("2022-01-11").amount(Money::fromRupiah(1000000)).insert(db);
    const ClosingLimits limits = book.closingLimits(budget, 81);
    EXPECT_EQ(limits.saldoBank, Money::fromRupiah(4000000));
    // Before any interest is entered, the tax limit equals the bank balance.
    EXPECT_EQ(limits.batasPajak, Money::fromRupiah(4000000));
    EXPECT_TRUE(limits.taxEnabled);
    EXPECT_TRUE(limits.batasBunga.isZero());

    // With interest 12,345 and tax 2,469, the bank closes at 4,000,000 + 12,345 - 2,469 =
    // 4,009,876.
    const ClosedMonth closed = book.close(budget, 81, Money::fromRupiah(12345), Money::fromRupiah(2469));
    EXPECT_EQ(closed.closingBank, Money::fromRupiah(4000000 + 12345 - 2469));
    EXPECT_EQ(closed.closingTunai, Money::fromRupiah(1000000));
    // The interest row (code 6) and its tax row (code 7) are both dated on the month's last day.
    EXPECT_EQ(value("select group_concat(id_ref_bku||':'||saldo||':'||uraian||':'||tanggal_transaksi, ' ') from "
                    "(select * from kas_umum where id_ref_bku in (6,7) order by id_ref_bku)"),
              QStringLiteral("6:12345:Bunga Bank:2022-01-31 7:2469:Pajak Bunga:2022-01-31"));
    // A regular budget leaves its SiLPA closing column null.
    EXPECT_EQ(value("select saldo_akhir_bank||'|'||saldo_akhir_tunai||'|'||ifnull(saldo_akhir_bank_sisa,'null') "
                    "from aktivasi_bku where id_periode=81"),
              QStringLiteral("4009876|1000000|null"));
    EXPECT_THROW(book.close(budget, 81, {}, {}), std::exception) << "closed twice";

    // March takes February's closing amounts; its texts name February.
    book.activate(budget, 82, book.planActivation(budget, 82).amounts);
    book.close(budget, 82, {}, {});
    const ActivationPlan march = book.planActivation(budget, 83);
    EXPECT_FALSE(march.needsDialog);
    // The title expected for a month after January is pinned exactly as written, and it differs
    // from January's title.
    EXPECT_EQ(march.title, QStringLiteral("Aktvasi Bulan"));
    book.activate(budget, 83, march.amounts);
    EXPECT_EQ(openingRows(budget, "2022-03-01"),
              (QStringList{"8:4009876:Saldo Kas Bank Bulan Februari 2022", "9:1000000:Saldo Kas Tunai Bulan Februari 2022",
                           "28:0:Saldo Kas Bank Bulan Februari 2022", "29:0:Saldo Kas Tunai Bulan Februari 2022"}));
    // The two zero rows come from February's closing. January's rows hold nonzero amounts and are
    // not counted.
    EXPECT_EQ(value("select count(*) from kas_umum where id_ref_bku in (6,7) and saldo=0"), QStringLiteral("2"))
        << "a closing without interest still writes its two rows";
}

TEST_F(MonthBookTest, TheClosingDialogRefusesInterestWithoutMoneyAndTaxAboveTheBalanceOrTheInterest)
{
    // A default ClosingLimits stands for an empty bank with no tax limit.
    ClosingLimits empty;
    ClosingLimits some;
    // A bank of 50,000 whose tax may reach the whole balance.
    some.saldoBank = some.batasPajak = Money::fromRupiah(50000);
    some.taxEnabled = true;
    const struct
    {
        const char* name;
        ClosingLimits limits;
        qint64 interest, tax;
        const char* caption;
    } cases[] = {
        {"interest on an empty bank", empty, 5000, 0, "Bunga Bank Input"},
        {"nothing on an empty bank", empty, 0, 0, ""},
        {"tax at the balance", some, 50000, 50000, ""},
        {"tax above the balance", some, 1000, 50001, "Pajak / Administra Bank Input"},
        {"tax above the interest", some, 1000, 1001, "Pajak / Administra Bank Input"},
        {"tax without interest on an empty bank", empty, 0, 5000, "Pajak / Administra Bank Input"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MonthMessage m =
            MonthBook::checkClosing(c.limits, Money::fromRupiah(c.interest), Money::fromRupiah(c.tax));
        EXPECT_EQ(m.caption, QString::fromUtf8(c.caption));
    }
    // The refusal shows the balance as "Rp. 0,-". The two texts after it format amounts with dots
    // as thousands separators.
    EXPECT_EQ(MonthBook::checkClosing(empty, Money::fromRupiah(1), {}).text,
              QStringLiteral("Saldo Bank anda Rp. 0,- \nAnda tidak dapat menginputkan Bunga"));
    EXPECT_EQ(MonthBook::checkClosing(some, {}, Money::fromRupiah(60000)).text,
              QStringLiteral("Besaran pajak / administrasi bank tidak dapat melebihi dari saldo Bank : Rp. 50.000"));
    // The tax of 12,501 is under the bank's 50,000 but above the interest of 12,500, so the
    // interest limit is the one reported.
    EXPECT_EQ(MonthBook::checkClosing(some, Money::fromRupiah(12500), Money::fromRupiah(12501)).text,
              QStringLiteral("Besaran pajak / administrasi bank tidak dapat melebihi bunga bank : Rp. 12.500"));
}

TEST_F(MonthBookTest, ASilpaBudgetClosesIntoItsOwnColumnsAndCodes)
{
    open(2023);
    MonthBook book(db, 2023, FixtureUserId);
    book.activate(SilpaBudget, 81, MonthBook::dialogAmounts(Money::fromRupiah(7000000), Money::fromRupiah(3000000)));
    // A SiLPA month's bank limit comes from its SiLPA opening of 7,000,000.
    const ClosingLimits limits = book.closingLimits(SilpaBudget, 81);
    EXPECT_EQ(limits.saldoBank, Money::fromRupiah(7000000));
    // The closing rows of a SiLPA budget use codes 26 and 27 in place of 6 and 7.
    book.close(SilpaBudget, 81, Money::fromRupiah(100), Money::fromRupiah(20));
    EXPECT_EQ(value("select group_concat(id_ref_bku) from (select id_ref_bku from kas_umum where id_ref_bku in "
                    "(6,7,26,27) order by 1)"),
              QStringLiteral("26,27"));
    // The bank closes at 7,000,000 + 100 - 20 = 7,000,080 in the SiLPA column. The cash stays at
    // 3,000,000, and the regular bank column stays null.
    EXPECT_EQ(value("select ifnull(saldo_akhir_bank,'null')||'|'||saldo_akhir_bank_sisa||'|'||saldo_akhir_tunai_sisa "
                    "from aktivasi_bku where id_periode=81"),
              QStringLiteral("null|7000080|3000000"));
}

TEST_F(MonthBookTest, TheDecember2022NoteWaitsForTheSilpaDecember)
{
    open(2022);
    MonthBook book(db, 2022, FixtureUserId);
    // November (91) never shows the note; only December (92) can.
    EXPECT_TRUE(book.silpa2022Note(91).isEmpty());
    const MonthMessage note = book.silpa2022Note(92);
    EXPECT_EQ(note.caption, QStringLiteral("Info Anggaran"));
    EXPECT_EQ(note.text,
              QStringLiteral("Tutup BKU SiLPA 2022 belum selesai, mohon segera selesaikan SiLPA 2022 sampai Desember"));
    // The note goes away once SilpaBudget has an activated and closed December.
    LedgerMonthRow()
        .budget(SilpaBudget)
        .period(92)
        .activated("2022-12-01")
        .silpa()
        .closing(Money(), Money())
        .insert(db);
    EXPECT_TRUE(book.silpa2022Note(92).isEmpty());
    // A 2023 book never shows the 2022 note.
    EXPECT_TRUE(MonthBook(db, 2023, FixtureUserId).silpa2022Note(92).isEmpty());
}

TEST_F(MonthBookTest, UndoingAClosingReopensTheMonthWithoutItsInterest)
{
    open(2022);
    MonthBook book(db, 2022, FixtureUserId);
    const QString budget = QString::fromLatin1(FixtureBudgetId);
    book.activate(budget, 81, {});
    LedgerRow().id("ReceiptAAAAAAAAAAAAAAA").code(2).date("2022-01-10").amount(Money::fromRupiah(5000000)).insert(db);
    book.close(budget, 81, Money::fromRupiah(700), Money::fromRupiah(140));
    // Recording the month as sent lets the test see that undoing the closing moves the sent mark
    // back.
    MonthBook::markSent(db, budget, 81);
    EXPECT_EQ(MonthBook::sentThrough(db, budget), 81);

    // An empty result means the undo succeeded.
    EXPECT_TRUE(book.undoClosing(budget, 81).isEmpty());
    EXPECT_EQ(value("select count(*) from kas_umum where id_ref_bku in (6,7)"), QStringLiteral("0"));
    // Five rows remain: January's four opening rows and the receipt.
    EXPECT_EQ(value("select count(*) from kas_umum"), QStringLiteral("5")) << "the opening rows and the receipt stay";
    EXPECT_EQ(value("select ifnull(saldo_akhir_bank,'open') from aktivasi_bku where id_periode=81"),
              QStringLiteral("open"));
    // The sent mark falls back to the month before the reopened one.
    EXPECT_EQ(MonthBook::sentThrough(db, budget), 80) << "the month as it stands was never sent";
    // It can be closed again.
    EXPECT_NO_THROW(book.close(budget, 81, {}, {}));
}
