// Closing and sending a cash-book month of 2,000 rows, against building and posting the same upload pages alone.
// tolip-devserver runs on loopback with every request of the send answered at once (its fault injection
// gives each path a fixed answer), so the figures are the client's: wall time, and this process's CPU time.
// Each closing is undone between runs (not timed).
//
//   build/bin/bench_month_send       (TOLIP_BENCH_ROWS changes the month's rows)
#include "BenchSupport.h"
#include "cashbook/MonthActivation.h"
#include "cashbook/MonthBook.h"
#include "core/Ids.h"
#include "core/ProgressObserver.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "db/Transaction.h"
#include "server/HttpClient.h"
#include "server/docs/DUMAJson.h"
#include "sync/MonthSync.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <vector>

namespace {

// CPU time of this whole process in milliseconds, all its threads counted and never the
// devserver's; 2 s and 500,000,000 ns give 2500 ms. Only differences of two readings are used.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Starts tolip-devserver on a temporary data directory for the life of the object and fixes the
// answer of every path the month send calls, so the server side does no real work for any of those
// requests.
struct Server
{
    QTemporaryDir dir;
    QProcess process;
    QString program;
    int port = 0;

    Server()
    {
        program = qEnvironmentVariable("TOLIP_INSTALL_DIR") + QStringLiteral("/tolip-devserver");
        // Port 0 lets the server pick a free port and report it as its first output line, which is
        // why the constructor waits up to 10 s for output and parses that line as an integer.
        process.start(program, {QStringLiteral("--data"), dir.path(), QStringLiteral("--port"), QStringLiteral("0")});
        if (!process.waitForStarted() || !process.waitForReadyRead(10000))
            throw std::runtime_error("tolip-devserver did not start");
        port = QString::fromUtf8(process.readLine()).trimmed().toInt();
        // Path and body pairs, each set below as an HTTP 200 answer with the body used as given.
        const char* answers[][2] = {
            {"/token", R"({"access_token":"bench","token_type":"bearer","expires_in":3600})"},
            {"/api/bku/max", "0"},
            {"/api/users/pengguna", ""},
            {"/api/sync/init", R"("0b7c6c2e-5d0e-4d52-9d1e-8d3f0f7a0c11")"},
            {"/api/bku/aktivasi", "1"},
            {"/api/bku/kasumumnota", "1"},
            {"/api/bku/kasumum", "1"},
            {"/api/sync/partialfinalbku", "1"},
        };
        // Each answer is set by a separate admin run of the same program on the same data
        // directory, one after another; a non-zero exit aborts the fixture before any timing.
        for (const auto& a : answers) {
            QProcess admin;
            admin.start(program, {QStringLiteral("--data"), dir.path(), QStringLiteral("admin"), QStringLiteral("fault"),
                                  QStringLiteral("set"), QString::fromLatin1(a[0]), QStringLiteral("--status"),
                                  QStringLiteral("200"), QStringLiteral("--body"), QString::fromLatin1(a[1])});
            admin.waitForFinished();
            if (admin.exitCode() != 0)
                throw std::runtime_error("fault set failed");
        }
    }
    ~Server()
    {
        // Terminate and wait, so the child has exited before the temporary directory, declared
        // first and so destroyed last, is removed.
        process.terminate();
        process.waitForFinished();
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }
};

// Members are built in declaration order, so the school database exists and the server is already
// running when the constructor body starts; in reverse, the server stops before the school
// directory goes.
struct Fixture
{
    QTemporaryDir dir;
    SyntheticSchoolResult school;
    TDM dm;
    Server server;
    QString budget;
    int source = 1;
    int month = 0;
    QString user;
    int rows = 0;

    Fixture()
    {
        useBenchInstallDir();
        school = generateBenchSchool(dir.path(), 400);
        dm.openCon1(school.path);
        Database& db = dm.Con1;
        // Takes the last budget with source 1; if there is none, budget stays empty and source
        // stays 1.
        for (const SyntheticBudget& b : school.budgets) {
            if (b.source == 1) {
                budget = b.id;
                source = b.source;
            }
        }
        Statement u(db, QStringLiteral("select pengguna_id from pengguna where soft_delete=0 limit 1"));
        // Falls back to a fresh id when the school has no live user row.
        user = u.step() ? u.text(0) : UniqueId();
        MonthBook book(db, 2023, user);
        // The budget's open month: reopen the last closed one, or activate the next.
        MonthButtons b = readMonthButtons(db, 2023, budget).buttons;
        // enabledPeriod 0 is read as no open month: the latest closed period among 81 to 92 is
        // reopened and the buttons re-read, so month below names that reopened period.
        if (b.enabledPeriod == 0) {
            int last = 0;
            for (int p = 81; p <= 92; ++p)
                if (b.state(p) == MonthState::Closed)
                    last = p;
            book.undoClosing(budget, last);
            b = readMonthButtons(db, 2023, budget).buttons;
        }
        // An open but inactive month is first activated with the amounts planActivation gives for
        // it.
        if (!b.enabledActive)
            book.activate(budget, b.enabledPeriod, book.planActivation(budget, b.enabledPeriod).amounts);
        month = b.enabledPeriod;
        rows = benchRows(2000);
        // All rows go in under one transaction with one prepared insert, reset after each execute,
        // so the inserts commit once rather than per row.
        Transaction tx(db);
        Statement ins(db, QStringLiteral("insert into kas_umum (id_kas_umum,id_ref_bku,id_anggaran,tanggal_transaksi,"
                                         "no_bukti,uraian,saldo,is_lock,soft_delete,create_date,last_update,updater_id)"
                                         " values (?1,2,?2,?3,'BBU','Terima dana',?4,0,0,?5,?5,?6)"));
        const QDate first = MonthBook::firstDay(2023, month);
        for (int i = 0; i < rows; ++i) {
            // Dates cycle over the month's first 28 days, so every row lies inside the month
            // whatever its length; row 30 gets day 3. Amounts rise by one rupiah per row from
            // 1000.
            ins.bind(1, UniqueId()).bind(2, budget).bind(3, first.addDays(i % 28).toString(Qt::ISODate));
            ins.bind(4, Money::fromRupiah(1000 + i)).bind(5, QStringLiteral("2023-01-01 08:00:00")).bind(6, user);
            ins.execute();
            ins.reset();
        }
        tx.commit();
    }

    MonthServerContext context() const
    {
        // A fresh context on each call, pointed at this fixture's server in place of the
        // configured one, with fixed account fields.
        MonthServerContext c;
        c.server = ServerSettings::fromConfig();
        c.server.useServer(server.url());
        c.account.configuredNpsn = QStringLiteral("20301234");
        c.account.activeYear = QStringLiteral("2023");
        c.account.configuredPassword = QStringLiteral("bench");
        c.penggunaId = user;
        c.budgetYear = 2023;
        c.tokenRetryDelayMs = 0;
        return c;
    }
};

struct Figures
{
    std::vector<double> wall, cpu;
    void add(double w, double c)
    {
        wall.push_back(w);
        cpu.push_back(c);
    }
};

// One pass: close the month and send it through MonthSync, then post the same three documents
// directly, then undo the closing so the next pass starts from the same open month. The undo comes
// after both figures are recorded and is not timed.
void run(Fixture& f, Figures& closeSend, Figures& pagesAlone, int& pages)
{
    ProgressObserver quiet;
    MonthBook book(f.dm.Con1, 2023, f.user);
    QElapsedTimer t;

    t.start();
    double c0 = cpuMs();
    // The closing is inside the first timing, so close_send covers the local closing work as well
    // as the upload.
    book.close(f.budget, f.month, Money::fromRupiah(100), Money::fromRupiah(20));
    const MonthSendResult r = MonthSync(f.dm.Con1, f.context(), quiet).sendMonth(f.budget, f.source, f.month);
    closeSend.add(t.nsecsElapsed() / 1e6, cpuMs() - c0);
    // Both figures of this pass are recorded before the check, but a failed send throws and ends
    // the benchmark.
    if (!r.ok())
        throw std::runtime_error(("send failed: " + r.status + " " + r.panel).toStdString());
    // Keeps the page count of the latest send for the summary.
    pages = r.pages;

    // The same three documents of the closed month, built and posted page by page, nothing else.
    t.restart();
    c0 = cpuMs();
    // Client construction and document setup fall inside the second timing too.
    HttpClient client;
    client.setAuthorization(QStringLiteral("Bearer bench"));
    const QString base = f.server.url();
    TFBkuAktivasi a(f.dm.Con1, f.source);
    a.setIdAnggaran(f.budget);
    TFBkuKasUmumNota n(f.dm.Con1, f.source);
    n.setTahun(2023);
    n.setIdAnggaran(f.budget);
    TFBkuKasUmum k(f.dm.Con1, f.source);
    k.setTahun(2023);
    k.setIdAnggaran(f.budget);
    // 25 rows per page, the size the summary reports. Each loop evaluates TotalPage in its
    // condition and numbers pages from 1; the answers of postJson are not checked.
    const int chunk = 25;
    for (int p = 1; p <= a.TotalPage(chunk); ++p)
        client.postJson(base + QStringLiteral("/api/bku/aktivasi"), a.ToJsonList(chunk, p).toUtf8());
    for (int p = 1; p <= n.TotalPage(chunk); ++p)
        client.postJson(base + QStringLiteral("/api/bku/kasumumnota"), n.ToJsonList(chunk, p).toUtf8());
    for (int p = 1; p <= k.TotalPage(chunk); ++p)
        client.postJson(base + QStringLiteral("/api/bku/kasumum"), k.ToJsonList(chunk, p).toUtf8());
    pagesAlone.add(t.nsecsElapsed() / 1e6, cpuMs() - c0);

    book.undoClosing(f.budget, f.month);
}

void BM_CloseAndSendMonth(benchmark::State& state)
{
    Fixture f;
    Figures closeSend, alone;
    int pages = 0;
    // Iterations(1) makes this loop run once; the four extra runs below bring each figure list to
    // five entries, whose medians are reported.
    for (auto _ : state)
        run(f, closeSend, alone, pages);
    for (int i = 0; i < 4; ++i)
        run(f, closeSend, alone, pages);
    const double w1 = median(closeSend.wall), c1 = median(closeSend.cpu);
    const double w2 = median(alone.wall), c2 = median(alone.cpu);
    state.counters["close_send_ms"] = w1;
    state.counters["pages_alone_ms"] = w2;
    std::printf("\nmonth %d of a budget with %d rows in that month, %d pages of 25 rows (medians of %zu runs)\n",
                f.month - 80, f.rows, pages, closeSend.wall.size());
    std::printf("  closing + month send:      wall %8.1f ms   client CPU %8.1f ms\n", w1, c1);
    std::printf("  building + posting pages:  wall %8.1f ms   client CPU %8.1f ms\n", w2, c2);
    // The limit of 2 is only printed; nothing fails when a ratio exceeds it.
    std::printf("  ratio:                     wall %8.2f      client CPU %8.2f   (limit 2)\n", w1 / w2, c1 / c2);
}

} // namespace

BENCHMARK(BM_CloseAndSendMonth)->Iterations(1)->Unit(benchmark::kMillisecond);

TOLIP_BENCHMARK_MAIN()
