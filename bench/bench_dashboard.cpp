// The dashboard's queries on the synthetic school of 3,000 items and 50,000 cash-book rows: each data set of the
// window (header, budget list, realisation summary, goods lists, latest entries, and the three charts of the
// first budget's fund source), as medians of five runs, and their sum; then the dashboard window from its
// creation until its header and first chart are on screen, against the queries it runs to get there.
//
//   build/bin/bench_dashboard       (TOLIP_BENCH_ROWS changes the cash-book rows)
#include "BenchFrame.h"
#include "BenchSupport.h"
#include "core/DeploymentSettings.h"
#include "dashboard/Dashboard.h"
#include "db/Database.h"
#include "gui/dashboard/TFormDashboardNew.h"

#include <QApplication>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

struct Fixture
{
    QTemporaryDir dir;
    SyntheticSchoolResult school;
    QString key;
    Database db;
    int source = 1;
    std::map<std::string, std::vector<double>> ms;
    std::vector<double> windowMs; // created until the header and the first chart show
    std::vector<std::string> order;

    Fixture()
    {
        useBenchInstallDir();
        key = DeploymentSettings::current().dbKey;
        SyntheticSchoolOptions options;
        options.year = 2023;
        options.items = 3000;
        options.ledgerRows = benchRows(50000);
        school = generateSyntheticSchool(options, dir.path() + QLatin1Char('/'));
        db.open(school.path, key, true);
        Dashboard d(db, 2023);
        const QList<DashboardBudget> budgets = d.budgets();
        if (!budgets.isEmpty())
            source = budgets.first().source;
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void timeQuery(benchmark::State& state, const std::string& name, const std::function<qsizetype(Dashboard&)>& query)
{
    Fixture& f = fixture();
    Dashboard d(f.db, 2023);
    if (f.ms.find(name) == f.ms.end())
        f.order.push_back(name);
    qsizetype rows = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        rows = query(d);
        f.ms[name].push_back(timer.nsecsElapsed() / 1e6);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

template <typename T> qsizetype count(const T& list)
{
    return static_cast<qsizetype>(list.size());
}

void registerQueries()
{
    const std::vector<std::pair<std::string, std::function<qsizetype(Dashboard&)>>> queries = {
        {"school", [](Dashboard& d) { return qsizetype(d.school().has_value()); }},
        {"budgets", [](Dashboard& d) { return count(d.budgets()); }},
        {"realisationSummary", [](Dashboard& d) { return count(d.realisationSummary()); }},
        {"expensiveItems", [](Dashboard& d) { return count(d.expensiveItems()); }},
        {"frequentItems", [](Dashboard& d) { return count(d.frequentItems()); }},
        {"latestEntries", [](Dashboard& d) { return count(d.latestEntries()); }},
        {"achievement", [](Dashboard& d) { return count(d.achievement(fixture().source)); }},
        {"achievementTotal", [](Dashboard& d) { return qsizetype(!d.achievementTotal(fixture().source).isZero()); }},
        {"expenditureKinds", [](Dashboard& d) { return count(d.expenditureKinds(fixture().source)); }},
        {"distribution", [](Dashboard& d) { return count(d.distribution(fixture().source)); }},
    };
    for (const auto& [name, query] : queries)
        benchmark::RegisterBenchmark(("BM_Dashboard/" + name).c_str(),
                                     [name, query](benchmark::State& s) { timeQuery(s, name, query); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
}

void BM_DashboardWindow(benchmark::State& state)
{
    Fixture& f = fixture();
    TDM dm;
    dm.Con1.open(f.school.path, f.key, true);
    BenchFrame frame(dm, 2023);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        bool shown = false;
        {
            TFormDashboardNew window(frame);
            QObject::connect(&window, &TFormDashboardNew::firstChartShown, [&] {
                window.repaint();
                shown = true;
            });
            window.resize(1366, 640);
            window.show();
            while (!shown && timer.elapsed() < 60000)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            f.windowMs.push_back(timer.nsecsElapsed() / 1e6);
            // the window waits for its running query when it goes
        }
        if (!shown)
            state.SkipWithError("the first chart did not show");
    }
}

} // namespace

int main(int argc, char** argv)
{
    useOffscreenUnlessAsked();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    registerQueries();
    benchmark::RegisterBenchmark("BM_DashboardWindow", BM_DashboardWindow)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Fixture& f = fixture();
    std::printf("synthetic school: 3000 items, %d cash-book rows; charts of fund source %d\n", f.school.ledgerRows,
                f.source);
    double sum = 0;
    for (const std::string& name : f.order) {
        const double m = median(f.ms[name]);
        sum += m;
        std::printf("  %-20s median %8.2f ms\n", name.c_str(), m);
    }
    std::printf("  %-20s        %8.2f ms\n", "sum", sum);
    // opening runs the header, the budget list, the first chart and the summary
    double opening = 0;
    for (const char* name : {"school", "budgets", "achievement", "realisationSummary"})
        opening += median(f.ms[name]);
    const double window = median(f.windowMs);
    std::printf("dashboard window: header and first chart shown after %.1f ms (median of 5, a new connection "
                "included)\n  = %.2fx the sum of the queries it opens with (%.1f ms; limit 2x), %.2fx the sum of all "
                "(%.1f ms)\n",
                window, window / std::max(opening, 0.001), opening, window / std::max(sum, 0.001), sum);
    return 0;
}
