// The year-file upgrade of a file that is already current, against one full read of its cash book: the
// upgrade must stay within 1.5 times that read (a file in ledger order is not rewritten again).
//
//   build/bin/bench_upgrade            (a 2023 school with 50,000 ledger rows; TOLIP_BENCH_ROWS changes the count)
//
// "Warm" runs reuse one open connection (pages already decrypted in its cache); "cold" runs open the file
// anew before each run, as the start of the program does (the key derivation of the open is not timed).
#include "BenchSupport.h"
#include "SyntheticSchool.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "db/YearUpgrade.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int Year = 2023;

struct Fixture
{
    QTemporaryDir dir;
    QString path;
    int rows = 50000;
    TDM dm;
    UpgradeReport first;

    Fixture()
    {
        useBenchInstallDir();
        qputenv("TOLIP_HOME", dir.path().toUtf8());
        const SyntheticSchoolResult school = generateBenchSchool(dir.path(), rows);
        rows = school.ledgerRows;
        path = school.path;
        dm.openCon1(path);
        // The first upgrade does the repairs; the benchmark measures the ones after it.
        first = UpgradeYearFile(dm, Year);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

std::map<std::string, double> g_meanMs;

qint64 readKasUmum(Database& db)
{
    Statement st(db, QStringLiteral("select * from kas_umum"));
    qint64 n = 0;
    while (st.step())
        ++n;
    return n;
}

void recordMean(benchmark::State& state, const char* name, qint64 totalNs)
{
    if (state.iterations() > 0)
        g_meanMs[name] = static_cast<double>(totalNs) / 1e6 / static_cast<double>(state.iterations());
}

void BM_ReadKasUmumWarm(benchmark::State& state)
{
    Fixture& f = fixture();
    readKasUmum(f.dm.Con1);
    qint64 total = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(readKasUmum(f.dm.Con1));
        total += t.nsecsElapsed();
    }
    recordMean(state, "read warm", total);
}

void BM_UpgradeCurrentFileWarm(benchmark::State& state)
{
    Fixture& f = fixture();
    qint64 total = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const UpgradeReport r = UpgradeYearFile(f.dm, Year);
        total += t.nsecsElapsed();
        if (r.kasUmumResorted || r.kenangaTaxRows != 0)
            state.SkipWithError("the file was not current");
    }
    recordMean(state, "upgrade warm", total);
}

// A fresh connection per run: the pages are decrypted again, as after the start of the program.
template <typename Work> void coldRuns(benchmark::State& state, const char* name, Work work)
{
    Fixture& f = fixture();
    qint64 total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.dm.Con1.close();
        f.dm.openCon1(f.path);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        work(f);
        total += t.nsecsElapsed();
    }
    recordMean(state, name, total);
}

void BM_ReadKasUmumCold(benchmark::State& state)
{
    coldRuns(state, "read cold", [](Fixture& f) { benchmark::DoNotOptimize(readKasUmum(f.dm.Con1)); });
}

void BM_UpgradeCurrentFileCold(benchmark::State& state)
{
    coldRuns(state, "upgrade cold", [&state](Fixture& f) {
        if (UpgradeYearFile(f.dm, Year).kasUmumResorted)
            state.SkipWithError("the file was not current");
    });
}

BENCHMARK(BM_ReadKasUmumWarm)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_UpgradeCurrentFileWarm)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_ReadKasUmumCold)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_UpgradeCurrentFileCold)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

TOLIP_BENCHMARK_MAIN()
