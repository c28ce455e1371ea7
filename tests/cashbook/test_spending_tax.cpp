/*
 * Checks the spending-tax rules with table-driven cases. taxKindFromFlags turns an account's flag
 * set into a TTaxKind. taxAmounts derives the VAT (ppn) and income tax (pph) from kind, Kenanga
 * choice, amount, date, NPWP and rate, and taxLayout says which fields, labels and choices are
 * shown. taxPairs takes already computed amounts, so its test runs taxAmounts first and copies the
 * results into the pair input. The local flags() and describe() helpers turn compact strings into
 * inputs and results into text, so that each case fits on one row.
 */
#include "MoneyTestSupport.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "cashbook/SpendingTax.h"
#include "db/Statement.h"
#include "db/TDM.h"

#include <QStringList>

namespace {

// The first date on which the cases expect the 11% VAT rate; OldVat, the day before, still gets
// 10%.
const QDate NewVat(2022, 4, 1);
const QDate OldVat(2022, 3, 31);

// "ppn pph23 rent": the flags of an account.
AccountTaxFlags flags(const char* words)
{
    AccountTaxFlags f;
    // Parts are split on spaces with empty parts skipped, so extra spaces are harmless. Each known
    // word switches its flag on with |=, and unknown words are ignored, so an empty string gives
    // default flags (spNone in the kind test).
    for (const QString& w : QString::fromLatin1(words).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        f.isPpn |= w == QLatin1String("ppn");
        f.isPph21 |= w == QLatin1String("pph21");
        f.isPph23 |= w == QLatin1String("pph23");
        f.isPph4 |= w == QLatin1String("pph4");
        f.isSspd |= w == QLatin1String("sspd");
        f.isHonor |= w == QLatin1String("honor");
        f.isBuku |= w == QLatin1String("buku");
        // "rent" is not a flag of its own: it sets validasiType to "1", the same value the
        // database test stores for its rent account.
        if (w == QLatin1String("rent"))
            f.validasiType = QStringLiteral("1");
    }
    return f;
}

TEST(SpendingTaxTest, KindFollowsTheLastMatchingFlagRule)
{
    const struct
    {
        const char* flags;
        TTaxKind kind;
    } cases[] = {
        {"", spNone},
        {"ppn", spBarang},
        {"ppn pph23 rent", spSewa},
        {"ppn pph23", spJasa},
        {"ppn pph4", spKons},
        {"ppn pph4 pph23", spKons},
        {"ppn pph21", spPeg},
        {"ppn sspd", spSSPD},
        {"sspd pph23", spSSPD}, // regional tax is never "services without VAT"
        {"pph21 honor", spHonor},
        {"ppn buku", spBuku},
        {"pph23", spJasaMurni},
        {"pph23 rent", spSewaMurni},
        {"pph23 honor", spJasaMurni},
        {"pph4", spNone}, // final tax without VAT is not construction
    };
    // The rows pin precedence among overlapping flags: adding pph23 to "ppn pph4" still gives
    // spKons, sspd outranks pph23, and honor yields spHonor only together with pph21, while "pph23
    // honor" gives spJasaMurni.
    for (const auto& c : cases)
        EXPECT_EQ(taxKindFromFlags(flags(c.flags)), c.kind) << c.flags;
}

TEST(SpendingTaxTest, AmountsByTypeDateNpwpAndKenanga)
{
    const struct
    {
        TTaxKind kind;
        bool kenanga;
        std::int64_t amount;
        QDate date;
        bool npwp;
        // Rate in hundredths of a percent, as the cases show: 300 gives 3% of 3000000 = 90000 and
        // 500 gives 5% of 1000000 = 50000; an empty rate gives staff the 15% default.
        std::optional<int> rate;
        const char* ppn; // "-": no VAT field
        const char* pph;
    } cases[] = {
        {spBarang, false, 2000000, NewVat, true, {}, "0", "0"},
        {spBarang, false, 2220000, NewVat, true, {}, "220000", "30000"},
        {spBarang, false, 2200000, OldVat, true, {}, "200000", "30000"},
        {spBarang, false, 2220000, NewVat, false, {}, "220000", "60000"},
        {spBarang, false, 2000001, NewVat, true, {}, "198198", "27027"}, // both rounded down
        {spJasa, false, 1500000, NewVat, true, {}, "0", "30000"},
        {spJasa, false, 1500000, NewVat, false, {}, "0", "60000"},
        {spJasa, false, 3330000, NewVat, true, {}, "330000", "66600"},
        {spSewa, false, 3300000, OldVat, true, {}, "300000", "66000"},
        {spJasa, false, 1234567, NewVat, true, {}, "0", "24691.34"}, // not rounded: the rules floor only VAT shares
        {spKons, false, 3000000, NewVat, true, 300, "297297", "90000"},
        {spPeg, false, 1000000, NewVat, true, 500, "-", "50000"},
        {spPeg, false, 1000000, NewVat, false, {}, "-", "150000"}, // no NPWP choice for staff
        {spHonor, false, 1000000, NewVat, false, {}, "-", "60000"},
        {spSSPD, false, 1000000, NewVat, true, {}, "100000", "20000"},
        {spJasaMurni, false, 1000000, NewVat, false, {}, "-", "40000"},
        {spSewaMurni, false, 1000000, NewVat, true, {}, "-", "20000"},
        {spBuku, false, 5000000, NewVat, true, {}, "-", "-"},
        {spJasa, true, 1110000, OldVat, true, {}, "110000", "0"}, // Kenanga is 11 % at any date and amount
        {spSSPD, true, 1000005, NewVat, true, {}, "100000", "0"}, // Kenanga on a regional-tax account: 10 %
        {spBarang, true, 2220000, NewVat, true, {}, "220000", "30000"},
    };
    // VAT is taken out of a VAT-inclusive total and floored: 2220000 gives 2220000*11/111 = 220000
    // and 2000001 gives 198198. Goods PPh is 1.5% of the remainder (2000000 gives 30000) and
    // doubles without NPWP. Services take 2% of the gross (3330000 gives 66600), and SSPD is 10%
    // of the amount itself (1000000 gives 100000).
    for (const auto& c : cases) {
        TaxInput in;
        in.accountKind = c.kind;
        in.kenanga = c.kenanga;
        in.amount = rp(c.amount);
        in.date = c.date;
        in.npwp = c.npwp;
        in.rate = c.rate;
        // Goods at 2000000 get neither tax, and services at 1500000 get no VAT but keep their 2%
        // PPh. Kenanga rows keep the VAT and zero the PPh, except goods, whose amounts match the
        // plain row.
        const TaxAmounts t = taxAmounts(in);
        EXPECT_EQ(optionalText(t.ppn), QString::fromLatin1(c.ppn)) << c.kind << " " << c.amount;
        EXPECT_EQ(optionalText(t.pph), QString::fromLatin1(c.pph)) << c.kind << " " << c.amount;
    }
}

// "PPn 11%|PPh Pasal 22 1.5%(hidden) npwp kenanga": the fields shown and the choices offered.
QString describe(const TaxLayout& l)
{
    QStringList words;
    words << (l.ppn.shown ? l.ppn.label : QStringLiteral("-"));
    // A hidden PPh still prints its label with "(hidden)" attached, so the test sees the rate the
    // hidden field carries; only an empty hidden label prints "-".
    words << (l.pph.shown ? l.pph.label : l.pph.label.isEmpty() ? QStringLiteral("-") : l.pph.label + "(hidden)");
    QString text = words.join(QLatin1Char('|'));
    if (l.npwpShown)
        text += QStringLiteral(" npwp");
    if (l.kenangaShown)
        text += QStringLiteral(" kenanga");
    if (l.percentChoiceShown)
        text += QStringLiteral(" percent");
    if (l.gradeChoiceShown)
        text += QStringLiteral(" grade");
    if (l.pphEditable)
        text += QStringLiteral(" editable");
    return text;
}

TEST(SpendingTaxTest, LayoutLabelsByTypeDateAndNpwp)
{
    const struct
    {
        TTaxKind kind;
        bool kenanga;
        QDate date;
        bool npwp;
        std::optional<int> rate;
        // Labels follow the same rates as the amounts: goods without NPWP show 3% instead of 1.5%,
        // services 4% instead of 2%, and staff rate 0 shows 0% rather than the 15% default.
        const char* layout;
    } cases[] = {
        {spBarang, false, NewVat, true, {}, "PPn 11%|PPh Pasal 22 1.5%(hidden) npwp kenanga"},
        {spBarang, false, OldVat, false, {}, "PPn 10%|PPh Pasal 22 3%(hidden) npwp kenanga"},
        {spSSPD, true, NewVat, true, {}, "SSPD 10%|PPh Pasal 22 1.5%(hidden) npwp kenanga"},
        {spJasa, false, NewVat, false, {}, "PPN|PPh Pasal 23 4% npwp kenanga"},
        {spSewa, false, NewVat, true, {}, "PPN|PPh Pasal 23 2% npwp kenanga"},
        {spKons, false, NewVat, false, 300, "PPN|PPh Pasal 4 3% percent"},
        {spPeg, false, NewVat, true, {}, "-|PPh Pasal 21 15% grade"},
        {spPeg, false, NewVat, true, 0, "-|PPh Pasal 21 0% grade"},
        {spHonor, false, NewVat, false, {}, "-|PPh Pasal 21 6% npwp editable"},
        {spSSPD, false, NewVat, true, {}, "SSPD 10%|PPh Pasal 23 2% npwp kenanga"},
        {spJasaMurni, false, NewVat, true, {}, "-|PPh Pasal 23 2% npwp kenanga"},
        {spNone, false, NewVat, true, {}, "PPN|PPh(hidden) kenanga"},
        {spBuku, false, NewVat, true, {}, "PPN|PPh(hidden) kenanga"},
    };
    for (const auto& c : cases) {
        TaxInput in;
        in.accountKind = c.kind;
        in.kenanga = c.kenanga;
        in.date = c.date;
        in.npwp = c.npwp;
        in.rate = c.rate;
        EXPECT_EQ(describe(taxLayout(in)), QString::fromLatin1(c.layout)) << c.kind;
    }
}

// "is_ppn 220000 Terima PPn Beli ATK/Setor PPn Beli ATK note; ...": the pairs in writing order.
QString describe(const QList<TaxPair>& pairs)
{
    QStringList items;
    // Without a note, %5 is filled with an empty string, so a note shows only as a trailing "
    // note".
    for (const TaxPair& p : pairs)
        items << QStringLiteral("%1 %2 %3/%4%5")
                     .arg(p.flagColumn, p.amount.toPlainText(), p.receiptUraian, p.paymentUraian,
                          p.carriesNote ? QStringLiteral(" note") : QString());
    return items.join(QStringLiteral("; "));
}

TEST(SpendingTaxTest, PairsAnEntryWrites)
{
    const struct
    {
        TTaxKind kind;
        bool kenanga;
        std::int64_t amount;
        bool npwp;
        std::optional<int> rate;
        bool usesTax;
        // Pairs appear only for non-zero amounts, and none appear when usesTax is false. Goods at
        // 2000000 have zero VAT, and the hidden 30000 goods PPh forms no pair, while the honor and
        // book rows yield none at all. In these rows, the note is carried only by a VAT or SSPD
        // pair that stands alone.
        const char* pairs;
    } cases[] = {
        {spBarang, false, 2000000, true, {}, true, ""},
        {spBarang, false, 2220000, true, {}, true, "is_ppn 220000 Terima PPn X/Setor PPn X note"},
        {spBarang, false, 2220000, true, {}, false, ""},
        {spSSPD, true, 1000000, true, {}, true, "is_sspd 100000 Terima SSPD X/Setor SSPD X note"},
        {spJasa, false, 1500000, true, {}, true, "is_pph_23 30000 Terima PPh 23 2% X/Setor PPh 23 2% X"},
        {spJasa,
         false,
         3330000,
         true,
         {},
         true,
         "is_ppn 330000 Terima PPn X/Setor PPn X; is_pph_23 66600 Terima PPh 23 2% X/Setor PPh 23 2% X"},
        {spKons, false, 3000000, true, 300, true,
         "is_ppn 297297 Terima PPn X/Setor PPn X; is_pph_4 90000 Terima PPh 24 3% X/Setor PPh 24 3% X"},
        {spPeg, false, 1000000, true, {}, true, "is_pph_21 150000 Terima PPh 21 15% X/Setor PPh 21 15% X"},
        {spSSPD,
         false,
         1000000,
         true,
         {},
         true,
         "is_sspd 100000 Terima SSPD X/Setor SSPD X; is_pph_23 20000 Terima PPh 23 2% X/Setor PPh 23 2% X"},
        {spJasaMurni, false, 1000000, false, {}, true, "is_pph_23 40000 Terima PPh 23 4% X/Setor PPh 23 4% X"},
        {spSewaMurni, false, 1000000, true, {}, true, "is_pph_23 20000 Terima PPh 23 2% X/Setor PPh 23 2% X"},
        {spHonor, false, 1000000, true, {}, true, ""},
        {spBuku, false, 5000000, true, {}, true, ""},
    };
    for (const auto& c : cases) {
        TaxPairInput in;
        in.tax.accountKind = c.kind;
        in.tax.kenanga = c.kenanga;
        in.tax.amount = rp(c.amount);
        in.tax.date = NewVat;
        in.tax.npwp = c.npwp;
        in.tax.rate = c.rate;
        in.usesTax = c.usesTax;
        const TaxAmounts t = taxAmounts(in.tax);
        // value_or turns an absent field into zero Money, which produces no pair, as the staff
        // row's missing VAT shows.
        in.ppn = t.ppn.value_or(Money());
        in.pph = t.pph.value_or(Money());
        in.lineText = QStringLiteral("X");
        const QList<TaxPair> pairs = taxPairs(in);
        EXPECT_EQ(describe(pairs), QString::fromLatin1(c.pairs)) << c.kind << " " << c.amount;
        // Plain entries use codes 10/11; setting silpa on the same input below switches each pair
        // to 30/31.
        for (const TaxPair& p : pairs)
            EXPECT_EQ(std::pair(p.receiptCode, p.paymentCode), std::pair(10, 11));
        in.silpa = true;
        for (const TaxPair& p : taxPairs(in))
            EXPECT_EQ(std::pair(p.receiptCode, p.paymentCode), std::pair(30, 31));
    }
}

TEST(SpendingTaxTest, OkAsksAboutAZeroOrTooLargeVat)
{
    TaxInput goods;
    goods.accountKind = spBarang;
    goods.amount = rp(2220000);
    goods.date = NewVat;
    // The layout is built at the new-VAT date and reused for every row below, so the maximum-check
    // cases vary only the date passed to ppnMaximumQuestion.
    const TaxLayout layout = taxLayout(goods);

    // A zero VAT on a layout with a VAT field triggers the warning, and one rupiah is enough to
    // suppress it. The staff layout, with neither a VAT field nor a Kenanga choice, does not ask.
    const TaxQuestion zero = zeroPpnQuestion(layout, Money());
    EXPECT_EQ(zero.text, QStringLiteral("Apakah anda akan melanjutkan tanpa nilai pajak ?"));
    EXPECT_EQ(zero.caption, QStringLiteral("Warning Pajak"));
    EXPECT_FALSE(zeroPpnQuestion(layout, rp(1)).asked());
    TaxInput staff = goods;
    staff.accountKind = spPeg;
    EXPECT_FALSE(zeroPpnQuestion(taxLayout(staff), Money()).asked()); // no VAT field, no Kenanga choice

    const struct
    {
        QDate date;
        bool bank;
        std::int64_t ppn;
        const char* text;
    } cases[] = {
        {NewVat, true, 220000, ""},
        {NewVat, true, 220001,
         "Input nilai pajak tidak dapat melebihi batas maksimal (11% dari total Belanja)\nApakah akan dilanjutkan"},
        {OldVat, true, 201819,
         "Input nilai pajak tidak dapat melebihi batas maksimal (10% dari total Belanja)\nApakah akan dilanjutkan"},
        {OldVat, true, 201818, ""},
        {NewVat, false, 300000, ""}, // cash entries are not checked
    };
    for (const auto& c : cases) {
        // The limit is the floored VAT share of the total. At the new date, 2220000*11/111 =
        // 220000 passes and 220001 asks. At the old date, 2220000*10/110 = 201818.18, so 201818
        // passes and 201819 asks. Cash entries (bank false) are not checked, even at 300000.
        const TaxQuestion q = ppnMaximumQuestion(layout, c.bank, rp(2220000), c.date, rp(c.ppn));
        EXPECT_EQ(q.text, QString::fromLatin1(c.text)) << c.ppn;
        if (q.asked()) {
            EXPECT_EQ(q.title, QStringLiteral("Nilai Pajak Tidak Sesuai"));
        }
    }
}

class AccountTaxFlagsTest : public TolipTest
{
};

TEST_F(AccountTaxFlagsTest, ReadsFlagsWithNullsAsZero)
{
    TDM dm;
    // The account row below is added to a newly made school-year file in the fixture's scratch
    // area.
    dm.openCon1(makeSchoolYearFile(scratch("y"), 2023));
    // Only is_pph23 is 1 and the other tax flags are null, with validasi_type bound to "1", so the
    // row reads as a rent account with pph23 and nothing else.
    Statement ins(dm.Con1, QStringLiteral("insert into ref_rekening (kode_rekening,rekening,validasi_type,is_ppn,"
                                          "is_pph21,is_pph22,is_pph23,is_pph4,is_sspd,is_honor,is_buku,create_date,"
                                          "last_update) values (?1,'Sewa',?2,null,null,null,1,null,null,null,null,"
                                          "'2023-01-01','2023-01-01')"));
    ins.bind(1, QStringLiteral("9.9.01")).bind(2, QStringLiteral("1")).execute();

    const std::optional<AccountTaxFlags> rent = readAccountTaxFlags(dm.Con1, QStringLiteral("9.9.01"));
    ASSERT_TRUE(rent.has_value());
    // Nulls read as false, leaving pph23 plus rent, which maps to spSewaMurni as in the kind
    // table.
    EXPECT_EQ(taxKindFromFlags(*rent), spSewaMurni);
    // A code containing quotes and an or-clause is matched as a literal value, finds no row, and
    // yields an empty optional instead of the row above.
    EXPECT_FALSE(readAccountTaxFlags(dm.Con1, QStringLiteral("9.9.01' or '1'='1")).has_value());
}

} // namespace
