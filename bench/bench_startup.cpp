// Start of the desktop program until its login panel is shown, against the bare work underneath it, for
// schools of 5,000, 50,000 and 200,000 cash-book rows in one run:
//
//   build/bin/bench_startup                  (TOLIP_BENCH_SIZES=5000,50000 to choose other sizes)
//
// For each size it prints the median of 5 runs of: the bare open of the year file (key derivation and the
// schema), the upgrade of a file that is already current, the program's start to its login panel, and the
// program's peak memory, and the login from the press of Login to the dashboard's tab. Targets: the start
// takes at most 300 ms more than the bare open, grows at most 2x from the smallest to the largest school, and
// stays under 150 MB; the login takes at most 150 ms on the largest school.
//
// The program runs offscreen with TOLIP_STARTUP_REPORT=1: it writes one line on standard error when the
// login panel is up, logs in with TOLIP_LOGIN_REPORT (the generated school's treasurer) and writes the login
// time, then ends. The start's time is taken from the spawn to that line; the peak memory is the
// child's maximum resident set size (wait4). Linux counts into that figure the peak of the spawning process
// as well (the child runs on its memory until exec), so the school is generated and first upgraded by
// tolip-cli in processes of their own, and this process stays small.
#include "BenchSupport.h"
#include "SyntheticSchool.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "db/YearUpgrade.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int Year = 2023;
constexpr int Runs = 5;

qint64 firstCountOf(Database& db, const QString& sql)
{
    Statement st(db, sql);
    return st.step() ? st.int64(0) : 0;
}

double msSince(const QElapsedTimer& t)
{
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

struct ProgramRun
{
    double toLoginPanelMs = 0;
    double loginMs = -1; // as the program measured it; -1 when it did not reach the dashboard
    double peakMb = 0;
    bool panelShown = false;
};

// The milliseconds of the program's line "login to the dashboard after N ms (dashboard tab: 1)".
double loginTimeOf(const std::string& output)
{
    const std::string mark = "login to the dashboard after ";
    const size_t at = output.find(mark);
    if (at == std::string::npos || output.find("(dashboard tab: 1)", at) == std::string::npos)
        return -1;
    return std::atof(output.c_str() + at + mark.size());
}

ProgramRun runProgram(const QString& home, const QString& install)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        if (entry.rfind("TOLIP_", 0) != 0 && entry.rfind("QT_QPA_PLATFORM=", 0) != 0)
            env.push_back(entry);
    }
    env.push_back("TOLIP_HOME=" + home.toStdString());
    env.push_back("TOLIP_INSTALL_DIR=" + install.toStdString());
    env.push_back("TOLIP_STARTUP_REPORT=1");
    env.push_back("TOLIP_LOGIN_REPORT=bendahara@sdn1contoh.sch.id:tolip-demo");
    env.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<char*> envp;
    for (std::string& s : env)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    const std::string program = (install + QStringLiteral("/tolip")).toStdString();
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
        if (run.toLoginPanelMs == 0 && output.find("login panel shown") != std::string::npos)
            run.toLoginPanelMs = msSince(timer);
    }
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    run.panelShown = output.find("(visible: 1;") != std::string::npos;
    run.loginMs = loginTimeOf(output);
    if (!run.panelShown)
        std::fprintf(stderr, "the program did not show its login panel:\n%s\n", output.c_str());
    return run;
}

// Runs tolip-cli on the data folder; its output is returned, a failure ends the benchmark.
QByteArray runCli(const QString& home, const QString& install, const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TOLIP_HOME"), home);
    env.insert(QStringLiteral("TOLIP_INSTALL_DIR"), install);
    p.setProcessEnvironment(env);
    p.start(install + QStringLiteral("/tolip-cli"), QStringList{QStringLiteral("--data-dir"), home} + args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "tolip-cli %s failed: %s\n", qPrintable(args.join(QLatin1Char(' '))),
                     p.readAllStandardError().constData());
        std::exit(1);
    }
    return p.readAllStandardOutput();
}

struct SizeResult
{
    int rows = 0;
    double bareOpenMs = 0;
    double upgradeMs = 0;
    double programMs = 0;
    double peakMb = 0;
    double loginMs = 0;
    double firstStartMs = 0;
    bool ok = true;
};

SizeResult measure(int requestedRows, const QString& install)
{
    QTemporaryDir dir;
    const QString home = dir.path() + QLatin1Char('/');
    qputenv("TOLIP_HOME", home.toUtf8());
    runCli(home, install,
           {QStringLiteral("dev"), QStringLiteral("generate-school"), QStringLiteral("--year"), QString::number(Year),
            QStringLiteral("--items"), QStringLiteral("400"), QStringLiteral("--ledger-rows"),
            QString::number(requestedRows)});
    // A file as a second start finds it: upgraded once already.
    runCli(home, install, {QStringLiteral("--year"), QString::number(Year), QStringLiteral("upgrade")});
    const QString path = home + QStringLiteral("DUMAClient%1.db").arg(Year);
    SizeResult r;
    {
        TDM dm;
        dm.openCon1(path);
        r.rows = static_cast<int>(firstCountOf(dm.Con1, QStringLiteral("select count(*) from kas_umum")));
    }
    // The first start after the generator may compact the file once; the runs measured are the starts after
    // it, as on every later day.
    r.firstStartMs = runProgram(dir.path(), install).toLoginPanelMs;

    std::vector<double> bare, upgrade, program, peak, login;
    for (int i = 0; i < Runs; ++i) {
        TDM dm;
        QElapsedTimer t;
        t.start();
        dm.openCon1(path);
        bare.push_back(msSince(t));
        t.restart();
        UpgradeYearFile(dm, Year);
        upgrade.push_back(msSince(t));
        dm.Con1.close();

        const ProgramRun run = runProgram(dir.path(), install);
        r.ok = r.ok && run.panelShown && run.loginMs >= 0;
        program.push_back(run.toLoginPanelMs);
        login.push_back(run.loginMs);
        peak.push_back(run.peakMb);
    }
    r.bareOpenMs = median(bare);
    r.upgradeMs = median(upgrade);
    r.programMs = median(program);
    r.peakMb = median(peak);
    r.loginMs = median(login);
    return r;
}

QList<int> sizes()
{
    const QString text = qEnvironmentVariable("TOLIP_BENCH_SIZES");
    QList<int> list;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (part.trimmed().toInt() > 0)
            list << part.trimmed().toInt();
    return list.isEmpty() ? QList<int>{5000, 50000, 200000} : list;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString install = useBenchInstallDir();
    std::vector<SizeResult> results;
    for (int rows : sizes()) {
        std::fprintf(stderr, "generating and measuring %d ledger rows...\n", rows);
        results.push_back(measure(rows, install));
    }

    std::printf("\nmedian of %d runs       bare open   upgrade (current)   start to login   over bare   peak memory"
                "       login   first start\n",
                Runs);
    bool ok = true;
    for (const SizeResult& r : results) {
        const double over = r.programMs - r.bareOpenMs;
        std::printf("%8d ledger rows   %7.1f ms   %10.1f ms       %9.1f ms   %6.1f ms   %8.1f MB   %6.1f ms   %8.1f "
                    "ms%s\n",
                    r.rows, r.bareOpenMs, r.upgradeMs, r.programMs, over, r.peakMb, r.loginMs, r.firstStartMs,
                    r.ok ? "" : "   (login panel or dashboard not reached)");
        ok = ok && r.ok && over <= 300;
    }
    if (results.size() >= 2) {
        const double growth = results.back().programMs / std::max(results.front().programMs, 1.0);
        std::printf("growth of the start from %d to %d rows: %.2fx (limit 2x)\n", results.front().rows,
                    results.back().rows, growth);
        ok = ok && growth <= 2.0;
    }
    const double largestPeak = results.empty() ? 0 : results.back().peakMb;
    std::printf("peak memory at %d rows: %.1f MB (limit 150 MB)\n", results.empty() ? 0 : results.back().rows,
                largestPeak);
    ok = ok && largestPeak < 150;
    const double largestLogin = results.empty() ? 0 : results.back().loginMs;
    std::printf("login at %d rows: %.1f ms (limit 150 ms)\n", results.empty() ? 0 : results.back().rows,
                largestLogin);
    ok = ok && largestLogin <= 150;
    std::printf("%s\n", ok ? "all targets met" : "TARGETS MISSED");
    return 0;
}
