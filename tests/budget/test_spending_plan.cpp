// The spending plan's data: the budget list, the plan rows with months, spending and reference checks,
// totals, account blocks, and the window's own writes (delete, reorder, correcting a rejected paper).
#include "Builders.h"
#include "DbTestSupport.h"
#include "MoneyTestSupport.h"
#include "PlanBuilders.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "budget/SpendingPlan.h"
#include "db/Database.h"
#include "db/Statement.h"

#include <QHash>

namespace {

// Shorthand for the fractional amounts, such as 0.1 and 0.2, used by the exact-sum tests.
Money dec(const char16_t* text)
{
    return Money::fromText(text);
}

// Each test starts from a 2023 school-year file with the shared plan references the tests use by
// id: activities A1, A2, A3 and AT, goods G1 and G2, and the 5.1.02 and 5.2 accounts.
class SpendingPlanTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        db.open(makeSchoolYearFile(home(), 2023), dbKey(), true);
        insertPlanReferences(db);
    }

    void item(const QString& id, const QString& budget, const QString& activity, const QString& account,
              QList<std::pair<int, Money>> months = {{81, rp(100)}}, const QString& urutan = QStringLiteral("001"))
    {
        insertPlanItem(db, id, budget, activity, account, months, urutan);
    }

    // Code 4 is the default; the tests show code 24 counting as spending and code 2 not counting.
    void spend(const QString& id, const QString& budget, const QString& monthRow, const Money& amount, int code = 4)
    {
        LedgerRow().id(id).budget(budget).itemMonth(monthRow).code(code).amount(amount).uraian("x").insert(db);
    }

    PlanBudget budget(const QString& id)
    {
        const std::optional<PlanBudget> b = plan().budget(id);
        EXPECT_TRUE(b.has_value()) << id.toStdString();
        return b.value_or(PlanBudget());
    }

    QHash<QString, PlanItem> itemsById(const QString& budgetId)
    {
        QHash<QString, PlanItem> map;
        for (const PlanItem& it : plan().items(budget(budgetId)))
            map.insert(it.idRapbs, it);
        return map;
    }

    // The id is pasted into the SQL text, so it must not contain a quote; the tests use plain ids.
    QString urutan(const QString& id) { return firstValue(db, "select urutan from rapbs where id_rapbs='" + id + "'"); }

    // Year 2023, where source names take the BOSP form.
    SpendingPlan plan() { return SpendingPlan(db, 2023); }

    Database db;
};

// isRevisi 0 keeps the base name, which becomes BOSP Reguler from 2023. Values 1 to 99 add Revisi
// Ke n. From 100, Perubahan is added, and a value above 100 also adds Revisi Ke n - 100, so 102
// gives Perubahan Revisi Ke 2. In 2018 the rule differs: revision 1 alone reads Perubahan, while 2
// and 100 keep the bare name.
TEST(SpendingPlanRules, BudgetNamesAndStates)
{
    const struct
    {
        int isRevisi;
        int year;
        const char* name;
    } names[] = {
        {0, 2022, "BOS Reguler"},
        {0, 2023, "BOSP Reguler"},
        {2, 2022, "BOS Reguler Revisi Ke 2"},
        {102, 2022, "BOS Reguler Perubahan Revisi Ke 2"},
        {102, 2023, "BOSP Reguler Perubahan Revisi Ke 2"},
        {100, 2022, "BOS Reguler Perubahan"},
        {1, 2018, "BOS Reguler Perubahan"},
        {2, 2018, "BOS Reguler"},
        {100, 2018, "BOS Reguler"},
    };
    for (const auto& n : names)
        EXPECT_EQ(planBudgetName(QStringLiteral("BOS Reguler"), n.isRevisi, n.year), QString::fromLatin1(n.name))
            << n.isRevisi << " " << n.year;

    const struct
    {
        const char* submitted;
        const char* approved;
        const char* rejection;
        ApprovalState state;
    } states[] = {
        {"", "", "", ApprovalState::Draft},
        {"2023-02-01", "", "", ApprovalState::Submitted},
        {"2023-02-01", "2023-02-03", "", ApprovalState::Approved},
        {"", "2023-02-03", "", ApprovalState::Unknown},
        {"2023-02-01", "", "Salah", ApprovalState::Rejected},
        {"", "", "Salah", ApprovalState::Rejected},
    };
    // A rejection text wins over any dates; an approval date without a submission date gives
    // Unknown rather than Approved.
    for (const auto& s : states)
        EXPECT_EQ(approvalStateOf(QString::fromLatin1(s.submitted), QString::fromLatin1(s.approved),
                                  QString::fromLatin1(s.rejection)),
                  s.state)
            << s.submitted << "|" << s.approved << "|" << s.rejection;
    EXPECT_EQ(approvalColour(ApprovalState::Rejected), QStringLiteral("#D6BFFF"));
    EXPECT_EQ(approvalColour(ApprovalState::Unknown), QStringLiteral("#FFFFFF"));
}

// Each condition is the activity-flag test that makes an activity not allowed for a source.
// Sources 1 and 33 ignore p and always test is_bos_pusat against 1. Sources 3 and 11 fall back to
// 1 when p is empty. Sources 34 and 35 switch from is_bos_pusat to is_bos_prop and is_komite in
// 2023. Source 2 gets no condition.
TEST(SpendingPlanRules, FundSourceConditions)
{
    const struct
    {
        int source;
        const char* p;
        int year;
        const char* condition;
    } cases[] = {
        {1, "2", 2023, "is_bos_pusat != 1"},  {33, "", 2023, "is_bos_pusat != 1"},  {3, "", 2023, "is_bos_kab != 1"},
        {3, "2", 2023, "is_bos_kab != 2"},    {5, "2", 2023, "is_lainnnya != 2"},   {11, "", 2023, "is_bos_prop != 1"},
        {12, "3", 2023, "is_komite != 3"},    {34, "2", 2022, "is_bos_pusat != 1"}, {34, "2", 2023, "is_bos_prop != 2"},
        {35, "2", 2022, "is_bos_pusat != 1"}, {35, "2", 2023, "is_komite != 2"},    {2, "2", 2023, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpendingPlan::fundSourceCondition(c.source, QString::fromLatin1(c.p), c.year),
                  QString::fromLatin1(c.condition))
            << c.source << " " << c.p << " " << c.year;
}

// The block comes from the account's prefix: 5.1.02 is 0, 5.2.05 is 2, and anything else is 1.
TEST(SpendingPlanRules, AccountBlocks)
{
    EXPECT_EQ(accountBlock(QStringLiteral("5.1.02.01.01.0024")), 0);
    EXPECT_EQ(accountBlock(QStringLiteral("5.2.05.01.01.0001")), 2);
    EXPECT_EQ(accountBlock(QStringLiteral("5.2.02.01.01.0001")), 1);
    EXPECT_EQ(accountBlock(QStringLiteral("5.1.01.01.01.0001")), 1); // every other account counts as 5.2.02
}

// Per source only an active newest revision is listed: source 3's newest, DAE1, is inactive, so
// neither DAE row shows. LAIN's revision 100 reads Lainnya Perubahan, and its rejection text makes
// it Rejected. Switching tahun_anggaran to 2022 drops the BOSP form.
TEST_F(SpendingPlanTest, BudgetListShowsTheNewestActiveRowPerSource)
{
    BudgetRow().id("REG0").source(1).revision(0).insert(db);
    BudgetRow().id("REG1").source(1).revision(1).active().insert(db);
    BudgetRow().id("DAE0").source(3).revision(0).active().insert(db);
    BudgetRow().id("DAE1").source(3).revision(1).insert(db); // newest, not active: the source is not listed
    BudgetRow().id("LAIN").source(5).revision(100).active().rejection("Kurang").insert(db);
    const QList<PlanBudget> list = plan().budgets();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].id, QStringLiteral("REG1"));
    EXPECT_EQ(list[0].nama, QStringLiteral("BOSP Reguler Revisi Ke 1"));
    EXPECT_EQ(list[0].kode, QStringLiteral("4.3.1.01"));
    EXPECT_EQ(list[0].state, ApprovalState::Draft);
    EXPECT_EQ(list[1].id, QStringLiteral("LAIN"));
    EXPECT_EQ(list[1].nama, QStringLiteral("Lainnya Perubahan"));
    EXPECT_EQ(list[1].state, ApprovalState::Rejected);

    exec(db, QStringLiteral("update app_config set varValue='2022' where varName='tahun_anggaran'"));
    EXPECT_EQ(plan().budgets().at(0).nama, QStringLiteral("BOS Reguler Revisi Ke 1"));
}

TEST_F(SpendingPlanTest, RowsCarryMonthsExactSumsAndTotals)
{
    BudgetRow().id("B").source(3).total(rp(1000000)).active().insert(db);
    // July 100000, December 200000 and a released remainder of -150000 (December's id): 150000, December 50000
    item("SISA", "B", "A1", "5.1.02.99.03", {{87, rp(100000)}, {92, rp(200000)}});
    ItemMonthRow().id("SISAr").item("SISA").period(92).total(rp(-150000)).insert(db);
    // keterangan 'sisa' is what sets isSisa.
    exec(db, QStringLiteral("update rapbs set keterangan='sisa' where id_rapbs='SISA'"));
    item("DEC", "B", "A1", "5.1.02.99.03", {{81, dec(u"0.1")}, {82, dec(u"0.2")}, {83, rp(5)}}, "002");
    exec(db, QStringLiteral("update rapbs_periode set soft_delete=1 where id_rapbs_periode='DECm83'"));
    item("NOMONTH", "B", "A1", "5.1.02.99.03", {{84, rp(7)}}, "003");
    exec(db, QStringLiteral("update rapbs_periode set soft_delete=1 where id_rapbs='NOMONTH'"));
    item("GONE", "B", "A1", "5.1.02.99.03", {{84, rp(9)}}, "004");
    exec(db, QStringLiteral("update rapbs set soft_delete=1 where id_rapbs='GONE'"));
    item("OTHER", "X", "A1", "5.1.02.99.03", {{84, rp(11)}});

    // Periods 81 to 92 map to months index 0 to 11, January to December. NOMONTH has no live month
    // row and is dropped like the deleted GONE and the other budget's OTHER. The two rows left
    // come in urutan order, SISA 001 before DEC 002.
    const QList<PlanItem> rows = plan().items(budget("B"));
    ASSERT_EQ(rows.size(), 2);
    const PlanItem& sisa = rows[0];
    EXPECT_EQ(sisa.idRapbs, QStringLiteral("SISA"));
    EXPECT_EQ(sisa.jumlah, rp(150000));
    EXPECT_EQ(optionalText(sisa.months[6]), QStringLiteral("100000"));
    EXPECT_EQ(optionalText(sisa.months[11]), QStringLiteral("50000"));
    EXPECT_EQ(optionalText(sisa.months[0]), QStringLiteral("-"));
    EXPECT_TRUE(sisa.isSisa);
    EXPECT_EQ(sisa.program, QStringLiteral("97. - Program Uji"));
    EXPECT_EQ(sisa.subProgram, QStringLiteral("97.01. - Sub Umum"));
    EXPECT_EQ(sisa.uraianKegiatan, QStringLiteral("97.01.01.. - Alat tulis"));
    EXPECT_EQ(sisa.rekUraian, QStringLiteral("5.1.02.99.03 - Jasa"));
    EXPECT_EQ(sisa.idKode, QStringLiteral("97.01.01."));
    const PlanItem& exact = rows[1];
    // 0.1 + 0.2 sums exactly to 0.3, with the deleted period-83 row of 5 left out.
    EXPECT_EQ(exact.jumlah.toPlainText(), QStringLiteral("0.3"));
    EXPECT_EQ(optionalText(exact.months[0]), QStringLiteral("0.1"));
    EXPECT_EQ(optionalText(exact.months[2]), QStringLiteral("-"));
    EXPECT_FALSE(exact.isSisa);

    // planned is 150000 + 0.3 = 150000.3, and remaining is 1000000 - 150000.3 = 849999.7. April
    // (index 3) is Money(), since only deleted or dropped items had period 84.
    const PlanTotals t = plan().totals(budget("B"));
    EXPECT_EQ(t.planned.toPlainText(), QStringLiteral("150000.3"));
    EXPECT_EQ(t.remaining().toPlainText(), QStringLiteral("849999.7"));
    EXPECT_EQ(t.months[0].toPlainText(), QStringLiteral("0.1"));
    EXPECT_EQ(t.months[6], rp(100000));
    EXPECT_EQ(t.months[11], rp(50000));
    EXPECT_EQ(t.months[3], Money());

    // an empty plan totals 0, and a plan over the ceiling leaves a negative rest
    BudgetRow().id("EMPTY").source(5).total(rp(10)).active().insert(db);
    EXPECT_EQ(plan().totals(budget("EMPTY")).planned, Money());
    item("BIG", "EMPTY", "A1", "5.1.02.99.03", {{81, rp(25)}});
    // 25 planned against a ceiling of 10 leaves -15 rather than stopping at zero.
    EXPECT_EQ(plan().totals(budget("EMPTY")).remaining(), rp(-15));
}

// Joining HON's two staff links, with T1 listed for two school years, must still yield one row,
// whose jumlah is 300 + 400 = 700.
TEST_F(SpendingPlanTest, ItemWithSeveralStaffRowsComesOnce)
{
    BudgetRow().id("B").source(3).active().insert(db);
    item("HON", "B", "AT", "5.1.02.99.03", {{81, rp(300)}, {82, rp(400)}});
    const QString ptk =
        QStringLiteral("insert into ptk (sekolah_id,ptk_id,tahun_ajaran_id,nama,jenis_kelamin,masa_kerja_tahun,"
                       "masa_kerja_bulan,jenis_ptk_tolip,pernah_serfikasi,is_cut_off,create_date,last_update,"
                       "soft_delete) values ('S',?1,?2,'Guru','P',1,1,1,0,0,'2023-01-01','2023-01-01',0)");
    exec(db, ptk, {"T1", "2022"});
    exec(db, ptk, {"T1", "2023"}); // the same person in two school years
    exec(db, ptk, {"T2", "2023"});
    for (const char* id : {"T1", "T2"})
        exec(db,
             QStringLiteral("insert into rapbs_ptk (id_rapbs,ptk_id,create_date,last_update) values "
                            "('HON',?1,'2023-01-01','2023-01-01')"),
             {QString::fromLatin1(id)});
    const QList<PlanItem> rows = plan().items(budget("B"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].jumlah, rp(700));
    EXPECT_EQ(rows[0].check, ReferenceCheck::None);
    // one of the person's rows deleted marks the item
    exec(db, QStringLiteral("update ptk set soft_delete=1 where ptk_id='T1' and tahun_ajaran_id=2022"));
    EXPECT_EQ(plan().items(budget("B")).at(0).check, ReferenceCheck::TeacherWithoutStaff);
}

// Spending clears the expired-account, missing-goods and not-allowed-activity marks, but not
// TeacherWithoutStaff or PriceOutOfRange. Whether goods are required depends on the account: clean
// on 5.1.02.99.03 needs none, while 5.1.02.99.01 and 5.2.02.99.01 without goods are marked. For G1
// a unit price of 99 or 1001 is out of range, and 1000 is inside.
TEST_F(SpendingPlanTest, ReferenceCheckCategories)
{
    BudgetRow().id("B").source(3).active().submittedOn("2023-01-02").approvedOn("2023-01-03").insert(db);
    const struct
    {
        const char* id;
        const char* activity;
        const char* account;
        const char* barang;
        int price; // 0 keeps the builder's 100000
        bool spent;
        ReferenceCheck check;
    } cases[] = {
        {"clean", "A1", "5.1.02.99.03", "", 0, false, ReferenceCheck::None},
        {"accExpired", "A1", "5.1.02.99.02", "", 0, false, ReferenceCheck::AccountExpired},
        {"accExpiredSpent", "A1", "5.1.02.99.02", "", 0, true, ReferenceCheck::None},
        {"goodsExpired", "A1", "5.1.02.99.03", "G2", 0, false, ReferenceCheck::GoodsReference},
        {"goodsUnknown", "A1", "5.1.02.99.03", "NOPE", 0, false, ReferenceCheck::GoodsReference},
        {"goodsMissing", "A1", "5.1.02.99.01", "", 0, false, ReferenceCheck::GoodsReference},
        {"goodsMissingSpent", "A1", "5.1.02.99.01", "", 0, true, ReferenceCheck::None},
        {"capitalNoGoods", "A1", "5.2.02.99.01", "", 0, false, ReferenceCheck::GoodsReference},
        {"teacherNoStaff", "AT", "5.1.02.99.01", "", 0, true, ReferenceCheck::TeacherWithoutStaff},
        {"activityExpired", "A2", "5.1.02.99.03", "", 0, false, ReferenceCheck::ActivityNotAllowed},
        {"activityExpiredSpent", "A2", "5.1.02.99.03", "", 0, true, ReferenceCheck::None},
        {"notForSource", "A3", "5.1.02.99.03", "", 0, false, ReferenceCheck::ActivityNotAllowed},
        {"priceAbove", "A1", "5.1.02.99.01", "G1", 1001, true, ReferenceCheck::PriceOutOfRange},
        {"priceBelow", "A1", "5.1.02.99.01", "G1", 99, false, ReferenceCheck::PriceOutOfRange},
        {"priceInside", "A1", "5.1.02.99.01", "G1", 1000, false, ReferenceCheck::None},
    };
    for (const auto& c : cases) {
        const QString id = QString::fromLatin1(c.id);
        item(id, "B", QString::fromLatin1(c.activity), QString::fromLatin1(c.account));
        exec(db, QStringLiteral("update rapbs set id_barang=nullif(?2,'') where id_rapbs=?1"),
             {id, QString::fromLatin1(c.barang)});
        // harga_satuan is bound as Money through Statement rather than formatted into the SQL
        // text.
        if (c.price) {
            Statement st(db, QStringLiteral("update rapbs set harga_satuan=?2 where id_rapbs=?1"));
            st.bind(1, id).bind(2, rp(c.price));
            st.execute();
        }
        if (c.spent)
            spend(id + QStringLiteral("k"), "B", id + QStringLiteral("m81"), rp(1));
    }
    QHash<QString, PlanItem> items = itemsById("B");
    // Every case item is listed, marked or not.
    ASSERT_EQ(items.size(), int(std::size(cases)));
    for (const auto& c : cases)
        EXPECT_EQ(items.value(QString::fromLatin1(c.id)).check, c.check) << c.id;

    // the configured kind of performance money changes what a district's source allows
    exec(db, QStringLiteral("update app_config set varValue='2' where varName='jenis_kinerja'"));
    items = itemsById("B");
    EXPECT_EQ(items.value("clean").check, ReferenceCheck::ActivityNotAllowed); // is_bos_kab 1 != 2
    EXPECT_EQ(items.value("notForSource").check, ReferenceCheck::ActivityNotAllowed);
}

// While NEW is an unapproved draft, its copies show what was booked under OLD on the predecessor
// rows named in their month rows' updater_id. k1 gives 0.1 and k2 gives 0.2, each at volume 2, so
// 0.3 and volume 4. k3 has code 2 and k4 is deleted; k5 and k6 are booked under NEW. None of these
// four count. Once NEW has submission and approval dates, only its own rows count: k6 gives 80 at
// volume 2.
TEST_F(SpendingPlanTest, SpendingFollowsTheApprovalState)
{
    BudgetRow().id("OLD").source(3).revision(0).submittedOn("2023-01-02").approvedOn("2023-01-03").insert(db);
    BudgetRow().id("NEW").source(3).revision(1).active().updater("OLD").insert(db);
    item("O1", "OLD", "A1", "5.1.02.99.03", {{81, rp(100)}, {82, rp(100)}});
    item("C1", "NEW", "A1", "5.1.02.99.03", {{81, rp(100)}, {82, rp(100)}});
    exec(db, QStringLiteral("update rapbs set updater_id='O1' where id_rapbs='C1'"));
    exec(db, QStringLiteral("update rapbs_periode set updater_id='O1m81' where id_rapbs_periode='C1m81'"));
    exec(db, QStringLiteral("update rapbs_periode set updater_id='O1m82' where id_rapbs_periode='C1m82'"));
    spend("k1", "OLD", "O1m81", dec(u"0.1"));
    spend("k2", "OLD", "O1m82", dec(u"0.2"), 24);
    spend("k3", "OLD", "O1m81", rp(50), 2); // not spending
    spend("k4", "OLD", "O1m81", rp(60));
    exec(db, QStringLiteral("update kas_umum set soft_delete=1 where id_kas_umum='k4'"));
    spend("k5", "NEW", "O1m81", rp(70)); // booked under the draft, not on its own rows
    spend("k6", "NEW", "C1m81", rp(80));
    // These volumes are what volumePenggunaan sums: 2 + 2 for the draft, then 2 from k6.
    exec(db, QStringLiteral("update kas_umum set volume=2 where id_kas_umum in ('k1','k2','k6')"));

    // a second item of the same account, with spending of its own, must not bleed into the first
    item("O2", "OLD", "A1", "5.1.02.99.03", {{81, rp(40)}});
    item("C2", "NEW", "A1", "5.1.02.99.03", {{81, rp(40)}});
    exec(db, QStringLiteral("update rapbs_periode set updater_id='O2m81' where id_rapbs_periode='C2m81'"));
    // k7 sits on O2m81, which only C2 links to, so it must not reach C1's spending.
    spend("k7", "OLD", "O2m81", rp(9));
    // Fetching one item must return the same spending, volume, total and months as the list entry,
    // so both paths apply the same rules.
    const auto sameAsList = [this](const QString& budgetId) {
        for (const PlanItem& listed : plan().items(budget(budgetId))) {
            const std::optional<PlanItem> one = plan().item(budget(budgetId), listed.idRapbs);
            ASSERT_TRUE(one.has_value()) << listed.idRapbs.toStdString();
            EXPECT_EQ(one->penggunaan, listed.penggunaan) << listed.idRapbs.toStdString();
            EXPECT_EQ(one->volumePenggunaan, listed.volumePenggunaan);
            EXPECT_EQ(one->jumlah, listed.jumlah);
            EXPECT_EQ(one->months, listed.months);
        }
    };

    PlanItem copy = plan().items(budget("NEW")).at(0);
    EXPECT_EQ(copy.penggunaan.toPlainText(), QStringLiteral("0.3"));
    EXPECT_EQ(copy.volumePenggunaan, 4);
    sameAsList(QStringLiteral("NEW"));
    // item() only finds ids within the given budget.
    EXPECT_FALSE(plan().item(budget("NEW"), QStringLiteral("O1")).has_value()); // another budget's item
    // the approved predecessor counts what was booked under it on its own rows
    EXPECT_EQ(plan().items(budget("OLD")).at(0).penggunaan.toPlainText(), QStringLiteral("0.3"));

    exec(db, QStringLiteral("update anggaran set tanggal_pengajuan='2023-07-01', tanggal_pengesahan='2023-07-02' "
                            "where id_anggaran='NEW'"));
    copy = plan().items(budget("NEW")).at(0);
    EXPECT_EQ(copy.penggunaan, rp(80));
    EXPECT_EQ(copy.volumePenggunaan, 2);
    sameAsList(QStringLiteral("NEW"));
}

// showsBlocks is true for revisions 1 and 101 but not for 0 or 100, while showsSpent is true for
// every revision except 0.
TEST_F(SpendingPlanTest, BlocksComparePredecessorAndShift)
{
    const struct
    {
        int isRevisi;
        bool blocks;
        bool spent;
    } shown[] = {{0, false, false}, {1, true, true}, {100, false, true}, {101, true, true}};
    for (const auto& s : shown) {
        PlanBudget b;
        b.isRevisi = s.isRevisi;
        EXPECT_EQ(b.showsBlocks(), s.blocks) << s.isRevisi;
        EXPECT_EQ(b.showsSpent(), s.spent) << s.isRevisi;
    }

    BudgetRow().id("OLD").source(3).insert(db);
    BudgetRow().id("NEW").source(3).revision(1).active().updater("OLD").insert(db);
    item("o1", "OLD", "A1", "5.1.02.99.03", {{81, rp(100)}});
    item("o2", "OLD", "A1", "5.2.02.99.01", {{81, rp(200)}});
    item("o3", "OLD", "A1", "5.2.05.99.01", {{81, rp(300)}});
    item("oGone", "OLD", "A1", "5.2.05.99.01", {{81, rp(5)}});
    exec(db, QStringLiteral("update rapbs set soft_delete=1 where id_rapbs='oGone'"));
    item("n1", "NEW", "A1", "5.1.02.99.03", {{81, rp(100)}});
    item("n2", "NEW", "A1", "5.2.02.99.01", {{81, rp(150)}});
    item("nNoMonth", "NEW", "A1", "5.2.02.99.01", {{81, rp(50)}});
    exec(db, QStringLiteral("update rapbs_periode set soft_delete=1 where id_rapbs='nNoMonth'"));
    item("nNoAccount", "NEW", "A1", "5.2.05.77", {{81, rp(300)}});

    BlockComparison c = plan().blocks(budget("NEW"));
    EXPECT_EQ(c.awal, (std::array<Money, 3>{rp(100), rp(200), rp(300)}));
    EXPECT_EQ(c.revisi, (std::array<Money, 3>{rp(100), rp(150), Money()}));
    EXPECT_EQ(c.colour(0), QStringLiteral("#E3F2FC"));
    EXPECT_EQ(c.colour(1), QStringLiteral("#FFC1C2"));
    // a row without predecessor has nothing before it
    c = plan().blocks(budget("OLD"));
    EXPECT_EQ(c.awal, (std::array<Money, 3>{}));
    EXPECT_EQ(c.revisi, (std::array<Money, 3>{rp(100), rp(200), rp(300)}));
}

// C1 copies O1, and O1 has 10 spent under the approved OLD, so deleting C1 is refused and nothing
// is written. C2's source has no spending and N1 is new, so both are soft-deleted.
TEST_F(SpendingPlanTest, DeletingACopyWithSpendingIsRefused)
{
    BudgetRow().id("OLD").source(3).submittedOn("2023-01-02").approvedOn("2023-01-03").insert(db);
    BudgetRow().id("NEW").source(3).revision(1).active().updater("OLD").insert(db);
    for (const char* id : {"O1", "O2"})
        item(QString::fromLatin1(id), "OLD", "A1", "5.1.02.99.03");
    // Each copy points at its source item, and its month row at the source's m81 row, through
    // updater_id.
    for (const auto& [copy, from] : {std::pair{"C1", "O1"}, std::pair{"C2", "O2"}}) {
        item(QString::fromLatin1(copy), "NEW", "A1", "5.1.02.99.03");
        exec(db, QStringLiteral("update rapbs set updater_id=?2 where id_rapbs=?1"),
             {QString::fromLatin1(copy), QString::fromLatin1(from)});
        exec(db, QStringLiteral("update rapbs_periode set updater_id=?2 where id_rapbs=?1"),
             {QString::fromLatin1(copy), QString::fromLatin1(from) + "m81"});
    }
    item("N1", "NEW", "A1", "5.1.02.99.03", {{81, rp(100)}}, "002");
    spend("k1", "OLD", "O1m81", rp(10));

    const WorkPaperOutcome refused = plan().deleteItem("C1");
    EXPECT_EQ(refused.result, WorkPaperOutcome::Result::Refused);
    EXPECT_EQ(refused.message.caption, QStringLiteral("DUMA Error"));
    EXPECT_EQ(refused.message.title,
              QStringLiteral("Tidak dapat dihapus, karena sudah dianggarkan sebelum perubahan atau pergeseran !!!"));
    EXPECT_EQ(firstValue(db, "select soft_delete from rapbs where id_rapbs='C1'"), QStringLiteral("0"));

    // a copy without spending, and an item added in the shift, may go
    for (const char* id : {"C2", "N1"}) {
        EXPECT_TRUE(plan().deleteItem(QString::fromLatin1(id)).done()) << id;
        EXPECT_EQ(firstValue(db, QStringLiteral("select soft_delete from rapbs where id_rapbs='%1'").arg(id)),
                  QStringLiteral("1"));
    }
    // the copy's month rows stay; the plan skips them through the item
    EXPECT_EQ(firstValue(db, "select count(*) from rapbs_periode where id_rapbs='N1' and soft_delete=0"),
              QStringLiteral("1"));
    // Only the item rows are soft-deleted. The plan drops N1 and C2 because their items are
    // deleted, leaving C1.
    EXPECT_EQ(plan().items(budget("NEW")).size(), 1);
    // once the predecessor item is gone the copy counts as new
    exec(db, QStringLiteral("update rapbs set soft_delete=1 where id_rapbs='O1'"));
    // deleteRefusal gives the reason without deleting anything; with O1 deleted there is none.
    EXPECT_FALSE(plan().deleteRefusal("C1").has_value());

    EXPECT_EQ(SpendingPlan::deleteQuestion("Kertas").title, QStringLiteral("Hapus Uraian : Kertas ?"));
    EXPECT_EQ(SpendingPlan::deleteQuestion("Kertas").caption, QStringLiteral("Hapus Belanja"));
    // an approved plan is read-only: refused with the text of the switched-off commands
    const WorkPaperOutcome approved = plan().deleteItem("O2");
    EXPECT_EQ(approved.result, WorkPaperOutcome::Result::Refused);
    EXPECT_EQ(approved.message.text, ItemLockTexts::ReadOnlyPlan);
}

// Only items in the same budget and account are renumbered. A move renumbers the pair rather than
// swapping codes: the item that ends up first takes the smaller number and the other gets that
// number + 1, so 003 and 005 become 003 and 004 in either direction.
TEST_F(SpendingPlanTest, ReorderSwapsOverGaps)
{
    const struct
    {
        const char* name;
        QStringList numbers; // items i1, i2, ... with these numbers
        int moved;           // index of the item moved
        bool up;
        QStringList after;
    } cases[] = {
        {"up swaps with the one above", {"001", "002", "003"}, 1, true, {"002", "001", "003"}},
        {"down from the last does nothing", {"001", "002", "003"}, 2, false, {"001", "002", "003"}},
        {"up from the first does nothing", {"001", "002"}, 0, true, {"001", "002"}},
        {"up over a gap", {"003", "005"}, 1, true, {"004", "003"}},
        {"down over a gap", {"003", "005"}, 0, false, {"004", "003"}},
        {"down swaps with the one below", {"001", "002", "003"}, 0, false, {"002", "001", "003"}},
    };
    BudgetRow().id("B").source(3).active().insert(db);
    BudgetRow().id("X").source(5).active().insert(db);
    for (const auto& c : cases) {
        // Both tables are emptied per case, so numbers from one case cannot affect the next.
        exec(db, QStringLiteral("delete from rapbs"));
        exec(db, QStringLiteral("delete from rapbs_periode"));
        for (int i = 0; i < c.numbers.size(); ++i)
            item(QStringLiteral("i%1").arg(i), "B", "A1", "5.1.02.99.03", {{81, rp(1)}}, c.numbers[i]);
        // same codes in another budget row, and another account of this one: never renumbered
        item("other", "X", "A1", "5.1.02.99.03", {{81, rp(1)}}, "002");
        item("account", "B", "A1", "5.2.02.99.01", {{81, rp(1)}}, "004");
        const QString moved = QStringLiteral("i%1").arg(c.moved);
        // The outcome is ignored; each case checks only the resulting numbers.
        c.up ? plan().moveUp(moved) : plan().moveDown(moved);
        QStringList after;
        for (int i = 0; i < c.numbers.size(); ++i)
            after << urutan(QStringLiteral("i%1").arg(i));
        EXPECT_EQ(after, c.after) << c.name;
        EXPECT_EQ(urutan("other"), QStringLiteral("002")) << c.name;
        EXPECT_EQ(urutan("account"), QStringLiteral("004")) << c.name;
    }
}

// correctRejected clears both dates but keeps the rejection text, so the state stays Rejected and
// the budget becomes editable again. D has no rejection text, so nothing is done and its
// submission date stays.
TEST_F(SpendingPlanTest, CorrectingARejectedPaperClearsItsDates)
{
    BudgetRow()
        .id("B")
        .source(3)
        .active()
        .submittedOn("2023-02-01")
        .approvedOn("2023-02-02")
        .rejection("Honor {terlalu} besar\nUlangi")
        .insert(db);
    EXPECT_EQ(plan().rejectionReason("B"), QStringLiteral("Honor {terlalu} besar\nUlangi"));
    EXPECT_TRUE(plan().correctRejected("B").done());
    EXPECT_EQ(firstValue(db, "select ifnull(tanggal_pengajuan,'-') || ifnull(tanggal_pengesahan,'-') || "
                             "alasan_penolakan from anggaran where id_anggaran='B'"),
              QStringLiteral("--Honor {terlalu} besar\nUlangi"));
    EXPECT_EQ(budget("B").state, ApprovalState::Rejected);
    EXPECT_TRUE(budget("B").editable());

    BudgetRow().id("D").source(5).active().submittedOn("2023-02-01").insert(db);
    EXPECT_EQ(plan().correctRejected("D").result, WorkPaperOutcome::Result::NothingToDo);
    EXPECT_EQ(firstValue(db, "select tanggal_pengajuan from anggaran where id_anggaran='D'").left(10),
              QStringLiteral("2023-02-01"));

    // The file name carries the date as dd-MM-yyyy: 4 March 2023 gives 04-03-2023.
    EXPECT_EQ(SpendingPlan::correctionFileName(QDate(2023, 3, 4)),
              QStringLiteral("Koreksi Kertas Kerja 04-03-2023.rtf"));
    const QByteArray rtf = SpendingPlan::correctionRtf(QStringLiteral("a{b}\\c\nRp é"));
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    EXPECT_TRUE(rtf.contains("a\\{b\\}\\\\c\\par\nRp \\u233?")) << rtf.toStdString();
}

} // namespace
