// The plan of budget years up to 2020: the school's budget list, plan rows with quarters, their colours, the
// quarter panels by fund source and year, and the account blocks by `bhp`.
#include "Builders.h"
#include "DbTestSupport.h"
#include "MoneyTestSupport.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "budget/QuarterPlan.h"
#include "db/Database.h"
#include "db/Statement.h"

#include <QHash>

// Every case runs against a budget total of 1.000.000, so only the source, the year and the four
// planned quarter amounts vary. Before 2020, source 1 compares each quarter with its share.
// Quarter 2 planned at 400.001 against a share of 400.000 leaves Belum -1 and sets overShare.
// Quarter 3 planned at 0 leaves the full 200.000 and is not flagged. From 2020 the same amounts
// show only the planned sum, in point size 12, with nothing flagged. The other sources show a
// fixed label, and source 2 shows an empty text.
TEST(QuarterPlanRules, PanelsFollowTheSourceAndTheYear)
{
    const struct
    {
        int source;
        int year;
        // Quarters 0 to 3, each copied into the matching entry of QuarterTotals::quarters.
        std::array<qint64, 4> planned;
        // Entries left out of a row's initialiser are null pointers and skip the text check for
        // that quarter, so the plainer sources assert only their first one or two panels.
        std::array<const char*, 4> texts;
        // An omitted initialiser leaves all four false, which every case except pre-2020 BOS
        // Reguler expects.
        std::array<bool, 4> red;
        // Expected on all four panels: 12 only for source 1 in 2020, 0 in every other case.
        int pointSize;
    } cases[] = {
        // BOS Reguler before 2020: shares 200.000, 400.000, 200.000, 200.000 of 1.000.000; the share itself is not over
        {1,
         2019,
         {200000, 400001, 0, 250000},
         {" Sudah : Rp. 200.000\n Belum : Rp. 0", " Sudah : Rp. 400.001\n Belum : Rp. -1",
          " Sudah : Rp. 0\n Belum : Rp. 200.000", " Sudah : Rp. 250.000\n Belum : Rp. -50.000"},
         {false, true, false, true},
         0},
        {1,
         2020,
         {200000, 400001, 0, 1500},
         {" Rp. 200.000", " Rp. 400.001", " Rp. 0", " Rp. 1.500"},
         {false, false, false, false},
         12},
        {3, 2019, {5, 0, 0, 0}, {" Sudah Dianggarkan  : Rp. 5", " Sudah Dianggarkan  : Rp. 0"}, {}, 0},
        {5, 2020, {0, 7000, 0, 0}, {" Sudah Dianggarkan  : Rp. 0", " Sudah Dianggarkan  : Rp. 7.000"}, {}, 0},
        {11, 2020, {1000, 0, 0, 0}, {" SiLPA  : Rp. 1.000"}, {}, 0},
        {12, 2020, {1000, 0, 0, 0}, {" SiLPA  : Rp. 1.000"}, {}, 0},
        {33, 2020, {1000, 0, 0, 0}, {" SiLPA  : Rp. 1.000"}, {}, 0},
        {35, 2019, {1000, 0, 0, 0}, {" SiLPA  : Rp. 1.000"}, {}, 0},
        {2, 2020, {1000, 0, 0, 0}, {""}, {}, 0},
    };
    for (const auto& c : cases) {
        // Tags every failure with the case's source and year, since one loop covers all cases.
        SCOPED_TRACE(testing::Message() << c.source << " " << c.year);
        PlanBudget budget;
        budget.source = c.source;
        // The ceiling from which the pre-2020 BOS Reguler shares come: 20, 40, 20 and 20 per cent
        // give 200.000, 400.000, 200.000 and 200.000.
        budget.jumlah = rp(1000000);
        QuarterTotals totals;
        for (int q = 0; q < 4; ++q)
            totals.quarters[q] = rp(c.planned[q]);
        // The year is passed apart from the budget, which is how the same amounts give different
        // panels for 2019 and 2020.
        const std::array<QuarterPanel, 4> panels = quarterPanels(budget, totals, c.year);
        for (int q = 0; q < 4; ++q) {
            if (c.texts[q]) {
                EXPECT_EQ(panels[q].text, QString::fromUtf8(c.texts[q])) << q;
            }
            // Checked for every quarter, including those whose text is not compared.
            EXPECT_EQ(panels[q].overShare, c.red[q]) << q;
            EXPECT_EQ(panels[q].pointSize, c.pointSize) << q;
        }
        // Captions depend only on the quarter index, not on source or year, so the first and last
        // are enough to check the Roman numbering.
        EXPECT_EQ(panels[0].caption, QStringLiteral("TW\nI"));
        EXPECT_EQ(panels[3].caption, QStringLiteral("TW\nIV"));
    }
    // shares of an odd ceiling stay exact
    EXPECT_EQ(quarterShares(rp(1001)), (std::array<Money, 4>{Money::fromText(u"200.2"), Money::fromText(u"400.4"),
                                                             Money::fromText(u"200.2"), Money::fromText(u"200.2")}));
}

// An expired account gives red with white text whatever the revision or spending. A
// goods-reference mark gives dark blue with white text. An unmarked row is grey only when the
// budget is a revision (isRevisi 1 or 100) and the item has spending; otherwise both colours are
// empty strings.
TEST(QuarterPlanRules, RowColoursAndBlocks)
{
    const struct
    {
        ReferenceCheck check;
        int isRevisi;
        qint64 spent;
        const char* background;
        const char* foreground;
    } cases[] = {
        {ReferenceCheck::AccountExpired, 0, 0, "#CC0005", "#FFFFFF"},
        {ReferenceCheck::AccountExpired, 1, 10, "#CC0005", "#FFFFFF"},
        {ReferenceCheck::GoodsReference, 0, 0, "#004266", "#FFFFFF"},
        {ReferenceCheck::None, 1, 10, "#F3F3F3", ""},
        {ReferenceCheck::None, 100, 10, "#F3F3F3", ""},
        {ReferenceCheck::None, 0, 10, "", ""}, // the first version has no spending to show
        {ReferenceCheck::None, 1, 0, "", ""},
    };
    for (const auto& c : cases) {
        PlanItem item;
        item.check = c.check;
        item.penggunaan = rp(c.spent);
        PlanBudget budget;
        budget.isRevisi = c.isRevisi;
        const RowColours colours = quarterRowColours(item, budget);
        EXPECT_EQ(colours.background, QString::fromLatin1(c.background)) << int(c.check) << " " << c.isRevisi;
        EXPECT_EQ(colours.foreground, QString::fromLatin1(c.foreground)) << int(c.check) << " " << c.isRevisi;
    }

    // bhp is matched exactly: RBPG gives block 0 and RBM gives block 2, while a trailing space,
    // lower-case bbj or an empty bhp all fall into block 1.
    const std::pair<const char*, int> blocks[] = {{"RBPG", 0}, {"RBPG ", 0}, {"RBM", 2}, {"bbj", 1}, {"", 1}};
    for (const auto& [bhp, block] : blocks)
        EXPECT_EQ(bhpBlock(QString::fromLatin1(bhp)), block) << bhp;
}

namespace {

// Each test starts from a 2019 school-year file. It is seeded with one activity chain (program
// P97, sub-program S01, activity A1), four accounts whose bhp values cover all three blocks, and
// two goods references on 5.2.2.99.
class QuarterPlanTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        db.open(makeSchoolYearFile(home(), 2019), dbKey(), true);
        const QString codes =
            QStringLiteral("insert into ref_kode (id_ref_kode,id_kode,parent_kode,uraian_kode,is_bos_pusat,is_bos_prop,"
                           "is_bos_kab,is_komite,is_lainnnya,id_level_kode,bentuk_pendidikan_id,create_date,"
                           "last_update) values (?1,?2,?3,?4,1,1,1,1,1,?5,5,'2019-01-01','2019-01-01')");
        // Each row holds id, code, parent, name and level. Every source flag is 1, so A1 is open
        // to any fund source.
        for (const QStringList& k : QList<QStringList>{{"P97", "97.", "", "Program Uji", "1"},
                                                       {"S01", "97.01.", "P97", "Sub Umum", "2"},
                                                       {"A1", "97.01.01.", "S01", "Alat tulis", "3"}})
            exec(db, codes, k);
        // nullif turns an empty parameter into NULL, so an empty bhp or expiry in the list below
        // is stored as missing rather than as an empty string.
        const QString accounts = QStringLiteral("insert into ref_rekening (kode_rekening,rekening,bhp,create_date,"
                                                "last_update,expired_date) values (?1,?2,nullif(?3,''),'2019-01-01',"
                                                "'2019-01-01',nullif(?4,''))");
        for (const QStringList& a : QList<QStringList>{{"5.2.1.99", "Pegawai", "RBPG", ""},
                                                       {"5.2.2.99", "Barang", "bbj", ""},
                                                       {"5.2.2.98", "Barang lama", "", "2018-12-31"},
                                                       {"5.2.3.99", "Modal", "RBM", ""}})
            exec(db, accounts, a);
        const QString goods = QStringLiteral("insert into ref_acuan_barang (id_barang,kode_rekening,nama_barang,"
                                             "create_date,last_update,expired_date) values (?1,'5.2.2.99','Barang',"
                                             "'2019-01-01','2019-01-01',nullif(?2,''))");
        exec(db, goods, {"G1", ""});
        // G2 expired before the budget year and drives the goods-reference mark; G1 stays valid.
        exec(db, goods, {"G2", "2018-12-31"});
    }

    // A live item with its stored total and one period row per (period, amount), named item + "q" + period.
    void item(const QString& id, const QString& budget, const QString& account, const Money& total,
              const QList<std::pair<int, Money>>& periods, const QString& barang = QString())
    {
        // The item always uses activity A1 and its own id as description. The goods id is written
        // afterwards, again through nullif, so an empty one is stored as NULL.
        ItemRow().id(id).budget(budget).activity("A1").account(account).uraianText(id).total(total).insert(db);
        exec(db, QStringLiteral("update rapbs set id_barang=nullif(?2,'') where id_rapbs=?1"), {id, barang});
        // Later statements address these rows by name, such as Qq1 and ACCq4. Their amounts are
        // independent of the stored total given above.
        for (const auto& [period, amount] : periods)
            ItemMonthRow()
                .id(id + QStringLiteral("q") + QString::number(period))
                .item(id)
                .period(period)
                .total(amount)
                .insert(db);
    }

    PlanBudget budget(const QString& id)
    {
        // Looks the row up by id alone, so another school's row such as LAIN is still found.
        const std::optional<PlanBudget> b = plan().budget(id);
        EXPECT_TRUE(b.has_value()) << id.toStdString();
        // A missing row fails the expectation but yields a default PlanBudget, so the test goes on
        // to report further differences.
        return b.value_or(PlanBudget());
    }

    // A new QuarterPlan for year 2019 and the fixture school on each call, with no state carried
    // between calls.
    QuarterPlan plan() { return QuarterPlan(db, 2019, SchoolFixture().sekolahId); }

    Database db;
};

} // namespace

// Only this school's rows are listed: REG0 is inactive, and LAIN and DAE belong to another school.
// Names follow the configured tahun_anggaran, not the file's 2019. With 2023 the name is still the
// older BOS Reguler Revisi Ke 1, while 2018 turns revision 1 into BOS Reguler Perubahan.
TEST_F(QuarterPlanTest, BudgetListIsTheSchoolsAndKeepsItsNames)
{
    BudgetRow().id("REG0").source(1).revision(0).insert(db);
    BudgetRow().id("REG1").source(1).revision(1).active().insert(db);
    // another school's newer revision of the same source neither shows nor hides this school's row
    BudgetRow().id("LAIN").source(1).revision(2).active().school("SekolahLainAAAAAAAAAAA").insert(db);
    BudgetRow().id("DAE").source(3).active().school("SekolahLainAAAAAAAAAAA").insert(db);
    // the file's year names "Perubahan"; the older list never says "BOSP", whatever the file says
    exec(db, QStringLiteral("update app_config set varValue='2023' where varName='tahun_anggaran'"));
    const QList<PlanBudget> list = plan().budgets();
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].id, QStringLiteral("REG1"));
    EXPECT_EQ(list[0].nama, QStringLiteral("BOS Reguler Revisi Ke 1"));
    // LAIN is named by its own revision 2 even though the list leaves it out.
    EXPECT_EQ(budget("LAIN").nama, QStringLiteral("BOS Reguler Revisi Ke 2"));
    exec(db, QStringLiteral("update app_config set varValue='2018' where varName='tahun_anggaran'"));
    EXPECT_EQ(plan().budgets().at(0).nama, QStringLiteral("BOS Reguler Perubahan"));
}

// Item Q traces the row values. Period 1 gives 100. Period 2's only row is soft-deleted and shows
// -. Period 3 adds its two live rows, 200 + 7 = 207. Its jumlah is the stored 500, not the 307 of
// its live rows.
TEST_F(QuarterPlanTest, RowsCarryQuartersStoredTotalsAndTheirMarks)
{
    BudgetRow().id("B").source(1).revision(1).total(rp(1000000)).active().updater("OLD").insert(db);
    // OLD is B's approved predecessor through B's updater; spending booked under it is what B's
    // items show.
    BudgetRow().id("OLD").source(1).submittedOn("2019-01-02").approvedOn("2019-01-03").insert(db);
    // stored total 500 although the live quarters sum to 300: the grid shows the stored total
    item("Q", "B", "5.2.2.99", rp(500), {{1, rp(100)}, {3, rp(200)}, {2, rp(50)}}, "G1");
    exec(db, QStringLiteral("update rapbs_periode set soft_delete=1 where id_rapbs_periode='Qq2'"));
    ItemMonthRow().id("Qq3b").item("Q").period(3).total(rp(7)).insert(db); // two live rows of one quarter add up
    item("NOPERIOD", "B", "5.2.2.99", rp(40), {}, "G1");
    item("MONTHLY", "B", "5.2.2.99", rp(60), {{81, rp(60)}}, "G1"); // a month row is no quarter
    item("ACC", "B", "5.2.2.98", rp(10), {{4, rp(10)}}, "G1");
    item("GOODS", "B", "5.2.2.99", rp(10), {{4, rp(10)}}, "G2");
    item("NOGOODS", "B", "5.2.2.99", rp(10), {{4, rp(10)}}); // the monthly plan would mark it; this one does not
    item("UNKNOWN", "B", "5.2.2.99", rp(10), {{4, rp(10)}}, "NOPE");
    item("GONE", "B", "5.2.2.99", rp(10), {{4, rp(10)}}, "G1");
    exec(db, QStringLiteral("update rapbs set soft_delete=1 where id_rapbs='GONE'"));
    item("OTHER", "X", "5.2.2.99", rp(10), {{4, rp(10)}}, "G1");
    // spending booked under the predecessor on the row that ACC and GOODS were copied from: they stay marked
    exec(db, QStringLiteral("update rapbs_periode set updater_id='src' where id_rapbs_periode in ('ACCq4','GOODSq4')"));
    // k1 is booked under OLD against the item-month id src, which ACCq4 and GOODSq4 point to
    // through updater_id; this is how ACC gets its spending of 3.
    LedgerRow().id("k1").budget("OLD").itemMonth("src").amount(rp(3)).insert(db);
    exec(db, QStringLiteral("update rapbs_periode set updater_id='srcQ' where id_rapbs_periode='Qq1'"));
    // Only Qq1 points at srcQ, so Q's spending is 9 although its other period rows have no link.
    LedgerRow().id("k2").budget("OLD").itemMonth("srcQ").amount(rp(9)).insert(db);

    QHash<QString, PlanItem> items;
    for (const PlanItem& it : plan().items(budget("B")))
        items.insert(it.idRapbs, it);
    // The seven are Q, NOPERIOD, MONTHLY, ACC, GOODS, NOGOODS and UNKNOWN. GONE is soft-deleted
    // and OTHER belongs to budget X. NOPERIOD still appears with its stored total.
    ASSERT_EQ(items.size(), 7);
    EXPECT_FALSE(items.contains("GONE"));
    const PlanItem q = items.value("Q");
    EXPECT_EQ(q.jumlah, rp(500));
    // Entries without a live row read as -: quarter 2 lost its only row, and Q has no row for
    // quarter 4.
    EXPECT_EQ(optionalText(q.months[0]), QStringLiteral("100"));
    EXPECT_EQ(optionalText(q.months[1]), QStringLiteral("-"));
    EXPECT_EQ(optionalText(q.months[2]), QStringLiteral("207"));
    EXPECT_EQ(optionalText(q.months[3]), QStringLiteral("-"));
    EXPECT_EQ(optionalText(q.months[4]), QStringLiteral("-"));
    EXPECT_EQ(q.penggunaan, rp(9));
    // Grey because B is revision 1 and Q has spending 9, matching the rule checked in
    // RowColoursAndBlocks.
    EXPECT_EQ(quarterRowColours(q, budget("B")).background, QStringLiteral("#F3F3F3"));
    EXPECT_EQ(q.program, QStringLiteral("97. - Program Uji"));
    EXPECT_EQ(items.value("NOPERIOD").jumlah, rp(40));
    EXPECT_EQ(optionalText(items.value("MONTHLY").months[0]), QStringLiteral("-"));

    const struct
    {
        const char* id;
        ReferenceCheck check;
    } marks[] = {{"Q", ReferenceCheck::None},
                 {"ACC", ReferenceCheck::AccountExpired},
                 {"GOODS", ReferenceCheck::GoodsReference},
                 {"NOGOODS", ReferenceCheck::None},
                 {"UNKNOWN", ReferenceCheck::None}};
    for (const auto& m : marks)
        EXPECT_EQ(items.value(QString::fromLatin1(m.id)).check, m.check) << m.id;
    // Unlike the spending plan, where a spent item on an expired account loses its mark, the
    // quarter plan keeps AccountExpired.
    EXPECT_EQ(items.value("ACC").penggunaan, rp(3)) << "marked although spent";

    // Quarter sums cover live rows of live items in B. Quarter 1 is Q's 100, quarter 2 is empty as
    // Money(), and quarter 3 is 207. Quarter 4 is 10 each from ACC, GOODS, NOGOODS and UNKNOWN, 40
    // in all. planned adds MONTHLY's period-81 row: 100 + 207 + 40 + 60 = 407, and 1.000.000 - 407
    // leaves 999.593.
    const QuarterTotals t = plan().totals(budget("B"));
    EXPECT_EQ(t.quarters, (std::array<Money, 4>{rp(100), Money(), rp(207), rp(40)}));
    EXPECT_EQ(t.planned, rp(407)) << "every live row, the month row included";
    EXPECT_EQ(t.totalText(budget("B").nama),
              QStringLiteral("Total Anggaran BOS Reguler Revisi Ke 1 :\n Rp. 1.000.000"));
    EXPECT_EQ(t.remainingText(), QStringLiteral("Belum : Rp. 999.593"));
}

TEST_F(QuarterPlanTest, BlocksFollowTheAccountsBhp)
{
    BudgetRow().id("OLD").source(1).insert(db);
    BudgetRow().id("NEW").source(1).revision(1).active().updater("OLD").insert(db);
    item("o1", "OLD", "5.2.1.99", rp(100), {{1, rp(100)}});
    item("o2", "OLD", "5.2.2.99", rp(200), {{1, rp(200)}});
    item("o3", "OLD", "5.2.3.99", rp(300), {{1, rp(300)}});
    item("n1", "NEW", "5.2.1.99", rp(100), {{1, rp(100)}});
    item("n2", "NEW", "5.2.2.98", rp(150), {{2, rp(150)}}); // no bhp: 5.2.2
    item("n3", "NEW", "5.2.3.99", rp(300), {});             // without a live period row it counts nowhere
    const BlockComparison c = plan().blocks(budget("NEW"));
    EXPECT_EQ(c.awal, (std::array<Money, 3>{rp(100), rp(200), rp(300)}));
    EXPECT_EQ(c.revisi, (std::array<Money, 3>{rp(100), rp(150), Money()}));
    EXPECT_FALSE(c.differs(0));
    EXPECT_TRUE(c.differs(2));
    // The captions are static and name the three account prefixes in block order.
    EXPECT_EQ(QuarterPlan::BlockCaptions, (QStringList{"5.2.1", "5.2.2", "5.2.3"}));
}

// SpendingPlan works on the same rapbs rows. Its reorder swaps urutan 001 and 002, and its soft
// delete of i1 removes that item from the quarter plan's items and totals, leaving planned at i2's
// 100.
TEST_F(QuarterPlanTest, TheMonthlyPlanDeletesAndMovesQuarterItems)
{
    BudgetRow().id("B").source(1).active().insert(db);
    item("i1", "B", "5.2.2.99", rp(100), {{1, rp(100)}});
    item("i2", "B", "5.2.2.99", rp(100), {{2, rp(100)}});
    exec(db, QStringLiteral("update rapbs set urutan=?2 where id_rapbs=?1"), {"i1", "001"});
    exec(db, QStringLiteral("update rapbs set urutan=?2 where id_rapbs=?1"), {"i2", "002"});
    SpendingPlan monthly(db, 2019);
    EXPECT_TRUE(monthly.moveUp("i2").done());
    // group_concat over the ordered subquery joins id and urutan per row, so i2001,i1002 means i2
    // now carries 001 and i1 carries 002.
    EXPECT_EQ(firstValue(db, "select group_concat(id_rapbs||urutan) from (select * from rapbs order by urutan)"),
              QStringLiteral("i2001,i1002"));
    EXPECT_TRUE(monthly.deleteItem("i1").done());
    EXPECT_EQ(plan().items(budget("B")).size(), 1);
    EXPECT_EQ(plan().totals(budget("B")).planned, rp(100));
}
