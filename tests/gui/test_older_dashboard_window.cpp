// The dashboard of budget years up to 2020: chosen by the session year, read from the year's query files,
// one fund source at a time.
#include "Builders.h"
#include "DbTestSupport.h"
#include "GuiTestSupport.h"
#include "PlanBuilders.h"
#include "SchoolFixture.h"
#include "TestFrame.h"
#include "core/AppPaths.h"
#include "db/TDM.h"
#include "gui/app/FeatureWindows.h"
#include "gui/app/ScriptedPrompter.h"
#include "gui/dashboard/TFormDashboard.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPieSeries>
#include <QPointer>
#include <QTabBar>

namespace {

class OlderDashboardWindowTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        // installPrompter hands back the prompter it replaces; TearDown puts that one back, and
        // until then every message the window shows lands in m_prompter's records.
        m_previous = installPrompter(&m_prompter);
        m_dm.Con1.open(makeSchoolYearFile(home(), 2020), dbKey(), true);
        insertPlanReferences(m_dm.Con1);
        // Deactivates every budget already in the year file, so only the REG and DAE rows inserted
        // next are active and give the dashboard its two fund sources, 1 and 3.
        m_dm.Con1.exec(QStringLiteral("update anggaran set is_aktif=0"));
        BudgetRow().id("REG").source(1).total(Money::fromRupiah(1000000)).active().insert(m_dm.Con1);
        BudgetRow().id("DAE").source(3).total(Money::fromRupiah(500000)).active().insert(m_dm.Con1);
        // Each item's amount pairs are what the quarter bars later show: REG's 100000 lands in the
        // first bar and DAE's 70000 in the second.
        insertPlanItem(m_dm.Con1, "Q1", "REG", "A1", "5.1.02.99.03", {{1, Money::fromRupiah(100000)}});
        insertPlanItem(m_dm.Con1, "D1", "DAE", "A1", "5.1.02.99.03", {{2, Money::fromRupiah(70000)}});
        // Session year 2020 is the year whose dash-q*-2020.sql files the window reads.
        m_frame.session.tahun_anggaran = QStringLiteral("2020");
        m_frame.session.tahun_aktif = QStringLiteral("2020");
    }

    void TearDown() override
    {
        // m_window is a QPointer, so data() is null once the window is gone, and deleting null
        // does nothing.
        delete m_window.data();
        installPrompter(m_previous);
        TolipTest::TearDown();
    }

    // The program copies the shipped query files to the user's data folder at start.
    void installQueryFiles()
    {
        // The trailing slash matters because file names are appended straight onto this path.
        const QString folder = AppPaths::dataFolder() + QStringLiteral("query/");
        QDir().mkpath(folder);
        // Only query numbers 1, 2, 3 and 5 are copied.
        for (const int q : {1, 2, 3, 5}) {
            const QString name = QStringLiteral("dash-q%1-2020.sql").arg(q);
            // QFile::copy fails when the target already exists, so any earlier copy is removed
            // first.
            QFile::remove(folder + name);
            ASSERT_TRUE(QFile::copy(installDir() + QStringLiteral("query/") + name, folder + name));
        }
    }

    void open()
    {
        // The window starts its queries when it is built and shown, and settle() waits for them
        // before anything is read.
        m_window = new TFormDashboard(m_frame);
        m_window->resize(1200, 700);
        m_window->show();
        settle();
    }

    // Waits, with a limit of 20000, until the window reports no pending queries; checks made
    // earlier would read values that are not loaded yet.
    void settle() { ASSERT_TRUE(waitUntil([this] { return m_window->pendingQueries() == 0; }, 20000)); }

    // Reads the first bar set of the Distribusi chart's first series, each value with no decimals;
    // gives an empty list when that series is not a bar series or has no sets.
    QStringList quarterValues()
    {
        QStringList values;
        const auto* bars = qobject_cast<QBarSeries*>(m_window->chart(TFormDashboard::Distribusi)->series().value(0));
        if (bars && !bars->barSets().isEmpty())
            for (int i = 0; i < bars->barSets()[0]->count(); ++i)
                values << QString::number(bars->barSets()[0]->at(i), 'f', 0);
        return values;
    }

    TDM m_dm;
    TestFrame m_frame{m_dm};
    ScriptedPrompter m_prompter;
    Prompter* m_previous = nullptr;
    QPointer<TFormDashboard> m_window;
};

TEST_F(OlderDashboardWindowTest, TheYearChoosesTheWindow)
{
    // Up to 2020 the new dashboard's name maps to the older window; 2021 keeps the new one.
    EXPECT_EQ(featureWindowForYear(QStringLiteral("FormDashboardNew"), 2020), "FormDashboard");
    EXPECT_EQ(featureWindowForYear(QStringLiteral("FormDashboardNew"), 2021), "FormDashboardNew");
}

TEST_F(OlderDashboardWindowTest, EachFundSourceTabReadsItsData)
{
    installQueryFiles();
    open();
    // The first tab shows source 1, and the header shows REG's total of 1000000 with dot grouping.
    EXPECT_EQ(m_window->shownSource(), 1);
    EXPECT_EQ(m_window->headerValue("Penerimaan")->text(), "1.000.000");
    EXPECT_EQ(m_window->headerValue("Tahun Anggaran")->text(), "2020");
    EXPECT_EQ(quarterValues(), (QStringList{"100000", "0", "0", "0"}));

    // Tab index 2 holds source 3, so tab positions are not source numbers.
    m_window->sourceTabs()->setCurrentIndex(2); // "BOS Daerah"
    settle();
    EXPECT_EQ(m_window->sourceTabs()->tabText(2), "BOS Daerah");
    EXPECT_EQ(m_window->shownSource(), 3);
    EXPECT_EQ(m_window->headerValue("Penerimaan")->text(), "500.000");
    EXPECT_EQ(quarterValues(), (QStringList{"0", "70000", "0", "0"}));
    // Neither tab reported a problem.
    EXPECT_TRUE(m_prompter.records().empty());
}

TEST_F(OlderDashboardWindowTest, AMissingQueryFileIsNamed)
{
    // Only q1 is removed, and the test expects exactly one message, and that it names that file.
    QFile::remove(AppPaths::dataFolder() + QStringLiteral("query/dash-q1-2020.sql"));
    open();
    ASSERT_EQ(m_prompter.records().size(), 1u);
    EXPECT_TRUE(m_prompter.records()[0].text.contains(QStringLiteral("dash-q1-2020.sql")))
        << m_prompter.records()[0].text.toStdString();
}

// Not a check: a picture of the window for the documentation (TOLIP_SCREENSHOT_DIR).
TEST_F(OlderDashboardWindowTest, Screenshots)
{
    const QString shots = qEnvironmentVariable("TOLIP_SCREENSHOT_DIR");
    // Without the variable there is nowhere to save the picture, so the test is skipped.
    if (shots.isEmpty())
        GTEST_SKIP() << "TOLIP_SCREENSHOT_DIR not set";
    installQueryFiles();
    // Two more REG items in other months give the picture fuller bars.
    insertPlanItem(m_dm.Con1, "Q2", "REG", "A1", "5.2.02.99.01", {{2, Money::fromRupiah(250000)}});
    insertPlanItem(m_dm.Con1, "Q3", "REG", "A1", "5.2.05.99.01", {{3, Money::fromRupiah(180000)}, {4, Money::fromRupiah(90000)}});
    open();
    m_window->resize(1366, 640);
    // The predicate never holds, so this just gives the window 300 to finish painting; the result
    // is ignored.
    waitUntil([] { return false; }, 300);
    EXPECT_TRUE(m_window->grab().save(shots + QStringLiteral("/dashboard-2020.png")));
}

} // namespace
