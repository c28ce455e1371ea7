/*
 * Tests the band report layout: reportFromBands turns band XML and an optional page element into a
 * template, ledgerRows makes a frxDsReport1 data set of kode, uraian and jumlah rows, and
 * layoutReport places the bands on pages as positioned items. The tests read those items back by
 * their joined lines through pageTexts and findText, and check page breaks, stretched rows, page
 * numbers, groups and sums, watermarks, value formats, errors for missing data, clipping and an
 * empty data set. Positions are in millimetres from the page's top left, margins included.
 */
#include "ReportTestSupport.h"

namespace {

// A 100 x 60 mm page with 5 mm margins: a 5 mm column header and a 5 mm page footer leave 40 mm for rows.
const QString SmallPage =
    QStringLiteral(R"(<page width="100" height="60" size="custom" left="5" top="5" right="5" bottom="5"/>)");

// Rows are 6 mm, so six fit in the 40 mm with 4 mm free; kode and uraian stretch with the row,
// uraian also wraps, and the money cell keeps its height.
const QString SmallBands = QStringLiteral(R"(
<band kind="columnHeader" height="5"><text x="0" y="0" w="90" h="5">Uraian</text></band>
<band kind="masterData" dataset="frxDsReport1" height="6">
  <text x="0" y="0" w="20" h="6" stretch="1" borders="all">[frxDsReport1."kode"]</text>
  <text x="20" y="0" w="40" h="6" wrap="1" stretch="1" borders="all">[frxDsReport1."uraian"]</text>
  <text x="60" y="0" w="30" h="6" format="money" align="right">[frxDsReport1."jumlah"]</text>
</band>
<band kind="pageFooter" height="5"><text x="0" y="0" w="90" h="5">Halaman [Page#] dari [TotalPages#]</text></band>
)");

// Returns the first text item on the given page whose lines, joined with spaces, equal the text,
// or nullptr; wrapped text is matched as the whole string it came from.
const ReportItem* findText(const ReportDocument& doc, int page, const QString& text)
{
    for (const ReportItem& item : doc.pages.at(page).items) {
        if (item.kind == ReportItem::Kind::Text && item.lines.join(QLatin1Char(' ')) == text)
            return &item;
    }
    return nullptr;
}

} // namespace

// A row whose wrapped text no longer fits moves whole to the next page, and every stretching cell of the row
// takes the row's height so that the borders line up.
TEST(ReportLayout, StretchedRowMovesWholeToTheNextPage)
{
    // Five short rows use 30 of the 40 mm; the expected three or more wrapped lines make the sixth
    // row taller than the 10 mm left, so it must move to page two together with its code cell.
    const QString longText = QStringLiteral("Pembelian alat tulis kantor untuk kegiatan ujian akhir semester "
                                            "ganjil kelas tujuh sampai sembilan");
    std::vector<std::tuple<QString, QString, qint64>> rows;
    for (int i = 1; i <= 5; ++i)
        rows.emplace_back(QStringLiteral("K%1").arg(i), QStringLiteral("Baris %1").arg(i), 1000 * i);
    rows.emplace_back(QStringLiteral("K6"), longText, 6000);
    const ReportDocument doc = layoutReport(reportFromBands(SmallBands, SmallPage), ledgerRows(rows));

    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_TRUE(findText(doc, 0, QStringLiteral("K5")));
    EXPECT_FALSE(findText(doc, 0, QStringLiteral("K6")));
    const ReportItem* code = findText(doc, 1, QStringLiteral("K6"));
    const ReportItem* text = findText(doc, 1, longText);
    ASSERT_TRUE(code && text);
    EXPECT_GE(text->lines.size(), 3);
    // 10 mm is the 5 mm top margin plus the 5 mm column header.
    EXPECT_DOUBLE_EQ(text->rect.top(), 10.0); // right below the column header
    EXPECT_GT(text->rect.height(), 6.0);
    EXPECT_GE(text->rect.height(), text->lines.size() * text->lineHeight);
    // The code cell stretches to the wrapped text's height so the row's borders meet.
    EXPECT_DOUBLE_EQ(code->rect.height(), text->rect.height());
    // the money cell does not stretch
    EXPECT_DOUBLE_EQ(findText(doc, 1, QStringLiteral("6.000"))->rect.height(), 6.0);
    // Wrapping must not produce empty lines.
    for (const QString& line : text->lines)
        EXPECT_FALSE(line.isEmpty());
}

TEST(ReportLayout, PageNumbersCountEveryPage)
{
    std::vector<std::tuple<QString, QString, qint64>> rows;
    for (int i = 1; i <= 14; ++i) // six rows a page: three pages
        rows.emplace_back(QStringLiteral("K%1").arg(i), QStringLiteral("Baris"), i);
    const ReportDocument doc = layoutReport(reportFromBands(SmallBands, SmallPage), ledgerRows(rows));
    ASSERT_EQ(doc.pageCount(), 3);
    for (int p = 0; p < 3; ++p) {
        // Every footer, the first included, must read the final total of 3 pages.
        const ReportItem* footer = findText(doc, p, QStringLiteral("Halaman %1 dari 3").arg(p + 1));
        ASSERT_TRUE(footer) << pageTexts(doc, p).join(QLatin1Char('|')).toStdString();
        // 50 mm is the 60 mm page less the 5 mm bottom margin and the 5 mm footer.
        EXPECT_DOUBLE_EQ(footer->rect.top(), 50.0);              // at the bottom of the printable area
        EXPECT_TRUE(findText(doc, p, QStringLiteral("Uraian"))); // the column header on every page
    }
}

TEST(ReportLayout, GroupsPrintHeadersFootersAndSums)
{
    const ReportTemplate t = reportFromBands(QStringLiteral(R"(
<band kind="reportTitle" height="10"><text x="0" y="0" w="190" h="10">BUKU KAS [tahun]</text></band>
<band kind="groupHeader" dataset="frxDsReport1" condition="frxDsReport1.&quot;kode&quot;" height="6">
  <text x="0" y="0" w="190" h="6">Kode [frxDsReport1."kode"]</text></band>
<band kind="masterData" dataset="frxDsReport1" height="6">
  <text x="0" y="0" w="100" h="6">[frxDsReport1."uraian"]</text>
  <text x="100" y="0" w="90" h="6" format="money">[frxDsReport1."jumlah"]</text></band>
<band kind="groupFooter" dataset="frxDsReport1" height="6">
  <text x="0" y="0" w="190" h="6" format="money">Jumlah [frxDsReport1."kode"]: [SUM(frxDsReport1."jumlah")] ([COUNT(frxDsReport1)] baris)</text></band>
<band kind="summary" height="6">
  <text x="0" y="0" w="190" h="6" format="money">Total [SUM(frxDsReport1."jumlah")] dari [COUNT(frxDsReport1)], pertama [frxDsReport1."uraian"]</text></band>
)"));
    // Groups break whenever kode differs from the previous row, without sorting, so A, B, A gives
    // three groups and the last sums only 7; the summary covers all four rows, 1,000,000 + 500,000
    // - 250 + 7 = 1,499,757, and its plain field reads the first row, "satu".
    ReportData data = ledgerRows({{QStringLiteral("A"), QStringLiteral("satu"), 1000000},
                                  {QStringLiteral("A"), QStringLiteral("dua"), 500000},
                                  {QStringLiteral("B"), QStringLiteral("tiga"), -250},
                                  {QStringLiteral("A"), QStringLiteral("empat"), 7}});
    data.setVariable(QStringLiteral("tahun"), std::int64_t(2023));
    const ReportDocument doc = layoutReport(t, data);
    ASSERT_EQ(doc.pageCount(), 1);
    // Money prints with dots for thousands, and the title's [tahun] is the 2023 variable set
    // above.
    EXPECT_EQ(
        pageTexts(doc, 0),
        (QStringList{QStringLiteral("BUKU KAS 2023"), QStringLiteral("Kode A"), QStringLiteral("satu"),
                     QStringLiteral("1.000.000"), QStringLiteral("dua"), QStringLiteral("500.000"),
                     QStringLiteral("Jumlah A: 1.500.000 (2 baris)"), QStringLiteral("Kode B"), QStringLiteral("tiga"),
                     QStringLiteral("-250"), QStringLiteral("Jumlah B: -250 (1 baris)"), QStringLiteral("Kode A"),
                     QStringLiteral("empat"), QStringLiteral("7"), QStringLiteral("Jumlah A: 7 (1 baris)"),
                     QStringLiteral("Total 1.499.757 dari 4, pertama satu")}));
}

// A group header never stands alone at the bottom of a page, and a summary that does not fit goes on.
TEST(ReportLayout, GroupHeaderStaysWithItsFirstRowAndSummaryMovesOn)
{
    const ReportTemplate t = reportFromBands(QStringLiteral(R"(
<band kind="groupHeader" dataset="frxDsReport1" condition="frxDsReport1.&quot;kode&quot;" height="6">
  <text x="0" y="0" w="90" h="6">Kode [frxDsReport1."kode"]</text></band>
<band kind="masterData" dataset="frxDsReport1" height="6"><text x="0" y="0" w="90" h="6">[frxDsReport1."uraian"]</text></band>
<band kind="summary" height="12"><text x="0" y="0" w="90" h="6">Ringkasan</text></band>
)"),
                                             SmallPage);
    // 50 mm for rows: header A and five rows take 36 mm, header B and its row 12 more; the summary (12) does not fit.
    std::vector<std::tuple<QString, QString, qint64>> rows;
    for (int i = 1; i <= 5; ++i)
        rows.emplace_back(QStringLiteral("A"), QStringLiteral("a%1").arg(i), i);
    rows.emplace_back(QStringLiteral("B"), QStringLiteral("b1"), 1);
    const ReportDocument doc = layoutReport(t, ledgerRows(rows));
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(pageTexts(doc, 0).last(), QStringLiteral("b1"));
    EXPECT_EQ(pageTexts(doc, 1), QStringList{QStringLiteral("Ringkasan")});

    // A sixth row of A leaves 8 mm: room for header B alone, not for it with b1, so both move on.
    rows.insert(rows.begin() + 5, {QStringLiteral("A"), QStringLiteral("a6"), 6});
    const ReportDocument moved = layoutReport(t, ledgerRows(rows));
    ASSERT_EQ(moved.pageCount(), 2);
    EXPECT_EQ(pageTexts(moved, 0).last(), QStringLiteral("a6"));
    // Header B travels with b1, and the summary follows them on the same page.
    EXPECT_EQ(pageTexts(moved, 1),
              (QStringList{QStringLiteral("Kode B"), QStringLiteral("b1"), QStringLiteral("Ringkasan")}));
}

TEST(ReportLayout, WatermarkSitsBehindEverythingOnEveryPage)
{
    std::vector<std::tuple<QString, QString, qint64>> rows;
    for (int i = 1; i <= 10; ++i)
        rows.emplace_back(QStringLiteral("K%1").arg(i), QStringLiteral("Baris"), i);
    const ReportTemplate t = reportFromBands(SmallBands, SmallPage);
    LayoutOptions options;
    options.watermark = QStringLiteral("Draft");
    const ReportDocument doc = layoutReport(t, ledgerRows(rows), options);
    ASSERT_EQ(doc.pageCount(), 2);
    for (const ReportPage& page : doc.pages) {
        ASSERT_FALSE(page.items.empty());
        // The watermark is the first item of each page, so it is painted first and lies under
        // everything else.
        const ReportItem& mark = page.items.front();
        EXPECT_EQ(mark.kind, ReportItem::Kind::Watermark);
        EXPECT_EQ(mark.lines, QStringList{QStringLiteral("Draft")});
        EXPECT_EQ(mark.font.size, 128);
        // Its rect is the printable area: 5 mm in from left and top, 100 - 10 wide and 60 - 10
        // high.
        EXPECT_EQ(mark.rect, QRectF(5, 5, 90, 50));
    }
    // Without the option no page carries a watermark item.
    for (const ReportPage& page : layoutReport(t, ledgerRows(rows)).pages) {
        for (const ReportItem& item : page.items)
            EXPECT_NE(item.kind, ReportItem::Kind::Watermark);
    }
}

TEST(ReportLayout, FormatsMoneyDatesAndNumbers)
{
    struct Case
    {
        ReportValue value;
        ReportFormat format;
        QString expected;
    };
    // The cases imply raw money in ten-thousandths: 9999 raw rounds to 1 rupiah, 12345 raw shows
    // as "1,23" as a number and 12345000 raw as "1234.5" as text. Numeric strings are parsed,
    // others pass through, an empty value gives an empty string, and dates use Indonesian month
    // names with two-digit days.
    const Case cases[] = {
        {Money::fromRupiah(1234567), ReportFormat::Money, QStringLiteral("1.234.567")},
        {Money::fromRupiah(-1234), ReportFormat::Money, QStringLiteral("-1.234")},
        {Money::fromRaw(9999), ReportFormat::Money, QStringLiteral("1")},
        {std::int64_t(2500000), ReportFormat::Money, QStringLiteral("2.500.000")},
        {QStringLiteral("150000.00"), ReportFormat::Money, QStringLiteral("150.000")},
        {QStringLiteral("bukan angka"), ReportFormat::Money, QStringLiteral("bukan angka")},
        {std::monostate{}, ReportFormat::Money, QString()},
        {QDate(2023, 3, 16), ReportFormat::Date, QStringLiteral("16 Maret 2023")},
        {QDateTime(QDate(2023, 12, 1), QTime(13, 5)), ReportFormat::Date, QStringLiteral("01 Desember 2023")},
        {QStringLiteral("2023-08-17"), ReportFormat::Date, QStringLiteral("17 Agustus 2023")},
        {std::int64_t(1234567), ReportFormat::Number, QStringLiteral("1.234.567")},
        {Money::fromRaw(12345), ReportFormat::Number, QStringLiteral("1,23")},
        {QDate(2023, 3, 16), ReportFormat::Text, QStringLiteral("2023-03-16")},
        {Money::fromRaw(12345000), ReportFormat::Text, QStringLiteral("1234.5")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatReportValue(c.value, c.format), c.expected) << c.expected.toStdString();
}

// What the template asks and the data lacks is named with the template's file and line.
TEST(ReportLayout, MissingDataIsNamedWithFileAndLine)
{
    struct Case
    {
        QString text;
        QString message;
    };
    const Case cases[] = {
        {QStringLiteral("[tahun]"), QStringLiteral("t.fr3, line 4: variable \"tahun\" was not given")},
        {QStringLiteral("[frxDsReport1.\"nama\"]"),
         QStringLiteral("t.fr3, line 4: data set \"frxDsReport1\" has no column \"nama\"")},
        {QStringLiteral("[frxDsReport2.\"kode\"]"),
         QStringLiteral("t.fr3, line 4: data set \"frxDsReport2\" was not given")},
    };
    for (const Case& c : cases) {
        const ReportTemplate t = reportFromBands(
            QStringLiteral(
                "<band kind=\"masterData\" dataset=\"frxDsReport1\" height=\"6\">\n<text w=\"9\" h=\"6\">%1</text>"
                "</band>")
                .arg(c.text.toHtmlEscaped()));
        // An unknown variable, an unknown column and an unknown data set each stop the layout with
        // a message naming the file and line.
        EXPECT_EQ(templateError([&] { layoutReport(t, ledgerRows({{"A", "a", 1}})); }), c.message);
    }
}

// Text that does not wrap and is wider than its cell is painted clipped to the cell; text that fits is not.
TEST(ReportLayout, OverlongUnwrappedTextIsClipped)
{
    const ReportTemplate t = reportFromBands(QStringLiteral(R"(
<band kind="masterData" dataset="frxDsReport1" height="6">
  <text x="0" y="0" w="12" h="6">[frxDsReport1."uraian"]</text>
  <text x="20" y="0" w="80" h="6">[frxDsReport1."uraian"]</text>
  <text x="100" y="0" w="12" h="6" wrap="1">[frxDsReport1."uraian"]</text>
</band>)"));
    const ReportDocument doc = layoutReport(t, ledgerRows({{"A", "16 Desember 2023", 1}}));
    const auto& items = doc.pages.at(0).items;
    // One item per cell, as the template has no other bands.
    ASSERT_EQ(items.size(), 3u);
    // The 12 mm unwrapped cell cannot hold "16 Desember 2023" and is clipped with its text kept on
    // one line; the 80 mm cell fits it, and the wrapping 12 mm cell breaks it into lines instead
    // of clipping.
    EXPECT_TRUE(items[0].clip);
    EXPECT_EQ(items[0].lines, QStringList{QStringLiteral("16 Desember 2023")});
    EXPECT_FALSE(items[1].clip);
    EXPECT_FALSE(items[2].clip);
    EXPECT_GE(items[2].lines.size(), 2);
}

// A data set without rows still gives a page with its headers, footers and zero sums.
TEST(ReportLayout, EmptyDataSetGivesOnePageWithZeroSums)
{
    const ReportTemplate t = reportFromBands(QStringLiteral(R"(
<band kind="masterData" dataset="frxDsReport1" height="6"><text x="0" y="0" w="90" h="6">[frxDsReport1."uraian"]</text></band>
<band kind="footer" dataset="frxDsReport1" height="6">
  <text x="0" y="0" w="90" h="6" format="money">[COUNT(frxDsReport1)] baris, [SUM(frxDsReport1."jumlah")]</text></band>
<band kind="summary" height="6"><text x="0" y="0" w="90" h="6">Kode pertama: [frxDsReport1."kode"].</text></band>
)"),
                                             SmallPage);
    // With no rows the master band prints nothing, the footer still prints its zero count and sum,
    // and the summary's field gives an empty text between "Kode pertama: " and the period.
    const ReportDocument doc = layoutReport(t, ledgerRows({}));
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(pageTexts(doc, 0), (QStringList{QStringLiteral("0 baris, 0"), QStringLiteral("Kode pertama: .")}));
}
