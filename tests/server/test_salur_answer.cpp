/*
 * Checks parseSalur, which turns the server's distribution answer into SalurData: numbers may come
 * as JSON numbers or as text, flags as true or "true", and missing fields keep their defaults.
 * Anything that is not an object of that shape throws TolipError.
 */
#include "core/TolipError.h"
#include "server/SalurAnswer.h"

#include <gtest/gtest.h>

namespace {

TEST(SalurAnswer, ReadsNumbersAsTextOrJsonAndKeepsTheDefaults)
{
    const SalurData d = parseSalur(R"({
        "selesai_laporan_tahun_lalu": "true",
        "silpa": {"total": "9000000", "tanggal": "2023-01-05 00:00:00"},
        "carry_over": 500000,
        "penerimaan": [
            {"total": 150000000.5, "tahap": "1", "tanggal": "2023-02-10",
             "pengurang": {"denda": {"persen": 2.5, "total": "3000000"}, "silpa": 0, "carry_over": null},
             "tidak_terima_dana": "false"},
            {"total": "120000000", "tidak_terima_dana": true}
        ]})");
    EXPECT_TRUE(d.selesaiLaporanTahunLalu);
    EXPECT_EQ(d.silpaTotal, Money::fromRupiah(9000000));
    EXPECT_EQ(d.silpaTanggal, QStringLiteral("2023-01-05"));
    ASSERT_TRUE(d.carryOver.has_value());
    EXPECT_EQ(*d.carryOver, Money::fromRupiah(500000));
    ASSERT_EQ(d.tranches.size(), 2);
    const SalurTranche& t = d.tranches[0];
    EXPECT_EQ(t.total, Money::fromRaw(1500000005000));
    EXPECT_EQ(t.tahap, 1);
    EXPECT_EQ(t.tanggal, QStringLiteral("2023-02-10"));
    EXPECT_EQ(t.dendaPersen, Money::fromRaw(25000));
    EXPECT_EQ(t.dendaTotal, Money::fromRupiah(3000000));
    EXPECT_EQ(t.pengurangSilpa, Money());
    EXPECT_FALSE(t.pengurangCarryOver.has_value());
    EXPECT_FALSE(t.tidakTerimaDana);
    EXPECT_EQ(d.tranches[1].tahap, 1); // missing: the first tranche
    EXPECT_TRUE(d.tranches[1].tidakTerimaDana);
    EXPECT_FALSE(d.tranches[1].dendaPersen.has_value());

    // In an empty object the flag is false, the silpa date falls back to 1901-01-01, there is no
    // carry-over and there are no tranches.
    const SalurData empty = parseSalur("{}");
    EXPECT_FALSE(empty.selesaiLaporanTahunLalu);
    EXPECT_EQ(empty.silpaTanggal, QStringLiteral("1901-01-01"));
    EXPECT_FALSE(empty.carryOver.has_value());
    EXPECT_TRUE(empty.tranches.isEmpty());
}

TEST(SalurAnswer, RefusesWhatIsNotTheAnswer)
{
    // Refused in turn: a top-level array, text that is not JSON, a carry_over that is not a
    // number, a tranche that is not an object, and a tahap that is not a number.
    const char* bodies[] = {"[]", "not json", R"({"carry_over": "banyak"})", R"({"penerimaan": [1]})",
                            R"({"penerimaan": [{"tahap": "satu"}]})"};
    for (const char* body : bodies)
        EXPECT_THROW(parseSalur(body), TolipError) << body;
}

} // namespace
