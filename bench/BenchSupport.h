#pragma once

#include <QCoreApplication>
#include <QString>
#include <benchmark/benchmark.h>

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

// The services use QtCore, so every benchmark program runs inside a QCoreApplication.
#define TOLIP_BENCHMARK_MAIN()                                                                                       \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        QCoreApplication app(argc, argv);                                                                              \
        benchmark::Initialize(&argc, argv);                                                                            \
        benchmark::RunSpecifiedBenchmarks();                                                                           \
        benchmark::Shutdown();                                                                                         \
        return 0;                                                                                                      \
    }
