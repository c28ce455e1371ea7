// The balance of one month of one budget, against a single SQL aggregate over the same rows, on a
// generated 2023 school with 50,000 ledger rows (TOLIP_BENCH_ROWS changes the count).
#include "BenchSupport.h"
#include "SyntheticSchool.h"
#include "cashbook/DUMAHelper.h"
#include "core/DeploymentSettings.h"
#include "db/Database.h"
#include "db/Statement.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

struct Fixture
{
    QTemporaryDir dir;
    Database db;
    QString budget;
    int month = 0;
    qint64 rowsInMonth = 0;

    Fixture()
    {
        useBenchInstallDir();
        const SyntheticSchoolResult school = generateBenchSchool(dir.path(), 50000);
        db.open(school.path, DeploymentSettings::current().dbKey, true);
        // the budget and month with the most rows
        Statement st(db, QStringLiteral("select id_anggaran, cast(substr(tanggal_transaksi,6,2) as integer), count(*) "
                                        "from kas_umum where soft_delete=0 group by 1, 2 order by 3 desc limit 1"));
        if (st.step()) {
            budget = st.text(0);
            month = st.integer(1);
            rowsInMonth = st.int64(2);
        }
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_PeriodBalanceOfAMonth(benchmark::State& state)
{
    Fixture& f = fixture();
    DUMAHelper helper(f.db, 2023, QString());
    for (auto _ : state) {
        const TBalanceSummary s = helper.PeriodBalance(f.budget, 2023, f.month, 1, 1);
        benchmark::DoNotOptimize(s.saldo);
    }
    state.counters["rows"] = static_cast<double>(f.rowsInMonth);
}

QString monthText(int month)
{
    return month == 13 ? QStringLiteral("2024-01-01")
                       : QStringLiteral("2023-%1-01").arg(month, 2, 10, QLatin1Char('0'));
}

// One SQL aggregate over exactly the rows a month's balance reads: the budget's own rows of the month
// and the live tax rows of its live spending rows of the month.
void BM_SqlAggregateOfTheSameRows(benchmark::State& state)
{
    Fixture& f = fixture();
    Statement st(
        f.db, QStringLiteral("select sum(saldo) from ("
                             "select a.saldo from kas_umum a where a.soft_delete=0 and a.id_anggaran=?1 "
                             "and a.tanggal_transaksi >= ?2 and a.tanggal_transaksi < ?3 "
                             "and a.id_ref_bku in (2,3,4,5,6,7,8,9,12,13,14,15,22,23,24,25,26,27,28,29,32,33,34,35) "
                             "union all "
                             "select c.saldo from kas_umum p join kas_umum c on c.parent_id_kas_umum = p.id_kas_umum "
                             "where p.soft_delete=0 and p.id_anggaran=?1 and p.tanggal_transaksi >= ?2 "
                             "and p.tanggal_transaksi < ?3 and p.id_ref_bku in (4,15,24,35) "
                             "and c.soft_delete=0 and c.id_ref_bku in (10,11,30,31))"));
    const QString start = monthText(f.month);
    const QString end = monthText(f.month + 1);
    for (auto _ : state) {
        st.bind(1, f.budget).bind(2, start).bind(3, end);
        st.step();
        benchmark::DoNotOptimize(st.real(0));
        st.reset();
    }
    state.counters["rows"] = static_cast<double>(f.rowsInMonth);
}

// For comparison: the plain sum of the budget's rows dated in the month, without the tax-row join.
void BM_SqlSumOfTheMonthWithoutJoin(benchmark::State& state)
{
    Fixture& f = fixture();
    const QString start = monthText(f.month);
    const QString end = monthText(f.month + 1);
    Statement st(f.db, QStringLiteral("select sum(saldo) from kas_umum where soft_delete=0 and id_anggaran=?1 "
                                      "and tanggal_transaksi >= ?2 and tanggal_transaksi < ?3"));
    for (auto _ : state) {
        st.bind(1, f.budget).bind(2, start).bind(3, end);
        st.step();
        benchmark::DoNotOptimize(st.real(0));
        st.reset();
    }
    state.counters["rows"] = static_cast<double>(f.rowsInMonth);
}

BENCHMARK(BM_SqlSumOfTheMonthWithoutJoin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqlAggregateOfTheSameRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeriodBalanceOfAMonth)->Unit(benchmark::kMillisecond);

} // namespace

TOLIP_BENCHMARK_MAIN()
