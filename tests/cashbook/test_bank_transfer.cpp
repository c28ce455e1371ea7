// The bank and cash transfer dialog's logic: what it proposes and refuses, the maximum by date, and the booking
// of the transfer row with its counter-row.
#include "Builders.h"
#include "CashBookTestSupport.h"
#include "DbTestSupport.h"
#include "MoneyTestSupport.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "cashbook/BankTransfer.h"
#include "cashbook/LedgerBooks.h"
#include "core/Clock.h"
#include "core/TolipError.h"
#include "db/Statement.h"
#include "db/TDM.h"

namespace {

// Joins caption and text with a bar, so one string comparison checks both, e.g. "Informasi
// Saldo|Tidak ada saldo bank dan tunai ".
QString describe(const TransferMessage& m)
{
    return m.caption + QLatin1Char('|') + m.text;
}

// Keeps the notices in order, so comparing with a QStringList checks their count and order; no
// notices give an empty list.
QStringList describe(const QList<TransferMessage>& list)
{
    QStringList out;
    for (const TransferMessage& m : list)
        out << describe(m);
    return out;
}

// One ledger row for book(): code is the row's reference code (8 bank opening, 9 cash opening, as
// the books below show), amount is in whole rupiah, and date is an ISO day used for both the
// transaction date and the creation time.
struct Booked
{
    int code;
    qint64 amount;
    const char* date;
};

// March 2023 is the open month of both budgets.
class BankTransferTest : public TolipTest
{
protected:
    // Both budgets get an open March: the regular one after a February closed at 1 rupiah bank and
    // cash, the SiLPA one with no earlier month. The clock is fixed so written rows carry
    // create_date "2023-03-28 10:00:00".
    void SetUp() override
    {
        TolipTest::SetUp();
        dm.openCon1(makeSchoolYearFile(home(), 2023));
        BudgetRow().source(1).total(rp(100000000)).approve().active().insert(db);
        BudgetRow().id(SilpaBudget).source(33).total(rp(10000000)).approve().active().insert(db);
        LedgerMonthRow().period(82).activated("2023-02-01").opening(Money(), Money()).closing(rp(1), rp(1)).insert(db);
        // March has no closing balances; the refusal test shows that once saldo_akhir_bank is set
        // here, the service finds no open month.
        LedgerMonthRow().period(83).activated("2023-03-01").opening(Money(), Money()).insert(db);
        LedgerMonthRow().budget(SilpaBudget).silpa().period(83).activated("2023-03-01").insert(db);
        Clock::setFixed(QDateTime(QDate(2023, 3, 28), QTime(10, 0)));
    }
    // Ids restart at Row1 on every call and are padded with 'A' to 22 characters, so a second call
    // in one test needs kas_umum emptied first, as the maximum-by-date loop does.
    void book(const QList<Booked>& rows, const QString& budget = RegularBudget)
    {
        int n = 0;
        for (const Booked& b : rows) {
            const QString date = QString::fromLatin1(b.date);
            LedgerRow()
                .id(QStringLiteral("Row%1").arg(++n).leftJustified(22, u'A'))
                .budget(budget)
                .code(b.code)
                .amount(rp(b.amount))
                .date(date)
                .created(date + QStringLiteral(" 08:00:00"))
                .insert(db);
        }
    }
    // Row count of kas_umum as text; a refused save must leave it unchanged.
    QString count() { return firstValue(db, "select count(*) from kas_umum"); }

    TDM dm;
    // Declared after dm and before service, so the reference and the service are built from an
    // opened connection in member order.
    Database& db = dm.Con1;
    BankTransfer service{db, 2023, FixtureUserId};
};

TEST_F(BankTransferTest, BankOnlyProposesAWithdrawalUpToTheBank)
{
    // The zero code-6 row changes no balance; it only makes 14 March the month's latest
    // transaction, which becomes the proposed date.
    book({{8, 5000000, "2023-03-01"}, {6, 0, "2023-03-14"}});
    const TransferOpening o = service.open(RegularBudget);
    ASSERT_FALSE(o.refusal);
    const TransferDialog& d = o.dialog;
    EXPECT_EQ(d.kind, TransferKind::Tarik);
    EXPECT_EQ(d.kindText(), QStringLiteral("Tarik Tunai"));
    EXPECT_FALSE(d.statusRekBankKosong);
    EXPECT_EQ(d.maxSaldoDB, rp(5000000));
    EXPECT_TRUE(d.amountEnabled);
    EXPECT_EQ(d.noBukti, QStringLiteral("BBU01"));
    EXPECT_EQ(d.edDateStart, QDate(2023, 3, 14)) << "the month's latest transaction";
    EXPECT_EQ(d.minDate, QDate(2023, 3, 1));
    EXPECT_EQ(d.maxDate, QDate(2023, 3, 31));
    EXPECT_TRUE(o.notices.isEmpty());
}

TEST_F(BankTransferTest, CashOnlyFixesTheDeposit)
{
    // Only cash exists, so the dialog fixes Setor, flags the empty bank and caps the amount at the
    // 2,000,000 cash.
    book({{9, 2000000, "2023-03-01"}});
    TransferOpening o = service.open(RegularBudget);
    ASSERT_FALSE(o.refusal);
    TransferDialog& d = o.dialog;
    EXPECT_EQ(d.kind, TransferKind::Setor);
    EXPECT_TRUE(d.statusRekBankKosong);
    EXPECT_EQ(d.maxSaldoDB, rp(2000000));
    EXPECT_EQ(d.noBukti, QStringLiteral("SAB01"));

    // Choosing Tarik here only yields a notice; the kind and the maximum stay as they were.
    EXPECT_EQ(describe(service.choose(d, TransferKind::Tarik)),
              QStringList{"Informasi Saldo|Tidak dapat dipilih karena tidak ada saldo bank !!!"});
    EXPECT_EQ(d.kind, TransferKind::Setor);
    EXPECT_EQ(d.maxSaldoDB, rp(2000000));

    TransferInput in{TransferKind::Tarik, QDate(2023, 3, 1), rp(1), QString()};
    EXPECT_THROW(service.save(d, in), TolipError) << "the file refuses what the dialog refuses";
    // Still just the cash opening row: the refused save wrote nothing.
    EXPECT_EQ(count(), QStringLiteral("1"));
}

TEST_F(BankTransferTest, RefusesToOpenWithoutMoneyOrMonth)
{
    // Without any rows the open month has no money, so the refusal is about balances.
    TransferOpening o = service.open(RegularBudget);
    ASSERT_TRUE(o.refusal);
    EXPECT_EQ(describe(*o.refusal), QStringLiteral("Informasi Saldo|Tidak ada saldo bank dan tunai "));

    db.exec("update aktivasi_bku set saldo_akhir_bank=0 where id_periode=83");
    o = service.open(RegularBudget);
    ASSERT_TRUE(o.refusal);
    EXPECT_EQ(describe(*o.refusal),
              QStringLiteral("Informasi Bulan Aktif|Belum ada bulan aktif BKU, silahkan buka aktivasi "));
}

// Each case books its rows, moves the dialog to a day and expects the maximum. B is the balance up
// to and including that day, L the net change after it. In "spent later" on day 10: B = 5,000,000
// and L = +3,000,000 - 6,000,000 = -3,000,000, so the maximum is 2,000,000. In "more comes later":
// B = 1,000,000 < L = 3,000,000, so B alone.
TEST_F(BankTransferTest, MaximumByDateFromTheBalanceBeforeAndTheChangeAfter)
{
    const struct
    {
        const char* name;
        QList<Booked> rows;
        TransferKind kind;
        int day;
        qint64 max;
    } cases[] = {
        // B = 5,000,000, L = -3,000,000: B + L
        {"spent later",
         {{8, 5000000, "2023-03-01"}, {2, 3000000, "2023-03-15"}, {15, 6000000, "2023-03-20"}},
         TransferKind::Tarik,
         10,
         2000000},
        {"between",
         {{8, 5000000, "2023-03-01"}, {2, 3000000, "2023-03-15"}, {15, 6000000, "2023-03-20"}},
         TransferKind::Tarik,
         16,
         2000000},
        {"after all",
         {{8, 5000000, "2023-03-01"}, {2, 3000000, "2023-03-15"}, {15, 6000000, "2023-03-20"}},
         TransferKind::Tarik,
         25,
         2000000},
        // B < L: B alone
        {"more comes later",
         {{8, 1000000, "2023-03-01"}, {2, 3000000, "2023-03-20"}},
         TransferKind::Tarik,
         10,
         1000000},
        // B >= L > 0: B + L
        {"less comes later",
         {{8, 5000000, "2023-03-01"}, {2, 1000000, "2023-03-20"}},
         TransferKind::Tarik,
         10,
         6000000},
        // the day itself counts before
        {"on the day", {{8, 5000000, "2023-03-01"}, {15, 1000000, "2023-03-10"}}, TransferKind::Tarik, 10, 4000000},
        // the cash for a deposit
        {"cash",
         {{9, 500000, "2023-03-01"}, {8, 9000000, "2023-03-01"}, {4, 200000, "2023-03-20"}},
         TransferKind::Setor,
         10,
         300000},
        // nothing in the bank yet on the day
        {"not yet", {{8, 0, "2023-03-01"}, {2, 1000000, "2023-03-20"}}, TransferKind::Tarik, 10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db.exec("delete from kas_umum");
        book(c.rows);
        TransferOpening o = service.open(RegularBudget);
        ASSERT_FALSE(o.refusal);
        TransferDialog& d = o.dialog;
        // The proposed kind may differ from the case's, e.g. the "cash" case has bank money and
        // opens on Tarik, so the test switches it.
        if (d.kind != c.kind)
            service.choose(d, c.kind);
        // Changing the date recomputes maxSaldoDB; a notice comes only when the maximum is zero,
        // and it disables the amount.
        const QList<TransferMessage> notices = service.changeDate(d, QDate(2023, 3, c.day));
        EXPECT_EQ(d.maxSaldoDB, rp(c.max));
        EXPECT_EQ(d.amountEnabled, c.max != 0);
        const QString word = c.kind == TransferKind::Tarik ? "Tarik" : "Setor";
        EXPECT_EQ(describe(notices), c.max ? QStringList()
                                           : QStringList{"Informasi Transaksi|Tidak dapat melakukan " + word +
                                                         " Tunai, karena maximal Rp. 0,-"});
        // With a zero maximum there is nothing to save.
        if (c.max == 0)
            continue;
        // Saving checks the same maximum.
        TransferInput in{c.kind, d.date, rp(c.max + 1), QString()};
        // One rupiah over the maximum throws, and the maximum itself is written. The next case
        // empties kas_umum before booking.
        EXPECT_THROW(service.save(d, in), TolipError);
        in.amount = rp(c.max);
        EXPECT_NO_THROW(service.save(d, in));
    }
    TransferOpening o = service.open(RegularBudget);
    // 1 April lies outside the open March, so changeDate throws instead of returning a notice.
    EXPECT_THROW(service.changeDate(o.dialog, QDate(2023, 4, 1)), TolipError);
}

TEST_F(BankTransferTest, WithdrawalShowsInTheThreeBooks)
{
    book({{8, 5000000, "2023-03-01"}});
    const TransferOpening o = service.open(RegularBudget);
    ASSERT_FALSE(o.refusal);
    // Dated 1 March like the only booked row, so no back-dating and no re-sort.
    const WrittenTransfer w =
        service.save(o.dialog, {TransferKind::Tarik, QDate(2023, 3, 1), rp(1000000), o.dialog.noBukti});
    EXPECT_FALSE(w.reSorted);
    // The withdrawal (3) and its counter-row (12, whose parent is the withdrawal) share date and
    // receipt number, and carry the fixture user and the fixed clock's time.
    EXPECT_EQ(queryRowsText(db, "select id_ref_bku, ifnull(parent_id_kas_umum,'-') = '" + w.transfer.idKasUmum +
                                    "', tanggal_transaksi, no_bukti, uraian, saldo, updater_id, soft_delete, "
                                    "create_date from kas_umum where id_ref_bku in (3,12) order by id_ref_bku"),
              QStringLiteral("3|0|2023-03-01|BBU01|Tarik Tunai|1000000|PenggunaAAAAAAAAAAAAAA|0|2023-03-28 10:00:00\n"
                             "12|1|2023-03-01|BBU01|Pergeseran uang di Bank|1000000|PenggunaAAAAAAAAAAAAAA|0|"
                             "2023-03-28 10:00:00"));

    const LedgerBooks b = LedgerBookReader(db).read(RegularBudget, 2023, 3, false);
    // In the general book the withdrawal and its counter-row cancel, bringing the running figure
    // back to 5,000,000. The cash book gains 1,000,000 and the bank book falls to 4,000,000.
    EXPECT_EQ(bookLines(b.umum), (QStringList{"8:5000000:0:5000000", "3:0:1000000:4000000", "12:1000000:0:5000000"}));
    EXPECT_EQ(bookLines(b.tunai), (QStringList{"3:1000000:0:1000000"}));
    EXPECT_EQ(bookLines(b.bank), (QStringList{"8:5000000:0:5000000", "3:0:1000000:4000000"}));

    // A deposit writes 5 with its counter-row 13.
    TransferOpening again = service.open(RegularBudget);
    // After the withdrawal the cash is 1,000,000, which becomes the deposit's maximum.
    service.choose(again.dialog, TransferKind::Setor);
    EXPECT_EQ(again.dialog.maxSaldoDB, rp(1000000));
    const WrittenTransfer s =
        service.save(again.dialog, {TransferKind::Setor, QDate(2023, 3, 1), rp(400000), again.dialog.noBukti});
    EXPECT_EQ(QStringList({QString::number(s.transfer.idRefBku), s.transfer.uraian, s.transfer.noBukti}),
              QStringList({"5", "Setor Tunai", "SAB01"}));
    EXPECT_EQ(QStringList({QString::number(s.counter.idRefBku), s.counter.uraian, s.counter.parentIdKasUmum}),
              QStringList({"13", "Pergeseran uang ke Bank", s.transfer.idKasUmum}));
}

TEST_F(BankTransferTest, BackDatedTransferIsReSortedAndBadInputWritesNothing)
{
    // The latest row is on 21 March, so that is the proposed date, and a transfer on the 5th is
    // back-dated.
    book({{8, 5000000, "2023-03-01"}, {2, 1000000, "2023-03-20"}, {6, 1000, "2023-03-21"}});
    const TransferOpening o = service.open(RegularBudget);
    ASSERT_FALSE(o.refusal);
    EXPECT_EQ(o.dialog.edDateStart, QDate(2023, 3, 21));

    // Each bad input must throw before writing: zero, negative, a date after or before March, and
    // a Setor when no cash was ever booked.
    const QString before = count();
    for (const TransferInput& bad : {TransferInput{TransferKind::Tarik, QDate(2023, 3, 5), rp(0), QString()},
                                     TransferInput{TransferKind::Tarik, QDate(2023, 3, 5), rp(-5), QString()},
                                     TransferInput{TransferKind::Tarik, QDate(2023, 4, 1), rp(10), QString()},
                                     TransferInput{TransferKind::Tarik, QDate(2023, 2, 28), rp(10), QString()},
                                     TransferInput{TransferKind::Setor, QDate(2023, 3, 5), rp(10), QString()}}) {
        SCOPED_TRACE(bad.date.toString(Qt::ISODate).toStdString());
        EXPECT_THROW(service.save(o.dialog, bad), TolipError);
    }
    EXPECT_EQ(count(), before);

    // The given receipt number BBU09 is kept. Because the row lands before later-dated rows, the
    // table is rewritten in date order, as the rowid order shows, and kas_umum_temp ends empty.
    const WrittenTransfer w = service.save(o.dialog, {TransferKind::Tarik, QDate(2023, 3, 5), rp(1000000), "BBU09"});
    EXPECT_TRUE(w.reSorted);
    EXPECT_EQ(queryRowsText(db, "select id_ref_bku || ' ' || ifnull(no_bukti, '-') from kas_umum order by rowid"),
              QStringLiteral("8 -\n3 BBU09\n12 BBU09\n2 -\n6 -"));
    EXPECT_EQ(firstValue(db, "select count(*) from kas_umum_temp"), QStringLiteral("0"));
}

TEST_F(BankTransferTest, SilpaWindowBooksTheTwinsUpToTheSilpaMoneyInTheBank)
{
    // SiLPA rows: 4,000,000 in on 1 March and 500,000 out on 5 March. The dialog's bank figure and
    // maximum ignore the outgoing row, yet on the 5th only 3,500,000 is in the bank.
    book({{28, 4000000, "2023-03-01"}, {29, 0, "2023-03-01"}, {35, 500000, "2023-03-05"}}, SilpaBudget);
    TransferOpening o = service.open(SilpaBudget);
    ASSERT_FALSE(o.refusal);
    EXPECT_TRUE(o.dialog.silpa);
    // The SiLPA bank maximum counts receipts, interest and deposits against withdrawals, taxes and returns.
    EXPECT_EQ(o.dialog.saldoBank, rp(4000000));
    EXPECT_EQ(o.dialog.maxSaldoDB, rp(4000000));
    // ... but what is written never exceeds the bank on the day.
    EXPECT_THROW(service.save(o.dialog, {TransferKind::Tarik, QDate(2023, 3, 5), rp(3500001), QString()}), TolipError);
    // An empty receipt number is filled with the proposed BBU01, and the SiLPA pair uses codes 23
    // and 32 in place of 3 and 12.
    const WrittenTransfer w = service.save(o.dialog, {TransferKind::Tarik, QDate(2023, 3, 5), rp(1000000), QString()});
    EXPECT_EQ(w.transfer.idRefBku, 23);
    EXPECT_EQ(w.counter.idRefBku, 32);
    EXPECT_EQ(w.transfer.noBukti, QStringLiteral("BBU01"));
    EXPECT_EQ(w.counter.parentIdKasUmum, w.transfer.idKasUmum);

    const LedgerBooks b = LedgerBookReader(db).read(SilpaBudget, 2023, 3, true);
    EXPECT_EQ(b.saldoTunai, rp(1000000));
    // 4,000,000 - 500,000 - 1,000,000 = 2,500,000 stays in the bank, and the 1,000,000 moved to
    // cash keeps the total at 3,500,000.
    EXPECT_EQ(b.saldoBank, rp(2500000));
    EXPECT_EQ(b.saldoTotal, rp(3500000));
}

TEST(BankTransferMessages, OkRefusesRpZeroAndAsksBeforeBooking)
{
    // Zero and negative amounts get the same refusal text.
    for (const qint64 amount : {0, -1}) {
        const auto refusal = BankTransfer::checkAmount(Money::fromRupiah(amount));
        ASSERT_TRUE(refusal);
        EXPECT_EQ(describe(*refusal), QStringLiteral("Informasi Transaksi|Transaksi Rp. 0 tidak dapat dilanjutkan"));
    }
    // A single raw unit passes, so only amounts at or below zero are refused here.
    EXPECT_FALSE(BankTransfer::checkAmount(Money::fromRaw(1)));
    EXPECT_EQ(describe(BankTransfer::confirmation()),
              QStringLiteral("Warning Input Bank|Hati hati dalam proses Tarik Tunai, Setor Tunai ataupun Pengembalian. "
                             "Dapat mengakibatkan anggaran tidak seimbang (unbalance), Apakah ingin dilanjutkan ?"));
}

} // namespace
