// The dashboard window on a generated school: it shows what the dashboard's queries give, fills off its own
// thread, reads the lower tabs when first shown and follows the chosen budget with its charts.
#include "DbTestSupport.h"
#include "GuiTestSupport.h"
#include "SyntheticSchool.h"
#include "TestFrame.h"
#include "dashboard/Dashboard.h"
#include "db/TDM.h"
#include "gui/app/ScriptedPrompter.h"
#include "gui/dashboard/TFormDashboardNew.h"

#include <QAbstractSeries>
#include <QBarSet>
#include <QChart>
#include <QLabel>
#include <QPieSeries>
#include <QPointer>
#include <QSplineSeries>
#include <QStackedBarSeries>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>

namespace {

// The fixture generates a school database with 60 items and 500 ledger rows under the test's home
// and opens it on m_dm.Con1. It sets the session years to 2023 and installs a scripted prompter
// for the test's lifetime.
class DashboardWindowTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        // installPrompter hands back the prompter it replaced, which TearDown puts back.
        m_previous = installPrompter(&m_prompter);
        SyntheticSchoolOptions options;
        options.items = 60;
        options.ledgerRows = 500;
        const SyntheticSchoolResult school = generateSyntheticSchool(options, home() + QLatin1Char('/'));
        m_dm.Con1.open(school.path, dbKey(), true);
        m_frame.session.tahun_anggaran = QStringLiteral("2023");
        m_frame.session.tahun_aktif = QStringLiteral("2023");
    }

    void TearDown() override
    {
        // The window is deleted before the prompter is restored and the base teardown runs.
        // Deleting a null QPointer target is a no-op, so a window that was never opened is fine.
        delete m_window.data();
        installPrompter(m_previous);
        TolipTest::TearDown();
    }

    // Opens at 1300 × 700 and waits for every query started by showing the window.
    void open()
    {
        m_window = new TFormDashboardNew(m_frame);
        m_window->resize(1300, 700);
        m_window->show();
        settle();
    }

    // Waits with a 20000 timeout until the window has no query outstanding. A failed ASSERT here
    // leaves only this helper, not the calling test.
    void settle() { ASSERT_TRUE(waitUntil([this] { return m_window->pendingQueries() == 0; }, 20000)); }

    // Queries the same connection and year as the window, giving the values the window is expected
    // to show.
    Dashboard data() { return Dashboard(m_dm.Con1, 2023); }

    // m_dm comes before m_frame, which is built from it, so the declaration order must stay as it
    // is.
    TDM m_dm;
    TestFrame m_frame{m_dm};
    ScriptedPrompter m_prompter;
    Prompter* m_previous = nullptr;
    QPointer<TFormDashboardNew> m_window;
};

TEST_F(DashboardWindowTest, ShowsWhatTheQueriesGive)
{
    // The signal is connected before show() so that an emit during the first paint is not missed.
    bool first = false;
    m_window = new TFormDashboardNew(m_frame);
    QObject::connect(m_window, &TFormDashboardNew::firstChartShown, [&first] { first = true; });
    m_window->show();
    settle();
    EXPECT_TRUE(first);
    EXPECT_EQ(m_window->windowTitle(), "Dashboard Satuan Pendidikan");

    Dashboard d = data();
    const std::optional<DashboardSchool> school = d.school();
    ASSERT_TRUE(school.has_value());
    EXPECT_EQ(m_window->headerLabel("lNama")->text(), school->nama);
    EXPECT_EQ(m_window->headerLabel("lKepsek")->text(), "KepSek : " + school->kepsek);
    EXPECT_EQ(m_window->headerLabel("lKepsek")->toolTip(), "NIP : " + school->nipKepsek);

    const QList<DashboardBudget> budgets = d.budgets();
    // Column 0 holds the name and column 2 the status. Column 1 keeps the amount as plain text
    // under Qt::UserRole, separate from whatever it displays.
    const QAbstractItemModel* grid = m_window->budgetGrid()->model();
    ASSERT_EQ(grid->rowCount(), budgets.size());
    for (int r = 0; r < budgets.size(); ++r) {
        EXPECT_EQ(grid->index(r, 0).data().toString(), budgets[r].nama);
        EXPECT_EQ(grid->index(r, 1).data(Qt::UserRole).toString(), budgets[r].jumlah.toPlainText());
        EXPECT_EQ(grid->index(r, 2).data().toString(), budgets[r].status);
    }
    // Asserted before budgets.first() is read; the chart is expected to start on the first
    // budget's source.
    ASSERT_FALSE(budgets.isEmpty());
    EXPECT_EQ(m_window->chartSource(), budgets.first().source);

    // the running sums of the first source, in millions, one point a month
    const std::array<AchievementPoint, 12> points = d.achievement(budgets.first().source);
    // The achievement chart holds two series, and the first, a spline, carries the plan.
    const QList<QAbstractSeries*> series = m_window->chart(TFormDashboardNew::Capaian)->series();
    ASSERT_EQ(series.size(), 2);
    const auto* plan = qobject_cast<QSplineSeries*>(series[0]);
    ASSERT_NE(plan, nullptr);
    ASSERT_EQ(plan->count(), 12);
    for (int m = 0; m < 12; ++m)
        EXPECT_NEAR(plan->at(m).y(), points[m].perencanaan.toDouble() / 1e6, 0.05 + 1e-9) << m; // millions to one decimal

    const QStandardItemModel* summary = m_window->lowerModel(TFormDashboardNew::Rangkuman);
    EXPECT_EQ(summary->rowCount(), d.realisationSummary().size());
    // the main window's smallest size leaves about 620 × 330 to a window
    EXPECT_LE(m_window->minimumSizeHint().width(), 620);
    EXPECT_LE(m_window->minimumSizeHint().height(), 330);
}

TEST_F(DashboardWindowTest, LowerTabsReadOnceAndChartsFollowTheBudget)
{
    open();
    // The most-expensive tab is not read until it is first shown.
    EXPECT_EQ(m_window->loadsOf(TFormDashboardNew::Termahal), 0) << "not shown yet";
    m_window->lowerTabs()->setCurrentIndex(TFormDashboardNew::Termahal);
    settle();
    // Switching away and back again must not reread the most-expensive tab. The summary counts two
    // loads: one when the window opened and one when it was switched back here.
    m_window->lowerTabs()->setCurrentIndex(TFormDashboardNew::Rangkuman);
    m_window->lowerTabs()->setCurrentIndex(TFormDashboardNew::Termahal);
    settle();
    EXPECT_EQ(m_window->loadsOf(TFormDashboardNew::Termahal), 1);
    EXPECT_EQ(m_window->loadsOf(TFormDashboardNew::Rangkuman), 2) << "the summary is read each time";
    EXPECT_EQ(m_window->lowerModel(TFormDashboardNew::Termahal)->rowCount(), data().expensiveItems().size());
    m_window->lowerTabs()->setCurrentIndex(TFormDashboardNew::RealisasiTerakhir);
    settle();
    EXPECT_EQ(m_window->lowerModel(TFormDashboardNew::RealisasiTerakhir)->rowCount(), data().latestEntries().size());

    const QAbstractItemModel* grid = m_window->budgetGrid()->model();
    ASSERT_GE(grid->rowCount(), 2);
    // The distribution tab is chosen first, so selecting budget row 1 redraws that chart for the
    // row's source.
    m_window->chartTabs()->setCurrentIndex(TFormDashboardNew::Distribusi);
    m_window->budgetGrid()->setCurrentIndex(grid->index(1, 0));
    settle();
    // The source id sits in column 0 under Qt::UserRole.
    const int source = grid->index(1, 0).data(Qt::UserRole).toInt();
    EXPECT_EQ(m_window->chartSource(), source);
    const std::array<DistributionMonth, 12> months = data().distribution(source);
    const QList<QAbstractSeries*> bars = m_window->chart(TFormDashboardNew::Distribusi)->series();
    ASSERT_EQ(bars.size(), 1);
    // A single stacked series with two bar sets; the first is compared with perencanaan51 per
    // month, in millions.
    const QList<QBarSet*> sets = qobject_cast<QStackedBarSeries*>(bars[0])->barSets();
    ASSERT_EQ(sets.size(), 2);
    for (int m = 0; m < 12; ++m)
        EXPECT_NEAR(sets[0]->at(m), months[m].perencanaan51.toDouble() / 1e6, 0.05 + 1e-9) << m; // millions to one decimal

    // Switching to the comparison tab draws a pie, which must hold at least one slice.
    m_window->chartTabs()->setCurrentIndex(TFormDashboardNew::Perbandingan);
    settle();
    const QList<QAbstractSeries*> pie = m_window->chart(TFormDashboardNew::Perbandingan)->series();
    ASSERT_EQ(pie.size(), 1);
    EXPECT_GT(qobject_cast<QPieSeries*>(pie[0])->count(), 0);
}

} // namespace
