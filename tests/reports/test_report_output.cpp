/*
 * Builds one fixed report and checks each way it leaves the program. The report has forty-five
 * rows in frxDsReport1, a one-row frxDsReport2 and a tahun variable, laid out through the saved
 * bku-golden.fr3 template. The laid-out pages are compared as text with a saved dump. The PDF
 * export and a QPrinter run are checked by counting page objects in the written file. One page is
 * painted to an image with and without a watermark, and the xlsx export is unzipped with
 * libarchive and searched for its sheets, styles and cells.
 */
#include "ReportTestSupport.h"

#include "reports/engine/ReportPainter.h"
#include "reports/engine/ReportXlsx.h"

#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

namespace {

// The golden report's data: two codes, a row whose description wraps, enough rows for three pages.
ReportData goldenData()
{
    ReportData data;
    ReportDataSet& rows = data.addDataSet(QStringLiteral("frxDsReport1"),
                                          {QStringLiteral("no"), QStringLiteral("tanggal"), QStringLiteral("kode"),
                                           QStringLiteral("uraian"), QStringLiteral("jumlah")});
    // Forty-five rows fill three pages. Rows where i % 7 == 3 (3, 10, 17, 24, 31, 38 and 45) get
    // the long description that wraps. Rows up to 12 take code 5.1.02 and the rest take 5.2.03, so
    // the layout has two codes to show.
    for (int i = 1; i <= 45; ++i) {
        const QString text = i % 7 == 3 ? QStringLiteral("Pembayaran honorarium pembina ekstrakurikuler pramuka, "
                                                         "paskibra dan olahraga bulan %1 tahun anggaran berjalan "
                                                         "sesuai surat keputusan kepala sekolah")
                                              .arg(i)
                                        : QStringLiteral("Belanja bahan habis pakai %1").arg(i);
        // Row 1 is no 1, date 2023-01-02, code 5.1.02 and raw amount 12345670. The xlsx check
        // later looks for exactly these values as 1, serial 44928 and 1234.567.
        rows.rows.push_back({std::int64_t(i), QDate(2023, 1 + i / 3, 1 + i % 28),
                             i <= 12 ? QStringLiteral("5.1.02") : QStringLiteral("5.2.03"), text,
                             Money::fromRaw(i * 12345670)});
    }
    // The school name of this one-row set must show up in the xlsx, either as a shared string or
    // in sheet2.
    ReportDataSet& school = data.addDataSet(QStringLiteral("frxDsReport2"), {QStringLiteral("sekolah")});
    school.rows.push_back({QStringLiteral("SMP Negeri 1 Contoh")});
    data.setVariable(QStringLiteral("tahun"), std::int64_t(2023));
    return data;
}

ReportDocument goldenDocument(const QString& watermark = QString())
{
    // frxDsReport2 has no masterData band: it is read only through its first row.
    ReportTemplate t = ReportTemplate::load(reportsTestDir() + QStringLiteral("data/bku-golden.fr3"));
    // The watermark reaches the layout only through LayoutOptions; the marked page and the PDF
    // export pass Draft here.
    LayoutOptions options;
    options.watermark = watermark;
    return layoutReport(t, goldenData(), options);
}

QString lineDiff(const QString& expected, const QString& actual)
{
    const QStringList e = expected.split(QLatin1Char('\n'));
    const QStringList a = actual.split(QLatin1Char('\n'));
    QString diff;
    int shown = 0;
    for (qsizetype i = 0; i < std::max(e.size(), a.size()) && shown < 20; ++i) {
        const QString left = i < e.size() ? e[i] : QStringLiteral("<none>");
        const QString right = i < a.size() ? a[i] : QStringLiteral("<none>");
        if (left != right) {
            diff += QStringLiteral("line %1\n  - %2\n  + %3\n").arg(i + 1).arg(left, right);
            ++shown;
        }
    }
    return diff;
}

// Entries of a zip file by name.
std::map<QString, QByteArray> unzip(const QString& path)
{
    std::map<QString, QByteArray> files;
    archive* a = archive_read_new();
    archive_read_support_format_zip(a);
    // A zip that cannot be opened gives an empty map, so the caller's count check on
    // xl/workbook.xml fails rather than reading anything.
    if (archive_read_open_filename(a, path.toLocal8Bit().constData(), 10240) != ARCHIVE_OK) {
        archive_read_free(a);
        return files;
    }
    archive_entry* entry = nullptr;
    // Each entry is read in 8192-byte chunks until archive_read_data returns 0 at its end, or a
    // negative error. It is stored under its path inside the zip.
    while (archive_read_next_header(a, &entry) == ARCHIVE_OK) {
        QByteArray content;
        char buffer[8192];
        la_ssize_t n;
        while ((n = archive_read_data(a, buffer, sizeof buffer)) > 0)
            content.append(buffer, n);
        files[QString::fromUtf8(archive_entry_pathname(entry))] = content;
    }
    archive_read_free(a);
    return files;
}

} // namespace

// The laid-out pages of a small report against the saved dump; TOLIP_UPDATE_GOLDEN=1 writes the dump anew.
TEST(ReportOutput, GoldenReportLaysOutAsSaved)
{
    const QString actual = pagesAsText(goldenDocument());
    const QString path = reportsTestDir() + QStringLiteral("golden/bku-golden.txt");
    // With TOLIP_UPDATE_GOLDEN=1 the current layout is written over the dump and the test is
    // skipped, since comparing the dump with itself would prove nothing.
    if (qEnvironmentVariable("TOLIP_UPDATE_GOLDEN") == QLatin1String("1")) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(actual.toUtf8());
        GTEST_SKIP() << "golden file written: " << path.toStdString();
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString() << " is missing; run with TOLIP_UPDATE_GOLDEN=1";
    const QString expected = QString::fromUtf8(in.readAll());
    // On failure the message carries only the differing lines from lineDiff, not both whole dumps.
    EXPECT_TRUE(expected == actual) << lineDiff(expected, actual).toStdString();
}

TEST(ReportOutput, PdfHasOnePagePerLaidOutPage)
{
    const ReportDocument doc = goldenDocument(QStringLiteral("Draft"));
    // At least three pages are needed, so the page-count comparison covers more than a single
    // page.
    ASSERT_GE(doc.pageCount(), 3);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bku.pdf"));
    exportPdf(doc, path);
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    ASSERT_TRUE(bytes.startsWith("%PDF-"));
    // (?!s) keeps the /Type /Pages tree node out, so only leaf page objects are counted.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    EXPECT_EQ(QString::fromLatin1(bytes).count(page), doc.pageCount());
    // A5 landscape: 210 x 148 mm in points
    EXPECT_TRUE(bytes.contains("/MediaBox [0 0 595") || bytes.contains("/MediaBox [0 0 596"))
        << bytes.left(3000).constData();

    // A folder that does not exist makes exportPdf throw TolipError rather than leave no file
    // silently.
    EXPECT_THROW(exportPdf(doc, dir.filePath(QStringLiteral("no/such/folder/x.pdf"))), TolipError);
}

// Returns -1 when the file cannot be opened, which no expected count matches, so a print that
// wrote nothing fails the check.
int pdfPages(const QString& path)
{
    QFile pdf(path);
    if (!pdf.open(QIODevice::ReadOnly))
        return -1;
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    return static_cast<int>(QString::fromLatin1(pdf.readAll()).count(page));
}

// The printer gets the document's page size, full page, and only the pages of its range.
TEST(ReportOutput, PrintingHonoursThePageRange)
{
    const ReportDocument doc = goldenDocument();
    ASSERT_EQ(doc.pageCount(), 3);
    QTemporaryDir dir;
    struct Case
    {
        int from, to, pages;
    };
    // from 0 leaves the printer's default range, which prints all three pages. 2 to 3 gives two
    // pages. 3 to 9 runs past the last page and prints only page 3.
    for (const Case& c : {Case{0, 0, 3}, Case{2, 3, 2}, Case{3, 9, 1}}) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString path = dir.filePath(QStringLiteral("print-%1-%2.pdf").arg(c.from).arg(c.to));
        printer.setOutputFileName(path);
        if (c.from > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(c.from, c.to);
        }
        printDocument(doc, printer);
        EXPECT_EQ(pdfPages(path), c.pages) << c.from << "-" << c.to;
        // After printing, the printer holds a landscape layout and full-page mode, both taken from
        // the document by printDocument.
        EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
        EXPECT_TRUE(printer.fullPage());
    }
}

// A page painted to a picture shows its ink and the pale watermark under it.
TEST(ReportOutput, RenderedPageShowsTextAndWatermark)
{
    const QImage plain = renderPage(goldenDocument(), 0, 72);
    const QImage marked = renderPage(goldenDocument(QStringLiteral("Draft")), 0, 72);
    // At 72 dpi the page is ceil(210 * 72 / 25.4) = ceil(595.3) = 596 by ceil(148 * 72 / 25.4) =
    // ceil(419.5) = 420 pixels.
    ASSERT_EQ(plain.size(), QSize(qCeil(210 * 72 / 25.4), qCeil(148 * 72 / 25.4)));
    int dark = 0;
    int pale = 0;
    for (int y = 0; y < marked.height(); ++y) {
        for (int x = 0; x < marked.width(); ++x) {
            // Dark pixels (gray below 100) are counted on the plain page, and exact (240, 240,
            // 240) pixels on the marked page. More than 500 of each shows both ink and watermark.
            if (qGray(plain.pixel(x, y)) < 100)
                ++dark;
            if (marked.pixel(x, y) == qRgb(240, 240, 240))
                ++pale;
        }
    }
    EXPECT_GT(dark, 500);
    EXPECT_GT(pale, 500);
}

TEST(ReportOutput, XlsxHasASheetPerDataSetWithTypedCells)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bku.xlsx"));
    // The xlsx export takes the data itself, not a laid-out document, so each data set becomes a
    // sheet named after it.
    exportXlsx(goldenData(), path);
    const auto files = unzip(path);
    ASSERT_TRUE(files.count(QStringLiteral("xl/workbook.xml")));
    const QByteArray workbook = files.at(QStringLiteral("xl/workbook.xml"));
    EXPECT_TRUE(workbook.contains("name=\"frxDsReport1\"")) << workbook.constData();
    EXPECT_TRUE(workbook.contains("name=\"frxDsReport2\""));
    // Money columns get the #,##0 number format in the workbook's styles.
    EXPECT_TRUE(files.at(QStringLiteral("xl/styles.xml")).contains("formatCode=\"#,##0\""));
    const QByteArray sheet = files.at(QStringLiteral("xl/worksheets/sheet1.xml"));
    // row 2: no 1, 2023-01-02 (serial 44928), amount 1234.567 as a number
    EXPECT_TRUE(sheet.contains("<c r=\"A2\"><v>1</v></c>") || sheet.contains("<c r=\"A2\" ><v>1</v></c>"))
        << sheet.left(1500).constData();
    EXPECT_TRUE(sheet.contains("<v>44928</v>"));
    EXPECT_TRUE(sheet.contains("<v>1234.567</v>"));
    EXPECT_TRUE(sheet.contains("t=\"s\"")); // texts go to the shared strings
    EXPECT_TRUE(files.at(QStringLiteral("xl/sharedStrings.xml")).contains("SMP Negeri 1 Contoh") ||
                files.at(QStringLiteral("xl/worksheets/sheet2.xml")).contains("SMP Negeri 1 Contoh"));

    // As with the PDF, a folder that does not exist makes the export throw TolipError.
    EXPECT_THROW(exportXlsx(goldenData(), dir.filePath(QStringLiteral("no/such/folder/x.xlsx"))), TolipError);
}
