// The spending plan's rows of a large shift being drafted: 3,000 items over the template's activities and
// accounts, 12 months each (36,000 month rows), one spending row per item booked on the approved predecessor.
// Times the plan query alone (items with months, spending and reference checks), the plan window showing that
// budget (query, grid model, expanded groups, footer, totals, month bars, blocks, painted), and the window taking
// one item's edit; prints the medians of five.
//
//   build/bin/bench_plan            (TOLIP_BENCH_ROWS changes the item count)
#include "BenchFrame.h"
#include "BenchSupport.h"
#include "budget/SpendingPlan.h"
#include "core/DeploymentSettings.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "gui/budget/PlanModel.h"
#include "gui/budget/TFormBelanja2021.h"

#include <QApplication>
#include <QComboBox>
#include <QTreeView>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <vector>

namespace {

// Fixed ids for the school and the two budgets, shared by the fixture and the benchmarks that look
// the new budget up.
const QString School = QStringLiteral("SekolahAAAAAAAAAAAAAAA");
const QString Old = QStringLiteral("AnggaranLamaAAAAAAAAAA");
const QString New = QStringLiteral("AnggaranBaruAAAAAAAAAA");

// First column of every result row as text, in result order; empty when the query returns no rows.
QStringList column(Database& db, const QString& sql)
{
    QStringList list;
    Statement st(db, sql);
    while (st.step())
        list << st.text(0);
    return list;
}

// Built once through fixture(): a copy of the installed app.db holding one school, an approved
// predecessor budget, its draft successor and the successor's items. Each vector collects one
// figure per benchmark iteration for the medians main prints.
struct Fixture
{
    QTemporaryDir dir;
    QString path;
    QString key;
    int items = 3000;
    static constexpr int Months = 12;
    std::vector<double> planMs;
    std::vector<double> fillMs;   // query + model fill
    std::vector<double> updateMs; // one item changed in the model
    std::vector<double> windowQueryMs;  // the query alone, in the window's run
    std::vector<double> windowFillMs;   // the window showing the budget
    std::vector<double> windowEditMs;   // the window taking one item's edit
    qsizetype rows = 0;

    Fixture()
    {
        const QString install = useBenchInstallDir();
        key = DeploymentSettings::current().dbKey;
        items = benchRows(items);
        path = dir.filePath(QStringLiteral("plan.db"));
        // The reference tables read below, ref_kode and ref_rekening, come from this installed
        // copy.
        QFile::copy(install + QStringLiteral("/app.db"), path);
        Database db;
        db.open(path, key, true);
        // Every insert runs in this one transaction, committed after the item loop.
        db.begin();
        db.exec(
            QStringLiteral("insert or replace into app_config (varName,varValue) values ('tahun_anggaran','2023')"));
        Statement school(db, QStringLiteral("insert into mst_sekolah (sekolah_id,npsn,nama,bentuk_pendidikan_id,"
                                            "soft_delete,create_date,last_update) values (?1,'20300000','SD Uji',5,0,"
                                            "'2023-01-01','2023-01-01')"));
        school.bind(1, School);
        school.execute();
        Statement budget(db, QStringLiteral("insert into anggaran (id_anggaran,id_ref_sumber_dana,sekolah_id,volume,"
                                            "harga_satuan,jumlah,sisa_anggaran,is_approve,is_revisi,is_aktif,"
                                            "soft_delete,tanggal_pengajuan,tanggal_pengesahan,create_date,"
                                            "last_update,updater_id) values (?1,1,?2,300,900000,270000000,0,?3,?4,"
                                            "?5,0,?6,?6,'2023-01-05','2023-01-05',?7)"));
        // Old is approved, not a revision and not active, with 2023-02-01 as both submission and
        // approval date and no updater.
        budget.bind(1, Old).bind(2, School).bind(3, 1).bind(4, 0).bind(5, 0).bind(6, QStringLiteral("2023-02-01"));
        budget.bindNull(7);
        budget.execute();
        budget.reset();
        budget.clearBindings();
        // New is the unapproved, active revision with no dates, and its updater_id is bound to
        // Old's id; below, each item and month row likewise stores a counterpart id on Old.
        budget.bind(1, New).bind(2, School).bind(3, 0).bind(4, 1).bind(5, 1).bindNull(6).bind(7, Old);
        budget.execute();

        // Up to 60 third-level codes, each with a parent that has a parent, for
        // bentuk_pendidikan_id 5, the value the school row uses. The item loop takes both lists
        // modulo their size, so neither may be empty.
        const QStringList activities =
            column(db, QStringLiteral(
                           "select k3.id_ref_kode from ref_kode k3 join ref_kode k2 on k2.id_ref_kode=k3.parent_kode "
                           "join ref_kode k1 on k1.id_ref_kode=k2.parent_kode where k3.bentuk_pendidikan_id=5 "
                           "order by k3.id_kode limit 60"));
        const QStringList accounts =
            column(db, QStringLiteral("select kode_rekening from ref_rekening order by kode_rekening limit 60"));
        Statement item(db, QStringLiteral("insert into rapbs (id_rapbs,sekolah_id,id_anggaran,id_ref_kode,"
                                          "id_ref_tahun_anggaran,kode_rekening,urutan,uraian,uraian_text,volume,satuan,"
                                          "harga_satuan,jumlah,v1,s1,soft_delete,create_date,last_update,updater_id) "
                                          "values (?1,?2,?3,?4,1,?5,?6,?7,?7,12,'Paket',15000,180000,12,'Paket',0,"
                                          "'2023-01-05','2023-01-05',?8)"));
        Statement month(db, QStringLiteral("insert into rapbs_periode (id_rapbs_periode,id_rapbs,id_periode,volume,"
                                           "satuan,harga_satuan,jumlah,v1,s1,soft_delete,create_date,last_update,"
                                           "updater_id) values (?1,?2,?3,1,'Paket',15000,15000.25,1,'Paket',0,"
                                           "'2023-01-05','2023-01-05',?4)"));
        Statement spend(db, QStringLiteral("insert into kas_umum (id_kas_umum,id_rapbs_periode,kode_rekening,"
                                           "id_ref_bku,id_anggaran,tanggal_transaksi,uraian,saldo,volume,soft_delete,"
                                           "create_date,last_update) values (?1,?2,?3,4,?4,'2023-03-01','Belanja',"
                                           "1500.5,1,0,'2023-03-01','2023-03-01')"));
        for (int i = 0; i < items; ++i) {
            // Zero padding gives fixed-width ids; item 7 becomes BenchItem0000000000007. Month ids
            // append the month as two more digits.
            const QString id = QStringLiteral("BenchItem%1").arg(i, 13, 10, QLatin1Char('0'));
            const QString account = accounts.at(i % accounts.size());
            item.reset();
            // i / 7 keeps seven consecutive items under one activity: items 0 to 6 share the
            // first, 7 to 13 the second, while the account changes with every item.
            item.bind(1, id).bind(2, School).bind(3, New).bind(4, activities.at((i / 7) % activities.size()));
            // urutan runs 001 to 999 and wraps, so item 999 is 001 again.
            item.bind(5, account).bind(6, QStringLiteral("%1").arg(i % 999 + 1, 3, 10, QLatin1Char('0')));
            // updater_id holds "Old" plus the item id, and each month row's updater_id holds "O"
            // plus its own id, the counterpart ids on the predecessor.
            item.bind(7, QStringLiteral("Belanja contoh nomor %1").arg(i)).bind(8, QStringLiteral("Old") + id);
            item.execute();
            // Twelve month rows per item, periods 81 to 92.
            for (int m = 0; m < Months; ++m) {
                const QString monthId =
                    QStringLiteral("BenchMonth%1%2").arg(i, 10, 10, QLatin1Char('0')).arg(m, 2, 10, QLatin1Char('0'));
                month.reset();
                month.bind(1, monthId).bind(2, id).bind(3, 81 + m).bind(4, QStringLiteral("O") + monthId);
                month.execute();
                // One spending row per item, in the third month (period 83), booked on Old and
                // pointing at the month's "O" counterpart id rather than the new month row, so it
                // reaches the new item only through that counterpart.
                if (m == 2) {
                    spend.reset();
                    spend.bind(1, QStringLiteral("Kas%1").arg(i, 19, 10, QLatin1Char('0')));
                    spend.bind(2, QStringLiteral("O") + monthId).bind(3, account).bind(4, Old);
                    spend.execute();
                }
            }
        }
        db.commit();
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Uses its own connection to the fixture's file. Each iteration times the plan query, then the
// query plus filling a PlanModel, then an in-place update of the middle item raised by 1000
// rupiah.
void BM_PlanQuery(benchmark::State& state)
{
    Fixture& f = fixture();
    Database db;
    db.open(f.path, f.key, true);
    SpendingPlan plan(db, 2023);
    const std::optional<PlanBudget> budget = plan.budget(New);
    if (!budget) {
        state.SkipWithError("no budget");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const QList<PlanItem> rows = plan.items(*budget);
        f.planMs.push_back(timer.nsecsElapsed() / 1e6);
        // the grid's model filled from the rows, then one item changed in place as after its edit
        PlanModel model;
        timer.restart();
        model.setItems(rows);
        // The fill figure adds the query time just measured, so fillMs over planMs is the ratio
        // main prints.
        f.fillMs.push_back(f.planMs.back() + timer.nsecsElapsed() / 1e6);
        PlanItem edited = rows[rows.size() / 2];
        edited.jumlah += Money::fromRupiah(1000);
        timer.restart();
        const bool updated = model.updateItem(edited);
        f.updateMs.push_back(timer.nsecsElapsed() / 1e6);
        if (!updated)
            state.SkipWithError("the edited item was not updated in place");
        f.rows = rows.size();
        // Requires every item back and non-zero spending on the first, which here can only come
        // from the rows booked on Old.
        if (rows.size() != f.items || rows.first().penggunaan.isZero())
            state.SkipWithError("the plan did not list every item with its spending");
    }
    // Counted in month rows: items times twelve per iteration.
    state.SetItemsProcessed(state.iterations() * f.items * Fixture::Months);
}

BENCHMARK(BM_PlanQuery)->Unit(benchmark::kMillisecond)->Iterations(5);

// The window fills its budget list once shown, hence show() and processEvents before New is looked
// up; findData gives -1 when New is absent.
void BM_PlanWindow(benchmark::State& state)
{
    Fixture& f = fixture();
    TDM dm;
    dm.Con1.open(f.path, f.key, true);
    BenchFrame frame(dm, 2023);
    TFormBelanja2021 window(frame);
    window.resize(1366, 640);
    window.show();
    QApplication::processEvents();
    const int index = window.budgetList()->findData(New);
    if (index < 0) {
        state.SkipWithError("the budget is not listed");
        return;
    }
    SpendingPlan plan(dm.Con1, 2023);
    const std::optional<PlanBudget> budget = plan.budget(New);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // The bare query is timed in the same process state as the window, as the base of the
        // window's ratio.
        benchmark::DoNotOptimize(plan.items(*budget));
        f.windowQueryMs.push_back(timer.nsecsElapsed() / 1e6);

        timer.restart();
        window.chooseBudget(index);
        // repaint() paints at once instead of queueing an update, so the painting falls inside the
        // timing.
        window.grid()->viewport()->repaint();
        f.windowFillMs.push_back(timer.nsecsElapsed() / 1e6);

        // one item's month changes as the item dialog writes it; the window then takes the edit
        const QString item = QStringLiteral("BenchItem%1").arg(f.items / 2, 13, 10, QLatin1Char('0'));
        // Writes straight to the database as the item dialog would, raising period 84, the fourth
        // month, by 1000; every iteration adds another 1000.
        Statement edit(dm.Con1, QStringLiteral("update rapbs_periode set jumlah = jumlah + 1000 where id_rapbs=?1 "
                                               "and id_periode=84"));
        edit.bind(1, item);
        edit.execute();
        timer.restart();
        window.itemEdited(item);
        window.grid()->viewport()->repaint();
        f.windowEditMs.push_back(timer.nsecsElapsed() / 1e6);
        // After the edit, the window model's total must equal the planned total the plan reads
        // fresh from the database.
        if (window.planModel()->total() != plan.totals(*budget).planned)
            state.SkipWithError("the window's sums differ from the plan's after the edit");
    }
}

BENCHMARK(BM_PlanWindow)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

// QApplication must exist before the window benchmark builds widgets, and useOffscreenUnlessAsked
// runs before it is created.
int main(int argc, char** argv)
{
    useOffscreenUnlessAsked();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The fixture already exists if any benchmark ran; otherwise it is built here.
    Fixture& f = fixture();
    std::printf("items %d, month rows %d, plan rows %lld: plan query median %.1f ms\n", f.items,
                f.items * Fixture::Months, static_cast<long long>(f.rows), median(f.planMs));
    // Each ratio divides by at least 0.001 ms, so a zero median cannot divide by zero. The limits
    // are only printed.
    std::printf("query + filling the grid's model: median %.1f ms (%.2fx the query; limit 2x)\n", median(f.fillMs),
                median(f.fillMs) / std::max(median(f.planMs), 0.001));
    std::printf("one item changed in the model: median %.3f ms (%.4f of the fill; limit 0.1)\n", median(f.updateMs),
                median(f.updateMs) / std::max(median(f.fillMs), 0.001));
    std::printf("plan window: query alone %.1f ms; showing the budget %.1f ms (%.2fx the query; limit 2x); "
                "taking one item's edit %.1f ms (%.3f of showing; limit 0.1)\n",
                median(f.windowQueryMs), median(f.windowFillMs),
                median(f.windowFillMs) / std::max(median(f.windowQueryMs), 0.001), median(f.windowEditMs),
                median(f.windowEditMs) / std::max(median(f.windowFillMs), 0.001));
    return 0;
}
