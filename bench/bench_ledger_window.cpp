// The ledger window on a busy month: the synthetic school's open month of BOS Reguler (about 5,000 rows with
// the default 110,000 cash-book rows). Times, as medians of five runs in the same process:
//   - the ledger query alone: its rows stepped and read, nothing kept;
//   - the window's refill: the same query read into the three books, the grids' models reset and the
//     window painted;
// and prints their ratio (the window must stay within 2 times the query). Then a bank spending entry with its
// tax pair, back-dated so that the month is re-sorted (the day before the month's latest transaction, and the
// month's first day), booked and the window refilled, against the refill alone (limit 3 times). The first
// entry of each kind is printed too: it is the one that finds the least room between the rows' rowids.
//
//   build/bin/bench_ledger_window      (TOLIP_BENCH_ROWS changes the cash-book rows)
#include "BenchFrame.h"
#include "BenchSupport.h"
#include "cashbook/LedgerBooks.h"
#include "cashbook/LedgerWindow.h"
#include "cashbook/LedgerWrite.h"
#include "cashbook/SpendingEntry.h"
#include "core/DeploymentSettings.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/YearUpgrade.h"
#include "gui/app/ScriptedPrompter.h"
#include "gui/cashbook/TFormBKU.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

struct Fixture
{
    QTemporaryDir dir;
    SyntheticSchoolResult school;
    QString key;
    QString budget;
    LedgerMonth month;
    int monthRows = 0;
    bool reSortedAtStart = false;
    std::vector<double> queryMs, fillMs, entryMs, entryFirstDayMs;

    Fixture()
    {
        useBenchInstallDir();
        key = DeploymentSettings::current().dbKey;
        school = generateBenchSchool(dir.path(), 110000);
        Database db;
        db.open(school.path, key, true);
        // As the program's start leaves it: the cash book in ledger order, with the indexes of this version.
        reSortedAtStart = ResortTable(db, QStringLiteral("kas_umum"));
        EnsureLedgerIndexes(db);
        for (const SyntheticBudget& b : school.budgets)
            if (b.source == 1 && b.lastMonthOpen)
                budget = b.id;
        const std::optional<LedgerMonth> open = openLedgerMonth(db, budget, false);
        if (!open)
            throw std::runtime_error("the synthetic school has no open month");
        month = *open;
        Statement st(db, QStringLiteral("select count(1) from kas_umum where id_anggaran=:id and soft_delete=0 and "
                                        "tanggal_transaksi >= :a and tanggal_transaksi < :b"));
        st.bind(":id", budget)
            .bind(":a", month.start.toString(Qt::ISODate))
            .bind(":b", month.nextStart.toString(Qt::ISODate));
        st.step();
        monthRows = st.integer(0);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_LedgerQuery(benchmark::State& state)
{
    Fixture& f = fixture();
    Database db;
    db.open(f.school.path, f.key, true);
    int rows = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        Statement st(db, LedgerBookReader::ledgerSql(false));
        st.bind(":id_anggaran", f.budget)
            .bind(":tanggal_start", f.month.start.toString(Qt::ISODate))
            .bind(":tanggal_end", f.month.nextStart.toString(Qt::ISODate));
        rows = 0;
        while (st.step()) {
            for (int c = 0; c < st.columnCount(); ++c)
                benchmark::DoNotOptimize(st.value(c));
            ++rows;
        }
        f.queryMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    state.counters["rows"] = rows;
}

// The ledger window on its own connection, shown with the busy budget's open month.
struct LedgerWindowOnBusyMonth
{
    explicit LedgerWindowOnBusyMonth(Fixture& f) : frame(openedOn(dm, f), 2023), window(frame)
    {
        window.resize(1366, 640);
        window.show();
        for (int i = 0; i < window.budgetList()->count(); ++i)
            if (window.budgetList()->itemData(i).toString() == f.budget)
                window.chooseBudget(i);
        QApplication::processEvents();
    }
    // The window reads its budgets as it is made: the file is open before.
    static TDM& openedOn(TDM& dm, const Fixture& f)
    {
        dm.Con1.open(f.school.path, f.key, true);
        return dm;
    }
    TDM dm;
    BenchFrame frame;
    TFormBKU window;
};

void BM_LedgerWindowFill(benchmark::State& state)
{
    Fixture& f = fixture();
    LedgerWindowOnBusyMonth open(f);
    TFormBKU& window = open.window;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        window.gridRefresh();
        window.repaint();
        f.fillMs.push_back(timer.nsecsElapsed() / 1e6);
    }
    state.counters["rows"] = static_cast<double>(window.books().umum.size());
}

// A services account and one of its lines with something left: its tax pair is booked with the entry.
struct EntryChoice
{
    QString account;
    QString line;
};

EntryChoice chooseEntry(SpendingEntry& entry)
{
    for (const SpendingAccount& a : entry.accounts()) {
        if (a.kind != spJasa && a.kind != spJasaMurni)
            continue;
        for (const SpendingActivity& act : entry.activities(a.kodeRekening))
            for (const SpendingLine& l : act.lines)
                if (l.sisa >= Money::fromRupiah(100000) && l.volumeSisa >= 10)
                    return {a.kodeRekening, l.idRapbsPeriode};
    }
    throw std::runtime_error("no services line with something left");
}

// firstDay: the entry is dated on the month's first day, so that nearly every row of the month moves behind it;
// otherwise on the day before the month's latest transaction, as when yesterday's receipt is booked today.
void BM_SpendingEntryBooked(benchmark::State& state, bool firstDay)
{
    Fixture& f = fixture();
    LedgerWindowOnBusyMonth open(f);
    TDM& dm = open.dm;
    TFormBKU& window = open.window;
    for (auto _ : state) {
        SpendingStart start;
        start.idAnggaran = f.budget;
        start.bank = true;
        start.budgetYear = 2023;
        start.year = 2023;
        start.month = f.month.month();
        start.idPeriode = f.month.idPeriode;
        start.saldoBank = window.books().saldoBank;
        start.saldoTunai = window.books().saldoTunai;
        start.tanggalLaporanSebelum = QDate(1901, 1, 1);
        SpendingEntry entry(dm.Con1, start, QStringLiteral("bench"), 5);
        const EntryChoice choice = chooseEntry(entry);
        SpendingInput in;
        in.kodeRekening = choice.account;
        in.idRapbsPeriode = choice.line;
        in.volume = 1;
        in.amount = Money::fromRupiah(10000);
        const QDate latest = latestTransactionDate(dm.Con1, f.budget, f.month.year(), f.month.month()).value();
        in.date = firstDay ? f.month.start : latest.addDays(-1); // before the latest row: the month is re-sorted
        in.kenanga = false;
        // What the dialog reads before OK: its opening, the line and the balance of the chosen day.
        entry.prepare();
        entry.balance(in.date, entry.line(in.idRapbsPeriode)->sisa);
        QElapsedTimer timer;
        timer.start();
        const WrittenSpending w = entry.save(in);
        window.gridRefresh();
        window.repaint();
        (firstDay ? f.entryFirstDayMs : f.entryMs).push_back(timer.nsecsElapsed() / 1e6);
        if (!w.reSorted || w.rows.size() < 3)
            state.SkipWithError("the entry was not re-sorted or booked no tax pair");
    }
}

} // namespace

int main(int argc, char** argv)
{
    useOffscreenUnlessAsked();
    QApplication app(argc, argv);
    ScriptedPrompter prompts;
    installPrompter(&prompts);
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("BM_LedgerQuery", BM_LedgerQuery)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("BM_LedgerWindowFill", BM_LedgerWindowFill)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark("BM_SpendingEntryBooked/dayBeforeLatest", BM_SpendingEntryBooked, false)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark("BM_SpendingEntryBooked/firstDay", BM_SpendingEntryBooked, true)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Fixture& f = fixture();
    const double q = median(f.queryMs), w = median(f.fillMs);
    std::printf("synthetic school: %d cash-book rows; open month %d of BOS Reguler holds %d rows\n",
                f.school.ledgerRows, f.month.month(), f.monthRows);
    std::printf("  ledger query alone   median %8.2f ms\n", q);
    std::printf("  window refill        median %8.2f ms\n", w);
    std::printf("  ratio %.2f (limit 2)\n", q > 0 ? w / q : 0.0);
    const double e = median(f.entryMs), e1 = median(f.entryFirstDayMs);
    std::printf("  (the start-up re-sort %s the cash book)\n",
                f.reSortedAtStart ? "rewrote" : "left alone");
    std::printf("  entry dated the day before the latest: booked + re-sorted + refilled median %8.2f ms, "
                "ratio to the refill alone %.2f (limit 3); the first of them %.2f ms\n",
                e, w > 0 ? e / w : 0.0, f.entryMs.empty() ? 0.0 : f.entryMs.front());
    std::printf("  entry dated the month's first day:    booked + re-sorted + refilled median %8.2f ms, "
                "ratio to the refill alone %.2f; the first of them %.2f ms\n",
                e1, w > 0 ? e1 / w : 0.0, f.entryFirstDayMs.empty() ? 0.0 : f.entryFirstDayMs.front());
    return 0;
}
