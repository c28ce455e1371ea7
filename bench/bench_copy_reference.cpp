// Copying the item reference table between two encrypted year files, against the floor of a plain
// prepared-statement bulk insert of the same rows into an encrypted file.
//
//   build/bin/bench_copy_reference            (100,000 goods rows; TOLIP_BENCH_ROWS changes the count)
#include "BenchSupport.h"
#include "core/DeploymentSettings.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/TDM.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

// Shared state of both benchmarks: a temporary folder with a source year file filled with the
// goods rows, and the installed template that each run copies into a new target.
struct Fixture
{
    QTemporaryDir dir;
    QString templatePath;
    QString sourcePath;
    QString key;
    int rows = 100000;

    // Built once, on the first fixture() call, which both benchmarks make before their timed
    // loops, so filling the source is never measured.
    Fixture()
    {
        const QString install = useBenchInstallDir();
        key = DeploymentSettings::current().dbKey;
        templatePath = install + QStringLiteral("/app.db");
        rows = benchRows(rows);
        sourcePath = dir.filePath(QStringLiteral("DUMAClient2022.db"));
        // The source starts as a copy of the installed template and is then opened with the
        // deployment key, so the source and the targets share one schema.
        QFile::copy(templatePath, sourcePath);
        Database db;
        db.open(sourcePath, key, true);
        db.begin();
        // Clears any rows the template carries, so the table afterwards holds exactly rows
        // entries.
        db.exec(QStringLiteral("delete from ref_acuan_barang"));
        // Twelve columns from ten values: ?8 fills both the eighth and the ninth column, and the
        // tenth is NULL.
        Statement ins(
            db,
            QStringLiteral("insert into ref_acuan_barang values (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?8, NULL, ?9, ?10)"));
        for (int i = 0; i < rows; ++i) {
            // For the default count the prices spread from 1000 to 2,000,999. Row 1 costs 8919,
            // and the integer divisions below give it bounds of 8027 and 10702.
            const qint64 price = 1000 + (i * 7919) % 2000000;
            ins.bind(1, QStringLiteral("BRG-%1").arg(i, 8, 10, QLatin1Char('0')))
                .bind(2, QStringLiteral("5.1.02.01.01.%1").arg(i % 90 + 1, 4, 10, QLatin1Char('0')))
                .bind(3, QStringLiteral("Barang contoh nomor %1 untuk kegiatan sekolah").arg(i))
                .bind(4, QStringLiteral("Buah"))
                .bind(5, price)
                .bind(6, price * 9 / 10)
                .bind(7, price * 12 / 10)
                .bind(8, QStringLiteral("2022-01-10 00:00:00"))
                .bind(9, QStringLiteral("ATK"))
                .bind(10, QStringLiteral("Spesifikasi standar"));
            ins.execute();
        }
        db.commit();
    }

    // A fresh copy of the template to write into.
    QString freshTarget(int n)
    {
        const QString path = dir.filePath(QStringLiteral("target-%1.db").arg(n));
        // QFile::copy does not overwrite an existing file, so an older target of the same name is
        // removed first.
        QFile::remove(path);
        QFile::copy(templatePath, path);
        return path;
    }
};

Fixture& fixture()
{
    // One fixture for the whole process; whichever benchmark runs first pays for building it.
    static Fixture f;
    return f;
}

void BM_CopyItemReferenceTable(benchmark::State& state)
{
    Fixture& f = fixture();
    int n = 0;
    for (auto _ : state) {
        // Opening both connections and copying the template stay out of the measured time.
        state.PauseTiming();
        TDM dm;
        dm.openCon1(f.freshTarget(++n));
        dm.openCon2(f.sourcePath);
        state.ResumeTiming();
        dm.Con1.begin();
        // Only the copy, inside one transaction on the target, is timed. Its returned count is
        // checked against the source's row count once timing is paused again.
        const qint64 copied = dm.CopyItemReferenceTable();
        dm.Con1.commit();
        state.PauseTiming();
        if (copied != f.rows)
            state.SkipWithError("wrong row count");
        dm.Con1.close();
        dm.Con2.close();
        state.ResumeTiming();
    }
    // Reported per goods row, so that both benchmarks give comparable rates.
    state.SetItemsProcessed(state.iterations() * f.rows);
}

void BM_PlainBulkInsert(benchmark::State& state)
{
    Fixture& f = fixture();
    // The rows are read into memory beforehand: this is the cost of writing alone.
    std::vector<std::vector<QVariant>> rows;
    {
        // The rows are read once, outside the timed loop. Each row keeps the source's column
        // order, which the positional insert below relies on.
        Database src;
        src.open(f.sourcePath, f.key, true);
        Statement st(src, QStringLiteral("select * from ref_acuan_barang"));
        while (st.step()) {
            std::vector<QVariant> row;
            for (int i = 0; i < st.columnCount(); ++i)
                row.push_back(st.value(i));
            rows.push_back(std::move(row));
        }
    }
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Database db;
        db.open(f.freshTarget(++n), f.key, true);
        state.ResumeTiming();
        db.begin();
        // A fresh target may carry the template's rows, and deleting them is part of the timed
        // write.
        db.exec(QStringLiteral("delete from ref_acuan_barang"));
        Statement ins(db,
                      QStringLiteral("insert into ref_acuan_barang values (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12)"));
        for (const auto& row : rows) {
            for (int i = 0; i < static_cast<int>(row.size()); ++i)
                ins.bindVariant(i + 1, row[i]);
            ins.execute();
        }
        db.commit();
        state.PauseTiming();
        db.close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * f.rows);
}

// Both benchmarks run exactly five iterations, reported in milliseconds.
BENCHMARK(BM_PlainBulkInsert)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CopyItemReferenceTable)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

TOLIP_BENCHMARK_MAIN()
