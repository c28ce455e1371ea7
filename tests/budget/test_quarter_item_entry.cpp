// The item dialog of budget years up to 2020 without its window: quarters with their own prices and units, the
// description summary, the checks of OK with the ceiling by fund source, and writing items with quarter rows.
#include "BudgetTestSupport.h"
#include "Builders.h"
#include "DbTestSupport.h"
#include "MoneyTestSupport.h"
#include "PlanGateFixture.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "budget/QuarterItemEntry.h"
#include "db/Database.h"
#include "db/Statement.h"

#include <functional>

namespace {

// A new BOS Reguler 2019 item that passes every check: 10 pieces of 20,000 in quarter 1, in a large budget.
QuarterItemValues validQuarterItem()
{
    QuarterItemValues v;
    v.budgetYear = 2019;
    v.idAnggaran = QString::fromLatin1(FixtureBudgetId);
    v.idRefSumberDana = 1;
    v.id_ref_kode = QStringLiteral("hP73eQet25Y15xLXvxUmCQ");
    v.ref_kode = QStringLiteral("05.02.01.");
    v.ref_rekening = QStringLiteral("5.1.02.01.01.0024");
    v.id_barang = QStringLiteral("BarangAAAA");
    v.urutan = QStringLiteral("001");
    v.description = QStringLiteral("Kertas HVS");
    v.satuan = QStringLiteral("Buah");
    // Quarter 1 is the only checked quarter, so the item totals 10 × 20,000 = 200,000 with volume
    // 10. Tests that need another shape uncheck it or add quarters.
    v.quarters[0].checked = true;
    v.quarters[0].v = {10, 0, 0, 0};
    v.quarters[0].s = {QStringLiteral("Buah"), QString(), QString(), QString()};
    v.quarters[0].unitPrice = rp(20000);
    // A ceiling of 100,000,000 keeps the share and rest checks far from their limits, so the valid
    // item fails none of them until a test lowers it.
    v.room.ceiling = rp(100000000);
    return v;
}

// Checks the given quarter, counted 1 to 4 and stored at index quarter − 1, with a one-factor
// volume and a price in whole rupiah. The quarter's unit texts stay as they were.
void setQuarter(QuarterItemValues& v, int quarter, qint64 volume, qint64 price)
{
    ItemQuarter& q = v.quarters[quarter - 1];
    q.checked = true;
    q.v = {volume, 0, 0, 0};
    q.unitPrice = rp(price);
}

// Failures carry their check as an int, and checkNumbers returns ints, so every comparison with a
// QuarterCheck goes through this cast.
int n(QuarterCheck check)
{
    return static_cast<int>(check);
}

} // namespace

TEST(QuarterItemRules, DescriptionKindsAndModes)
{
    // Each row gives an account code, fund source, budget year and the staff kind
    // quarterTypeRekGTK must return. In this table, only source 1 in 2020 with codes ending 01 to
    // 04 yields a staff kind.
    const struct
    {
        const char* code;
        int source;
        int year;
        TTypeRekGTK kind;
    } kinds[] = {
        {"07.12.01.", 1, 2020, TTypeRekGTK::trGuru},   {"07.12.02.", 1, 2020, TTypeRekGTK::trTenagaAdm},
        {"07.12.03.", 1, 2020, TTypeRekGTK::trPerpus}, {"07.12.04.", 1, 2020, TTypeRekGTK::trPenjaga},
        {"07.12.05.", 1, 2020, TTypeRekGTK::trNone},   {"07.12.01.", 3, 2020, TTypeRekGTK::trNone},
        {"07.12.01.", 1, 2019, TTypeRekGTK::trNone}, // no staff links before 2020
    };
    for (const auto& k : kinds)
        EXPECT_EQ(quarterTypeRekGTK(QString::fromLatin1(k.code), k.source, k.year), k.kind)
            << k.code << " " << k.source << " " << k.year;

    EXPECT_EQ(quarterDescriptionMode(TTypeRekGTK::trNone, QStringLiteral("5.2.3.01"), 0), DescriptionMode::FreeText);
    EXPECT_EQ(quarterDescriptionMode(TTypeRekGTK::trNone, QStringLiteral("5.2.3.01"), 2), DescriptionMode::GoodsList);
    EXPECT_EQ(quarterDescriptionMode(TTypeRekGTK::trNone, QStringLiteral("5.2.2.01"), 0), DescriptionMode::GoodsList)
        << "the monthly dialog would take free text here";
    EXPECT_EQ(quarterDescriptionMode(TTypeRekGTK::trPenjaga, QStringLiteral("5.2.3.01"), 0),
              DescriptionMode::TeacherList);
}

TEST(QuarterItemRules, SummaryAndTotalsPerQuarter)
{
    // Trace: quarter 1 is 10 × 2 = 20 pieces at 1,000, which is 20,000. Quarter 3 multiplies only
    // its non-zero factors, 5 × 3 = 15, at 1,500.0005, giving raw 225000075. Unchecked quarter 2
    // and volume-less quarter 4 add nothing, so the volume is 35 and the total 42,500.0075,
    // labelled without its fraction.
    QuarterItemValues v = validQuarterItem();
    v.quarters[0].v = {10, 2, 0, 0};
    v.quarters[0].s = {QStringLiteral("Orang"), QStringLiteral("Hari"), QStringLiteral("Kali"), QString()};
    v.quarters[0].unitPrice = rp(1000);
    v.quarters[2].checked = true;
    v.quarters[2].v = {0, 0, 5, 3};
    v.quarters[2].s = {QString(), QString(), QStringLiteral("Paket"), QString()};
    v.quarters[2].unitPrice = Money::fromRaw(15000005); // 1,500.0005: stays exact
    v.quarters[1].v = {7, 0, 0, 0};                     // not checked
    v.quarters[3].checked = true;                       // checked without volume: no summary part
    const QuarterItemTotals t = quarterItemTotals(v);
    // Zero factors are left out of a quarter's part, and parts are joined by a comma with no
    // space. A factor whose unit is empty shows as its bare number, as in "X 3".
    EXPECT_EQ(quarterSummary(v.quarters), QStringLiteral("Tr1: (10 Orang X 2 Hari),Tr3: (5 Paket X 3)"));
    EXPECT_EQ(t.volTr, (std::array<qint64, 4>{20, 0, 15, 0}));
    // Header factors are formed position by position over the checked quarters: {10,2,0,0} and
    // {0,0,5,3} give {10,2,5,3}, and unchecked quarter 2's 7 is ignored.
    EXPECT_EQ(t.headerV, (std::array<qint64, 4>{10, 2, 5, 3}));
    EXPECT_EQ(t.totalTr[2], Money::fromRaw(225000075));
    EXPECT_EQ(t.tempTotal, Money::fromRaw(425000075));
    EXPECT_EQ(t.tempVol, 35);
    EXPECT_EQ(t.quarterLabels[0], QStringLiteral("Rp. 20.000"));
    EXPECT_EQ(t.quarterLabels[1], QStringLiteral("Rp. 0"));
    EXPECT_EQ(t.totalLabel, QStringLiteral("Rp. 42.500"));
    EXPECT_EQ(quarterName(4), QStringLiteral("Triwulan 4"));

    // A fresh array with only quarter 2 checked and a single unit-less factor gives just the
    // number in its part.
    std::array<ItemQuarter, 4> second{};
    second[1].checked = true;
    second[1].v = {4, 0, 0, 0};
    EXPECT_EQ(quarterSummary(second), QStringLiteral("Tr2: (4)")) << "a factor without unit";
}

TEST(QuarterItemRules, GunakanSisaIsRefusedOnceTheLastQuarterIsPlanned)
{
    // In a shift edit, 150,000 is realised for 10 pieces. Taking the remainder stores 200,000 −
    // 150,000 = 50,000 as its price and lowers the item total to 150,000.
    QuarterItemValues v = validQuarterItem(); // 200,000 in quarter 1
    v.isEdit = true;
    v.idRevisi = 1;
    v.tempPenggunaan = rp(150000);
    v.tempVolPenggunaan = 10;
    EXPECT_TRUE(quarterGunakanSisaOffered(v, quarterItemTotals(v)));
    EXPECT_FALSE(gunakanSisaRefusal(v));
    setQuarterGunakanSisa(v, true);
    EXPECT_EQ(v.tempHargaGunakanSisa, rp(50000));
    EXPECT_EQ(quarterItemTotals(v).tempTotal, rp(150000));

    // Once quarter 4 is checked with the remainder set, gunakanSisaRefusal returns an Error naming
    // quarter 4; before that it returned nothing.
    v.quarters[3].checked = true;
    const std::optional<ItemCheckFailure> refusal = gunakanSisaRefusal(v);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->kind, ItemCheckFailure::Kind::Error);
    EXPECT_EQ(refusal->caption, QStringLiteral("Error Pengurangan"));
    EXPECT_EQ(refusal->title, QStringLiteral("Tidak dapat menggunakan sisa"));
    EXPECT_EQ(refusal->text, QStringLiteral("Karena triwulan 4 sudah di anggarkan"));
}

TEST(QuarterItemChecks, PriceLimitsOfEachQuarterComeFirst)
{
    // A limit of 0 places no bound on that side: the last row passes 999,999,999 with both at 0.
    // In the fourth row, quarter 1 is under the lower limit and quarter 2 is over the upper one,
    // but only quarter 1 is reported.
    const struct
    {
        qint64 upper, lower;
        std::array<qint64, 4> prices; // 0: quarter not checked
        const char* text;             // empty: passes the limits
        int quarter;
    } cases[] = {
        {50000, 0, {50000, 0, 50000, 0}, "", 0},
        {50000, 0, {50000, 0, 50001, 0}, "Harga satuan Triwulan 3 tidak dapat melebihi batas atas (Rp. 50.000)", 3},
        {0, 10000, {10000, 9999, 0, 0}, "Harga satuan Triwulan 2 tidak dapat kurang dari batas bawah (Rp. 10.000)", 2},
        {50000,
         10000,
         {9999, 50001, 0, 0},
         "Harga satuan Triwulan 1 tidak dapat kurang dari batas bawah (Rp. 10.000)",
         1},
        {0, 0, {999999999, 0, 0, 1}, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QuarterItemValues v = validQuarterItem();
        v.batasAtas = rp(c.upper);
        v.batasBawah = rp(c.lower);
        // Quarter 1 is cleared so that the only checked quarters are those priced in the row, each
        // with volume 1.
        v.quarters[0].checked = false;
        for (int q = 0; q < 4; ++q)
            if (c.prices[q])
                setQuarter(v, q + 1, 1, c.prices[q]);
        // everything else broken as well: the limits still come first
        v.id_ref_kode.clear();
        v.isPTKDelete = true;
        const QList<ItemCheckFailure> failures = checkQuarterItem(v, true);
        ASSERT_FALSE(failures.isEmpty());
        // An empty text means the prices are within limits. The other broken fields must still
        // fail, so a first failure exists but belongs to some later check.
        if (!*c.text) {
            EXPECT_NE(failures[0].check, n(QuarterCheck::PriceLimit));
            continue;
        }
        // Only the price-limit failure comes back, although other fields are broken too. It names
        // the quarter in its text, title and month, and puts focus on the unit price.
        EXPECT_EQ(checkNumbers(failures), QList<int>{n(QuarterCheck::PriceLimit)});
        EXPECT_EQ(failures[0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(failures[0].title, QStringLiteral("Validasi Harga Satuan Triwulan %1").arg(c.quarter));
        EXPECT_EQ(failures[0].month, c.quarter);
        EXPECT_EQ(failures[0].focus, ItemCheckFailure::Focus::UnitPrice);
        v.priceEnabled = false; // a shifted budget keeps its prices
        EXPECT_NE(checkQuarterItem(v, true).value(0).check, n(QuarterCheck::PriceLimit));
    }
}

TEST(QuarterItemChecks, TheFirstFailingCheckWins)
{
    // Every field is broken at once. The steps below mend one each, in the order checkQuarterItem
    // is expected to report them, so the list pins down that order.
    QuarterItemValues v = validQuarterItem();
    v.batasBawah = rp(1);
    v.isPTKDelete = true;
    v.quarters[0].v = {99999, 0, 0, 0};
    v.quarters[1].checked = true;
    v.quarters[1].v = {0, 2, 0, 0}; // V1 empty, and no price: found by the quarter check
    // A raw value of 5,000 is half a rupiah. The VolumeOverTotal step raises the price to 2, which
    // puts 99,999 × 2 = 199,998 above the 1,000 ceiling until the QuarterShare step lifts the
    // ceiling to 10,000,000.
    v.quarters[0].unitPrice = Money::fromRaw(5000);
    v.id_barang.clear();
    v.id_ref_kode.clear();
    v.ref_rekening.clear();
    v.description = QStringLiteral(" ");
    v.satuan.clear();
    v.room.ceiling = rp(1000);
    const std::pair<QuarterCheck, std::function<void()>> steps[] = {
        {QuarterCheck::PriceLimit, [&] { v.batasBawah = Money(); }},
        {QuarterCheck::TeacherGone, [&] { v.quarters[0].panelEnabled = v.quarters[1].panelEnabled = false; }},
        {QuarterCheck::VolumeCap, [&] { v.isEdit = true; }},
        {QuarterCheck::VolumeOverTotal, [&] { v.quarters[0].unitPrice = rp(2); }},
        {QuarterCheck::GoodsNotChosen, [&] { v.id_barang = QStringLiteral("BarangAAAA"); }},
        {QuarterCheck::Activity, [&] { v.id_ref_kode = QStringLiteral("hP73eQet25Y15xLXvxUmCQ"); }},
        {QuarterCheck::Account, [&] { v.ref_rekening = QStringLiteral("5.1.02.01.01.0024"); }},
        {QuarterCheck::Description, [&] { v.description = QStringLiteral("Kertas"); }},
        {QuarterCheck::Unit, [&] { v.satuan = QStringLiteral("Rim"); }},
        {QuarterCheck::Quarter, [&] { v.quarters[1] = ItemQuarter(); }},
        {QuarterCheck::QuarterShare, [&] { v.room.ceiling = rp(10000000); }},
        {QuarterCheck::Realised,
         [&] {
             v.idRevisi = 1;
             v.tempVolPenggunaan = 0;
         }},
    };
    // Using 100,000 pieces exceeds the 99,999 planned, but the realisation check runs only for a
    // shifted budget. The loop therefore first asserts a clean result, then sets idRevisi before
    // expecting Realised.
    v.tempVolPenggunaan = 100000; // found last, once the budget is a shifted one
    for (const auto& [expected, mend] : steps) {
        if (expected == QuarterCheck::Realised) {
            EXPECT_TRUE(checkQuarterItem(v).isEmpty()) << "not a shifted budget yet";
            v.idRevisi = 1;
        }
        const QList<ItemCheckFailure> failures = checkQuarterItem(v);
        ASSERT_FALSE(failures.isEmpty()) << n(expected);
        EXPECT_EQ(failures[0].check, n(expected));
        mend();
    }
    EXPECT_TRUE(checkQuarterItem(v).isEmpty());

    // An item with no checked quarter fails only VolumeEmpty. isRevisi lifts this, and a quarter
    // that is filled in and then unchecked still counts as empty.
    QuarterItemValues empty = validQuarterItem();
    empty.quarters[0].checked = false;
    QList<ItemCheckFailure> failures = checkQuarterItem(empty);
    ASSERT_EQ(checkNumbers(failures), QList<int>{n(QuarterCheck::VolumeEmpty)});
    EXPECT_EQ(failures[0].text, QStringLiteral("Volume belum diisi !!!"));
    empty.isRevisi = true; // a revision may bring an item to 0, without any quarter
    EXPECT_TRUE(checkQuarterItem(empty).isEmpty());
    empty.isRevisi = false;
    empty.quarters[1].checked = true;
    empty.quarters[1].v = {3, 0, 0, 0};
    empty.quarters[1].unitPrice = rp(10);
    empty.quarters[1].checked = false;
    EXPECT_EQ(checkNumbers(checkQuarterItem(empty)), QList<int>{n(QuarterCheck::VolumeEmpty)})
        << "an unchecked quarter plans nothing";
}

TEST(QuarterItemChecks, RequiredInputAndRealisationOfAQuarter)
{
    const struct
    {
        // v holds quarter 2's factors and price its unit price; the last three fields are what
        // quarter 2 has realised: volume used, volume left and amount used.
        std::array<qint64, 4> v;
        qint64 price, realisedVolume, remainingVolume, realisedAmount;
        QStringList texts;
    } cases[] = {
        {{0, 5, 0, 0}, 100, 0, 0, 0, {"Volume Triwulan 2 belum diisi !!!"}},
        {{5, 0, 0, 0}, 0, 0, 0, 0, {"Harga Satuan Triwulan 2 belum diisi !!!"}},
        {{8, 0, 0, 0}, 50000, 8, 2, 400000, {}},
        {{7, 0, 0, 0}, 100000, 8, 2, 400000, {"Sudah melakukan realisasi volume Triwuan 2 tidak dapat kurang dari :8"}},
        {{9, 0, 0, 0}, 40000, 8, 2, 400000, {"Sudah melakukan realisasi Triwuan 2 tidak dapat kurang dari :400.000"}},
        {{7, 0, 0, 0},
         1,
         8,
         2,
         400000,
         {"Sudah melakukan realisasi volume Triwuan 2 tidak dapat kurang dari :8",
          "Sudah melakukan realisasi Triwuan 2 tidak dapat kurang dari :400.000"}},
        {{7, 0, 0, 0}, 1, 8, 0, 400000, {}}, // fully realised: nothing left to check
    };
    // Row 4: 7 × 100,000 = 700,000 keeps the 400,000 amount but falls under the 8 pieces used. Row
    // 5: 9 × 40,000 = 360,000 keeps the volume but falls under the amount. Row 3: 8 × 50,000 =
    // 400,000 meets both exactly.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.v) + " " + std::to_string(c.price));
        QuarterItemValues v = validQuarterItem();
        v.isEdit = true;
        v.idRevisi = 1;
        v.tempPenggunaan = Money();
        ItemQuarter& q = v.quarters[1];
        q.checked = true;
        q.v = c.v;
        q.unitPrice = rp(c.price);
        q.pakaiVol = c.realisedVolume;
        q.sisaVol = c.remainingVolume;
        q.pakaiJum = rp(c.realisedAmount);
        // Every failure in this table is the Quarter check for month 2, and row 6 shows that two
        // texts for one quarter can come back together.
        const QList<ItemCheckFailure> failures = checkQuarterItem(v, true);
        QStringList texts;
        for (const ItemCheckFailure& f : failures) {
            texts << f.text;
            EXPECT_EQ(f.check, n(QuarterCheck::Quarter));
            EXPECT_EQ(f.month, 2);
        }
        EXPECT_EQ(texts, c.texts);
    }
    // Quarters 2 and 3 are checked without any price, and the failure reported first names quarter
    // 2, the lower one.
    QuarterItemValues v = validQuarterItem();
    v.quarters[0].checked = false;
    v.quarters[2].checked = true;
    v.quarters[2].v = {1, 0, 0, 0};
    v.quarters[0].v = {0, 0, 0, 0};
    v.quarters[1].checked = true;
    v.quarters[1].v = {3, 0, 0, 0};
    EXPECT_EQ(checkQuarterItem(v, true).value(0).title, QStringLiteral("Validasi Harga Satuan Triwulan 2"))
        << "the first quarter that fails";
}

TEST(QuarterItemChecks, CeilingBySourceAndYear)
{
    // ceiling 1,000,000; others: what the other items plan per quarter; the item: 1 piece per quarter at a price
    const struct
    {
        const char* name;
        int source;
        int year;
        int idRevisi;
        std::array<qint64, 4> others;
        std::array<qint64, 4> item; // 0: quarter not planned
        QString text;               // empty: passes
        bool question;
    } cases[] = {
        {"share reached exactly", 1, 2019, 0, {0, 100000, 0, 0}, {0, 300000, 0, 0}, "", false},
        {"share passed by one",
         1,
         2019,
         0,
         {0, 100000, 0, 0},
         {0, 300001, 0, 0},
         "Penggunaan anggaran triwulan 2 lebih besar dari batas maksimal (Rp. 300.000) !!!",
         false},
        {"first quarter share",
         1,
         2019,
         0,
         {0, 0, 0, 0},
         {200001, 0, 0, 0},
         "Penggunaan anggaran triwulan 1 lebih besar dari batas maksimal (Rp. 200.000) !!!",
         false},
        {"others overran a quarter this item leaves alone",
         1,
         2019,
         0,
         {250000, 0, 0, 0},
         {0, 0, 0, 200000},
         "",
         false},
        {"shares also in a shift",
         1,
         2019,
         1,
         {0, 0, 0, 0},
         {0, 0, 200001, 0},
         "Penggunaan anggaran triwulan 3 lebih besar dari batas maksimal (Rp. 200.000) !!!",
         false},
        {"2020: the whole rest", 1, 2020, 0, {900000, 0, 0, 0}, {0, 0, 0, 100000}, "", false},
        {"2020: over the rest",
         1,
         2020,
         0,
         {900000, 0, 0, 0},
         {0, 0, 0, 100001},
         "Penggunaan anggaran total lebih besar dari sisa anggaran (Rp. 100.000) !!!",
         false},
        {"2020 shift: a question",
         1,
         2020,
         1,
         {900000, 0, 0, 0},
         {100001, 0, 0, 0},
         "Penggunaan anggaran lebih besar dari batas maksimal (Rp. 100.000) !\r\rApakah akan dilanjut ?",
         true},
        {"nothing left: not checked", 3, 2019, 0, {1000000, 0, 0, 0}, {5, 0, 0, 0}, "", false},
        {"district source before 2020",
         3,
         2019,
         0,
         {0, 0, 0, 999000},
         {1001, 0, 0, 0},
         "Penggunaan anggaran total lebih besar dari sisa anggaran (Rp. 1.000) !!!",
         false},
        {"SiLPA over the rest",
         33,
         2020,
         0,
         {0, 900000, 0, 0},
         {100001, 0, 0, 0},
         "Penggunaan anggaran total lebih besar dari sisa anggaran (Rp. 100.000) !!!",
         false},
        {"SiLPA with nothing left",
         35,
         2020,
         0,
         {1000000, 0, 0, 0},
         {1, 0, 0, 0},
         "Penggunaan anggaran total lebih besar dari sisa anggaran (Rp. 0) !!!",
         false},
        {"SiLPA within", 34, 2020, 0, {0, 900000, 0, 0}, {100000, 0, 0, 0}, "", false},
        {"another source", 2, 2020, 0, {1000000, 0, 0, 0}, {5, 0, 0, 0}, "", false},
    };
    // Source 1 before 2020: the limit reported for quarter 2 is 300,000, with others at 100,000
    // there. For quarters 1 and 3 it is 200,000, with others at 0. A quarter the item leaves
    // unplanned goes unchecked even when others have overrun it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QuarterItemValues v = validQuarterItem();
        v.idRefSumberDana = c.source;
        v.budgetYear = c.year;
        v.idRevisi = c.idRevisi;
        v.isEdit = c.idRevisi > 0;
        // With the 1,000,000 ceiling, rest checks report 1,000,000 − 900,000 = 100,000, or 1,000
        // for source 3 after 999,000. In a 2020 shift the overrun becomes a question rather than a
        // refusal.
        v.room.ceiling = rp(1000000);
        v.quarters[0].checked = false;
        for (int q = 0; q < 4; ++q) {
            v.room.others[q] = rp(c.others[q]);
            if (c.item[q])
                setQuarter(v, q + 1, 1, c.item[q]);
        }
        const QList<ItemCheckFailure> failures = checkQuarterItem(v, true);
        if (c.text.isEmpty()) {
            EXPECT_TRUE(failures.isEmpty()) << failures.value(0).text.toStdString();
            continue;
        }
        ASSERT_EQ(failures.size(), 1);
        EXPECT_EQ(failures[0].text, c.text);
        EXPECT_EQ(failures[0].question, c.question);
        EXPECT_EQ(failures[0].caption,
                  c.question ? QStringLiteral("Peringatan Dana") : QStringLiteral("Peringatan Validasi"));
        if (c.question) {
            // A third argument of true stands for answering the question with Ya; the same values
            // then pass.
            EXPECT_TRUE(checkQuarterItem(v, true, true).isEmpty()) << "answered Ya";
        }
    }
}

TEST(QuarterItemChecks, AShiftedItemKeepsWhatWasRealised)
{
    // The item plans 200,000 for 10 pieces. A realised 200,001 is refused, 200,000 passes, then 11
    // pieces used are refused by volume. With idRevisi 0, none of this is checked.
    QuarterItemValues v = validQuarterItem(); // 10 × 20,000
    v.isEdit = true;
    v.idRevisi = 1;
    v.tempPenggunaan = rp(200001);
    QList<ItemCheckFailure> failures = checkQuarterItem(v);
    ASSERT_EQ(checkNumbers(failures), QList<int>{n(QuarterCheck::Realised)});
    EXPECT_EQ(failures[0].kind, ItemCheckFailure::Kind::Error);
    EXPECT_EQ(failures[0].text, QStringLiteral("Anggaran tidak dapat kurang dari yang di SPJ kan (Rp. 200.001) !!!"));
    v.tempPenggunaan = rp(200000);
    EXPECT_TRUE(checkQuarterItem(v).isEmpty());
    v.tempVolPenggunaan = 11;
    failures = checkQuarterItem(v);
    ASSERT_EQ(checkNumbers(failures), QList<int>{n(QuarterCheck::Realised)});
    EXPECT_EQ(failures[0].text, QStringLiteral("Volume tidak dapat dikurangi dari yang sudah digunakan (11) !!!"));
    v.idRevisi = 0;
    EXPECT_TRUE(checkQuarterItem(v).isEmpty()) << "the first version has nothing realised to keep";
}

namespace {

// Id of the item that the entry tests write and reload.
const QString Item = QStringLiteral("ItemTriwulanAAAAAAAAAA");

// Each test runs once per budget year given to the instantiation below, against a fresh year file.
class QuarterItemEntryTest : public TolipTest, public testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        db.open(makeSchoolYearFile(home(), year()), dbKey(), true);
        session.schoolId = SchoolFixture().sekolahId;
        session.budgetYear = year();
        session.activeYear = year();
        // The one active budget of 10,000,000 inserted here is what loadItem later reports as the
        // ceiling.
        BudgetRow().total(rp(10000000)).active().insert(db);
    }

    int year() const { return GetParam(); }
    QuarterItemEntryService service() { return QuarterItemEntryService(db, session); }

    // Lists the item's quarter rows, soft-deleted ones included, one line per row with columns
    // joined by '|'.
    QString quarters(const QString& item)
    {
        return queryRowsText(
            db, QStringLiteral("select id_periode,volume,satuan,harga_satuan,jumlah,v1,v2,s1,s2,"
                               "soft_delete from rapbs_periode where id_rapbs='%1' order by id_periode, v1")
                    .arg(item));
    }

    // Quarter 1: 10 persons × 2 days at 1,000; quarter 3: 5 packets at 3,000; with a staff member in 2020.
    QuarterItemValues item()
    {
        QuarterItemValues v = validQuarterItem();
        v.budgetYear = year();
        v.satuan = QStringLiteral("Orang");
        // A staff link is written only in 2020, as the rapbs_ptk count below checks.
        v.ptkID = QStringLiteral("PtkAAAAAAAAAAAAAAAAAAA");
        v.quarters[0].v = {10, 2, 0, 0};
        v.quarters[0].s = {QStringLiteral("Orang"), QStringLiteral("Hari"), QString(), QString()};
        v.quarters[0].unitPrice = rp(1000);
        v.quarters[2].checked = true;
        v.quarters[2].v = {5, 0, 0, 0};
        v.quarters[2].s = {QStringLiteral("Paket"), QString(), QString(), QString()};
        v.quarters[2].unitPrice = rp(3000);
        return v;
    }

    Database db;
    WorkPaperSession session;
};

} // namespace

TEST_P(QuarterItemEntryTest, NewItemIsWrittenWithQuarterRowsAndReadBack)
{
    const QuarterItemValues v = item();
    ASSERT_TRUE(checkQuarterItem(v).isEmpty());
    service().writeNewItem(Item, v);
    // Item row: volume 25 = 20 + 5, total 35,000 = 20,000 + 15,000, price 1,000 as in quarter 1,
    // v1 15 = 10 + 5 and v2 2. uraian appends the quarter summary in brackets, while uraian_text
    // keeps the bare description.
    EXPECT_EQ(
        queryRowsText(db, QStringLiteral("select id_anggaran,uraian,uraian_text,volume,satuan,harga_satuan,"
                                         "jumlah,v1,s1,v2,s2,keterangan from rapbs")),
        QStringLiteral("AnggaranAAAAAAAAAAAAAA|Kertas HVS [Tr1: (10 Orang X 2 Hari),Tr3: (5 Paket)]|Kertas HVS|25|"
                       "OR|1000|35000|15|Orang|2|Hari|"));
    // Each checked quarter gets one row: volume is the product of its factors and jumlah is volume
    // × price. satuan is the item's unit, even where s1 reads Paket.
    EXPECT_EQ(quarters(Item), QStringLiteral("1|20|Orang|1000|20000|10|2|Orang|Hari|0\n"
                                             "3|5|Orang|3000|15000|5|0|Paket||0"));
    // staff links came with 2020
    EXPECT_EQ(firstValue(db, QStringLiteral("select count(*) from rapbs_ptk")),
              QString::number(year() >= 2020 ? 1 : 0));

    const std::optional<QuarterItemValues> loaded = service().loadItem(Item);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->isEdit);
    EXPECT_EQ(loaded->satuan, QStringLiteral("Orang"));
    for (int q = 0; q < 4; ++q) {
        SCOPED_TRACE(q);
        EXPECT_EQ(loaded->quarters[q].checked, v.quarters[q].checked);
        if (v.quarters[q].checked) {
            EXPECT_EQ(loaded->quarters[q].v, v.quarters[q].v);
            EXPECT_EQ(loaded->quarters[q].s, v.quarters[q].s);
            EXPECT_EQ(loaded->quarters[q].unitPrice, v.quarters[q].unitPrice);
        }
    }
    EXPECT_EQ(quarterItemTotals(*loaded).tempTotal, rp(35000));
    EXPECT_EQ(loaded->room.ceiling, rp(10000000));
    EXPECT_EQ(loaded->room.others, (std::array<Money, 4>{})) << "the item itself is not one of the others";
    // budgetRoom over the whole budget counts this item as well: 20,000 in quarter 1 and 15,000 in
    // quarter 3.
    EXPECT_EQ(service().budgetRoom(v.idAnggaran).others,
              (std::array<Money, 4>{rp(20000), Money(), rp(15000), Money()}));
    // An unknown id yields no value here, while writing an edit to one throws.
    EXPECT_FALSE(service().loadItem(QStringLiteral("NoSuchItemAAAAAAAAAAAA")));
}

TEST_P(QuarterItemEntryTest, EditingMarksUncheckedQuartersDeletedAndKeepsTheirRows)
{
    service().writeNewItem(Item, item());
    // Keeps the id of quarter 1's row, to show later that the same row is reused when the quarter
    // is checked again.
    const QString firstRow =
        firstValue(db, QStringLiteral("select id_rapbs_periode from rapbs_periode where id_periode=1"));
    QuarterItemValues v = *service().loadItem(Item);
    v.quarters[0].checked = false;
    v.quarters[1].checked = true;
    v.quarters[1].v = {2, 0, 0, 0};
    v.quarters[1].unitPrice = rp(500);
    service().writeEditedItem(Item, v);
    // The unchecked quarter 1 keeps its row with soft_delete 1. The item becomes 2 + 5 = 7 pieces
    // and 1,000 + 15,000 = 16,000 at price 500, and keterangan records that no remainder is used.
    EXPECT_EQ(quarters(Item), QStringLiteral("1|20|Orang|1000|20000|10|2|Orang|Hari|1\n"
                                             "2|2|Orang|500|1000|2|0|Orang|Hari|0\n"
                                             "3|5|Orang|3000|15000|5|0|Paket||0"));
    EXPECT_EQ(queryRowsText(db, QStringLiteral("select uraian,volume,harga_satuan,jumlah,keterangan from rapbs")),
              QStringLiteral("Kertas HVS [Tr2: (2 Orang),Tr3: (5 Paket)]|7|500|16000|isUseSisa=0"));

    v = *service().loadItem(Item);
    EXPECT_FALSE(v.quarters[0].checked);
    v.quarters[0].checked = true;
    service().writeEditedItem(Item, v);
    // Checking quarter 1 again leaves exactly one undeleted row for that period, under the id kept
    // before.
    EXPECT_EQ(firstValue(db, QStringLiteral("select count(*)||':'||min(soft_delete)||':'||min(id_rapbs_periode) from "
                                            "rapbs_periode where id_periode=1")),
              QStringLiteral("1:0:") + firstRow)
        << "the row comes back instead of a new one";
    EXPECT_THROW(service().writeEditedItem(QStringLiteral("NoSuchItemAAAAAAAAAAAA"), v), std::exception);
}

TEST_P(QuarterItemEntryTest, RemainderTakesTheLastQuarterAndAFailureWritesNothing)
{
    // a copy in a shift whose predecessor spent every piece for 30,000 of 35,000: "Gunakan Sisa" is offered
    service().writeNewItem(Item, item());
    BudgetRow().id(QStringLiteral("AnggaranGeserAAAAAAAAA")).revision(1).active().insert(db);
    // The predecessor realised 20,000 for 20 pieces in quarter 1 and 10,000 for 5 pieces in
    // quarter 3, so the loaded copy has 30,000 used.
    makeShiftCopy(db, Item, QStringLiteral("AnggaranGeserAAAAAAAAA"), {{1, rp(20000), 20}, {3, rp(10000), 5}});
    QuarterItemValues v = *service().loadItem(Item);
    EXPECT_EQ(v.tempPenggunaan, rp(30000));
    ASSERT_FALSE(gunakanSisaRefusal(v));
    setQuarterGunakanSisa(v, true);
    service().writeEditedItem(Item, v);
    // The remainder, 35,000 − 30,000 = 5,000, is written as a quarter 4 row with v1 −1 and jumlah
    // −5,000, and the item total falls to 30,000.
    EXPECT_EQ(firstValue(db, QStringLiteral("select id_periode||':'||jumlah||':'||soft_delete from rapbs_periode "
                                            "where v1=-1")),
              QStringLiteral("4:-5000:0"));
    EXPECT_EQ(firstValue(db, QStringLiteral("select jumlah from rapbs where id_rapbs='%1'").arg(Item)),
              QStringLiteral("30000"));
    v = *service().loadItem(Item);
    EXPECT_TRUE(v.isUseSisa);
    EXPECT_EQ(v.tempHargaGunakanSisa, rp(5000));
    EXPECT_FALSE(v.quarters[3].checked) << "the remainder is no quarter row";

    // Both tables are captured so that a write aborted midway can be shown to leave no trace in
    // either.
    const QString before = queryRowsText(db, QStringLiteral("select * from rapbs_periode order by id_rapbs_periode")) +
                           queryRowsText(db, QStringLiteral("select * from rapbs"));
    // The temporary trigger aborts any update of the quarter 3 row, so the write fails after it
    // has started. The tables must then match the snapshot, and no transaction may stay open.
    exec(db, QStringLiteral("create temp trigger fail_q3 before update on rapbs_periode when new.id_periode = 3 "
                            "begin select raise(abort, 'x'); end"));
    // a write the locks allow (the item as it is) that fails midway
    EXPECT_THROW(service().writeEditedItem(Item, v), std::exception);
    EXPECT_EQ(queryRowsText(db, QStringLiteral("select * from rapbs_periode order by id_rapbs_periode")) +
                  queryRowsText(db, QStringLiteral("select * from rapbs")),
              before);
    EXPECT_FALSE(db.inTransaction());
}

// Runs each QuarterItemEntryTest for 2019, which writes no staff link, and for 2020.
INSTANTIATE_TEST_SUITE_P(Years, QuarterItemEntryTest, testing::Values(2019, 2020));
