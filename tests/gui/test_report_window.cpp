// The report window: page navigation and its buttons, the zoom modes, export and printing through the seams,
// the budget selector preparing the report again, and an edited template shown again without closing.
#include "GuiTestSupport.h"
#include "TestSupport.h"
#include "core/TolipError.h"
#include "gui/app/ScriptedPrompter.h"
#include "gui/reports/TfrmReport.h"
#include "reports/engine/ReportLayout.h"
#include "reports/engine/ReportTemplate.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPrinter>
#include <QTest>

namespace {

// A page per row: rows of a tall band, so that n rows make n pages; the title names the budget.
QByteArray templateXml(const QString& title)
{
    // A5 is 210 mm tall. Less the 10 mm margins at top and bottom and the 10 mm header, that
    // leaves 180 mm, room for only one 150 mm data band, so each row becomes its own page. The
    // header text carries the title and the [tahun] variable.
    return QStringLiteral("<report name=\"uji\" unit=\"mm\">\n"
                          "<page size=\"A5\" left=\"10\" top=\"10\" right=\"10\" bottom=\"10\"/>\n"
                          "<band kind=\"pageHeader\" height=\"10\"><text x=\"0\" y=\"0\" w=\"100\" h=\"8\">%1 "
                          "[tahun]</text></band>\n"
                          "<band kind=\"masterData\" dataset=\"frxDsReport1\" height=\"150\">"
                          "<text x=\"0\" y=\"0\" w=\"100\" h=\"8\">[frxDsReport1.\"uraian\"]</text></band>\n"
                          "</report>\n")
        .arg(title)
        .toUtf8();
}

class ReportWindowTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        m_previous = installPrompter(&prompts);
        templatePath = scratch("report") + QStringLiteral("uji.fr3");
        writeTemplate(QStringLiteral("LAPORAN"));
    }
    void TearDown() override
    {
        installPrompter(m_previous);
        TolipTest::TearDown();
    }
    void writeTemplate(const QString& title)
    {
        QFile f(templatePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(templateXml(title));
    }
    // The report for a budget: its id's length in rows (a page each).
    ReportPreview prepare(const QString& budget)
    {
        // prepared counts every call, including the first one open() makes, so tests can tell when
        // the window asked for a new report.
        ++prepared;
        // "rusak" is the budget whose preparation fails; the throw reaches the window through the
        // callback given in open().
        if (budget == QLatin1String("rusak"))
            throw TolipError(QStringLiteral("query rusak"));
        ReportPreview p;
        ReportDataSet& rows = p.data.addDataSet(QStringLiteral("frxDsReport1"), {QStringLiteral("uraian")});
        // Rows equal the id's length, with at least one: "abc" gives 3 pages, "a" 1, "abcde" 5,
        // and an id of no letters still gives 1.
        for (int i = 0; i < std::max<qsizetype>(1, budget.size()); ++i)
            rows.rows.push_back({QStringLiteral("baris %1").arg(i + 1)});
        // The template's [tahun] prints as 2023, so a retitled header reads "LAPORAN BARU 2023".
        p.data.setVariable(QStringLiteral("tahun"), std::int64_t(2023));
        // The template is read from disk on each call, so a rewritten file changes the next report
        // prepared.
        p.document = layoutReport(ReportTemplate::load(templatePath), p.data);
        p.templatePath = templatePath;
        return p;
    }
    std::unique_ptr<TfrmReport> open(const QString& budget)
    {
        // The first preview is made before the window exists. The lambda lets the window prepare
        // again for another budget id through the same prepare().
        auto w = std::make_unique<TfrmReport>(QStringLiteral("Cetak Uji"), prepare(budget),
                                              [this](const QString& b) { return prepare(b); });
        w->resize(1000, 700);
        w->show();
        return w;
    }

    ScriptedPrompter prompts;
    Prompter* m_previous = nullptr;
    QString templatePath;
    int prepared = 0;
};

} // namespace

TEST_F(ReportWindowTest, PagesAreTurnedAndTheButtonsFollow)
{
    auto w = open(QStringLiteral("abc"));
    QAction* next = w->action(QStringLiteral("Next Page"));
    QAction* previous = w->action(QStringLiteral("Previous Page"));
    ASSERT_TRUE(next && previous);
    EXPECT_EQ(w->pageCount(), 3);
    // Each step acts, then checks the page and both buttons. The empty first act checks the window
    // as opened, and Next on the last page leaves it on page 2.
    const struct
    {
        std::function<void()> act;
        int page;
        bool previousEnabled, nextEnabled;
    } steps[] = {
        {[] {}, 0, false, true},
        {[&] { next->trigger(); }, 1, true, true},
        {[&] { next->trigger(); }, 2, true, false},
        {[&] { next->trigger(); }, 2, true, false},
        {[&] { QTest::keyClick(w.get(), Qt::Key_PageUp); }, 1, true, true},
        {[&] { previous->trigger(); }, 0, false, true},
    };
    for (const auto& s : steps) {
        s.act();
        EXPECT_EQ(w->currentPage(), s.page);
        EXPECT_EQ(previous->isEnabled(), s.previousEnabled) << "on page " << s.page;
        EXPECT_EQ(next->isEnabled(), s.nextEnabled) << "on page " << s.page;
    }

    // One page: nothing to turn.
    auto single = open(QStringLiteral("a"));
    EXPECT_FALSE(single->action(QStringLiteral("Next Page"))->isEnabled());
    EXPECT_FALSE(single->action(QStringLiteral("Previous Page"))->isEnabled());

    // Esc closes.
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(ReportWindowTest, ZoomModesFitThePageOrShowItAtScreenSize)
{
    auto w = open(QStringLiteral("ab"));
    w->action(QStringLiteral("Show Full Page"))->trigger();
    // Each zoom mode is read back as the size of the shown page. At 100% the width must follow the
    // screen DPI: at 96 dpi, 148 / 25.4 * 96 is about 559 px, with 2 px allowed.
    const QSize full = w->shownPage().size();
    w->action(QStringLiteral("Show Page Width"))->trigger();
    const QSize width = w->shownPage().size();
    w->action(QStringLiteral("Show 100%"))->trigger();
    const QSize actual = w->shownPage().size();
    EXPECT_EQ(w->zoom(), TfrmReport::Zoom::Actual);
    // A5 at the screen's resolution: 148 mm wide.
    EXPECT_NEAR(actual.width(), 148 / 25.4 * w->logicalDpiX(), 2);
    EXPECT_LT(full.height(), 700) << "the whole page fits the window";
    EXPECT_GT(width.width(), full.width()) << "a portrait page fills the width only when it may scroll";
}

TEST_F(ReportWindowTest, ExportAndPrintGoWhereTheUserChose)
{
    auto w = open(QStringLiteral("ab"));
    const QString pdf = scratch("keluar") + QStringLiteral("uji.pdf");
    const QString xlsx = scratch("keluar") + QStringLiteral("uji.xlsx");
    QString asked;
    // chooseSaveFile replaces the file dialog: it records the caption and picks the PDF or XLSX
    // path by whether the caption mentions PDF.
    w->chooseSaveFile = [&](const QString& caption, const QString&, const QString&) {
        asked = caption;
        return caption.contains(QLatin1String("PDF")) ? pdf : xlsx;
    };
    w->action(QStringLiteral("Export To P&DF"))->trigger();
    EXPECT_TRUE(QFileInfo(pdf).size() > 0);
    w->action(QStringLiteral("Export To XLSX"))->trigger();
    EXPECT_TRUE(QFileInfo(xlsx).size() > 0);

    // Cancelled choices write nothing.
    w->chooseSaveFile = [](const QString&, const QString&, const QString&) { return QString(); };
    // The earlier PDF is removed so that its absence shows the cancelled export wrote nothing.
    QFile::remove(pdf);
    w->action(QStringLiteral("Export To P&DF"))->trigger();
    EXPECT_FALSE(QFileInfo::exists(pdf));

    // Printing goes to the printer the dialog set up; a PDF printer stands in for paper here.
    const QString printed = scratch("keluar") + QStringLiteral("cetak.pdf");
    // choosePrinter replaces the print dialog. Returning true lets printing go on to the printer
    // as set up here.
    w->choosePrinter = [&](QPrinter& p) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(printed);
        return true;
    };
    w->action(QStringLiteral("&Print"))->trigger();
    EXPECT_TRUE(QFileInfo(printed).size() > 0);

    // A file that cannot be written is told, and the window stays.
    w->chooseSaveFile = [](const QString&, const QString&, const QString&) {
        // No folder can be made under /proc on Linux, so writing this file fails.
        return QStringLiteral("/proc/tidak-ada/uji.pdf");
    };
    w->action(QStringLiteral("Export To P&DF"))->trigger();
    // There is exactly one record: the successful exports and the print asked nothing, and the
    // failed write is reported once, as an error.
    ASSERT_EQ(prompts.records().size(), 1u);
    EXPECT_EQ(prompts.records()[0].messageKind, MessageKind::Error);
    EXPECT_TRUE(w->isVisible());
}

TEST_F(ReportWindowTest, AnotherBudgetPreparesTheReportAgainInTheSameWindow)
{
    auto w = open(QStringLiteral("abc"));
    w->setBudgets({{QStringLiteral("abc"), QStringLiteral("BOSP Reguler")},
                   {QStringLiteral("abcde"), QStringLiteral("BOSP Daerah")},
                   {QStringLiteral("rusak"), QStringLiteral("Lainnya")}});
    // setBudgets only fills the selector; prepare has run once, in open().
    EXPECT_EQ(prepared, 1) << "filling the selector prepares nothing";
    EXPECT_TRUE(w->budgetSelector()->isVisible());
    // Moving to page 1 first shows that a new budget starts its report at page 0 again.
    w->action(QStringLiteral("Next Page"))->trigger();

    // Index 1 is "abcde": prepare runs a second time, and its five rows make five pages.
    w->budgetSelector()->setCurrentIndex(1);
    EXPECT_EQ(prepared, 2);
    EXPECT_EQ(w->pageCount(), 5);
    EXPECT_EQ(w->currentPage(), 0);

    // A budget whose report fails: the message, and the last report stays.
    w->budgetSelector()->setCurrentIndex(2);
    // The exception from prepare for "rusak" becomes one message with this caption, while the five
    // pages of "abcde" stay shown.
    ASSERT_EQ(prompts.records().size(), 1u);
    EXPECT_EQ(prompts.records()[0].caption, QStringLiteral("Error Print"));
    EXPECT_EQ(w->pageCount(), 5);
    EXPECT_TRUE(w->isVisible());

    // Without budgets there is no selector.
    auto plain = open(QStringLiteral("ab"));
    EXPECT_FALSE(plain->budgetSelector()->isVisible());
}

TEST_F(ReportWindowTest, EditedTemplateIsShownAgain)
{
    auto w = open(QStringLiteral("abc"));
    w->setBudgets({{QStringLiteral("abc"), QStringLiteral("BOSP Reguler")}});
    QString opened;
    // openInEditor replaces starting an editor: it records the path and reports success.
    w->openInEditor = [&](const QString& path) {
        opened = path;
        return true;
    };
    w->action(QStringLiteral("Next Page"))->trigger();
    w->action(QStringLiteral("Edit Design"))->trigger();
    EXPECT_EQ(opened, templatePath);

    const QString before = pagesAsText(w->preview().document);
    writeTemplate(QStringLiteral("LAPORAN BARU"));
    // No event tells the test when the window reloads, so it polls until the page text differs
    // from the text before the rewrite.
    ASSERT_TRUE(waitUntil([&] { return pagesAsText(w->preview().document) != before; }));
    EXPECT_TRUE(pagesAsText(w->preview().document).contains(QLatin1String("LAPORAN BARU 2023")));
    EXPECT_EQ(w->currentPage(), 1) << "the same page stays in view";

    // A template gone: Edit Design says so.
    QFile::remove(templatePath);
    w->action(QStringLiteral("Edit Design"))->trigger();
    ASSERT_FALSE(prompts.records().empty());
    // Only the template's file name is checked in the message, not its folder.
    EXPECT_TRUE(prompts.records().back().text.contains(QLatin1String("uji.fr3")));
}
