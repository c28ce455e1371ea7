// Cash-book repairs of the year-file upgrade: Kenanga tax rows, the ledger-order rewrite, the 2021
// balances, the 2020 unit cost and the tax rows of deleted payments at login.
#include "Builders.h"
#include "DbTestSupport.h"
#include "MoneyTestSupport.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "core/Clock.h"
#include "core/TolipError.h"
#include "db/AppReload.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "db/UpgradeLedgerScan.h"
#include "db/YearUpgrade.h"

namespace {

// Fixture for the cash-book upgrade tests. Each test opens one year file for the fixture's school,
// writes rows with the builders, runs an upgrade step and reads the result back through one,
// column and dump.
class UpgradeCashBookTest : public TolipTest
{
protected:
    // The year text is set before the file is made, so makeSchoolYearFile builds the file for that
    // year. The unit-cost test calls this once per case and closes Con1 before the next call.
    void open(int year)
    {
        school.yearText = QString::number(year);
        dm.openCon1(makeSchoolYearFile(home(), year, school));
    }
    // Returns the first value of the query on Con1. The tests use it for counts and for
    // group_concat strings that fold several rows into one comparable value.
    QString one(const QString& sql) { return firstValue(dm.Con1, sql); }
    // Steps the statement and collects column 0 of every row as text, in the query's own order. A
    // query with no rows gives an empty list, which is how "no live children" is expected.
    QStringList column(const QString& sql)
    {
        Statement st(dm.Con1, sql);
        QStringList values;
        while (st.step())
            values << st.text(0);
        return values;
    }
    // Ordering by rowid makes the dump sensitive to row order as well as to values. Two equal
    // dumps therefore prove that a step rewrote nothing.
    QString dump(const QString& table)
    {
        return queryRowsText(dm.Con1, QStringLiteral("select * from %1 order by rowid").arg(table));
    }
    // A cash-book row of budget B as these tests write it: a cash spending of 1,000 on the paper account,
    // receipt BPU-01, written at eight on 1 March 2023.
    static LedgerRow kas(const QString& id)
    {
        // Each call starts a fresh builder. Tests chain further setters to override the code,
        // date, budget, amount, parent or deleted flag.
        return LedgerRow()
            .id(id)
            .budget("AnggaranBBBBBBBBBBBBBB")
            .account("5.1.02.01.01.0024")
            .receipt("BPU-01")
            .updater("PenggunaAAAAAAAAAAAAAA");
    }
    // An approved, active budget of 100 students at a unit cost.
    BudgetRow budget(const QString& id, int source, int revisi, const QString& approved, qint64 hargaSatuan = 0) const
    {
        // The total is the unit cost times the fixed volume of 100, so 800000 gives the 80000000
        // expected in the unit-cost cases. Submission and approval share one date.
        return BudgetRow()
            .id(id)
            .source(source)
            .school(school.sekolahId)
            .volume(100)
            .unitPrice(rp(hargaSatuan))
            .total(rp(hargaSatuan * 100))
            .submittedOn(approved)
            .approvedOn(approved)
            .approve()
            .revision(revisi)
            .active()
            .created("2020-01-10");
    }
    // The year text is read by open and the school id by budget.
    SchoolFixture school;
    // Holds Con1, the connection to the open year file, and is passed whole to the upgrade
    // functions.
    TDM dm;
};

// ---- Kenanga

TEST_F(UpgradeCashBookTest, KenangaPaymentsGetVatOrRegionalTaxInsteadOfIncomeTax)
{
    // A 2023 file, because the Kenanga repair only runs for years after 2022.
    open(2023);
    // The fixed clock makes the last_update written on soft-deleted income-tax rows an exact
    // value, checked below.
    Clock::setFixed(QDateTime(QDate(2023, 5, 2), QTime(8, 0)));
    // Each payment has the children named: income tax received (10) and paid (11), VAT received (V).
    const struct
    {
        const char* name;
        const char* account;
        // Only "-" is special. A deleted payment is still stored with channel "S", so only its
        // deleted flag keeps it out of the Kenanga step.
        const char* payment; // purchase channel, "-" for a deleted payment
        QString uraian;
        // Text read by Money::fromText. The expected VAT amounts match 11/111 of a price that
        // includes VAT: 111000 gives 11000, and 1000000 gives 99099.099, kept as 99099.
        const char* saldo;
        // Space-separated child codes. "10" and "11" are income-tax rows received and paid, and
        // "V" is a received VAT row already booked under code 10.
        QString children;
        // Sorted by code and then uraian, as the query below orders them. An empty list means that
        // no live child is expected.
        QStringList liveChildren; // "code|uraian|saldo|is_ppn|is_sspd" after the upgrade
    } cases[] = {
        {"VAT of a price that includes it, as the currency type rounds",
         "5.1.02.01.01.0024",
         "S",
         "Beli kertas",
         "111000",
         "10 11",
         {"10|Terima PPn Beli kertas|11000|1|0", "11|Setor PPn Beli kertas|11000|1|0"}},
        {"regional tax on an SSPD account, 10 % rounded down",
         "5.1.02.01.01.0052",
         "S",
         "Makan rapat",
         "250005",
         "10 11",
         {"10|Terima SSPD Makan rapat|25000|0|1", "11|Setor SSPD Makan rapat|25000|0|1"}},
        {"excluded account only loses its income tax", "5.1.02.01.01.0053", "S", "Jamuan tamu", "500000", "10 11", {}},
        {"received tax only",
         "5.1.02.01.01.0024",
         "S",
         "Beli map",
         "1000000",
         "10",
         {"10|Terima PPn Beli map|99099|1|0"}},
        {"received VAT already booked: only the paid side is added",
         "5.1.02.01.01.0024",
         "S",
         "Beli tinta",
         "1000000",
         "10 11 V",
         {"10|Terima PPn lama|5000|0|0", "11|Setor PPn Beli tinta|99099|1|0"}},
        {"payment text mentioning PPh keeps its new VAT pair",
         "5.1.02.01.01.0024",
         "S",
         "Jasa konsultasi PPh",
         "1000000",
         "10 11",
         {"10|Terima PPn Jasa konsultasi PPh|99099|1|0", "11|Setor PPn Jasa konsultasi PPh|99099|1|0"}},
        {"not bought through Kenanga",
         "5.1.02.01.01.0024",
         "N",
         "Beli pulpen",
         "1000000",
         "10 11",
         {"10|Terima PPh 23 2% Beli pulpen|5000|0|0", "11|Setor PPh 23 2% Beli pulpen|5000|0|0"}},
        // The Kenanga step leaves a deleted payment alone; its tax rows go with it in the cash-book checks.
        {"deleted payment", "5.1.02.01.01.0024", "-", "Beli spidol", "1000000", "10 11", {}},
    };
    // Gives 22-character ids, "Parent1" padded with P, so child ids built from the first 18
    // characters stay unique per payment.
    auto parentOf = [](int n) { return QStringLiteral("Parent%1").arg(n).leftJustified(22, QLatin1Char('P')); };
    int n = 0;
    for (const auto& c : cases) {
        const QString parent = parentOf(++n);
        // Both the insertion loop and the check loop walk the cases in the same order, so the n-th
        // payment is always parentOf(n).
        const bool deleted = QLatin1String(c.payment) == QLatin1String("-");
        kas(parent)
            .uraian(c.uraian)
            .amount(Money::fromText(QString::fromLatin1(c.saldo)))
            .status(deleted ? "S" : c.payment)
            .account(c.account)
            .deleted(deleted ? 1 : 0)
            .pph23(c.uraian.contains("PPh"))
            .insert(dm.Con1);
        // Every child is worth 5000. This is why rows left untouched, such as the old VAT row and
        // those not bought through Kenanga, still read 5000.
        for (const QString& child : c.children.split(' ')) {
            // Only codes 10 and 11 get income-tax text. The V row gets VAT text under code 10 and,
            // lacking "PPh", is not flagged pph23.
            const QString text = child == "10"   ? "Terima PPh 23 2% " + c.uraian
                                 : child == "11" ? "Setor PPh 23 2% " + c.uraian
                                                 : QStringLiteral("Terima PPn lama");
            // Child ids are 18 characters of the parent, then "C", then the code padded with C to
            // three characters. For example, "10" becomes "10C" and "V" becomes "VCC", giving 22
            // characters.
            kas(parent.left(18) + "C" + child.leftJustified(3, QLatin1Char('C')))
                .code(child == "11" ? 11 : 10)
                .uraian(text)
                .amount(rp(5000))
                .parent(parent)
                .pph23(text.contains("PPh"))
                .insert(dm.Con1);
        }
    }

    // Counts over the cases: new tax rows are 2+2+0+1+1+2+0+0 = 8. Income-tax rows soft-deleted
    // under live Kenanga payments are 2+2+2+1+2+2 = 11. The old VAT row and the rows of the
    // non-Kenanga and deleted payments are not counted.
    const UpgradeReport first = UpgradeYearFile(dm, 2023);
    EXPECT_EQ(first.kenangaTaxRows, 8);
    EXPECT_EQ(first.kenangaIncomeTaxRowsDeleted, 11);
    // Reset so that parentOf yields the same ids as during insertion.
    n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString parent = parentOf(++n);
        // Only live children are listed, so soft-deleted income-tax rows drop out and only the new
        // VAT or SSPD rows and untouched rows remain.
        EXPECT_EQ(column("select id_ref_bku || '|' || uraian || '|' || saldo || '|' || is_ppn || '|' || is_sspd "
                         "from kas_umum where soft_delete=0 and parent_id_kas_umum='" +
                         parent + "' order by id_ref_bku, uraian"),
                  c.liveChildren);
    }
    // The new rows take the payment's place in the ledger; the income-tax rows are deleted now.
    EXPECT_EQ(one("select count(*) from kas_umum c join kas_umum p on p.id_kas_umum = c.parent_id_kas_umum "
                  "where c.uraian like 'Terima PPn Beli kertas' and c.tanggal_transaksi = p.tanggal_transaksi "
                  "and c.create_date = p.create_date and c.last_update = p.last_update "
                  "and c.kode_rekening = p.kode_rekening and c.id_anggaran = p.id_anggaran "
                  "and c.updater_id = p.updater_id and c.no_bukti = '' and c.id_kas_nota is null "
                  "and c.is_lock = 0 and c.is_pph_23 = 0 and length(c.id_kas_umum) = 22"),
              QStringLiteral("1"));
    // The subquery keeps only children of live payments, leaving out the deleted payment's rows.
    // With distinct, any row stamped with a different time would add a second value to the list.
    EXPECT_EQ(one("select group_concat(distinct last_update) from kas_umum where soft_delete=1 and uraian like "
                  "'%PPh 23%' and parent_id_kas_umum in (select id_kas_umum from kas_umum where soft_delete=0)"),
              QStringLiteral("2023-05-02 08:00:00"));
    // The deleted payment's two income-tax children are soft-deleted by the cash-book checks that
    // run within the same upgrade.
    EXPECT_EQ(first.taxRowsOfDeletedPayments, 2);

    // A second upgrade must not treat its own VAT rows as income-tax rows again, so the whole
    // table must come back unchanged.
    const QString ledger = dump("kas_umum");
    const UpgradeReport second = UpgradeYearFile(dm, 2023);
    EXPECT_EQ(second.kenangaTaxRows, 0);
    EXPECT_EQ(second.kenangaIncomeTaxRowsDeleted, 0);
    EXPECT_EQ(dump("kas_umum"), ledger);
}

TEST_F(UpgradeCashBookTest, KenangaRepairBelongsToYearsAfter2022)
{
    // A 2022 file with a Kenanga-style payment and an income-tax child. Both must stay exactly as
    // written.
    open(2022);
    kas("ParentAAAAAAAAAAAAAAAA").uraian("Beli kertas").amount(rp(1000000)).status("S").insert(dm.Con1);
    kas("ChildAAAAAAAAAAAAAAAAA")
        .code(10)
        .uraian("Terima PPh 23")
        .parent("ParentAAAAAAAAAAAAAAAA")
        .pph23()
        .insert(dm.Con1);
    const QString ledger = dump("kas_umum");
    EXPECT_EQ(UpgradeYearFile(dm, 2022).kenangaTaxRows, 0);
    EXPECT_EQ(dump("kas_umum"), ledger);
}

// ---- ledger order

TEST_F(UpgradeCashBookTest, RewriteListsEachDayInLedgerOrderAndKeepsEveryIndex)
{
    // Rows are inserted in the scrambled order of the array, so their rowids follow that order
    // until the table is rewritten.
    open(2023);
    // Stored in a scrambled order; uraian names each row.
    const LedgerRow rows[] = {
        kas("R01").code(7).uraian("pajak bunga"),
        kas("R02").code(6).uraian("bunga"),
        kas("R03").code(4).uraian("belanja tunai"),
        kas("R04").code(11).uraian("setor pajak"),
        kas("R05").code(10).uraian("terima pajak"),
        kas("R06").code(2).uraian("terima dana"),
        kas("R07").code(9).uraian("saldo tunai"),
        kas("R08").code(8).uraian("saldo bank"),
        kas("R09").code(12).uraian("pergeseran"),
        kas("R10").code(3).uraian("tarik tunai"),
        kas("R11").code(15).uraian("belanja bank").date("2023-03-01 10:00:00"),
        kas("R12").code(99).uraian("tanpa urutan"),
        kas("R13").code(6).uraian("bunga 2 Maret").date("2023-03-02").created("2023-03-02 07:00:00"),
        kas("R14").code(4).uraian("belanja 2 Maret dibuat kemudian").date("2023-03-02").created("2023-03-02 09:00:00"),
        kas("R15").code(5).uraian("setor 28 Februari").date("2023-02-28").created("2023-03-10 09:00:00"),
        kas("R16").code(2).uraian("anggaran A").date("2023-03-05").budget("AnggaranAAAAAAAAAAAAAA"),
    };
    for (const LedgerRow& k : rows)
        k.insert(dm.Con1);
    // An extra index on the table. The schema comparison after the rewrite shows it is rebuilt
    // along with the built-in ones.
    dm.Con1.exec("create index IDX_TEST_KAS_BKU on kas_umum (id_ref_bku)");
    // An older version left a full copy behind.
    dm.Con1.exec("create table kas_umum_temp as select * from kas_umum");
    // Collects type, name and SQL of the table, its autoindex and every index on kas_umum, sorted
    // by name, as one comparable string.
    const QString schemaSql = QStringLiteral("select group_concat(type || ':' || name || ':' || ifnull(sql, ''), "
                                             "'\n') from (select * from sqlite_master where tbl_name='kas_umum' "
                                             "order by name)");
    const QString schema = one(schemaSql);
    // Ensures that the indexes named here exist before the rewrite, so the equality check after it
    // actually covers them.
    ASSERT_TRUE(schema.contains("sqlite_autoindex_kas_umum_1") && schema.contains("IDX_KAS_UMUM_ANGGARAN_TANGGAL") &&
                schema.contains("IDX_KAS_UMUM_PARENT") && schema.contains("IDX_TEST_KAS_BKU"));
    // Ids with amounts in id order, independent of rowid. Equality afterwards shows the rewrite
    // moved rows without adding, losing or changing any.
    const QString before = one("select group_concat(id_kas_umum || saldo) from (select * from kas_umum "
                               "order by id_kas_umum)");

    // Expected order: budget first (A before B), then the day (28 February before 1 March, despite
    // its later create time). Within a day the create time counts before the code rank, as the 2
    // March pair shows. Among equal create times the rank is 99, 8, 9, 2, 3, 12, 15, 4, 10, 11, 6,
    // 7.
    EXPECT_TRUE(ResortTable(dm.Con1, "kas_umum"));
    EXPECT_EQ(column("select uraian from kas_umum order by rowid"),
              QStringList({"anggaran A", "setor 28 Februari", "tanpa urutan", "saldo bank", "saldo tunai",
                           "terima dana", "tarik tunai", "pergeseran", "belanja bank", "belanja tunai", "terima pajak",
                           "setor pajak", "bunga", "pajak bunga", "bunga 2 Maret", "belanja 2 Maret dibuat kemudian"}));
    EXPECT_EQ(one(schemaSql), schema);
    EXPECT_EQ(one("select group_concat(id_kas_umum || saldo) from (select * from kas_umum order by id_kas_umum)"),
              before);
    // The leftover copy still exists after the rewrite but holds no rows.
    EXPECT_EQ(one("select count(*) from kas_umum_temp"), QStringLiteral("0"));
    // The rewrite must have committed its own transaction and left none open.
    EXPECT_FALSE(dm.Con1.inTransaction());

    // In order already: not rewritten.
    const QString sorted = dump("kas_umum");
    // Returns false when the rows are already in ledger order and spaced, and writes nothing.
    EXPECT_FALSE(ResortTable(dm.Con1, "kas_umum"));
    EXPECT_EQ(dump("kas_umum"), sorted);

    // One late row out of place is enough to rewrite, also when only its code puts it earlier.
    kas("R18").code(8).uraian("saldo bank 2 Maret").date("2023-03-02").created("2023-03-02 09:00:00").insert(dm.Con1);
    EXPECT_TRUE(ResortTable(dm.Con1, "kas_umum"));
    // Seventeen rows are now stored, so mid(15) leaves the last two, which belong to 2 March.
    EXPECT_EQ(column("select uraian from kas_umum order by rowid").mid(15),
              QStringList({"saldo bank 2 Maret", "belanja 2 Maret dibuat kemudian"}));
    // Budget A in January sorts before every other row, so it must become the first rowid.
    kas("R17")
        .code(8)
        .uraian("saldo Januari")
        .date("2023-01-01")
        .created("2023-01-01 08:00:00")
        .budget("AnggaranAAAAAAAAAAAAAA")
        .insert(dm.Con1);
    EXPECT_TRUE(ResortTable(dm.Con1, "kas_umum"));
    EXPECT_EQ(one("select uraian from kas_umum order by rowid limit 1"), QStringLiteral("saldo Januari"));

    // Times written in another form are compared as datetime() reads them, not as text.
    const QString z = QStringLiteral("AnggaranZZZZZZZZZZZZZZ");
    // As text, "2023-03-04T09:00:00" sorts after "2023-03-04 10:00:00" because a space is lower
    // than "T". As datetime() values the insertion order is already right, so no rewrite is
    // expected.
    kas("Z1").uraian("jam sembilan").date("2023-03-04").created("2023-03-04T09:00:00").budget(z).insert(dm.Con1);
    kas("Z2").uraian("jam sepuluh").date("2023-03-04").created("2023-03-04 10:00:00").budget(z).insert(dm.Con1);
    EXPECT_FALSE(ResortTable(dm.Con1, "kas_umum"));
    // At 08:00 this row is earlier than both others, yet it is inserted last, so it is out of
    // order under either comparison.
    kas("Z3").uraian("jam delapan").date("2023-03-04").created("2023-03-04T08:00:00").budget(z).insert(dm.Con1);
    EXPECT_TRUE(ResortTable(dm.Con1, "kas_umum"));
    EXPECT_EQ(column("select uraian from kas_umum where id_anggaran='" + z + "' order by rowid"),
              QStringList({"jam delapan", "jam sembilan", "jam sepuluh"}));
}

// A cash book in order but written without room between its rowids is spaced out once; the report table,
// rewritten for each print, is not.
TEST_F(UpgradeCashBookTest, DenseCashBookIsSpacedOnce)
{
    open(2023);
    // Four rows written one after another get consecutive rowids, hence a span of 3.
    for (const char* id : {"R01", "R02", "R03", "R04"})
        kas(id).code(4).insert(dm.Con1);
    EXPECT_EQ(one("select max(rowid) - min(rowid) from kas_umum"), QStringLiteral("3"));
    const QString rows = one("select group_concat(id_kas_umum) from (select * from kas_umum order by rowid)");

    // A rewrite is reported even though the order is right, because the rowids have no gaps. The
    // order of ids must be the same afterwards.
    EXPECT_TRUE(ResortTable(dm.Con1, "kas_umum"));
    EXPECT_EQ(one("select group_concat(id_kas_umum) from (select * from kas_umum order by rowid)"), rows);
    // Pairs each row with the next higher rowid. The 3 gaps between 4 rows must all equal
    // LedgerRowidStep.
    EXPECT_EQ(column("select b.rowid - a.rowid from kas_umum a join kas_umum b on b.rowid = (select min(rowid) from "
                     "kas_umum where rowid > a.rowid)"),
              QStringList(3, QString::number(LedgerRowidStep)));
    // Once spaced, the table counts as in order.
    EXPECT_FALSE(ResortTable(dm.Con1, "kas_umum"));

    // Two dense rows already in order. The report table is not spaced, so no rewrite follows.
    dm.Con1.exec("insert into rpt_bku (tanggal_transaksi, id_anggaran, uraian, id_ref_bku, saldo, create_date) values "
                 "('2023-03-01', 'A', 'a', 4, 0, '2023-03-01'), ('2023-03-02', 'A', 'b', 4, 0, '2023-03-02')");
    EXPECT_FALSE(ResortTable(dm.Con1, "rpt_bku"));
}

TEST_F(UpgradeCashBookTest, ReportTableIsRewrittenWithoutItsScratchCopy)
{
    open(2023);
    // The February row is stored last, and on 1 March code 6 is stored before code 8. The expected
    // result follows the ledger-order rank used for kas_umum.
    dm.Con1.exec("insert into rpt_bku (tanggal_transaksi, id_anggaran, uraian, id_ref_bku, saldo, create_date) values "
                 "('2023-03-01', 'A', 'bunga', 6, 10, '2023-03-01 08:00:00'), "
                 "('2023-03-01', 'A', 'saldo bank', 8, 10, '2023-03-01 08:00:00'), "
                 "('2023-02-01', 'A', 'Februari', 2, 10, '2023-03-01 08:00:00')");
    EXPECT_TRUE(ResortTable(dm.Con1, "rpt_bku"));
    EXPECT_EQ(column("select uraian from rpt_bku order by rowid"), QStringList({"Februari", "saldo bank", "bunga"}));
    EXPECT_FALSE(dm.Con1.tableExists("rpt_bku_temp"));
    // A table outside the cash book and report table is rejected with TolipError instead of being
    // rewritten.
    EXPECT_THROW(ResortTable(dm.Con1, "anggaran"), TolipError);
}

// ---- 2021 balances

TEST_F(UpgradeCashBookTest, LostAugustBalancesOf2021AreRecomputedAndCarriedForward)
{
    open(2021);
    const QString budget = QStringLiteral("AnggaranRevisiAAAAAAAA");
    const QString older = QStringLiteral("AnggaranLamaAAAAAAAAAA");
    // Revision 100 approved in July against revision 0 approved in January. The repair must pick
    // the revised budget, and the older one must stay untouched.
    this->budget(budget, 1, 100, "2021-07-01 10:00:00").insert(dm.Con1);
    this->budget(older, 1, 0, "2021-01-10 10:00:00").insert(dm.Con1);
    const struct
    {
        QString budget;
        int periode;
        qint64 awalBank, awalTunai;
        // An empty optional leaves the closing balances NULL. These are the lost balances the
        // repair fills in.
        std::optional<qint64> akhirBank, akhirTunai;
    } months[] = {
        {budget, 87, 1, 1, 1000000, 50000}, {budget, 88, 1000000, 50000, {}, {}},
        {budget, 89, 1, 1, 1, 1},           {budget, 90, 2, 2, {}, {}},
        {older, 88, 7, 7, {}, {}},          {older, 89, 7, 7, {}, {}},
    };
    for (const auto& m : months) {
        LedgerMonthRow month = LedgerMonthRow()
                                   .budget(m.budget)
                                   .period(m.periode)
                                   .activated("2021-01-01")
                                   .created("2021-01-01")
                                   .updater("x")
                                   .opening(rp(m.awalBank), rp(m.awalTunai));
        // Both closings are set together, because the closing call takes bank and cash as a pair.
        if (m.akhirBank)
            month.closing(rp(*m.akhirBank), rp(*m.akhirTunai));
        month.insert(dm.Con1);
    }
    // Every row from this helper belongs to the revised budget unless a later setter changes it,
    // as the last row does.
    const auto row = [&](const char* id, int code, QStringView saldo, const char* tanggal) {
        return kas(id).budget(budget).code(code).amount(Money::fromText(saldo)).date(tanggal);
    };
    const LedgerRow ledger[] = {
        row("A08", 8, u"1000000", "2021-08-01"),
        row("A09", 9, u"50000", "2021-08-01"),
        row("A02", 2, u"500000", "2021-08-05"),
        row("A03", 3, u"200000", "2021-08-10"),
        row("A12", 12, u"200000", "2021-08-10").parent("A03"),
        row("A04", 4, u"119999.5", "2021-08-12"),
        row("A10", 10, u"1000", "2021-08-12").parent("A04"),
        row("AX4", 4, u"999", "2021-08-12").deleted(),
        row("A06", 6, u"1000.25", "2021-08-31 10:00:00"),
        row("A07", 7, u"200.05", "2021-08-31 10:00:00"),
        row("S08", 8, u"1", "2021-09-01 00:00:00"),
        row("S09", 9, u"1", "2021-09-01"),
        row("S15", 15, u"100000", "2021-09-15"),
        row("S05", 5, u"30000", "2021-09-20"),
        row("S13", 13, u"30000", "2021-09-20").parent("S05"),
        row("O08", 8, u"2", "2021-10-01"),
        row("O09", 9, u"2", "2021-10-01"),
        row("L08", 8, u"7", "2021-09-01").budget(older),
    };
    for (const LedgerRow& k : ledger)
        k.insert(dm.Con1);
    // Lines of the dump that mention the older budget. Comparing them afterwards shows that none
    // of its rows changed.
    const QString olderRows = dump("kas_umum").split('\n').filter(older).join('\n');

    // Bank: 1000000 + 500000 - 200000 + 1000.25 - 200.05; cash: 50000 + 200000 - 119999.5 (half to even).
    const BKUMonthBalance august = CalcBKUMonth(dm.Con1, budget, 8, 2021);
    EXPECT_EQ(august.SaldoAkhirBank, Money::fromText(u"1300800.2"));
    EXPECT_EQ(august.SaldoAkhirTunai, Money::fromText(u"130000.5"));
    // The remainder balances of the month are zero because no rows feed them here.
    EXPECT_TRUE(august.SaldoAkhirBankSisa.isZero() && august.SaldoAkhirTunaiSisa.isZero());

    // Two months are recomputed. Period 88 gets August's closing, 1300800/130000, with the
    // decimals of 1300800.2 and 130000.5 no longer shown. Period 89 opens with that and closes at
    // bank 1300800 - 100000 + 30000 = 1230800 and cash 130000 - 30000 = 100000, since code 5 moves
    // cash into the bank. Period 90 only gets the new opening.
    const Repair2021 repair = Repair2021Balances(dm, 2021);
    EXPECT_EQ(repair.idAnggaran, budget);
    EXPECT_EQ(repair.monthsRecomputed, 2);
    EXPECT_EQ(column("select id_periode || ':' || saldo_awal_bank || '/' || saldo_awal_tunai || ' ' || "
                     "ifnull(saldo_akhir_bank, '-') || '/' || ifnull(saldo_akhir_tunai, '-') from aktivasi_bku "
                     "where id_anggaran='" +
                     budget + "' order by id_periode"),
              QStringList({"87:1/1 1000000/50000", "88:1000000/50000 1300800/130000",
                           "89:1300800/130000 1230800/100000", "90:1230800/100000 -/-"}));
    // September's stored opening rows take August's closing, and October's take September's,
    // replacing the 1 and 2 written above.
    EXPECT_EQ(column("select id_kas_umum || ':' || saldo from kas_umum where id_kas_umum in "
                     "('S08', 'S09', 'O08', 'O09') order by id_kas_umum"),
              QStringList({"O08:1230800", "O09:100000", "S08:1300800", "S09:130000"}));
    EXPECT_EQ(dump("kas_umum").split('\n').filter(older).join('\n'), olderRows);
    // The older budget's two months keep their NULL closings.
    EXPECT_EQ(one("select count(*) from aktivasi_bku where id_anggaran='" + older + "' and saldo_akhir_bank is null"),
              QStringLiteral("2"));

    const QString book = dump("kas_umum");
    const QString months2 = dump("aktivasi_bku");
    // A second run finds nothing to repair, reports no budget and leaves both tables as they were.
    EXPECT_TRUE(Repair2021Balances(dm, 2021).idAnggaran.isEmpty());
    EXPECT_EQ(dump("kas_umum"), book);
    EXPECT_EQ(dump("aktivasi_bku"), months2);
}

TEST_F(UpgradeCashBookTest, BalanceRepairBelongsTo2021)
{
    // A 2022 file whose August and September months have no closings. The repair still must not
    // touch them, since it belongs to 2021.
    open(2022);
    budget("AnggaranRevisiAAAAAAAA", 1, 100, "2022-07-01 10:00:00").insert(dm.Con1);
    for (const auto& [periode, day] : {std::pair(88, "2022-08-01"), std::pair(89, "2022-09-01")})
        LedgerMonthRow()
            .budget("AnggaranRevisiAAAAAAAA")
            .period(periode)
            .activated(day)
            .created(day)
            .updater("x")
            .insert(dm.Con1);
    const QString before = dump("aktivasi_bku");
    EXPECT_TRUE(Repair2021Balances(dm, 2022).idAnggaran.isEmpty());
    EXPECT_EQ(dump("aktivasi_bku"), before);
}

// ---- 2020 unit cost

TEST_F(UpgradeCashBookTest, UnitCostOf2020FollowsTheFormOfEducation)
{
    // The text the fix must return when it applies, compared character for character.
    const QString warning = QStringLiteral(
        "Sistem mendeteksi anda telah mengaktifkan kertas kerja BOS Reguler tahun 2020. Jumlah anggaran BOS Reguler "
        "pada aplikasi secara otomatis akan berubah menyesuaikan unit cost berdasarkan Juknis BOS Reguler 2020. "
        "Kertas kerja yang sudah disahkan akan dibatalkan kembali\n\nLakukan langkah berikut ini:\n1. Klik menu "
        "aktivasi kertas kerja untuk melakukan update jumlah siswa\n2. Perbaiki kembali kertas kerja sesuai jumlah "
        "anggaran yang baru");
    const struct
    {
        const char* name;
        int year;
        int form;
        qint64 hargaSatuan;
        // Each expected value equals the unit cost times the volume of 100. An approval cleared to
        // 0 and NULL marks a case where the warning is due.
        QString expected; // harga_satuan, jumlah, is_approve, tanggal_pengesahan of the BOS Reguler budget
    } cases[] = {
        {"primary school with another unit cost", 2020, 5, 800000, "900000 90000000 0 NULL"},
        {"secondary school", 2020, 6, 1000000, "1100000 110000000 0 NULL"},
        {"special school", 2020, 29, 0, "2000000 200000000 0 NULL"},
        {"unit cost already right", 2020, 13, 1500000, "1500000 150000000 1 2020-02-01"},
        {"other form of education", 2020, 7, 800000, "800000 80000000 1 2020-02-01"},
        {"other year", 2021, 5, 800000, "800000 80000000 1 2020-02-01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case opens a fresh year file, which is closed again at the end of the loop body.
        open(c.year);
        // The form of education is stored on the school row as well as passed to the fix below.
        Statement form(dm.Con1, "update mst_sekolah set bentuk_pendidikan_id=?1");
        form.bind(1, c.form);
        form.execute();
        budget("AnggaranBosAAAAAAAAAAA", 1, 0, "2020-02-01", c.hargaSatuan).insert(dm.Con1);
        // A source-3 budget and a deleted source-1 budget at 800000 must both keep their unit cost
        // and approval in every case.
        budget("AnggaranDaerahAAAAAAAA", 3, 0, "2020-02-01", 800000).insert(dm.Con1);
        budget("AnggaranHapusAAAAAAAAA", 1, 0, "2020-02-01", 800000).deleted().insert(dm.Con1);

        const UnitCostFix fix = Fix2020UnitCost(dm, c.year, c.form);
        // Due only where the budget was changed, which the cases mark by the NULL approval date.
        const bool due = c.expected.endsWith("NULL");
        EXPECT_EQ(fix.warningDue, due);
        EXPECT_EQ(fix.budgetsUpdated, due ? 1 : 0);
        if (due) {
            EXPECT_EQ(fix.title, QStringLiteral("Info Update Kertas Kerja"));
            EXPECT_EQ(fix.text, warning);
        }
        EXPECT_EQ(one("select harga_satuan || ' ' || jumlah || ' ' || is_approve || ' ' || "
                      "ifnull(tanggal_pengesahan, 'NULL') from anggaran where id_anggaran='AnggaranBosAAAAAAAAAAA'"),
                  c.expected);
        EXPECT_EQ(one("select group_concat(harga_satuan || ' ' || is_approve) from anggaran "
                      "where id_anggaran <> 'AnggaranBosAAAAAAAAAAA'"),
                  QStringLiteral("800000 1,800000 1"));
        // After one run the budget already has the right unit cost, so a second call raises no
        // warning.
        EXPECT_FALSE(Fix2020UnitCost(dm, c.year, c.form).warningDue);
        // Closed so that open() for the next case starts on a new file.
        dm.Con1.close();
    }
}

// ---- tax rows of deleted payments (at login)

TEST_F(UpgradeCashBookTest, TaxRowsOfADeletedPaymentAreDeletedWithIt)
{
    open(2023);
    kas("Deleted").deleted().insert(dm.Con1);
    kas("DeletedTax10").code(10).parent("Deleted").insert(dm.Con1);
    kas("DeletedTax11").code(11).parent("Deleted").insert(dm.Con1);
    // A child that is not a tax row stays live even though its parent is deleted, so only 2 rows
    // are deleted.
    kas("DeletedOther").code(4).parent("Deleted").insert(dm.Con1); // not a tax row
    kas("Live").insert(dm.Con1);
    // A tax row of a live payment must stay live.
    kas("LiveTax10").code(10).parent("Live").insert(dm.Con1);

    EXPECT_EQ(deleteTaxRowsOfDeletedPayments(dm.Con1), 2);
    EXPECT_EQ(column("select id_kas_umum from kas_umum where soft_delete=1 order by id_kas_umum"),
              (QStringList{"Deleted", "DeletedTax10", "DeletedTax11"}));
    // Rows already soft-deleted are not counted again.
    EXPECT_EQ(deleteTaxRowsOfDeletedPayments(dm.Con1), 0) << "a second run finds nothing";

    // The upgrade's cash-book checks do it too (the login relies on that when the checks are current).
    kas("Deleted2").deleted().insert(dm.Con1);
    kas("Deleted2Tax10").code(10).parent("Deleted2").insert(dm.Con1);
    // The upgrade soft-deletes the new tax row itself and reports it.
    EXPECT_EQ(UpgradeYearFile(dm, 2023).taxRowsOfDeletedPayments, 1);
    // After the upgrade the checks are recorded as current for the year, which lets the login skip
    // its own pass.
    EXPECT_TRUE(ledgerChecksCurrent(dm.Con1, 2023));
    EXPECT_EQ(column("select soft_delete from kas_umum where id_kas_umum='Deleted2Tax10'"), QStringList{"1"});
}

} // namespace
