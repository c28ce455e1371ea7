// The shared writer of ledger rows: voucher numbers, the latest date of a month and the month re-sort.
#include "Builders.h"
#include "DbTestSupport.h"
#include "MoneyTestSupport.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "cashbook/LedgerBooks.h"
#include "cashbook/LedgerWrite.h"
#include "core/Clock.h"
#include "core/TolipError.h"
#include "db/Statement.h"
#include "db/TDM.h"

namespace {

class LedgerWriteTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        dm.openCon1(makeSchoolYearFile(home(), 2023));
        BudgetRow().source(1).total(rp(100000000)).approve().active().insert(db);
    }
    void row(const char* id, int code, const char* date, const char* created, const char* voucher = "")
    {
        LedgerRow()
            .id(QString::fromLatin1(id))
            .code(code)
            .date(QString::fromLatin1(date))
            .created(QString::fromLatin1(created))
            .receipt(QString::fromLatin1(voucher))
            .insert(db);
    }
    // The ids of the budget's rows in their physical order.
    QString physicalOrder(const char* where = "1=1")
    {
        return queryRowsText(
            db,
            QStringLiteral("select id_kas_umum from kas_umum where %1 order by rowid").arg(QString::fromLatin1(where)));
    }

    TDM dm;
    Database& db = dm.Con1;
};

TEST_F(LedgerWriteTest, BackDatedEntryMovesBeforeTheLaterRowsOfItsMonthOnly)
{
    row("Late1AAAAAAAAAAAAAAAAA", 2, "2023-03-20", "2023-03-20 08:00:00");
    row("Late2AAAAAAAAAAAAAAAAA", 6, "2023-03-20", "2023-03-20 09:00:00");
    // The last day written with a time of day still belongs to the month.
    row("LastDayAAAAAAAAAAAAAAA", 7, "2023-03-31 10:00:00", "2023-03-31 10:00:00");
    row("AprilAAAAAAAAAAAAAAAAA", 2, "2023-04-02", "2023-04-02 08:00:00");
    Clock::setFixed(QDateTime(QDate(2023, 3, 21), QTime(7, 0)));
    KasUmumRow entry;
    entry.id_kas_umum = QStringLiteral("EarlyAAAAAAAAAAAAAAAAA");
    entry.id_anggaran = QString::fromLatin1(FixtureBudgetId);
    entry.id_ref_bku = 4;
    entry.tanggal_transaksi = QDate(2023, 3, 5);
    entry.saldo = rp(1000);
    insertKasUmum(db, entry, QStringLiteral("PenggunaAAAAAAAAAAAAAA"));

    EXPECT_TRUE(needsReSort(db, QString::fromLatin1(FixtureBudgetId), QDate(2023, 3, 5)));
    EXPECT_FALSE(needsReSort(db, QString::fromLatin1(FixtureBudgetId), QDate(2023, 3, 31)));
    EXPECT_FALSE(needsReSort(db, QString::fromLatin1(FixtureBudgetId), QDate(2023, 5, 1))) << "an empty month";
    EXPECT_EQ(latestTransactionDate(db, QString::fromLatin1(FixtureBudgetId), 2023, 3), QDate(2023, 3, 31));

    dbReSortBKU(db, QString::fromLatin1(FixtureBudgetId), QDate(2023, 3, 1), QDate(2023, 3, 31));

    EXPECT_EQ(physicalOrder("tanggal_transaksi < '2023-04-01'"),
              QStringLiteral("EarlyAAAAAAAAAAAAAAAAA\nLate1AAAAAAAAAAAAAAAAA\nLate2AAAAAAAAAAAAAAAAA\n"
                             "LastDayAAAAAAAAAAAAAAA"));
    EXPECT_EQ(firstValue(db, "select count(*) from kas_umum"), QStringLiteral("5"));
    const LedgerBooks books = LedgerBookReader(db).read(QString::fromLatin1(FixtureBudgetId), 2023, 3, false);
    ASSERT_EQ(books.umum.size(), 4);
    EXPECT_EQ(books.umum[0].id_kas_umum, QStringLiteral("EarlyAAAAAAAAAAAAAAAAA"));
    EXPECT_EQ(firstValue(db, "select count(*) from kas_umum_temp"), QStringLiteral("0"));
}

TEST_F(LedgerWriteTest, ReSortMovesOnlyTheRowsOutOfPlace)
{
    // Physical order: 2nd, 9th, 4th (written late), 9th again, 3rd (written late), 15th.
    row("Day02AAAAAAAAAAAAAAAAA", 2, "2023-03-02", "2023-03-02 08:00:00");
    row("Day09AAAAAAAAAAAAAAAAA", 6, "2023-03-09", "2023-03-09 08:00:00");
    row("Day04AAAAAAAAAAAAAAAAA", 4, "2023-03-04", "2023-03-20 08:00:00");
    row("Day09bAAAAAAAAAAAAAAAA", 4, "2023-03-09", "2023-03-09 09:00:00");
    row("Day03AAAAAAAAAAAAAAAAA", 4, "2023-03-03", "2023-03-21 08:00:00");
    row("Day15AAAAAAAAAAAAAAAAA", 4, "2023-03-15", "2023-03-15 08:00:00");
    const auto rowidOf = [this](const char* id) {
        return firstValue(db,
                          QStringLiteral("select rowid from kas_umum where id_kas_umum='%1'").arg(QLatin1String(id)));
    };
    const QString day02 = rowidOf("Day02AAAAAAAAAAAAAAAAA");

    dbReSortBKU(db, QString::fromLatin1(FixtureBudgetId), QDate(2023, 3, 1), QDate(2023, 3, 31));
    EXPECT_EQ(physicalOrder(),
              QStringLiteral("Day02AAAAAAAAAAAAAAAAA\nDay03AAAAAAAAAAAAAAAAA\nDay04AAAAAAAAAAAAAAAAA\n"
                             "Day09AAAAAAAAAAAAAAAAA\nDay09bAAAAAAAAAAAAAAAA\nDay15AAAAAAAAAAAAAAAAA"));
    EXPECT_EQ(rowidOf("Day02AAAAAAAAAAAAAAAAA"), day02) << "a row already in place is not rewritten";

    // A month in order is left as it is.
    const QString before = queryRowsText(db, "select rowid || ' ' || id_kas_umum from kas_umum order by rowid");
    dbReSortBKU(db, QString::fromLatin1(FixtureBudgetId), QDate(2023, 3, 1), QDate(2023, 3, 31));
    EXPECT_EQ(queryRowsText(db, "select rowid || ' ' || id_kas_umum from kas_umum order by rowid"), before);
}

// Rows written by the program leave room between their rowids: a back-dated entry takes a rowid between its
// neighbours and nothing else moves, also when another budget's row stands in that room.
TEST_F(LedgerWriteTest, BackDatedEntryTakesAFreeRowidBetweenItsNeighbours)
{
    const auto write = [this](const char* id, const char* budget, QDate date, QTime written) {
        Clock::setFixed(QDateTime(date, written));
        KasUmumRow r;
        r.id_kas_umum = QString::fromLatin1(id);
        r.id_anggaran = QString::fromLatin1(budget);
        r.id_ref_bku = 4;
        r.tanggal_transaksi = date;
        r.saldo = rp(1000);
        insertKasUmum(db, r, QStringLiteral("PenggunaAAAAAAAAAAAAAA"));
    };
    const char* budget = FixtureBudgetId;
    write("Day02AAAAAAAAAAAAAAAAA", budget, QDate(2023, 3, 2), QTime(8, 0));
    write("Day09AAAAAAAAAAAAAAAAA", budget, QDate(2023, 3, 9), QTime(8, 0));
    write("OtherAAAAAAAAAAAAAAAAA", "AnggaranLainAAAAAAAAAA", QDate(2023, 3, 9), QTime(9, 0));
    write("Day15AAAAAAAAAAAAAAAAA", budget, QDate(2023, 3, 15), QTime(8, 0));
    const QString rowidsBefore = queryRowsText(db, "select id_kas_umum || ' ' || rowid from kas_umum order by rowid");
    Clock::setFixed(QDateTime(QDate(2023, 3, 16), QTime(7, 0)));
    write("EntryAAAAAAAAAAAAAAAAA", budget, QDate(2023, 3, 10), QTime(7, 0));

    dbReSortBKU(db, QString::fromLatin1(budget), QDate(2023, 3, 1), QDate(2023, 3, 31));

    EXPECT_EQ(physicalOrder("id_anggaran <> 'AnggaranLainAAAAAAAAAA'"),
              QStringLiteral("Day02AAAAAAAAAAAAAAAAA\nDay09AAAAAAAAAAAAAAAAA\nEntryAAAAAAAAAAAAAAAAA\n"
                             "Day15AAAAAAAAAAAAAAAAA"));
    EXPECT_EQ(queryRowsText(db, "select id_kas_umum || ' ' || rowid from kas_umum where id_kas_umum not like "
                                "'Entry%' order by rowid"),
              rowidsBefore)
        << "only the entry moved";
}

// Entries booked again and again before the same rows use up the room there; then the later rows move behind
// once, with room again. Whatever the sequence, the month ends in date order and no row is lost.
TEST_F(LedgerWriteTest, ManyBackDatedEntriesKeepTheMonthInDateOrder)
{
    // A month written densely, as by an older version: two rows a day from the 1st to the 20th.
    for (int day = 1; day <= 20; ++day)
        for (int n = 0; n < 2; ++n)
            LedgerRow()
                .id(QStringLiteral("D%1n%2")
                        .arg(day, 2, 10, QLatin1Char('0'))
                        .arg(n)
                        .leftJustified(22, QLatin1Char('A')))
                .code(4)
                .date(QDate(2023, 3, day).toString(Qt::ISODate))
                .created(
                    QDateTime(QDate(2023, 3, day), QTime(8 + n, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                .insert(db);
    const QString budget = QString::fromLatin1(FixtureBudgetId);
    // Most entries go to the 5th (the room there runs out), the others to days spread over the month.
    const int days[] = {5, 5, 5, 12, 5, 5, 1, 5, 5, 5, 19, 5, 5, 5, 5, 5, 7, 5, 5, 5, 5, 5, 5, 5, 3,
                        5, 5, 5, 5,  5, 5, 5, 5, 5, 5, 5,  5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5};
    int written = 0;
    for (const int day : days) {
        Clock::setFixed(QDateTime(QDate(2023, 3, 21), QTime(7, 0)).addSecs(60 * written));
        KasUmumRow r;
        r.id_kas_umum = QStringLiteral("E%1").arg(written, 3, 10, QLatin1Char('0')).leftJustified(22, QLatin1Char('A'));
        r.id_anggaran = budget;
        r.id_ref_bku = 4;
        r.tanggal_transaksi = QDate(2023, 3, day);
        r.saldo = rp(1000);
        insertKasUmum(db, r, QStringLiteral("PenggunaAAAAAAAAAAAAAA"));
        ++written;
        dbReSortBKU(db, budget, QDate(2023, 3, 1), QDate(2023, 3, 31));
        ASSERT_EQ(physicalOrder(), queryRowsText(db, "select id_kas_umum from kas_umum order by "
                                                     "tanggal_transaksi, create_date"))
            << "after entry " << written << " dated the " << day;
    }
    EXPECT_EQ(firstValue(db, "select count(*) from kas_umum"), QString::number(40 + written));
}

TEST_F(LedgerWriteTest, ScratchTableIsMadeWhenMissingAndLeftEmpty)
{
    row("MarchAAAAAAAAAAAAAAAAA", 2, "2023-03-10", "2023-03-10 08:00:00");
    db.exec("drop table if exists kas_umum_temp");
    dbReSortBKU(db, QString::fromLatin1(FixtureBudgetId), QDate(2023, 3, 1), QDate(2023, 3, 31));
    EXPECT_EQ(firstValue(db, "select count(*) from kas_umum_temp"), QStringLiteral("0"));
    EXPECT_EQ(physicalOrder(), QStringLiteral("MarchAAAAAAAAAAAAAAAAA"));

    // Rows left behind in the scratch table by an interrupted run never reach the cash book.
    db.exec("insert into kas_umum_temp select * from kas_umum");
    db.exec("update kas_umum_temp set id_kas_umum='LeftoverAAAAAAAAAAAAAA'");
    dbReSortBKU(db, QString::fromLatin1(FixtureBudgetId), QDate(2023, 3, 1), QDate(2023, 3, 31));
    EXPECT_EQ(physicalOrder(), QStringLiteral("MarchAAAAAAAAAAAAAAAAA"));
    EXPECT_EQ(firstValue(db, "select count(*) from kas_umum_temp"), QStringLiteral("0"));
}

TEST_F(LedgerWriteTest, VoucherNumbersFollowTheNewestVoucherOfTheCode)
{
    EXPECT_EQ(nextVoucherNumber(db, 4, true), QStringLiteral("BPU01"));
    row("FirstAAAAAAAAAAAAAAAAA", 4, "2023-03-01", "2023-03-01 08:00:00", "BPU01");
    EXPECT_EQ(nextVoucherNumber(db, 4, true), QStringLiteral("BPU02"));
    EXPECT_EQ(nextVoucherNumber(db, 15, true), QStringLiteral("BNU01")) << "each code counts on its own";

    // The newest voucher deleted: counted again or skipped, as the caller's rule reads.
    LedgerRow()
        .id("GoneAAAAAAAAAAAAAAAAAA")
        .code(4)
        .created("2023-03-02 08:00:00")
        .receipt("BPU07")
        .deleted()
        .insert(db);
    EXPECT_EQ(nextVoucherNumber(db, 4, true), QStringLiteral("BPU02"));
    EXPECT_EQ(nextVoucherNumber(db, 4, false), QStringLiteral("BPU08"));

    row("TwelfthAAAAAAAAAAAAAAA", 4, "2023-03-03", "2023-03-03 08:00:00", "BPU99");
    EXPECT_EQ(nextVoucherNumber(db, 4, true), QStringLiteral("BPU100"));

    row("BadAAAAAAAAAAAAAAAAAAA", 4, "2023-03-04", "2023-03-04 08:00:00", "BPU-X");
    EXPECT_THROW(nextVoucherNumber(db, 4, true), TolipError);
}

} // namespace
