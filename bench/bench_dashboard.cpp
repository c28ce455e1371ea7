// The dashboard's queries on the synthetic school of 3,000 items and 50,000 cash-book rows: each data set of the
// window (header, budget list, realisation summary, goods lists, latest entries, and the three charts of the
// first budget's fund source), as medians of five runs, and their sum.
//
//   build/bin/bench_dashboard       (TOLIP_BENCH_ROWS changes the cash-book rows)
#include "BenchSupport.h"
#include "core/DeploymentSettings.h"
#include "dashboard/Dashboard.h"
#include "db/Database.h"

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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    registerQueries();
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
    return 0;
}
