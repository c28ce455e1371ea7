// The ribbon's print commands from the click to the report window: the cash book through its dialog, a cancelled
// dialog printing nothing, and a report whose template is missing telling so without a window.
#include "Builders.h"
#include "DbTestSupport.h"
#include "GuiTestSupport.h"
#include "SchoolFixture.h"
#include "SyntheticSchool.h"
#include "TestFrame.h"
#include "TestSupport.h"
#include "cashbook/MonthBook.h"
#include "core/AppFolders.h"
#include "core/AppPaths.h"
#include "db/TDM.h"
#include "gui/app/ScriptedPrompter.h"
#include "gui/cashbook/TFormDialogBKU.h"
#include "gui/reports/PrintCommandRunner.h"
#include "gui/reports/TfrmReport.h"
#include "reports/PrintCommands.h"
#include "reports/engine/ReportDocument.h"

#include <QFile>

namespace {

// Each test gets a school year file with an approved budget, January activated in the cash book
// and one ledger row of 1.000.000. run() then drives PrintCommandRunner with a scripted dialog
// answer and captures the report window's title, page count and text instead of showing it.
class PrintCommandTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        m_previous = installPrompter(&prompts);
        // The user folder's report/ and query/ as the program's start fills them from the installation.
        AppFolders::prepareUserFolders();
        dm.openCon1(makeSchoolYearFile(home(), 2023, school));
        frame.session.tahun_anggaran = QStringLiteral("2023");
        frame.session.sekolah_id = school.sekolahId;
        // The budget is submitted and approved before MonthBook activates month 81 under
        // FixtureBudgetId. The 1.000.000 ledger row then falls inside that open January.
        BudgetRow().source(1).active().submittedOn("2023-01-02").approve().approvedOn("2023-01-10").insert(dm.Con1);
        MonthBook(dm.Con1, 2023, school.penggunaId)
            .activate(FixtureBudgetId, 81, MonthBook::dialogAmounts(Money::fromRupiah(5000000), Money()));
        LedgerRow().code(3).date("2023-01-05").amount(Money::fromRupiah(1000000)).insert(dm.Con1);
    }
    void TearDown() override
    {
        installPrompter(m_previous);
        TolipTest::TearDown();
    }
    // Runs the command; the cash-book dialog is answered with the fixture's budget and January.
    void run(const QString& command, bool accept = true)
    {
        PrintCommandRunner runner(frame, nullptr);
        // Only the cash-book dialog is filled in. Every other dialog is returned with its
        // defaults, and `accept` decides whether any dialog counts as confirmed.
        runner.execDialog = [accept](QDialog& d) {
            if (auto* bku = dynamic_cast<TFormDialogBKU*>(&d)) {
                bku->setBoxChecked(1, true);
                bku->setDraft(true);
                bku->chooseMonth(81);
                bku->chooseReport(0);
            }
            return accept;
        };
        // Replaces showing the window with capturing what it would show. `shown` is the only sign
        // that a report window was built.
        runner.showReport = [this](TfrmReport& w) {
            shown = true;
            title = w.windowTitle();
            pages = w.pageCount();
            text = pagesAsText(w.preview().document);
        };
        runner.run(command);
    }

    ScriptedPrompter prompts;
    Prompter* m_previous = nullptr;
    // school, dm and frame are declared in this order because SetUp reads school, and frame{dm}
    // binds to dm in declaration order.
    SchoolFixture school;
    TDM dm;
    TestFrame frame{dm};
    bool shown = false;
    QString title, text;
    int pages = 0;
};

} // namespace

TEST_F(PrintCommandTest, CashBookOfAnOpenMonthShowsWithDraftAcrossItsPages)
{
    run(QStringLiteral("actPrintBKU"));
    // When nothing was shown, the first prompt's text is printed, because a failure to print is
    // reported through the prompter.
    ASSERT_TRUE(shown) << (prompts.records().empty() ? std::string() : prompts.records()[0].text.toStdString());
    EXPECT_EQ(title, QStringLiteral("Cetak Buku Kas Umum"));
    EXPECT_GE(pages, 1);
    // Each page carries the "Draft" watermark exactly once, so the count equals the page count.
    EXPECT_EQ(text.count(QLatin1String("Draft")), pages) << "the watermark on every page";
    EXPECT_TRUE(text.contains(QLatin1String("1.000.000"))) << text.toStdString();
    EXPECT_TRUE(prompts.records().empty());
}

TEST_F(PrintCommandTest, CancelledDialogPrintsNothing)
{
    run(QStringLiteral("actPrintBKU"), false);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(prompts.records().empty());
}

TEST_F(PrintCommandTest, MissingTemplateIsToldWithoutAWindow)
{
    // Removes the cash-book template from the data folder that SetUp filled. The run must then
    // stop with the prompt below and build no window.
    ASSERT_TRUE(QFile::remove(AppPaths::dataFolder() + QStringLiteral("report/bku-2023.fr3")));
    run(QStringLiteral("actPrintBKU"));
    EXPECT_FALSE(shown);
    ASSERT_EQ(prompts.records().size(), 1u);
    EXPECT_EQ(prompts.records()[0].caption, QStringLiteral("Error Print"));
    EXPECT_EQ(prompts.records()[0].text,
              QStringLiteral("File laporan atau query tidak ditemukan, silahkan hubungi Administrator ... !!!"));
}

// Every print command the year offers opens its report window with the dialog's first choices.
TEST_F(PrintCommandTest, EveryCommandOfTheYearShowsItsReport)
{
    for (const PrintCommand& c : printCommands(2023)) {
        // shown and the prompt records are reset on each pass, so a command that fails does not
        // inherit the previous command's success or messages.
        shown = false;
        prompts.clearRecords();
        run(c.name);
        EXPECT_TRUE(shown) << c.name.toStdString() << ": "
                           << (prompts.records().empty() ? std::string() : prompts.records()[0].text.toStdString());
        // The cash-book window takes the dialog's title instead of the command's title, so it is
        // the one exception here.
        EXPECT_EQ(title, c.name == QLatin1String("actPrintBKU") ? QStringLiteral("Cetak Buku Kas Umum") : c.title)
            << c.name.toStdString();
    }
}

// The print dialogs and the report window on a synthetic school, as the demo shows them.
TEST_F(PrintCommandTest, Screenshots)
{
    const QString shots = qEnvironmentVariable("TOLIP_SCREENSHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "TOLIP_SCREENSHOT_DIR not set";
    // The fixture's year file is closed and replaced by a generated school with 80 items and 600
    // ledger rows, so the screenshots show full pages.
    dm.Con1.close();
    SyntheticSchoolOptions options;
    options.items = 80;
    options.ledgerRows = 600;
    const SyntheticSchoolResult generated = generateSyntheticSchool(options, home());
    dm.openCon1(generated.path);

    const auto save = [&shots](QWidget& w, const QString& name) {
        w.show();
        // The predicate never becomes true, so this always waits the full 300 ms. That gives the
        // widget time to lay out and paint before grab().
        waitUntil([] { return false; }, 300);
        EXPECT_TRUE(w.grab().save(shots + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
    };
    const auto shoot = [&](const QString& command, const QString& dialogShot, const QString& windowShot,
                           bool smallest = false) {
        PrintCommandRunner runner(frame, nullptr);
        runner.execDialog = [&](QDialog& d) {
            if (auto* bku = dynamic_cast<TFormDialogBKU*>(&d)) {
                // Tags 1 and 3 are checked here, where run() checks only 1. The dialog is
                // otherwise answered the same way.
                for (const int tag : {1, 3})
                    bku->setBoxChecked(tag, true);
                bku->setDraft(true);
                bku->chooseMonth(81);
                bku->chooseReport(0);
            }
            if (!dialogShot.isEmpty())
                save(d, dialogShot);
            return true;
        };
        runner.showReport = [&](TfrmReport& w) {
            w.resize(1366, 740);
            save(w, windowShot);
            if (smallest) {
                // The second shot shows the report window at its minimum size with the zoom set to
                // page width.
                w.resize(w.minimumSize());
                w.setZoom(TfrmReport::Zoom::PageWidth);
                save(w, windowShot + QStringLiteral("-smallest"));
            }
        };
        runner.run(command);
        // gtest evaluates the streamed message only when the check fails. front() is therefore
        // reached only when the records are non-empty.
        EXPECT_TRUE(prompts.records().empty())
            << command.toStdString() << ": " << prompts.records().front().text.toStdString();
    };
    shoot(QStringLiteral("actPrintBKU"), QString(), QStringLiteral("report-window-bku"), true);
    shoot(QStringLiteral("actPrintAPBS"), QStringLiteral("report-dialog-duma"), QStringLiteral("report-window-duma"));
    shoot(QStringLiteral("actPrintKKBulan"), QStringLiteral("report-dialog-month"),
          QStringLiteral("report-window-month"));
    shoot(QStringLiteral("actPrintRKA"), QString(), QStringLiteral("report-window-rka"));
    shoot(QStringLiteral("actPrintBHP"), QStringLiteral("report-dialog-period"), QStringLiteral("report-window-bhp"));
    shoot(QStringLiteral("actPrintRealisasi"), QStringLiteral("report-dialog-realisasi"),
          QStringLiteral("report-window-realisasi"));
}
