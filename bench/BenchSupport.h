#pragma once

#include "SyntheticSchool.h"

#include <QCoreApplication>
#include <QString>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

// The build's installation folder (app.db, deployment.ini) unless TOLIP_INSTALL_DIR names another one;
// the services find it through that variable.
inline QString useBenchInstallDir()
{
    const QString install = qEnvironmentVariable("TOLIP_INSTALL_DIR", QStringLiteral(TOLIP_BENCH_INSTALL_DIR));
    qputenv("TOLIP_INSTALL_DIR", install.toUtf8());
    return install;
}

// The row count of a benchmark: TOLIP_BENCH_ROWS when set, else the documented default.
inline int benchRows(int fallback)
{
    const int rows = qEnvironmentVariableIntValue("TOLIP_BENCH_ROWS");
    return rows > 0 ? rows : fallback;
}

// The benchmarks' school: a 2023 year file with 400 plan items and the given cash-book rows (TOLIP_BENCH_ROWS
// overrides them), written into folder.
inline SyntheticSchoolResult generateBenchSchool(const QString& folder, int defaultRows)
{
    SyntheticSchoolOptions options;
    options.year = 2023;
    options.items = 400;
    options.ledgerRows = benchRows(defaultRows);
    return generateSyntheticSchool(options, folder + QLatin1Char('/'));
}

// The services use QtCore, so every benchmark program runs inside a QCoreApplication.
#define TOLIP_BENCHMARK_MAIN()                                                                                         \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        QCoreApplication app(argc, argv);                                                                              \
        benchmark::Initialize(&argc, argv);                                                                            \
        benchmark::RunSpecifiedBenchmarks();                                                                           \
        benchmark::Shutdown();                                                                                         \
        return 0;                                                                                                      \
    }

// The median of the runs' figures (the mean of the middle two for an even count); 0 without runs.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}
