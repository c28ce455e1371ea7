// A shift of a large work paper (3,000 items of 12 months each) against the floor of one plain
// INSERT ... SELECT copy of the same item and month rows in the same encrypted file. Prints the medians of five
// runs each and their ratio.
//
//   build/bin/bench_shift            (TOLIP_BENCH_ROWS changes the item count)
#include "BenchSupport.h"
#include "budget/WorkPaperService.h"
#include "core/DeploymentSettings.h"
#include "core/ProgressObserver.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/TDM.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace {

// Fixed 22-character ids. The fixture inserts rows under them, and both the shift session and the
// plain copy select by them.
const QString School = QStringLiteral("SekolahAAAAAAAAAAAAAAA");
const QString Budget = QStringLiteral("AnggaranBenchAAAAAAAAA");

// Builds one source file once, a copy of the installed app.db plus one budget, its items and
// twelve month rows per item. Each timed run then works on a fresh copy of it, so every run starts
// from the same data.
struct Fixture
{
    QTemporaryDir dir;
    QString sourcePath;
    QString key;
    int items = 3000;
    static constexpr int Months = 12;
    std::vector<double> shiftMs, plainMs;

    Fixture()
    {
        const QString install = useBenchInstallDir();
        // The file is encrypted with the deployment key. The plain benchmark opens its copies with
        // the same key.
        key = DeploymentSettings::current().dbKey;
        items = benchRows(items);
        sourcePath = dir.filePath(QStringLiteral("work-paper.db"));
        QFile::copy(install + QStringLiteral("/app.db"), sourcePath);
        Database db;
        db.open(sourcePath, key, true);
        // All inserts go in one transaction, committed after the loop, so building the fixture
        // stays fast.
        db.begin();
        Statement budget(db, QStringLiteral("insert into anggaran (id_anggaran,id_ref_sumber_dana,sekolah_id,volume,"
                                            "harga_satuan,jumlah,sisa_anggaran,is_approve,is_revisi,is_aktif,"
                                            "soft_delete,tanggal_pengesahan,create_date,last_update) values "
                                            "(?1,1,?2,300,900000,270000000,0,1,0,1,0,'2023-02-01','2023-01-05',"
                                            "'2023-01-05')"));
        budget.bind(1, Budget).bind(2, School);
        budget.execute();
        // ?4 fills both uraian and uraian_text with the same text.
        Statement item(db, QStringLiteral("insert into rapbs (id_rapbs,sekolah_id,id_anggaran,id_ref_kode,"
                                          "id_ref_tahun_anggaran,kode_rekening,uraian,uraian_text,volume,satuan,"
                                          "harga_satuan,jumlah,v1,s1,soft_delete,create_date,last_update,updater_id) "
                                          "values (?1,?2,?3,'hP73eQet25Y15xLXvxUmCQ',1,'5.1.02.01.01.0024',?4,?4,12,"
                                          "'Paket',15000,180000,12,'Paket',0,'2023-01-05','2023-01-05',?2)"));
        Statement month(db, QStringLiteral("insert into rapbs_periode (id_rapbs_periode,id_rapbs,id_periode,volume,"
                                           "satuan,harga_satuan,jumlah,v1,s1,soft_delete,create_date,last_update,"
                                           "updater_id) values (?1,?2,?3,1,'Paket',15000,15000,1,'Paket',0,"
                                           "'2023-01-05','2023-01-05',?4)"));
        for (int i = 0; i < items; ++i) {
            // For i = 5 the id is "BenchItem0000000000005": 9 letters plus 13 digits, also 22
            // characters.
            const QString id = QStringLiteral("BenchItem%1").arg(i, 13, 10, QLatin1Char('0'));
            // Reset before rebinding reuses the one prepared statement for every item.
            item.reset();
            item.bind(1, id).bind(2, School).bind(3, Budget).bind(4, QStringLiteral("Belanja contoh nomor %1").arg(i));
            item.execute();
            for (int m = 0; m < Months; ++m) {
                month.reset();
                month.bind(
                    1,
                    QStringLiteral("BenchMonth%1%2").arg(i, 10, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0')));
                // The twelve month rows take id_periode 81 through 92.
                month.bind(2, id).bind(3, 81 + m).bind(4, School);
                month.execute();
            }
        }
        db.commit();
    }

    // QFile::copy does not overwrite, so any earlier file of that name is removed first. The
    // number n gives each run its own file.
    QString freshCopy(int n)
    {
        const QString path = dir.filePath(QStringLiteral("DUMAClient2023-%1.db").arg(n));
        QFile::remove(path);
        QFile::copy(sourcePath, path);
        return path;
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Counts progress callbacks and cancellation polls, and never asks to cancel. checks is mutable
// because cancelRequested is const.
class CountingObserver : public ProgressObserver
{
public:
    void progress(qint64, qint64) override { ++calls; }
    bool cancelRequested() const override
    {
        ++checks;
        return false;
    }
    int calls = 0;
    mutable int checks = 0;
};

// Opening the copy and building the service happen with timing paused. Only service.shift(1) is
// inside the QElapsedTimer.
void BM_Shift(benchmark::State& state)
{
    Fixture& f = fixture();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TDM dm;
        dm.openCon1(f.freshCopy(++n));
        CountingObserver observer;
        WorkPaperSession session{School, QStringLiteral("PenggunaAAAAAAAAAAAAAA"), 2023, 2023, 5};
        WorkPaperService service(dm, session, &observer);
        QElapsedTimer timer;
        state.ResumeTiming();
        timer.start();
        const WorkPaperOutcome o = service.shift(1);
        const double ms = timer.nsecsElapsed() / 1e6;
        state.PauseTiming();
        f.shiftMs.push_back(ms);
        Statement count(dm.Con1, QStringLiteral("select count(*) from rapbs_periode"));
        // A full shift doubles the month rows, for example 3000 items × 12 months = 36,000 rows
        // becoming 72,000. Any other count marks the run as failed.
        if (!o.done() || !count.step() || count.int64(0) != 2LL * f.items * Fixture::Months)
            state.SkipWithError("the shift did not copy every row");
        state.counters["progress_calls"] = observer.calls;
        // Closing the connection releases the copy before the next iteration makes another.
        dm.Con1.close();
        state.ResumeTiming();
    }
    // Each item counts as 13 rows, the item plus its 12 months. Five runs of 3000 items give
    // 195,000.
    state.SetItemsProcessed(state.iterations() * f.items * (Fixture::Months + 1));
}

// The floor is two INSERT ... SELECT statements in one transaction, on the same kind of fresh
// copy. The timing includes begin, preparing both statements and commit.
void BM_PlainInsertSelect(benchmark::State& state)
{
    Fixture& f = fixture();
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Database db;
        db.open(f.freshCopy(++n), f.key, true);
        QElapsedTimer timer;
        state.ResumeTiming();
        timer.start();
        db.begin();
        // Appending 'c' to each id keeps the copies from colliding with the source rows' keys. The
        // copies go under the literal budget 'NewBudget'.
        Statement items(db, QStringLiteral("insert into rapbs select id_rapbs||'c',sekolah_id,'NewBudget',id_ref_kode,"
                                           "id_ref_tahun_anggaran,kode_rekening,id_barang,urutan,uraian,uraian_text,"
                                           "volume,satuan,harga_satuan,jumlah,v1,s1,v2,s2,v3,s3,v4,s4,keterangan,"
                                           "soft_delete,create_date,last_update,id_rapbs from rapbs "
                                           "where soft_delete=0 and id_anggaran=?1"));
        items.bind(1, Budget);
        items.execute();
        // Month rows are filtered through the join on rapbs, because the budget id lives on the
        // item.
        Statement months(db, QStringLiteral("insert into rapbs_periode select p.id_rapbs_periode||'c',p.id_rapbs||'c',"
                                            "p.id_periode,p.volume,p.satuan,p.harga_satuan,p.jumlah,p.v1,p.s1,p.v2,"
                                            "p.s2,p.v3,p.s3,p.v4,p.s4,p.soft_delete,p.create_date,p.last_update,"
                                            "p.id_rapbs_periode from rapbs_periode p join rapbs r on "
                                            "r.id_rapbs=p.id_rapbs where r.soft_delete=0 and p.soft_delete=0 and "
                                            "r.id_anggaran=?1"));
        months.bind(1, Budget);
        months.execute();
        db.commit();
        const double ms = timer.nsecsElapsed() / 1e6;
        state.PauseTiming();
        f.plainMs.push_back(ms);
        db.close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * f.items * (Fixture::Months + 1));
}

// Benchmarks run in registration order, so the plain copy runs first and builds the fixture
// outside its timed loop.
BENCHMARK(BM_PlainInsertSelect)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Shift)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Fixture& f = fixture();
    const double shift = median(f.shiftMs);
    const double plain = median(f.plainMs);
    // The ratio is shift over plain, printed as 0 when the plain median is not positive.
    std::printf("items %d, months %d: shift median %.1f ms, plain INSERT ... SELECT median %.1f ms, ratio %.2f\n",
                f.items, Fixture::Months, shift, plain, plain > 0 ? shift / plain : 0.0);
    return 0;
}
