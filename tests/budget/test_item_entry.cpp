// The spending item dialog without its window: volumes and totals, the checks of OK in their order, and writing
// and editing items with their month rows, released remainder and teacher link.
#include "BudgetTestSupport.h"
#include "Builders.h"
#include "DbTestSupport.h"
#include "MoneyTestSupport.h"
#include "PlanGateFixture.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "budget/ItemEntry.h"
#include "budget/ItemEntryLocks.h"
#include "core/Refusal.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/TDM.h"

#include <functional>

namespace {

// A new item that passes every check: goods item of 20,000 in January, 10 pieces.
ItemEntryValues validItem()
{
    // Each field is set so that every check of checkItem passes; the tests below break one field
    // at a time and expect one check number back.
    ItemEntryValues v;
    v.budgetYear = 2023;
    v.idAnggaran = QString::fromLatin1(FixtureBudgetId);
    v.idRefSumberDana = 1;
    v.id_ref_kode = QStringLiteral("hP73eQet25Y15xLXvxUmCQ");
    v.ref_kode = QStringLiteral("05.02.01.");
    v.ref_rekening = QStringLiteral("5.1.02.01.01.0024");
    v.id_barang = QStringLiteral("BarangAAAA");
    v.urutan = QStringLiteral("001");
    v.description = QStringLiteral("Kertas HVS");
    v.satuan = QStringLiteral("Buah");
    // Only the first unit factor is named, matching a volume that uses only V1.
    v.s = {QStringLiteral("Buah"), QString(), QString(), QString()};
    v.unitPrice = rp(20000);
    // January is months[0]: 10 pieces at 20,000 make 200,000, the total the remainder tests start
    // from.
    v.months[0].checked = true;
    v.months[0].v = {10, 0, 0, 0};
    return v;
}

} // namespace

// monthVolume multiplies the four factors but skips zero factors wherever they stand, so {0,5,0,0}
// gives 5 and {2,0,3,0} gives 6. Only an all-zero month gives 0.
TEST(ItemEntryTotals, MonthVolumeCountsZeroFactorsAsOne)
{
    const struct
    {
        std::array<qint64, 4> v;
        qint64 volume;
    } cases[] = {
        {{10, 0, 0, 0}, 10}, {{2, 0, 3, 0}, 6},   {{0, 0, 0, 0}, 0},
        {{0, 5, 0, 0}, 5},   {{2, 3, 4, 5}, 120}, {{99999, 0, 0, 0}, 99999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.v));
        EXPECT_EQ(monthVolume(c.v), c.volume);
    }
    // factorProduct of all zeros is 1, whereas monthVolume of the same array is 0. An empty month
    // therefore reads as no volume rather than as one piece.
    EXPECT_EQ(factorProduct({0, 0, 0, 0}), 1);
}

TEST(ItemEntryTotals, OnlyCheckedMonthsCountAndTheSummaryNamesThem)
{
    ItemEntryValues v = validItem();
    // Money's raw grid is four decimals (raw 1500005 is 150.0005), so products stay exact: 10 ×
    // 150.0005 is raw 15000050, and 15 × 150.0005 is raw 22500075.
    v.unitPrice = Money::fromRaw(1500005); // 150.0005: amounts stay exact on the grid
    v.months[0].v = {10, 0, 0, 0};
    v.months[6].checked = true;
    v.months[6].v = {5, 0, 0, 0};
    // April is filled but left unchecked; its volume and label must come out as zero.
    v.months[3].v = {7, 7, 0, 0}; // not checked: ignored
    const ItemTotals t = itemTotals(v);
    EXPECT_EQ(t.tempVol, 15);
    EXPECT_EQ(t.volBulan[3], 0);
    // The header's factors are sums per position over the checked months: 10 + 5 in V1, nothing in
    // V2 to V4.
    EXPECT_EQ(t.headerV, (std::array<qint64, 4>{15, 0, 0, 0}));
    EXPECT_EQ(t.totalBulan[0], Money::fromRaw(15000050));
    EXPECT_EQ(t.tempTotal, Money::fromRaw(22500075));
    // The labels show whole rupiah with '.' as thousands separator. July is 5 × 150.0005 =
    // 750.0025, shown as "Rp. 750"; the total 2,250.0075 is shown as "Rp. 2.250".
    EXPECT_EQ(t.monthLabels[6], QStringLiteral("Rp. 750"));
    EXPECT_EQ(t.monthLabels[3], QStringLiteral("Rp. 0"));
    EXPECT_EQ(t.totalLabel, QStringLiteral("Rp. 2.250"));
    EXPECT_TRUE(t.digunakanLabel.isEmpty()) << "only when editing in a shifted or revised budget";

    // The summary lists each month with volume as "B" plus its 1-based number and the volume,
    // comma separated. With no months the description stands alone, without brackets.
    EXPECT_EQ(monthSummary(t.volBulan), QStringLiteral("B1: 10, B7: 5"));
    EXPECT_EQ(itemUraian(QStringLiteral("Kertas HVS"), monthSummary(t.volBulan)),
              QStringLiteral("Kertas HVS [B1: 10, B7: 5]"));
    EXPECT_EQ(itemUraian(QStringLiteral("Kertas HVS"), monthSummary({})), QStringLiteral("Kertas HVS"));
    std::array<qint64, 12> december{};
    december[11] = 3;
    EXPECT_EQ(monthSummary(december), QStringLiteral("B12: 3"));
}

// The remainder is offered only when the used volume equals the item's volume and the used money
// is below the total. Here all 10 pieces cost 150,000 of 200,000, so setGunakanSisa releases
// 200,000 − 150,000 = 50,000 and the total drops to 150,000.
TEST(ItemEntryTotals, ReleasedRemainderLowersTheTotal)
{
    ItemEntryValues v = validItem(); // 200,000
    v.isEdit = true;
    v.idRevisi = 1;
    v.tempPenggunaan = rp(150000);
    v.tempVolPenggunaan = 10;
    const ItemTotals before = itemTotals(v);
    EXPECT_TRUE(gunakanSisaOffered(v, before));
    EXPECT_EQ(before.digunakanLabel, QStringLiteral("Digunakan : Rp. 150.000"));
    EXPECT_EQ(before.belumDigunakanLabel, QStringLiteral("Belum digunakan : Rp. 50.000"));

    setGunakanSisa(v, true);
    EXPECT_EQ(v.tempHargaGunakanSisa, rp(50000));
    const ItemTotals after = itemTotals(v);
    EXPECT_EQ(after.tempTotal, rp(150000));
    EXPECT_EQ(after.belumDigunakanLabel, QStringLiteral("Belum digunakan : Rp. 0"));
    // Once the remainder is in force, the recomputed totals leave nothing unused, yet the offer
    // must stay visible so that it can be withdrawn.
    EXPECT_TRUE(gunakanSisaOffered(v, after)) << "stays shown once in force";
    setGunakanSisa(v, false);
    EXPECT_EQ(v.tempHargaGunakanSisa, Money());
    EXPECT_EQ(itemTotals(v).tempTotal, rp(200000));

    // These lines walk through the cases of fullyRealised. With 150,000 used of 200,000 it is
    // false. With 200,000 used it is true and no remainder is offered. A re-edited item is never
    // fully realised. With volume 9 of 10 used, neither holds.
    EXPECT_FALSE(fullyRealised(v, itemTotals(v))) << "money left";
    v.tempPenggunaan = rp(200000);
    EXPECT_FALSE(gunakanSisaOffered(v, itemTotals(v)));
    EXPECT_TRUE(fullyRealised(v, itemTotals(v)));
    v.isReEdit = true;
    EXPECT_FALSE(fullyRealised(v, itemTotals(v)));
    v.isReEdit = false;
    v.tempPenggunaan = rp(150000);
    v.tempVolPenggunaan = 9; // not fully realised
    EXPECT_FALSE(gunakanSisaOffered(v, itemTotals(v)));
    EXPECT_FALSE(fullyRealised(v, itemTotals(v)));
}

// unitCode shortens only some shown names ("Orang" to "OR"). Other names and differently cased
// text pass through unchanged, and unitTextOfCode maps each back to the shown text.
TEST(ItemEntryTexts, UnitsDescriptionsAndNotes)
{
    const struct
    {
        const char* shown;
        const char* stored;
    } units[] = {{"Orang", "OR"},    {"Orang Tahun", "OTA"}, {"Jam Pelajaran", "JPL"}, {"Exemplar", "Exp"},
                 {"Paket", "Paket"}, {"Liter", "Liter"},     {"orang", "orang"},       {"", ""}};
    for (const auto& u : units) {
        SCOPED_TRACE(u.shown);
        EXPECT_EQ(unitCode(QString::fromUtf8(u.shown)), QString::fromUtf8(u.stored));
        EXPECT_EQ(unitTextOfCode(unitCode(QString::fromUtf8(u.shown))), QString::fromUtf8(u.shown));
    }
    // The unit list has 21 entries.
    EXPECT_EQ(unitList().size(), 21);
    // titleCase lowers each word and capitalises its first letter, keeping the double space.
    EXPECT_EQ(titleCase(QStringLiteral("KOTAK pensil  iSI 12")), QStringLiteral("Kotak Pensil  Isi 12"));
    // teacherDescription drops the apostrophe from the name and adds the number in parentheses
    // only when one is given.
    EXPECT_EQ(teacherDescription(QStringLiteral("Ni Luh D'Ayu"), QStringLiteral("1234")),
              QStringLiteral("Ni Luh DAyu (1234)"));
    EXPECT_EQ(teacherDescription(QStringLiteral("Budi"), QString()), QStringLiteral("Budi"));

    // Only the activity code "07.12.01." with fund source 1 or 33 counts as a teacher account.
    // Fund source 3, marked BOS Daerah, and any other code give trNone.
    EXPECT_EQ(getTypeRekGTK(QStringLiteral("07.12.01."), 1), TTypeRekGTK::trGuru);
    EXPECT_EQ(getTypeRekGTK(QStringLiteral("07.12.01."), 33), TTypeRekGTK::trGuru);
    EXPECT_EQ(getTypeRekGTK(QStringLiteral("07.12.01."), 3), TTypeRekGTK::trNone) << "BOS Daerah";
    EXPECT_EQ(getTypeRekGTK(QStringLiteral("07.12.02."), 1), TTypeRekGTK::trNone);
    EXPECT_EQ(descriptionMode(TTypeRekGTK::trGuru, QStringLiteral("5.1.02"), 0), DescriptionMode::TeacherList);
    EXPECT_EQ(descriptionMode(TTypeRekGTK::trNone, QStringLiteral("5.2.02.01"), 0), DescriptionMode::FreeText);
    EXPECT_EQ(descriptionMode(TTypeRekGTK::trNone, QStringLiteral("5.2.02.01"), 3), DescriptionMode::GoodsList);
    EXPECT_EQ(descriptionMode(TTypeRekGTK::trNone, QStringLiteral("5.1.02.01"), 0), DescriptionMode::GoodsList);

    // keteranganWithUseSisa rewrites an existing isUseSisa entry in place, appends it after a
    // comma to other notes, or makes it the whole note when the note is empty.
    const struct
    {
        const char* before;
        bool use;
        const char* after;
    } notes[] = {{"", true, "isUseSisa=1"},
                 {"", false, "isUseSisa=0"},
                 {"a=1,isUseSisa=0,b=2", true, "a=1,isUseSisa=1,b=2"},
                 {"a=1", false, "a=1,isUseSisa=0"}};
    for (const auto& n : notes)
        EXPECT_EQ(keteranganWithUseSisa(QString::fromUtf8(n.before), n.use), QString::fromUtf8(n.after)) << n.before;
}

// A limit of 0 means no limit. Check 6 fails one rupiah above the upper limit and check 7 one
// below the lower limit. A disabled price field skips both checks, and a price of 0 is not held to
// the lower limit.
TEST(ItemEntryChecks, PriceLimitsAtTheBoundAndOneStepOutside)
{
    const struct
    {
        qint64 upper, lower, price;
        bool priceEnabled;
        int failing; // 0: passes
    } cases[] = {
        {50000, 0, 50000, true, 0},     {50000, 0, 50001, true, 6},     {50000, 0, 50001, false, 0},
        {0, 10000, 10000, true, 0},     {0, 10000, 9999, true, 7},      {0, 10000, 0, true, 0},
        {50000, 10000, 10000, true, 0}, {50000, 10000, 50000, true, 0}, {0, 0, 999999999, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.upper << " " << c.lower << " " << c.price << " " << c.priceEnabled);
        ItemEntryValues v = validItem();
        v.batasAtas = rp(c.upper);
        v.batasBawah = rp(c.lower);
        v.unitPrice = rp(c.price);
        v.priceEnabled = c.priceEnabled;
        // a price of 0 makes the volume exceed the total; the user said "Ya" to that question
        const QList<ItemCheckFailure> failures = checkItem(v, true);
        EXPECT_EQ(checkNumbers(failures), c.failing ? QList<int>{c.failing} : QList<int>{});
        if (!failures.isEmpty()) {
            EXPECT_EQ(failures[0].title, QStringLiteral("Validasi Harga Satuan"));
            EXPECT_EQ(failures[0].caption, QStringLiteral("Peringatan Validasi"));
            EXPECT_EQ(failures[0].focus, ItemCheckFailure::Focus::UnitPrice);
        }
    }
    // Called without the answer and with a positive price, the upper-limit failure is the first
    // one, and its text is shown here.
    ItemEntryValues over = validItem();
    over.batasAtas = rp(50000);
    over.unitPrice = rp(50001);
    EXPECT_EQ(checkItem(over)[0].text, QStringLiteral("Harga satuan tidak dapat melebihi batas atas"));
}

// New items may hold at most 99,999 in total over all months. January's 50,000 plus February's
// 49,999 passes, while 50,000 + 50,000 fails check 2 as an error. An edited item skips the cap.
TEST(ItemEntryChecks, VolumeCapOfNewItemsOnly)
{
    ItemEntryValues v = validItem();
    v.months[0].v = {50000, 0, 0, 0};
    v.months[1].checked = true;
    v.months[1].v = {49999, 0, 0, 0};
    EXPECT_TRUE(checkItem(v).isEmpty()) << "99,999";
    v.months[1].v = {50000, 0, 0, 0};
    const QList<ItemCheckFailure> failures = checkItem(v);
    ASSERT_EQ(checkNumbers(failures), QList<int>{2});
    EXPECT_EQ(failures[0].kind, ItemCheckFailure::Kind::Error);
    EXPECT_EQ(failures[0].title, QStringLiteral("Validasi Volume"));
    EXPECT_EQ(failures[0].text, QStringLiteral("Volume melebihi batas atas, 99.999"));
    v.isEdit = true;
    EXPECT_TRUE(checkItem(v).isEmpty()) << "an edited item may hold more";
}

// In a shifted budget (idRevisi 1) a month already partly spent may not go below what was
// realised. The volume check compares monthVolume with pakaiVol, and the amount check compares
// volume × price with pakaiJum. March is months[2], reported as month 3.
TEST(ItemEntryChecks, RealisationLimitsOfAMonthInAShiftedBudget)
{
    const struct
    {
        std::array<qint64, 4> v;
        qint64 price, realisedVolume, remainingVolume, realisedAmount;
        QStringList texts;
    } cases[] = {
        {{8, 0, 0, 0}, 50000, 8, 2, 400000, {}},
        {{7, 0, 0, 0}, 100000, 8, 2, 400000, {"Sudah melakukan realisasi volume Maret tidak dapat kurang dari :8"}},
        {{9, 0, 0, 0}, 40000, 8, 2, 400000, {"Sudah melakukan realisasi Maret tidak dapat kurang dari :400.000"}},
        {{10, 0, 0, 0}, 40000, 8, 2, 400000, {}},
        {{7, 0, 0, 0},
         50000,
         8,
         2,
         400000,
         {"Sudah melakukan realisasi volume Maret tidak dapat kurang dari :8",
          "Sudah melakukan realisasi Maret tidak dapat kurang dari :400.000"}},
        {{7, 0, 0, 0}, 1, 8, 0, 400000, {}}, // fully realised month: nothing left to check
        {{7, 0, 0, 0}, 1, 0, 7, 400000, {}}, // nothing realised yet
        {{0, 5, 0, 0},
         100000,
         8,
         2,
         0,
         {"Volume Maret belum diisi !!!", "Sudah melakukan realisasi volume Maret tidak dapat kurang dari :8"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.v) + " " + std::to_string(c.price));
        ItemEntryValues v = validItem();
        v.isEdit = true;
        v.idRevisi = 1;
        v.unitPrice = rp(c.price);
        v.months[2].checked = true;
        v.months[2].v = c.v;
        v.months[2].pakaiVol = c.realisedVolume;
        v.months[2].sisaVol = c.remainingVolume;
        v.months[2].pakaiJum = rp(c.realisedAmount);
        const QList<ItemCheckFailure> failures = checkItem(v, true);
        QStringList texts;
        for (const ItemCheckFailure& f : failures) {
            texts << f.text;
            EXPECT_EQ(f.check, 14);
            EXPECT_EQ(f.focus, ItemCheckFailure::Focus::MonthV1);
            EXPECT_EQ(f.month, 3);
            EXPECT_EQ(f.caption, QStringLiteral("Peringatan Validasi"));
            EXPECT_TRUE(f.title == QStringLiteral("Validasi Realisasi Maret") ||
                        f.title == QStringLiteral("Validasi Volume Maret"))
                << f.title.toStdString();
        }
        // The texts must match in order as well as in content, since the dialog shows the first
        // one.
        EXPECT_EQ(texts, c.texts);
    }
}

// The checks run in a fixed order and only the first failure is returned. Each step asserts a
// number, then mends only that cause. Checks 5 and 11 never come up here, since the mode is goods
// and a volume exists.
TEST(ItemEntryChecks, TheFirstFailingCheckWins)
{
    // Everything wrong at once; each step mends the failure shown, and the next check in the order comes up.
    ItemEntryValues v = validItem();
    v.isPTKDelete = true;
    // 99,999 in January plus February's 2 (V1 skipped, so monthVolume is 2) makes 100,001, over
    // the cap of check 2 until isEdit lifts it.
    v.months[0].v = {99999, 0, 0, 0};
    v.months[1].checked = true;
    v.months[1].v = {0, 2, 0, 0}; // V1 empty: found last, by the month check
    // Raw 5000 is 0.5 per unit, so a total of about 50,000 is below the volume of 100,001. This
    // raises the question of check 3.
    v.unitPrice = Money::fromRaw(5000);
    v.id_barang.clear();
    v.batasAtas = rp(100);
    v.batasBawah = rp(1000);
    v.id_ref_kode.clear();
    v.ref_rekening.clear();
    // A description of one blank counts as empty for check 10.
    v.description = QStringLiteral(" ");
    v.satuan.clear();
    // Step 1 fails while the teacher is marked deleted and a month panel is still enabled;
    // disabling both checked months' panels satisfies it.
    const std::pair<int, std::function<void()>> steps[] = {
        {1, [&] { v.months[1].panelEnabled = v.months[0].panelEnabled = false; }},
        {2, [&] { v.isEdit = true; }},
        {3, [&] { v.unitPrice = rp(500); }}, // now above the upper and below the lower limit
        {4, [&] { v.id_barang = QStringLiteral("BarangAAAA"); }},
        {6, [&] { v.batasAtas = Money(); }},
        {7, [&] { v.batasBawah = Money(); }},
        {8, [&] { v.id_ref_kode = QStringLiteral("hP73eQet25Y15xLXvxUmCQ"); }},
        {9, [&] { v.ref_rekening = QStringLiteral("5.1.02.01.01.0024"); }},
        {10, [&] { v.description = QStringLiteral("Kertas"); }},
        {12, [&] { v.satuan = QStringLiteral("Rim"); }},
        {14,
         [&] {
             // Giving February a V1 mends the last failure, check 14, which the month check finds.
             v.months[1].v = {2, 0, 0, 0};
         }},
    };
    for (const auto& [expected, mend] : steps) {
        const QList<ItemCheckFailure> failures = checkItem(v);
        ASSERT_EQ(checkNumbers(failures), QList<int>{expected});
        mend();
    }
    EXPECT_TRUE(checkItem(v).isEmpty());

    // No volume, no unit, no month.
    ItemEntryValues empty = validItem();
    empty.months[0].checked = false;
    empty.satuan.clear();
    QList<ItemCheckFailure> failures = checkItem(empty);
    ASSERT_EQ(checkNumbers(failures), QList<int>{11});
    EXPECT_EQ(failures[0].text, QStringLiteral("Volume belum diisi !!!"));
    EXPECT_EQ(failures[0].focus, ItemCheckFailure::Focus::HeaderV1);
    // A revision accepts a zero-volume item, so the missing unit is the next failure.
    empty.isRevisi = true; // a revision may bring an item to 0
    EXPECT_EQ(checkNumbers(checkItem(empty)), QList<int>{12});
    empty.satuan = QStringLiteral("Buah");
    EXPECT_TRUE(checkItem(empty).isEmpty());
}

// Each failure carries what the dialog does next: its caption, title and text (lines split by
// "\r"), whether it is a question, and which pick list to open.
TEST(ItemEntryChecks, TextsAndWhatTheDialogDoesNext)
{
    ItemEntryValues v = validItem();
    v.isPTKDelete = true;
    ItemCheckFailure f = checkItem(v)[0];
    EXPECT_EQ(f.kind, ItemCheckFailure::Kind::Error);
    EXPECT_EQ(f.caption, QStringLiteral("Uraian Kegiatan telah berubah"));
    EXPECT_EQ(f.title, QStringLiteral("Guru sudah tidak terdaftar"));
    EXPECT_EQ(f.text, QStringLiteral("Guru ini sudah tidak terdaftar sebagai Guru Honor pada Kelimpo Satuan "
                                     "Pendidikan\rSilahkan hilangkan pilihan bulan yang belum direalisasikan"));

    v = validItem();
    v.unitPrice = Money::fromRaw(5000);
    // Raw 5000 is 0.5 per unit, so 10 pieces cost 5, less than the volume of 10. This is a
    // question, not a refusal.
    f = checkItem(v)[0];
    EXPECT_TRUE(f.question);
    EXPECT_EQ(f.title, QStringLiteral("Validasi Volume dan Harga"));
    EXPECT_EQ(f.text, QStringLiteral("Volume lebih besar dari total harga \rApakah akan dilanjutkan ?"));

    v = validItem();
    v.id_barang.clear();
    f = checkItem(v)[0];
    EXPECT_EQ(f.caption, QStringLiteral("Error Validasi"));
    EXPECT_EQ(f.title, QStringLiteral("Pilihan barang tidak benar"));
    EXPECT_EQ(f.text, QStringLiteral("Barang belum dipilih dengan benar, silahkan pilih barang"));
    EXPECT_EQ(f.openList, ItemCheckFailure::OpenList::Goods);
    // A missing goods pick asks the dialog to decide its description mode again; in free-text mode
    // no goods are needed.
    EXPECT_TRUE(f.rerunDescriptionMode);
    v.descriptionMode = DescriptionMode::FreeText;
    EXPECT_TRUE(checkItem(v).isEmpty()) << "typed text needs no goods";

    // On the teacher account, in teacher-list mode, a missing teacher is check 5 and opens the
    // teacher list; once a teacher ID is set, the item passes.
    v = validItem();
    v.ref_kode = QStringLiteral("07.12.01.");
    v.id_barang.clear();
    v.descriptionMode = DescriptionMode::TeacherList;
    f = checkItem(v)[0];
    EXPECT_EQ(f.check, 5);
    EXPECT_EQ(f.title, QStringLiteral("Pilihan Guru tidak benar"));
    EXPECT_EQ(f.text, QStringLiteral("Guru belum dipilih dengan benar, silahkan pilih guru"));
    EXPECT_EQ(f.openList, ItemCheckFailure::OpenList::Teacher);
    v.ptkID = QStringLiteral("PtkAAAAAAAAAAAAAAAAAAA");
    EXPECT_TRUE(checkItem(v).isEmpty());
    // An empty description in teacher-list mode still opens the teacher list, because the
    // description comes from that list.
    v.description.clear();
    f = checkItem(v)[0];
    EXPECT_EQ(f.check, 10);
    EXPECT_EQ(f.text, QStringLiteral("Uraian Kegiatan belum diisi !!!"));
    EXPECT_EQ(f.openList, ItemCheckFailure::OpenList::Teacher);

    v = validItem();
    v.id_ref_kode.clear();
    EXPECT_EQ(checkItem(v)[0].text, QStringLiteral("Kode Kegiatan belum dipilih !!!"));
    EXPECT_EQ(checkItem(v)[0].openList, ItemCheckFailure::OpenList::Activity);
    v = validItem();
    v.ref_rekening.clear();
    EXPECT_EQ(checkItem(v)[0].text, QStringLiteral("Kode Rekening belum dipilih !!!"));
    EXPECT_EQ(checkItem(v)[0].openList, ItemCheckFailure::OpenList::Account);
    v = validItem();
    v.satuan.clear();
    EXPECT_EQ(checkItem(v)[0].text, QStringLiteral("Satuan Item belum diisi !!!"));
}

namespace {

const QString Honor = QStringLiteral("9lAmeB1nPW0xY3BhHqUukQ"); // 07.12.01. of the template
const QString Teacher = QStringLiteral("PtkGuruAAAAAAAAAAAAAAA");

// Dumps the item, month and teacher-link tables in a fixed order, so that two dumps compare equal
// only if no row changed.
QString dumpItems(Database& db)
{
    QString text;
    for (const char* sql :
         {"select * from rapbs order by id_rapbs", "select * from rapbs_periode order by id_rapbs_periode",
          "select * from rapbs_ptk order by id_rapbs, ptk_id"})
        text += queryRowsText(db, QString::fromLatin1(sql)) + QStringLiteral("\n--\n");
    return text;
}

// Each test gets a 2023 school-year file on Con1, a session for the fixture school in budget year
// 2023, and one active budget row.
class ItemEntryTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        dm.openCon1(makeSchoolYearFile(home(), 2023));
        session.schoolId = SchoolFixture().sekolahId;
        session.budgetYear = 2023;
        session.activeYear = 2023;
        BudgetRow().active().insert(dm.Con1);
    }

    // A new service is built on each call, over the same connection and session, so it holds no
    // state between calls.
    ItemEntryService service() { return ItemEntryService(dm.Con1, session); }

    // The rows are ordered by period and then V1, so a remainder row with V1 −1 comes before its
    // period's own month row.
    QString months(const QString& item)
    {
        return queryRowsText(dm.Con1, QStringLiteral("select id_periode,volume,satuan,harga_satuan,jumlah,v1,v2,v3,v4,"
                                                     "s1,s2,soft_delete from rapbs_periode where id_rapbs='%1' "
                                                     "order by id_periode, v1")
                                          .arg(item));
    }

    // A teacher's honorarium: 2 persons × 3 months in January, 5 in July.
    ItemEntryValues honorItem()
    {
        // January 2 × 3 = 6 and July 5 give a volume of 11 and a total of 11 × 150,000 =
        // 1,650,000.
        ItemEntryValues v = validItem();
        v.id_ref_kode = Honor;
        v.ref_kode = QStringLiteral("07.12.01.");
        v.id_barang.clear();
        v.ptkID = Teacher;
        v.descriptionMode = DescriptionMode::TeacherList;
        v.description = QStringLiteral("Bu Guru (123)");
        v.satuan = QStringLiteral("Orang");
        v.s = {QStringLiteral("Orang"), QStringLiteral("Bulan"), QString(), QString()};
        v.unitPrice = rp(150000);
        v.months[0].v = {2, 3, 0, 0};
        v.months[6].checked = true;
        v.months[6].v = {5, 0, 0, 0};
        // The sequence number is computed when the values are built, from the items already
        // written.
        v.urutan = nextUrutan(dm.Con1, v.idAnggaran, v.id_ref_kode, v.ref_rekening);
        return v;
    }

    TDM dm;
    WorkPaperSession session;
};

} // namespace

// A new item writes its header row, one month row for each checked month, and a teacher link. The
// header then reads back with the same values.
TEST_F(ItemEntryTest, NewItemIsWrittenWithItsMonthsAndTeacherAndReadBack)
{
    const QString item = QStringLiteral("ItemBaruAAAAAAAAAAAAAA");
    ItemEntryValues v = honorItem();
    EXPECT_EQ(v.urutan, QStringLiteral("001"));
    ASSERT_TRUE(checkItem(v).isEmpty());
    service().writeNewItem(item, v);

    // The header keeps the plain description in uraian_text and adds the month summary to uraian.
    // It stores the unit as its code "OR", and V1/V2 are sums per position: 2 + 5 = 7 and 3 + 0 =
    // 3. The cleared goods id is stored as NULL.
    EXPECT_EQ(queryRowsText(dm.Con1, QStringLiteral("select sekolah_id,id_anggaran,id_ref_kode,id_ref_tahun_anggaran,"
                                                    "kode_rekening,id_barang,urutan,uraian,uraian_text,volume,satuan,"
                                                    "harga_satuan,jumlah,v1,s1,v2,s2,v3,s4,keterangan,soft_delete,"
                                                    "updater_id from rapbs")),
              QStringLiteral("SekolahAAAAAAAAAAAAAAA|AnggaranAAAAAAAAAAAAAA|9lAmeB1nPW0xY3BhHqUukQ|2023|"
                             "5.1.02.01.01.0024|NULL|001|Bu Guru (123) [B1: 6, B7: 5]|Bu Guru (123)|11|OR|150000|"
                             "1650000|7|Orang|3|Bulan|0|||0|NULL"));
    // Period ids are 80 plus the month number (January 81, July 87). Month rows keep the shown
    // unit text, and January's amount is 6 × 150,000 = 900,000.
    EXPECT_EQ(months(item), QStringLiteral("81|6|Orang|150000|900000|2|3|0|0|Orang|Bulan|0\n"
                                           "87|5|Orang|150000|750000|5|0|0|0|Orang|Bulan|0"));
    EXPECT_EQ(firstValue(dm.Con1, QStringLiteral("select id_rapbs||':'||ptk_id||':'||nama from rapbs_ptk")),
              QStringLiteral("ItemBaruAAAAAAAAAAAAAA:PtkGuruAAAAAAAAAAAAAAA:"));

    // the next number of the same activity and account; other accounts and deleted items start their own count
    EXPECT_EQ(nextUrutan(dm.Con1, v.idAnggaran, Honor, v.ref_rekening), QStringLiteral("002"));
    // A different account under the same activity starts its own count at 001.
    EXPECT_EQ(nextUrutan(dm.Con1, v.idAnggaran, Honor, QStringLiteral("5.1.02.01.01.0025")), QStringLiteral("001"));
    ItemEntryValues second = honorItem();
    second.ptkID.clear();
    service().writeNewItem(QStringLiteral("ItemKeduaAAAAAAAAAAAAA"), second);
    // honorItem was built after the first item was written, so its sequence number is already 002;
    // with no teacher, no second link row is written.
    EXPECT_EQ(second.urutan, QStringLiteral("002"));
    EXPECT_EQ(nextUrutan(dm.Con1, v.idAnggaran, Honor, v.ref_rekening), QStringLiteral("003"));
    exec(dm.Con1, QStringLiteral("update rapbs set soft_delete=1 where id_rapbs='ItemKeduaAAAAAAAAAAAAA'"));
    // A soft-deleted item no longer counts, so the next number falls back to 002.
    EXPECT_EQ(nextUrutan(dm.Con1, v.idAnggaran, Honor, v.ref_rekening), QStringLiteral("002"));
    EXPECT_EQ(firstValue(dm.Con1, QStringLiteral("select count(*) from rapbs_ptk")), QStringLiteral("1"));

    // Loading marks the values as an edit and turns the stored unit code back into "Orang". An
    // unknown id yields no value.
    const std::optional<ItemEntryValues> loaded = service().loadItem(item);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->isEdit);
    EXPECT_EQ(loaded->description, v.description);
    EXPECT_EQ(loaded->satuan, QStringLiteral("Orang"));
    EXPECT_EQ(loaded->s, v.s);
    EXPECT_EQ(loaded->unitPrice, v.unitPrice);
    EXPECT_EQ(loaded->ref_kode, QStringLiteral("07.12.01."));
    EXPECT_EQ(loaded->id_ref_kode, Honor);
    EXPECT_EQ(loaded->urutan, QStringLiteral("001"));
    EXPECT_EQ(loaded->ptkID, Teacher);
    EXPECT_EQ(loaded->descriptionMode, DescriptionMode::TeacherList);
    for (int m = 0; m < 12; ++m) {
        SCOPED_TRACE(m);
        EXPECT_EQ(loaded->months[m].checked, v.months[m].checked);
        if (v.months[m].checked) {
            EXPECT_EQ(loaded->months[m].v, v.months[m].v);
        }
    }
    EXPECT_EQ(itemTotals(*loaded).tempTotal, itemTotals(v).tempTotal);
    EXPECT_FALSE(service().loadItem(QStringLiteral("NoSuchItemAAAAAAAAAAAA")));
}

// On editing, an unchecked month keeps its row with its old unit, price and amount, only flagged
// soft_delete 1. The other rows take the new price 100,000 and unit "Liter", and December (period
// 92) gets a new row.
TEST_F(ItemEntryTest, EditingMarksUncheckedMonthsDeletedAndFollowsTheTeacher)
{
    const QString item = QStringLiteral("ItemBaruAAAAAAAAAAAAAA");
    service().writeNewItem(item, honorItem());
    const QString januaryRow =
        firstValue(dm.Con1, QStringLiteral("select id_rapbs_periode from rapbs_periode where id_periode=81"));

    ItemEntryValues v = *service().loadItem(item);
    v.months[0].checked = false;
    v.months[11].checked = true;
    v.months[11].v = {3, 0, 0, 0};
    v.unitPrice = rp(100000);
    v.satuan = QStringLiteral("Liter");
    v.ptkID.clear();
    service().writeEditedItem(item, v);
    EXPECT_EQ(months(item), QStringLiteral("81|6|Orang|150000|900000|2|3|0|0|Orang|Bulan|1\n"
                                           "87|5|Liter|100000|500000|5|0|0|0|Orang|Bulan|0\n"
                                           "92|3|Liter|100000|300000|3|0|0|0|Orang|Bulan|0"));
    EXPECT_EQ(firstValue(dm.Con1, QStringLiteral("select id_rapbs_periode from rapbs_periode where id_periode=81")),
              januaryRow)
        << "kept, only marked";
    // The header now sums July 5 and December 3 into 8 × 100,000 = 800,000. Editing writes the
    // isUseSisa note, and clearing the teacher deletes the link.
    EXPECT_EQ(queryRowsText(dm.Con1, QStringLiteral("select uraian,volume,satuan,jumlah,v1,keterangan from rapbs")),
              QStringLiteral("Bu Guru (123) [B7: 5, B12: 3]|8|Liter|800000|8|isUseSisa=0"));
    EXPECT_EQ(firstValue(dm.Con1, QStringLiteral("select count(*) from rapbs_ptk")), QStringLiteral("0"));

    // checking January again brings its row back instead of adding one
    v = *service().loadItem(item);
    EXPECT_FALSE(v.months[0].checked);
    v.months[0].checked = true;
    v.months[0].v = {1, 0, 0, 0};
    v.ptkID = QStringLiteral("PtkLainAAAAAAAAAAAAAAA");
    service().writeEditedItem(item, v);
    // Rechecking January reuses its old row id with soft_delete back at 0, and the count stays at
    // one row. A new teacher replaces the link.
    EXPECT_EQ(firstValue(dm.Con1, QStringLiteral("select count(*)||':'||min(soft_delete)||':'||min(id_rapbs_periode) "
                                                 "from rapbs_periode where id_periode=81")),
              QStringLiteral("1:0:") + januaryRow);
    EXPECT_EQ(firstValue(dm.Con1, QStringLiteral("select ptk_id from rapbs_ptk")),
              QStringLiteral("PtkLainAAAAAAAAAAAAAAA"));

    // Editing an item that does not exist throws.
    EXPECT_THROW(service().writeEditedItem(QStringLiteral("NoSuchItemAAAAAAAAAAAA"), v), std::exception);
}

TEST_F(ItemEntryTest, ReleasedRemainderSharesDecembersPeriodWithoutTouchingIt)
{
    // The item is a copy in a shift of an item of the approved row, whose cash book spent every piece of it
    // (January 10, December 5) for 250,000 of its 300,000: "Gunakan Sisa" is offered.
    const QString item = QStringLiteral("ItemSisaAAAAAAAAAAAAAA");
    // The item was written as 10 × 20,000 in January and 5 × 20,000 in December, 300,000 in all.
    // makeShiftCopy moves it to the shift and books 200,000 for 10 pieces and 50,000 for 5 on its
    // predecessor.
    const QString shift = QStringLiteral("AnggaranGeserAAAAAAAAA");
    ItemEntryValues v = validItem(); // January 10 × 20,000
    v.months[11].checked = true;
    v.months[11].v = {5, 0, 0, 0}; // December 5 × 20,000
    service().writeNewItem(item, v);
    BudgetRow().id(shift).revision(1).active().insert(dm.Con1);
    makeShiftCopy(dm.Con1, item, shift, {{81, rp(200000), 10}, {92, rp(50000), 5}});

    v = *service().loadItem(item);
    EXPECT_FALSE(v.isUseSisa);
    // What was spent is read through the predecessor: 200,000 + 50,000 = 250,000, and the used
    // volume 15 equals the item's volume.
    EXPECT_EQ(v.tempPenggunaan, rp(250000));
    ASSERT_TRUE(gunakanSisaOffered(v, itemTotals(v)));
    setGunakanSisa(v, true);
    // 300,000 − 250,000 leaves 50,000 to release.
    EXPECT_EQ(v.tempHargaGunakanSisa, rp(50000));
    service().writeEditedItem(item, v);
    // The release is stored as an extra row in December's period: volume 0, V1 −1, price 50,000
    // and amount −50,000. December's own row is untouched.
    EXPECT_EQ(months(item), QStringLiteral("81|10|Buah|20000|200000|10|0|0|0|Buah||0\n"
                                           "92|0|Buah|50000|-50000|-1|0|0|0|Buah||0\n"
                                           "92|5|Buah|20000|100000|5|0|0|0|Buah||0"));
    // The header total becomes 300,000 − 50,000 = 250,000, while the volume stays at 15 and the
    // note records isUseSisa=1.
    EXPECT_EQ(queryRowsText(dm.Con1,
                            QStringLiteral("select jumlah,volume,keterangan from rapbs where id_rapbs='%1'").arg(item)),
              QStringLiteral("250000|15|isUseSisa=1"));

    v = *service().loadItem(item);
    EXPECT_TRUE(v.isUseSisa);
    EXPECT_EQ(v.tempHargaGunakanSisa, rp(50000));
    EXPECT_TRUE(v.months[11].checked);
    // On loading, the V1 −1 row is read as the remainder, not as the December month.
    EXPECT_EQ(v.months[11].v, (std::array<qint64, 4>{5, 0, 0, 0})) << "December is the month row, not the remainder";
    EXPECT_EQ(itemTotals(v).tempTotal, rp(250000));

    // once saved, the released remainder keeps the item as it is: neither a month nor the remainder may go
    const QString before = dumpTables(dm.Con1);
    ItemEntryValues unchecked = v;
    unchecked.months[11].checked = false;
    ItemEntryValues withdrawn = v;
    setGunakanSisa(withdrawn, false);
    for (const auto& [values, text] : {std::pair{unchecked, ItemLockTexts::RemainderReleased},
                                       std::pair{withdrawn, ItemLockTexts::RemainderWithdrawn}}) {
        try {
            service().writeEditedItem(item, values);
            ADD_FAILURE() << "written: " << text.toStdString();
        } catch (const RefusedError& e) {
            EXPECT_EQ(e.refusal().text, text);
        }
        EXPECT_EQ(dumpTables(dm.Con1), before);
    }
}

// Realisation is read from the source row that updater_id points to (A's March row), not from the
// shift's own copy.
TEST_F(ItemEntryTest, RealisationOfAShiftedItemComesFromItsSourceRow)
{
    // The approved row A with an item planned in March; the shift B copies it (updater_id links back), and the
    // cash book spent 8 of 10 on A's March row.
    const QString a = QString::fromLatin1(FixtureBudgetId);
    const QString b = QStringLiteral("AnggaranGeserAAAAAAAAA");
    BudgetRow().id(b).revision(1).active().insert(dm.Con1);
    ItemRow().id(QStringLiteral("ItemLamaAAAAAAAAAAAAAA")).budget(a).volume(10).unit("Buah").insert(dm.Con1);
    ItemRow().id(QStringLiteral("ItemGeserAAAAAAAAAAAAA")).budget(b).volume(10).unit("Buah").insert(dm.Con1);
    exec(dm.Con1, QStringLiteral(
                      "update rapbs set updater_id='ItemLamaAAAAAAAAAAAAAA' where id_rapbs='ItemGeserAAAAAAAAAAAAA'"));
    for (const auto& [period, item] : {std::pair{"PeriodeLamaAAAAAAAAAAA", "ItemLamaAAAAAAAAAAAAAA"},
                                       std::pair{"PeriodeGeserAAAAAAAAAA", "ItemGeserAAAAAAAAAAAAA"}})
        ItemMonthRow()
            .id(QString::fromLatin1(period))
            .item(QString::fromLatin1(item))
            .period(83)
            .volume(10)
            .unit("Buah")
            .unitPrice(rp(50000))
            .total(rp(500000))
            .insert(dm.Con1);
    exec(dm.Con1, QStringLiteral("update rapbs_periode set v1=10,v2=0,v3=0,v4=0"));
    exec(dm.Con1, QStringLiteral("update rapbs_periode set updater_id='PeriodeLamaAAAAAAAAAAA' where "
                                 "id_rapbs_periode='PeriodeGeserAAAAAAAAAA'"));
    // The two live entries on A's March row add up to 250,000 + 150,000 = 400,000.
    LedgerRow()
        .id(QStringLiteral("KasSatuAAAAAAAAAAAAAAA"))
        .budget(a)
        .itemMonth("PeriodeLamaAAAAAAAAAAA")
        .amount(rp(250000))
        .insert(dm.Con1);
    LedgerRow()
        .id(QStringLiteral("KasDuaAAAAAAAAAAAAAAAA"))
        .budget(a)
        .itemMonth("PeriodeLamaAAAAAAAAAAA")
        .amount(rp(150000))
        .insert(dm.Con1);
    // The deleted entry of 90,000 must not count toward the spending.
    LedgerRow()
        .id(QStringLiteral("KasBatalAAAAAAAAAAAAAA"))
        .budget(a)
        .itemMonth("PeriodeLamaAAAAAAAAAAA")
        .amount(rp(90000))
        .deleted()
        .insert(dm.Con1);
    // Every ledger row gets volume 4. Only the two live ones count, so 4 + 4 = 8 pieces are
    // realised.
    exec(dm.Con1, QStringLiteral("update kas_umum set volume=4"));

    ItemEntryValues v = *service().loadItem(QStringLiteral("ItemGeserAAAAAAAAAAAAA"));
    const ItemMonth& march = v.months[2];
    EXPECT_TRUE(march.checked);
    EXPECT_EQ(march.pakaiVol, 8);
    EXPECT_EQ(march.pakaiJum, rp(400000));
    // What is left is 10 − 8 = 2 pieces and 500,000 − 400,000 = 100,000.
    EXPECT_EQ(march.sisaVol, 2);
    EXPECT_EQ(march.sisaJum, rp(100000));
    EXPECT_TRUE(march.panelEnabled);
    EXPECT_FALSE(march.highlighted);
    EXPECT_EQ(v.tempPenggunaan, rp(400000));
    EXPECT_EQ(v.tempVolPenggunaan, 8);
    EXPECT_EQ(v.idRevisi, 1);
    EXPECT_FALSE(v.isRevisi);
    // Because the shift has revision 1 and is not a revision, the loaded values keep the price
    // field disabled.
    EXPECT_FALSE(v.priceEnabled) << "a shifted budget keeps the unit price";
    EXPECT_FALSE(v.isReEdit);

    // Lowering March to 7 goes under the 8 realised, so checkMonth for month 3 gives exactly the
    // volume message.
    v.months[2].v = {7, 0, 0, 0};
    ASSERT_EQ(checkMonth(v, 3).size(), 1);
    EXPECT_EQ(checkMonth(v, 3)[0].text,
              QStringLiteral("Sudah melakukan realisasi volume Maret tidak dapat kurang dari :8"));

    // a changed month row differs from its source; a fully realised month is locked
    exec(dm.Con1,
         QStringLiteral("update rapbs_periode set volume=8, v1=8 where id_rapbs_periode='PeriodeGeserAAAAAAAAAA'"));
    v = *service().loadItem(QStringLiteral("ItemGeserAAAAAAAAAAAAA"));
    EXPECT_TRUE(v.isReEdit);
    EXPECT_EQ(v.months[2].sisaVol, 0);
    EXPECT_FALSE(v.months[2].panelEnabled);
    EXPECT_TRUE(v.months[2].highlighted);
}

// A temporary trigger aborts any insert of a July row (period 87), so a write fails after its
// first month row.
TEST_F(ItemEntryTest, FailureMidwayLeavesTheTablesAsTheyWere)
{
    service().writeNewItem(QStringLiteral("ItemAdaAAAAAAAAAAAAAAA"), honorItem());
    const QString before = dumpItems(dm.Con1);
    dm.Con1.exec(QStringLiteral("create temp trigger fail_july before insert on rapbs_periode when new.id_periode = 87 "
                                "begin select raise(abort, 'x'); end"));

    // A new item write that fails leaves the tables exactly as before and leaves no transaction
    // open.
    EXPECT_THROW(service().writeNewItem(QStringLiteral("ItemGagalAAAAAAAAAAAAA"), honorItem()), std::exception);
    EXPECT_EQ(dumpItems(dm.Con1), before);
    EXPECT_FALSE(dm.Con1.inTransaction());

    // editing: January is rewritten before the new July row fails, inside the caller's transaction
    ItemEntryValues v = *service().loadItem(QStringLiteral("ItemAdaAAAAAAAAAAAAAAA"));
    v.months[6].checked = false;
    service().writeEditedItem(QStringLiteral("ItemAdaAAAAAAAAAAAAAAA"), v);
    // July's soft-deleted row is removed, so checking July again must insert a new row, which the
    // trigger aborts.
    exec(dm.Con1, QStringLiteral("delete from rapbs_periode where id_periode=87"));
    const QString edited = dumpItems(dm.Con1);
    v.months[6].checked = true;
    v.months[0].v = {9, 0, 0, 0};
    v.ptkID.clear();
    // When the caller has already begun a transaction, the failed edit throws and the transaction
    // stays open. Its partial changes, including January's new volume of 9, are gone from the
    // tables.
    dm.Con1.begin();
    EXPECT_THROW(service().writeEditedItem(QStringLiteral("ItemAdaAAAAAAAAAAAAAAA"), v), std::exception);
    EXPECT_TRUE(dm.Con1.inTransaction()) << "the caller's transaction stays the caller's";
    EXPECT_EQ(dumpItems(dm.Con1), edited);
    dm.Con1.rollback();
}

// activityChoices lists only level-3 activities of form 77 whose flag matches the fund source. The
// program and sub rows carry every flag yet never appear.
TEST_F(ItemEntryTest, PickListsFollowTheFundSourceAndTheAccount)
{
    // three levels of activities of an unused form of education, each flag on one activity
    const char* rows[][8] = {
        // id, code, parent, text, pusat, prop, kab, komite
        {"KodeProgAAAAAAAAAAAAAA", "90.", "", "Program", "1", "1", "1", "1"},
        {"KodeSubAAAAAAAAAAAAAAA", "90.01.", "KodeProgAAAAAAAAAAAAAA", "Sub", "1", "1", "1", "1"},
        {"KodePusatAAAAAAAAAAAAA", "90.01.02.", "KodeSubAAAAAAAAAAAAAAA", "Pusat", "1", "0", "0", "0"},
        {"KodeKabAAAAAAAAAAAAAAA", "90.01.01.", "KodeSubAAAAAAAAAAAAAAA", "Kab", "0", "0", "1", "0"},
        {"KodeKinerjaAAAAAAAAAAA", "90.01.03.", "KodeSubAAAAAAAAAAAAAAA", "Kinerja", "0", "0", "0", "1"},
        {"KodeBukanKinerjaAAAAAA", "90.01.04.", "KodeSubAAAAAAAAAAAAAAA", "Bukan", "0", "1", "0", "0"},
    };
    // min(++level, 3) gives the levels 1, 2, then 3 for the remaining rows.
    int level = 0;
    for (const auto& r : rows)
        execTyped(dm.Con1,
                  QStringLiteral(
                      "insert into ref_kode (id_ref_kode,id_kode,parent_kode,uraian_kode,is_bos_pusat,"
                      "is_bos_prop,is_bos_kab,is_komite,is_lainnnya,id_level_kode,bentuk_pendidikan_id,"
                      "create_date,last_update) values (?1,?2,?3,?4,?5,?6,?7,?8,0,?9,77,'2023-01-01','2023-01-01')"),
                  {QString::fromLatin1(r[0]), QString::fromLatin1(r[1]), QString::fromLatin1(r[2]),
                   QString::fromLatin1(r[3]), QString::fromLatin1(r[4]).toInt(), QString::fromLatin1(r[5]).toInt(),
                   QString::fromLatin1(r[6]).toInt(), QString::fromLatin1(r[7]).toInt(), std::min(++level, 3)});
    auto codes = [&](int source, int year, int p) {
        QStringList list;
        for (const ActivityChoice& c : activityChoices(dm.Con1, 77, source, year, p))
            list << c.kode;
        return list.join(QLatin1Char(' '));
    };
    // In 2023 with jenis_kinerja 1, source 1 takes the pusat flag, 3 the kab flag, 12 and 35 the
    // komite flag, and 11 the prop flag. Source 35 in 2022 takes the pusat list.
    EXPECT_EQ(codes(1, 2023, 1), QStringLiteral("90.01.02."));
    EXPECT_EQ(codes(3, 2023, 1), QStringLiteral("90.01.01."));
    EXPECT_EQ(codes(12, 2023, 1), QStringLiteral("90.01.03."));
    EXPECT_EQ(codes(35, 2023, 1), QStringLiteral("90.01.03."));
    EXPECT_EQ(codes(35, 2022, 1), QStringLiteral("90.01.02.")) << "before 2023 Kinerja took the BOS Reguler list";
    // With jenis_kinerja 0, source 12 lists the kab, pusat and prop activities in code order,
    // leaving out the komite-only one.
    EXPECT_EQ(codes(12, 2023, 0), QStringLiteral("90.01.01. 90.01.02. 90.01.04.")) << "jenis_kinerja 0";
    EXPECT_EQ(codes(11, 2023, 1), QStringLiteral("90.01.04."));
    // The edit text joins the code and its ancestors' texts with " | ".
    EXPECT_EQ(activityChoices(dm.Con1, 77, 1, 2023, 1).value(0).editText(),
              QStringLiteral("90.01.02. | Program | Sub | Pusat"));
    EXPECT_EQ(jenisKinerja(dm.Con1), 1);

    const QString goodsAccount = QStringLiteral("5.1.02.99.99.9999");
    execTyped(dm.Con1,
              QStringLiteral("insert into ref_acuan_barang (id_barang,kode_rekening,nama_barang,satuan,"
                             "harga_barang,batas_bawah,batas_atas,create_date,last_update) values "
                             "('BarangUjiAAAA',?1,'Spidol','buah',12000.5,10000,50000,'2023-01-01','2023-01-01')"),
              {goodsAccount});
    const QList<GoodsChoice> goods = goodsChoices(dm.Con1, goodsAccount);
    ASSERT_EQ(goods.size(), 1);
    // The stored price 12000.5 reads as raw 120005000 on the four-decimal grid.
    EXPECT_EQ(goods[0].hargaBarang, Money::fromRaw(120005000));
    EXPECT_EQ(goods[0].batasAtas, rp(50000));
    EXPECT_EQ(goodsCountOfAccount(dm.Con1, goodsAccount), 1);
    EXPECT_EQ(goodsCountOfAccount(dm.Con1, QStringLiteral("5.2.99.99")), 0);
    EXPECT_TRUE(goodsChoices(dm.Con1, QStringLiteral("5.2.99.99")).isEmpty());

    execTyped(
        dm.Con1, QStringLiteral("insert into ptk values (?1,?2,2023,?3,?4,3,2,?5,?6,0,0,'2023-01-01','2023-01-01',?7)"),
        {session.schoolId, Teacher, QStringLiteral("Bu Guru"), QStringLiteral("P"), QStringLiteral("123"), 10, 0});
    execTyped(dm.Con1,
              QStringLiteral("insert into ptk values (?1,?2,2023,?3,?4,1,0,NULL,?5,0,0,'2023-01-01','2023-01-01',?6)"),
              {session.schoolId, QStringLiteral("PtkTuAAAAAAAAAAAAAAAAA"), QStringLiteral("Pak Tu"),
               QStringLiteral("L"), 21, 0});
    // Only the first inserted person is listed for trGuru. "P" is shown as "Perempuan" and "L" as
    // "Laki-Laki", and trNone lists no one.
    const QList<TeacherChoice> teachers = teacherChoices(dm.Con1, TTypeRekGTK::trGuru);
    ASSERT_EQ(teachers.size(), 1);
    EXPECT_EQ(teachers[0].jenisKelamin, QStringLiteral("Perempuan"));
    EXPECT_EQ(teacherDescription(teachers[0].nama, teachers[0].nuptk), QStringLiteral("Bu Guru (123)"));
    EXPECT_EQ(teacherChoices(dm.Con1, TTypeRekGTK::trTenagaAdm).value(0).jenisKelamin, QStringLiteral("Laki-Laki"));
    EXPECT_TRUE(teacherChoices(dm.Con1, TTypeRekGTK::trNone).isEmpty());
    EXPECT_FALSE(accountChoices(dm.Con1).isEmpty());
}

TEST_F(ItemEntryTest, EditTextsOfAReferencedActivityAndAccount)
{
    const char* rows[][4] = {
        {"KodeProgAAAAAAAAAAAAAA", "90.", "", "Program"},
        {"KodeSubAAAAAAAAAAAAAAA", "90.01.", "KodeProgAAAAAAAAAAAAAA", "Sub"},
        {"KodeKegAAAAAAAAAAAAAAA", "90.01.02.", "KodeSubAAAAAAAAAAAAAAA", "Kegiatan"},
    };
    for (const auto& r : rows)
        execTyped(
            dm.Con1,
            QStringLiteral("insert into ref_kode (id_ref_kode,id_kode,parent_kode,uraian_kode,is_bos_pusat,is_bos_prop,"
                           "is_bos_kab,is_komite,is_lainnnya,id_level_kode,bentuk_pendidikan_id,create_date,"
                           "last_update) values (?1,?2,?3,?4,1,1,1,1,1,1,77,'2023-01-01','2023-01-01')"),
            {QString::fromLatin1(r[0]), QString::fromLatin1(r[1]), QString::fromLatin1(r[2]),
             QString::fromLatin1(r[3])});
    // A known activity id joins the code and its ancestors' texts with " - ". An unknown id gives
    // back the code passed in.
    EXPECT_EQ(activityEditText(dm.Con1, QStringLiteral("KodeKegAAAAAAAAAAAAAAA"), QStringLiteral("90.01.02.")),
              QStringLiteral("90.01.02. - Program - Sub - Kegiatan"));
    EXPECT_EQ(activityEditText(dm.Con1, QStringLiteral("KodeHilangAAAAAAAAAAAA"), QStringLiteral("90.01.09.")),
              QStringLiteral("90.01.09."));

    const AccountChoice account = accountChoices(dm.Con1).value(0);
    ASSERT_FALSE(account.kodeRekening.isEmpty());
    EXPECT_EQ(accountEditText(dm.Con1, account.kodeRekening),
              account.kodeRekening + QStringLiteral(" - ") + account.uraian);
    // Once its expired_date is set to a past date, the account's edit text is the code alone.
    execTyped(dm.Con1, QStringLiteral("update ref_rekening set expired_date='2022-01-01' where kode_rekening=?1"),
              {account.kodeRekening});
    EXPECT_EQ(accountEditText(dm.Con1, account.kodeRekening), account.kodeRekening) << "an expired account";
}
