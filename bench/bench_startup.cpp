// Start of the desktop program until its login panel is shown, against the bare work underneath it: opening
// the same year file and running the year-file upgrade. The program may take at most 300 ms more than that
// work, and its peak memory must stay under 150 MB.
//
//   build/bin/bench_startup      (a 2023 school with 50,000 ledger rows; TOLIP_BENCH_ROWS changes the count)
//
// The program runs offscreen with TOLIP_STARTUP_REPORT=1: it writes one line on standard error when the
// login panel is up and ends there. The time is taken from the spawn to that line; the peak memory is the
// child's maximum resident set size.
#include "BenchSupport.h"
#include "SyntheticSchool.h"
#include "db/TDM.h"
#include "db/YearUpgrade.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int Year = 2023;

struct Fixture
{
    QTemporaryDir dir;
    QString install;
    QString path;
    int rows = 50000;

    Fixture()
    {
        install = useBenchInstallDir();
        qputenv("TOLIP_HOME", dir.path().toUtf8());
        const SyntheticSchoolResult school = generateBenchSchool(dir.path(), rows);
        rows = school.ledgerRows;
        path = school.path;
        // A file as a second start finds it: upgraded once already.
        TDM dm;
        dm.openCon1(path);
        UpgradeYearFile(dm, Year);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

struct ProgramRun
{
    double toLoginPanelMs = 0;
    double peakMb = 0;
    bool panelShown = false;
};

ProgramRun runProgram(const Fixture& f)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        if (entry.rfind("TOLIP_", 0) != 0 && entry.rfind("QT_QPA_PLATFORM=", 0) != 0)
            env.push_back(entry);
    }
    env.push_back("TOLIP_HOME=" + f.dir.path().toStdString());
    env.push_back("TOLIP_INSTALL_DIR=" + f.install.toStdString());
    env.push_back("TOLIP_STARTUP_REPORT=1");
    env.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp;
    for (std::string& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    const std::string program = (f.install + QStringLiteral("/tolip")).toStdString();
    std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};

    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);

    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    ProgramRun run;
    if (spawned != 0) {
        close(pipeFds[0]);
        return run;
    }
    std::string output;
    char buffer[512];
    for (;;) {
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        output.append(buffer, static_cast<size_t>(n));
        if (output.find("login panel shown") != std::string::npos && run.toLoginPanelMs == 0)
            run.toLoginPanelMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    }
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.panelShown = output.find("(visible: 1;") != std::string::npos;
    return run;
}

double g_firstStartMs = 0;
double g_bareMs = 0;
double g_programMs = 0;
double g_peakMb = 0;

void BM_BareOpenAndUpgrade(benchmark::State& state)
{
    Fixture& f = fixture();
    qint64 total = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        TDM dm;
        dm.openCon1(f.path);
        UpgradeYearFile(dm, Year);
        dm.Con1.close();
        total += t.nsecsElapsed();
    }
    g_bareMs = static_cast<double>(total) / 1e6 / static_cast<double>(state.iterations());
    state.counters["ms"] = g_bareMs;
}

void BM_ProgramToLoginPanel(benchmark::State& state)
{
    Fixture& f = fixture();
    // The first start after the generator's upgrade may compact the file once; the runs measured are the
    // starts after it, as on every later day.
    if (g_firstStartMs == 0)
        g_firstStartMs = runProgram(f).toLoginPanelMs;
    double totalMs = 0;
    double peak = 0;
    for (auto _ : state) {
        const ProgramRun run = runProgram(f);
        if (!run.panelShown) {
            state.SkipWithError("the program did not show its login panel");
            return;
        }
        totalMs += run.toLoginPanelMs;
        peak = std::max(peak, run.peakMb);
    }
    g_programMs = totalMs / static_cast<double>(state.iterations());
    g_peakMb = peak;
    state.counters["ms"] = g_programMs;
    state.counters["peak_MB"] = peak;
}

BENCHMARK(BM_BareOpenAndUpgrade)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ProgramToLoginPanel)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\n%d ledger rows: bare open + upgrade %.1f ms, program to login panel %.1f ms (%.1f ms more; "
                "limit 300), peak memory %.1f MB (limit 150); the first start (compaction due) took %.1f ms\n",
                fixture().rows, g_bareMs, g_programMs, g_programMs - g_bareMs, g_peakMb, g_firstStartMs);
    return 0;
}
