// The full synchronisation.
// (a) The reference load of 100,000 goods rows through the twin table and its merge, against the floor of a
//     plain prepared bulk insert of the same (already converted) rows into a twin table of an encrypted file
//     plus the same merge statement; limit 1.5 times.
// (b) A full synchronisation of the synthetic school (30,000 cash-book rows) against tolip-devserver on
//     loopback: the downloads are the server's real answers, the upload pages and finals are answered at once
//     (its fault injection), so the figures are the client's: wall time, this process's CPU time, and each
//     step's share of the wall time.
//
//   build/bin/bench_full_sync        (TOLIP_BENCH_ROWS changes the goods rows of (a))
#include "BenchSupport.h"
#include "core/DeploymentSettings.h"
#include "core/Ids.h"
#include "core/ProgressObserver.h"
#include "db/AppConfig.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "db/Transaction.h"
#include "server/PasswordReset.h"
#include "sync/FullSync.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <variant>
#include <vector>

namespace {

// CPU time of the whole process, every thread included, in milliseconds. For example, 2 s and
// 500,000,000 ns give 2500 ms. The server's child process is not counted.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Builds both inputs once: the JSON array that the reference load parses, and the same rows
// already converted for the plain insert. Only the load then pays for the conversion.
struct LoadFixture
{
    QTemporaryDir dir;
    QString templatePath;
    QString key;
    int rows = 100000;
    nlohmann::json json = nlohmann::json::array();
    // The same rows as the load binds them: UTF-8 texts, whole numbers (amounts already as Money), NULL.
    using Value = std::variant<std::monostate, std::string, qint64, Money>;
    std::vector<std::vector<Value>> converted;

    LoadFixture()
    {
        const QString install = useBenchInstallDir();
        key = DeploymentSettings::current().dbKey;
        templatePath = install + QStringLiteral("/app.db");
        rows = benchRows(rows);
        for (int i = 0; i < rows; ++i) {
            // The same price formula as the copy benchmark, so both produce the same goods rows.
            const qint64 price = 1000 + (i * 7919) % 2000000;
            const std::string id = QStringLiteral("BRG-%1").arg(i, 8, 10, QLatin1Char('0')).toStdString();
            const std::string account =
                QStringLiteral("5.1.02.01.01.%1").arg(i % 90 + 1, 4, 10, QLatin1Char('0')).toStdString();
            const std::string name =
                QStringLiteral("Barang contoh nomor %1 untuk kegiatan sekolah").arg(i).toStdString();
            // The JSON dates use a T between date and time, while the converted rows carry the
            // stored form with a space. A null expired_date becomes std::monostate, which is bound
            // as NULL.
            json.push_back({{"id_barang", id},
                            {"kode_rekening", account},
                            {"nama_barang", name},
                            {"satuan", "Buah"},
                            {"harga_barang", price},
                            {"batas_bawah", price * 9 / 10},
                            {"batas_atas", price * 12 / 10},
                            {"create_date", "2022-01-10T00:00:00"},
                            {"last_update", "2022-01-10T00:00:00"},
                            {"expired_date", nullptr},
                            {"kategori", "ATK"},
                            {"spesifikasi", "Spesifikasi standar"}});
            // Amounts go in as Money built from whole rupiah, matching what the load binds after
            // its conversion.
            converted.push_back({id, account, name, std::string("Buah"), Money::fromRupiah(price),
                                 Money::fromRupiah(price * 9 / 10), Money::fromRupiah(price * 12 / 10),
                                 std::string("2022-01-10 00:00:00"), std::string("2022-01-10 00:00:00"),
                                 std::monostate{}, std::string("ATK"), std::string("Spesifikasi standar")});
        }
    }
    // QFile::copy does not overwrite, so the old target of the same number is removed before the
    // template is copied.
    QString freshTarget(int n)
    {
        const QString path = dir.filePath(QStringLiteral("target-%1.db").arg(n));
        QFile::remove(path);
        QFile::copy(templatePath, path);
        return path;
    }
};

LoadFixture& loadFixture()
{
    static LoadFixture f;
    return f;
}

// Each benchmark's own timings, kept outside the framework so that main can print their medians
// and the ratio of twin load to plain insert.
std::vector<double> twinMs, plainMs;

void BM_ReferenceLoadThroughTwinTable(benchmark::State& state)
{
    LoadFixture& f = loadFixture();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Database db;
        // Opening the new target is paused out of the measurement.
        db.open(f.freshTarget(++n), f.key, true);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        // Returns the number of loaded rows, which must equal the fixture's count or the run is
        // reported as failed.
        const int loaded =
            FullSync::loadReference(db, QStringLiteral("ref_acuan_barang"), QStringLiteral("id_barang"), f.json);
        twinMs.push_back(t.nsecsElapsed() / 1e6);
        state.PauseTiming();
        if (loaded != f.rows)
            state.SkipWithError("wrong row count");
        db.close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * f.rows);
}

void BM_PlainBulkInsertAndMerge(benchmark::State& state)
{
    LoadFixture& f = loadFixture();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Database db;
        db.open(f.freshTarget(++n), f.key, true);
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        {
            // The cache and the transaction live in this block. Whatever their destructors do
            // therefore falls inside the timed span, before the time is recorded.
            BulkCache cache(db);
            Transaction tx(db);
            // The same table shape as the load's twin, so that only the conversions differ.
            db.exec(FullSync::twinTableScripts(db, QStringLiteral("ref_acuan_barang")).first);
            Statement ins(db, QStringLiteral(
                                  "insert into ref_acuan_barang_temp values (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12)"));
            for (const auto& row : f.converted) {
                // Each value is bound by its alternative: text as UTF-8, whole numbers, Money
                // amounts, and NULL for the empty alternative.
                for (int i = 0; i < static_cast<int>(row.size()); ++i) {
                    const LoadFixture::Value& v = row[static_cast<size_t>(i)];
                    if (const auto* text = std::get_if<std::string>(&v))
                        ins.bindUtf8(i + 1, *text);
                    else if (const auto* number = std::get_if<qint64>(&v))
                        ins.bind(i + 1, *number);
                    else if (const auto* amount = std::get_if<Money>(&v))
                        ins.bind(i + 1, *amount);
                    else
                        ins.bindNull(i + 1);
                }
                ins.execute();
                // Resets the statement so that it can be executed again with the next row's
                // bindings.
                ins.reset();
            }
            // The merge: rows whose key already exists in the reference table are replaced, and
            // the others are added.
            db.exec(QStringLiteral("insert or replace into ref_acuan_barang select * from ref_acuan_barang_temp"));
            db.exec(QStringLiteral("drop table ref_acuan_barang_temp"));
            // The commit is timed as part of the plain path, as is the drop of the twin table just
            // before it.
            tx.commit();
        }
        plainMs.push_back(t.nsecsElapsed() / 1e6);
        state.PauseTiming();
        db.close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * f.rows);
}

// Three iterations each; the plain insert is registered first.
BENCHMARK(BM_PlainBulkInsertAndMerge)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReferenceLoadThroughTwinTable)->Unit(benchmark::kMillisecond)->Iterations(3);

// A development server run as a child process on a temporary data folder. Port 0 lets it pick a
// free port, which it prints as its first line of output.
struct Server
{
    QTemporaryDir dir;
    QProcess process;
    QString program;
    int port = 0;

    Server()
    {
        program = qEnvironmentVariable("TOLIP_INSTALL_DIR") + QStringLiteral("/tolip-devserver");
        process.start(program, {QStringLiteral("--data"), dir.path(), QStringLiteral("--port"), QStringLiteral("0"),
                                QStringLiteral("--seed"), QStringLiteral("demo")});
        // Waits up to 30 seconds for that first line and throws if the server never starts or
        // never prints it.
        if (!process.waitForStarted() || !process.waitForReadyRead(30000))
            throw std::runtime_error("tolip-devserver did not start");
        // The first printed line, trimmed, is taken as the listening port.
        port = QString::fromUtf8(process.readLine()).trimmed().toInt();
    }
    // Asks the server to stop and waits for it, so that no child process outlives the benchmark.
    ~Server()
    {
        process.terminate();
        process.waitForFinished();
    }
    // Runs the same program in admin mode against the same data folder. It feeds input on stdin,
    // then closes stdin so the tool sees the end of input, and returns the exit code; callers
    // treat anything but 0 as failure.
    int admin(const QStringList& args, const QByteArray& input = QByteArray()) const
    {
        QProcess p;
        p.start(program, QStringList{QStringLiteral("--data"), dir.path(), QStringLiteral("admin")} + args);
        p.waitForStarted();
        if (!input.isEmpty())
            p.write(input);
        p.closeWriteChannel();
        p.waitForFinished();
        return p.exitCode();
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port); }
};

// First column of the first row, or an empty string when the query yields no row.
QString firstValueOf(Database& db, const char* sql)
{
    Statement st(db, QString::fromLatin1(sql));
    return st.step() ? st.text(0) : QString();
}

void fullSynchronisation()
{
    QTemporaryDir dir;
    // A new school in a temporary folder on every call, with 30,000 cash-book rows unless
    // TOLIP_BENCH_ROWS sets another count.
    const SyntheticSchoolResult school = generateBenchSchool(dir.path(), 30000);
    Server server;
    TDM dm;
    dm.openCon1(school.path);
    QString user;
    {
        // Looks up the local user of the school's email. When there is none, a new id is made, so
        // the server account and the client always share one id.
        Statement u(dm.Con1, QStringLiteral("select pengguna_id from pengguna where email=?1"));
        u.bind(1, school.email);
        user = u.step() ? u.text(0) : UniqueId();
    }
    const QString password = QStringLiteral("Sandi-Bench-1");
    // Registers that user on the server, passing the password through stdin followed by a newline.
    if (server.admin({"user", "add", "--npsn", "20301234", "--email", school.email, "--name", "Bendahara", "--id",
                      IdToGuidText(user), "--password-stdin"},
                     password.toUtf8() + '\n') != 0)
        throw std::runtime_error("user add failed");
    // Stores the same password in the year file's configuration, where configuredSchoolAccount
    // reads it below.
    dm.setConfig(ConfigKey::SchoolAccountPassword, password);
    // Each listed path is set to answer at once with status 200 and the given body. Paths not
    // listed keep the server's real answers.
    const char* answers[][2] = {
        {"/api/sync/init", R"("0b7c6c2e-5d0e-4d52-9d1e-8d3f0f7a0c11")"},
        {"/api/sekolah/penjab", "1"},
        {"/api/anggaran", "1"},
        {"/api/rapbs", "1"},
        {"/api/rapbs/periode", "1"},
        {"/api/rapbs/ptk", "1"},
        {"/api/sync/validasirapbs", R"({"isError":false})"},
        {"/api/sync/finalrapbs", "1"},
        {"/api/bku/aktivasi", "1"},
        {"/api/bku/kasumumnota", "1"},
        {"/api/bku/kasumum", "1"},
        {"/api/sync/finalbku", "1"},
    };
    // Every answer must be accepted, or the synchronisation would meet real handling on those
    // paths.
    for (const auto& a : answers)
        if (server.admin({"fault", "set", QString::fromLatin1(a[0]), "--status", "200", "--body",
                          QString::fromLatin1(a[1])}) != 0)
            throw std::runtime_error("fault set failed");

    FullSyncContext c;
    c.server = ServerSettings::fromConfig();
    // Points the settings from configuration at the loopback server started above.
    c.server.useServer(server.url());
    c.account = configuredSchoolAccount(dm, QStringLiteral("2023"));
    c.userName = school.email;
    c.npsn = QStringLiteral("20301234");
    c.sekolahId = firstValueOf(dm.Con1, "select sekolah_id from mst_sekolah limit 1");
    c.penggunaId = user;
    c.budgetYear = 2023;
    c.activeYear = 2023;
    c.dataFolder = dir.path() + QStringLiteral("/data/");
    ProgressObserver quiet;
    // CPU and wall time are taken around run() alone, so the set-up above is excluded.
    const double c0 = cpuMs();
    QElapsedTimer t;
    t.start();
    const FullSyncResult r = FullSync(dm, c, quiet).run();
    const double wall = t.nsecsElapsed() / 1e6;
    const double cpu = cpuMs() - c0;
    // A failed synchronisation throws with its status text, which main reports on stderr.
    if (!r.ok())
        throw std::runtime_error(("full synchronisation failed: " + r.status).toStdString());
    std::printf("\nFull synchronisation of the synthetic school (%d cash-book rows, %d pages posted):\n",
                school.ledgerRows, r.pagesPosted);
    std::printf("  wall %8.1f ms   client CPU %8.1f ms\n", wall, cpu);
    // Each step's share of the wall time. For example, a 250 ms step in a 1000 ms run prints 25.0
    // %; a zero wall time prints 0.
    for (const FullSyncStepTime& s : r.steps)
        std::printf("  %-20s %8lld ms  %5.1f %%\n", qPrintable(s.name), static_cast<long long>(s.ms),
                    wall > 0 ? 100.0 * s.ms / wall : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    // The services use QtCore, so the benchmarks and the synchronisation run inside a
    // QCoreApplication.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The medians are taken from the timings that the benchmarks pushed during their runs.
    const double twin = median(twinMs), plain = median(plainMs);
    std::printf("\nReference load of %d goods rows (medians):\n", loadFixture().rows);
    std::printf("  plain prepared insert + merge:  %8.1f ms\n", plain);
    std::printf("  twin table load + merge:        %8.1f ms\n", twin);
    // The ratio of twin load to plain insert, printed as 0 when the plain median is 0 so that
    // nothing divides by zero.
    std::printf("  ratio:                          %8.2f   (limit 1.5)\n", plain > 0 ? twin / plain : 0.0);
    // Any exception, from starting the server, the admin calls or the synchronisation, ends the
    // program with exit status 1.
    try {
        fullSynchronisation();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "full synchronisation: %s\n", e.what());
        return 1;
    }
    return 0;
}
