// The report engine on a cash book of 3,000 rows (number, date, code, a description that wraps to two or three
// lines in some rows, two money columns; page header, column header, page footer "Halaman i dari n", summary
// sums) to PDF: template parsed, laid out and painted to a QPdfWriter, against the same cells painted directly
// with QPainter to a QPdfWriter (also measuring each row's wrapped height and breaking pages, same font and
// borders). Medians of five runs and their ratio (limit 1.5). Then the time from the data being ready to the
// first page laid out and painted to a QImage, as a preview shows it (limit 300 ms).
//
//   build/bin/bench_report_pdf     (TOLIP_BENCH_ROWS changes the rows; TOLIP_BENCH_PDF=path keeps the engine's PDF
//   there,
//                                  the direct one as path.direct.pdf)
#include "BenchSupport.h"
#include "core/IndonesianFormat.h"
#include "reports/engine/ReportFonts.h"
#include "reports/engine/ReportLayout.h"
#include "reports/engine/ReportPainter.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

// The six column widths add to 190 mm, the A4 width of 210 less both 10 mm margins. paintDirect
// hardcodes the same x positions, band heights, font sizes and 0.2 mm borders. A change here must
// be repeated there, or the ratio stops comparing the same page.
const char* const Template = R"(<report name="bku-bench" unit="mm">
  <page size="A4" orientation="portrait" left="10" top="10" right="10" bottom="10"/>
  <band kind="pageHeader" height="10">
    <text x="0" y="0" w="190" h="6" size="11" bold="1" align="center">BUKU KAS UMUM TAHUN [tahun]</text>
  </band>
  <band kind="columnHeader" height="6">
    <text x="0" y="0" w="12" h="6" size="8" bold="1" align="center" borders="all">No</text>
    <text x="12" y="0" w="30" h="6" size="8" bold="1" align="center" borders="all">Tanggal</text>
    <text x="42" y="0" w="20" h="6" size="8" bold="1" align="center" borders="all">Kode</text>
    <text x="62" y="0" w="68" h="6" size="8" bold="1" align="center" borders="all">Uraian</text>
    <text x="130" y="0" w="30" h="6" size="8" bold="1" align="center" borders="all">Penerimaan</text>
    <text x="160" y="0" w="30" h="6" size="8" bold="1" align="center" borders="all">Pengeluaran</text>
  </band>
  <band kind="masterData" dataset="frxDsReport1" height="5">
    <text x="0" y="0" w="12" h="5" size="8" align="right" stretch="1" borders="all">[frxDsReport1."no"]</text>
    <text x="12" y="0" w="30" h="5" size="8" format="date" stretch="1" borders="all">[frxDsReport1."tanggal"]</text>
    <text x="42" y="0" w="20" h="5" size="8" stretch="1" borders="all">[frxDsReport1."kode"]</text>
    <text x="62" y="0" w="68" h="5" size="8" wrap="1" stretch="1" borders="all">[frxDsReport1."uraian"]</text>
    <text x="130" y="0" w="30" h="5" size="8" align="right" format="money" stretch="1" borders="all">[frxDsReport1."debet"]</text>
    <text x="160" y="0" w="30" h="5" size="8" align="right" format="money" stretch="1" borders="all">[frxDsReport1."kredit"]</text>
  </band>
  <band kind="summary" height="6">
    <text x="62" y="0" w="68" h="6" size="8" bold="1" align="right" borders="all">Jumlah</text>
    <text x="130" y="0" w="30" h="6" size="8" bold="1" align="right" format="money" borders="all">[SUM(frxDsReport1."debet")]</text>
    <text x="160" y="0" w="30" h="6" size="8" bold="1" align="right" format="money" borders="all">[SUM(frxDsReport1."kredit")]</text>
  </band>
  <band kind="pageFooter" height="6">
    <text x="0" y="1" w="190" h="5" size="7" align="center">Halaman [Page#] dari [TotalPages#]</text>
  </band>
</report>)";

// Builds one dataset of `rows` rows plus the `tahun` variable, with nothing random, so every run
// and both painters see identical input.
ReportData benchData(int rows)
{
    ReportData data;
    // The field order must match the order of values in each pushed row and the std::get indices
    // in paintDirect: 0 is an int64, 1 a QDate, 2 and 3 QStrings, 4 and 5 Money.
    ReportDataSet& set = data.addDataSet(QStringLiteral("frxDsReport1"),
                                         {QStringLiteral("no"), QStringLiteral("tanggal"), QStringLiteral("kode"),
                                          QStringLiteral("uraian"), QStringLiteral("debet"), QStringLiteral("kredit")});
    // The five descriptions repeat every five rows. The second and fourth are long enough to wrap
    // in the 68 mm column and stretch their rows.
    const QStringList texts{
        QStringLiteral("Belanja alat tulis kantor"),
        QStringLiteral("Pembayaran honorarium guru tidak tetap dan tenaga kependidikan bulan berjalan sesuai daftar "
                       "hadir"),
        QStringLiteral("Penerimaan dana BOS Reguler tahap kedua"),
        QStringLiteral("Pembelian bahan praktik laboratorium IPA untuk kelas tujuh, delapan dan sembilan termasuk "
                       "ongkos kirim"),
        QStringLiteral("Pajak PPh 21"),
    };
    set.rows.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        // Every ninth row, starting with row 0, is a receipt with only a debit; all other rows
        // carry only a credit.
        const bool receipt = i % 9 == 0;
        set.rows.push_back({std::int64_t(i + 1), QDate(2023, 1 + (i / 250) % 12, 1 + i % 28),
                            QStringLiteral("5.1.02.%1").arg(i % 40, 2, 10, QLatin1Char('0')), texts[i % texts.size()],
                            receipt ? ReportValue(Money::fromRupiah(25000000 + i * 1000)) : ReportValue(Money()),
                            receipt ? ReportValue(Money()) : ReportValue(Money::fromRaw(std::int64_t(i) * 1234567))});
    }
    // Fills [tahun] in the engine's page header. paintDirect writes the same year as literal text.
    data.setVariable(QStringLiteral("tahun"), std::int64_t(2023));
    return data;
}

// The same report by hand: cell strings, wrapped heights measured once on the PDF device, page breaks, then
// painting with borders.
int paintDirect(const ReportData& data, const QString& path)
{
    // Only the first dataset is painted, so `data` must hold at least one.
    const ReportDataSet& set = data.dataSets().front();
    QPdfWriter writer(path);
    // Zero page margins put the origin at the paper corner, so every coordinate below adds the 10
    // mm margins itself through `left`, `top` and `footerTop`.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter p(&writer);
    // Device units per millimetre. At a resolution of 1200 dpi this is about 47.24, and every mm
    // value below is multiplied by it.
    const double ppm = writer.logicalDpiX() / 25.4;
    const QFont cell = ReportFonts::font({QStringLiteral("DejaVu Sans"), 8, false});
    const QFont bold = ReportFonts::font({QStringLiteral("DejaVu Sans"), 8, true});
    const QFont title = ReportFonts::font({QStringLiteral("DejaVu Sans"), 11, true});
    const QFont small = ReportFonts::font({QStringLiteral("DejaVu Sans"), 7, false});
    // The metrics are tied to the writer so the measured wrapped heights use the same resolution
    // as the painting.
    const QFontMetricsF fm(cell, &writer);
    // Column c spans xs[c] to xs[c + 1] in mm, so seven edges bound six columns.
    const double xs[] = {0, 12, 42, 62, 130, 160, 190};
    const Qt::Alignment aligns[] = {Qt::AlignRight, Qt::AlignLeft,  Qt::AlignLeft,
                                    Qt::AlignLeft,  Qt::AlignRight, Qt::AlignRight};
    // A 0.5 mm inset keeps text off the cell borders on the left and right.
    const double pad = 0.5 * ppm;
    // The footer band starts at 297 − 10 − 6 = 281 mm. Rows must end above it.
    const double left = 10 * ppm, top = 10 * ppm, footerTop = (297 - 10 - 6) * ppm;

    // Holds one row's strings, formatted once, and its final height in device units, so the
    // page-break pass and the painting pass agree.
    struct Row
    {
        QString cells[6];
        double height;
    };
    std::vector<Row> rows(set.rows.size());
    // Running totals for the summary row, summed over every row as the engine's SUM does.
    Money debit, credit;
    for (size_t r = 0; r < set.rows.size(); ++r) {
        const auto& v = set.rows[r];
        Row& row = rows[r];
        // std::get throws std::bad_variant_access if a value's type differs from the field order
        // set in benchData.
        row.cells[0] = QString::number(std::get<std::int64_t>(v[0]));
        row.cells[1] = IndonesianFormat::formatDate(std::get<QDate>(v[1]), QStringLiteral("dd mmmm yyyy"));
        row.cells[2] = std::get<QString>(v[2]);
        row.cells[3] = std::get<QString>(v[3]);
        row.cells[4] = std::get<Money>(v[4]).toDisplay();
        row.cells[5] = std::get<Money>(v[5]).toDisplay();
        debit += std::get<Money>(v[4]);
        credit += std::get<Money>(v[5]);
        // The width is the description column less both insets. The 1e9 height leaves the box
        // effectively unbounded, so boundingRect returns the full wrapped height.
        const QRectF box(0, 0, (xs[4] - xs[3]) * ppm - 2 * pad, 1e9);
        // The extra 0.4 mm leaves room for the 0.2 mm top inset used when painting plus as much
        // again below the text.
        const double textHeight = fm.boundingRect(box, Qt::TextWordWrap, row.cells[3]).height() + 0.4 * ppm;
        // Only the description wraps. Any row whose text fits one line keeps the 5 mm band height.
        row.height = std::max(5 * ppm, textHeight);
    }
    // Page breaks first: the footer names the page count.
    std::vector<size_t> pageStarts{0};
    // Rows start below the 10 mm page header and the 6 mm column header.
    double y = top + 16 * ppm;
    for (size_t r = 0; r < rows.size(); ++r) {
        // A row that would cross the footer starts a new page. The check against pageStarts.back()
        // keeps a row that is already first on its page there, even if it is taller than the page,
        // instead of opening an empty page.
        if (y + rows[r].height > footerTop && r != pageStarts.back()) {
            pageStarts.push_back(r);
            y = top + 16 * ppm;
        }
        y += rows[r].height;
    }
    // The 6 mm summary row must also fit above the footer on the last page; otherwise it gets a
    // page of its own.
    const bool summaryOwnPage = y + 6 * ppm > footerTop;
    // The total is known before anything is painted because every footer prints "Halaman i dari
    // n".
    const int pages = static_cast<int>(pageStarts.size()) + (summaryOwnPage ? 1 : 0);
    const QStringList heads{QStringLiteral("No"),     QStringLiteral("Tanggal"),    QStringLiteral("Kode"),
                            QStringLiteral("Uraian"), QStringLiteral("Penerimaan"), QStringLiteral("Pengeluaran")};
    p.setPen(QPen(Qt::black, 0.2 * ppm));
    auto cellRect = [&](int c, double y0, double h) {
        return QRectF(left + xs[c] * ppm, y0, (xs[c + 1] - xs[c]) * ppm, h);
    };
    // Opens a page (QPdfWriter starts with the first page open, so only later pages need newPage).
    // It then draws the title, the bordered column headers and the footer, and returns the y where
    // rows begin.
    auto pageFrame = [&](int page) {
        if (page > 0)
            writer.newPage();
        p.setFont(title);
        p.drawText(QRectF(left, top, 190 * ppm, 6 * ppm), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("BUKU KAS UMUM TAHUN 2023"));
        p.setFont(bold);
        for (int c = 0; c < 6; ++c) {
            const QRectF r = cellRect(c, top + 10 * ppm, 6 * ppm);
            p.drawRect(r);
            // The header text is inset by half the side padding from the top.
            p.drawText(r.adjusted(pad, pad / 2, -pad, 0), Qt::AlignHCenter | Qt::AlignTop, heads[c]);
        }
        p.setFont(small);
        p.drawText(QRectF(left, footerTop + 1 * ppm, 190 * ppm, 5 * ppm), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("Halaman %1 dari %2").arg(page + 1).arg(pages));
        return top + 16 * ppm;
    };
    for (size_t page = 0; page < pageStarts.size(); ++page) {
        double y0 = pageFrame(static_cast<int>(page));
        p.setFont(cell);
        // A page's rows end where the next page starts, or at the last row on the final page.
        const size_t end = page + 1 < pageStarts.size() ? pageStarts[page + 1] : rows.size();
        for (size_t r = pageStarts[page]; r < end; ++r) {
            for (int c = 0; c < 6; ++c) {
                const QRectF box = cellRect(c, y0, rows[r].height);
                p.drawRect(box);
                // Word wrap is passed for every column, but only the description cell was
                // measured. Any other cell is assumed to fit its row.
                p.drawText(box.adjusted(pad, 0.2 * ppm, -pad, 0), aligns[c] | Qt::AlignTop | Qt::TextWordWrap,
                           rows[r].cells[c]);
            }
            y0 += rows[r].height;
        }
        if (page + 1 == pageStarts.size()) {
            // The extra page has index pages − 1, one past the last row page, so its footer reads
            // n of n.
            if (summaryOwnPage)
                y0 = pageFrame(pages - 1);
            p.setFont(bold);
            // The sums fill columns 3 to 5, hence the sums[c − 3] index below.
            const QString sums[] = {QStringLiteral("Jumlah"), debit.toDisplay(), credit.toDisplay()};
            for (int c = 3; c < 6; ++c) {
                const QRectF box = cellRect(c, y0, 6 * ppm);
                p.drawRect(box);
                p.drawText(box.adjusted(pad, 0.2 * ppm, -pad, 0), Qt::AlignRight | Qt::AlignTop, sums[c - 3]);
            }
        }
    }
    // Ending the painter finishes the PDF file. The page count returned is printed beside the
    // engine's for comparison.
    p.end();
    return pages;
}

// Shared by all three benchmarks. The data is built once, outside any timed loop, and each vector
// collects one millisecond figure per iteration for the medians in main.
struct Fixture
{
    QTemporaryDir dir;
    ReportData data;
    std::vector<double> engineMs, layoutMs, directMs, firstPageMs;
    int enginePages = 0, directPages = 0;

    // benchRows defaults to 3000 rows. Fonts are loaded here so their loading is never part of a
    // timed run.
    Fixture() : data(benchData(benchRows(3000))) { ReportFonts::ensureLoaded(); }
};

// A function-local static, built on first use. main reads the same instance after the benchmarks
// finish.
Fixture& fixture()
{
    static Fixture f;
    return f;
}

// One timer covers parse, layout and PDF export. Its reading after layout is stored separately, so
// layoutMs is part of engineMs, not added to it.
void BM_EnginePdf(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString keep = qEnvironmentVariable("TOLIP_BENCH_PDF");
    // Without TOLIP_BENCH_PDF the PDF goes to the temporary directory and is overwritten on each
    // iteration.
    const QString path = keep.isEmpty() ? f.dir.filePath(QStringLiteral("engine.pdf")) : keep;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const ReportTemplate t = ReportTemplate::parse(QByteArray(Template), QStringLiteral("bku-bench.fr3"));
        const ReportDocument doc = layoutReport(t, f.data);
        f.layoutMs.push_back(timer.nsecsElapsed() / 1e6);
        exportPdf(doc, path);
        f.engineMs.push_back(timer.nsecsElapsed() / 1e6);
        f.enginePages = doc.pageCount();
    }
    state.counters["pages"] = f.enginePages;
}

void BM_DirectPdf(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString keep = qEnvironmentVariable("TOLIP_BENCH_PDF");
    // The direct PDF gets its own name so that both files can be kept side by side.
    const QString path =
        keep.isEmpty() ? f.dir.filePath(QStringLiteral("direct.pdf")) : keep + QStringLiteral(".direct.pdf");
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        f.directPages = paintDirect(f.data, path);
        f.directMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    state.counters["pages"] = f.directPages;
}

// Measures from the template text and ready data to a 96 dpi image of page index 0. Parsing and
// layoutReport over all rows are inside the timing.
void BM_FirstPagePreview(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const ReportTemplate t = ReportTemplate::parse(QByteArray(Template), QStringLiteral("bku-bench.fr3"));
        const ReportDocument doc = layoutReport(t, f.data);
        const QImage page = renderPage(doc, 0, 96);
        // Using the pixels stops the compiler from discarding the rendered image.
        benchmark::DoNotOptimize(page.constBits());
        f.firstPageMs.push_back(timer.nsecsElapsed() / 1e6);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Offscreen is set only when no platform is chosen, so rendering needs no display and the
    // caller can still pick another platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    useBenchInstallDir();
    // Painting text to a QPdfWriter or a QImage needs a QGuiApplication, so it is created before
    // any benchmark runs.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Five fixed iterations give the five runs whose medians are printed below.
    benchmark::RegisterBenchmark("BM_EnginePdf", BM_EnginePdf)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("BM_DirectPdf", BM_DirectPdf)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("BM_FirstPagePreview", BM_FirstPagePreview)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Fixture& f = fixture();
    const double e = median(f.engineMs), d = median(f.directMs), first = median(f.firstPageMs);
    std::printf("report of %zu rows to PDF: engine %d pages, direct %d pages\n", f.data.dataSets().front().rows.size(),
                f.enginePages, f.directPages);
    std::printf("  engine (parse + layout + paint)  median %8.2f ms\n", e);
    std::printf("    of which parse + layout        median %8.2f ms\n", median(f.layoutMs));
    std::printf("  direct QPainter                  median %8.2f ms\n", d);
    // The limits are only printed. main returns 0 whatever the figures are.
    std::printf("  ratio %.2f (limit 1.5)\n", d > 0 ? e / d : 0.0);
    std::printf("  data ready to first page on a QImage  median %8.2f ms (limit 300)\n", first);
    return 0;
}
