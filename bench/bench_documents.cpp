// Every page of the cash-book upload document, against one plain SELECT of the same rows serialised
// with nlohmann json in pages of the same size, on a generated 2023 school with 30,000 ledger rows
// (TOLIP_BENCH_ROWS changes the count).
#include "BenchSupport.h"
#include "SyntheticSchool.h"
#include "core/DeploymentSettings.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "server/docs/DUMAJson.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

namespace {

// Both sides use this page size, so the document's pages and the nlohmann pages split the rows
// alike; a count of 30,000 makes 1,200 pages of 25.
constexpr int PerPage = 25;

struct Fixture
{
    QTemporaryDir dir;
    Database db;
    int rows = 0;

    // Generates the school and opens it once; both benchmarks read through this same connection.
    Fixture()
    {
        useBenchInstallDir();
        const SyntheticSchoolResult school = generateBenchSchool(dir.path(), 30000);
        db.open(school.path, DeploymentSettings::current().dbKey, true);
        rows = school.ledgerRows;
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_KasUmumDocumentEveryPage(benchmark::State& state)
{
    Fixture& f = fixture();
    qint64 bytes = 0;
    int count = 0;
    for (auto _ : state) {
        // A run creates the document once and posts every page.
        TFBkuKasUmum doc(f.db, 0);
        count = doc.Count();
        bytes = 0;
        const int pages = doc.TotalPage(PerPage);
        for (int page = 1; page <= pages; ++page) {
            const QString text = doc.ToJsonList(PerPage, page);
            // QString::size counts UTF-16 units while the plain side counts UTF-8 bytes; the two
            // agree only for ASCII text.
            bytes += text.size();
            // Keeps the page text from being discarded as unused.
            benchmark::DoNotOptimize(text.constData());
        }
    }
    state.counters["rows"] = count;
    state.counters["chars"] = static_cast<double>(bytes);
}

void BM_PlainSelectWithNlohmann(benchmark::State& state)
{
    Fixture& f = fixture();
    qint64 bytes = 0;
    int count = 0;
    for (auto _ : state) {
        // The statement is prepared anew in each run, so its preparation is timed just as the
        // document's is.
        Statement st(f.db,
                     QStringLiteral("select * from kas_umum where id_anggaran in (select id_anggaran from anggaran)"));
        std::vector<std::string> keys;
        for (int i = 0; i < st.columnCount(); ++i)
            keys.push_back(st.columnName(i).toStdString());
        // ordered_json keeps keys in insertion order, which here follows the selected columns.
        nlohmann::ordered_json page = nlohmann::ordered_json::array();
        count = 0;
        bytes = 0;
        auto flush = [&] {
            const std::string text = page.dump();
            bytes += static_cast<qint64>(text.size());
            benchmark::DoNotOptimize(text.data());
            page = nlohmann::ordered_json::array();
        };
        while (st.step()) {
            nlohmann::ordered_json row;
            for (int i = 0; i < st.columnCount(); ++i) {
                const QVariant v = st.value(i);
                // Integers, reals and texts keep their JSON types; every other value, NULL
                // included, is written as null.
                switch (v.typeId()) {
                case QMetaType::LongLong:
                    row[keys[i]] = v.toLongLong();
                    break;
                case QMetaType::Double:
                    row[keys[i]] = v.toDouble();
                    break;
                case QMetaType::QString:
                    row[keys[i]] = v.toString().toStdString();
                    break;
                default:
                    row[keys[i]] = nullptr;
                }
            }
            page.push_back(std::move(row));
            // Flushes after rows 25, 50, 75 and so on.
            if (++count % PerPage == 0)
                flush();
        }
        // Flushes the last partial page. It is skipped when the count is a multiple of 25, so no
        // empty array is dumped; 30,010 rows end with a page of 10.
        if (!page.empty())
            flush();
    }
    // Both counters hold the last run's figures.
    state.counters["rows"] = count;
    state.counters["chars"] = static_cast<double>(bytes);
}

BENCHMARK(BM_PlainSelectWithNlohmann)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KasUmumDocumentEveryPage)->Unit(benchmark::kMillisecond);

} // namespace

TOLIP_BENCHMARK_MAIN()
