// A zipped reference answer of 100,000 goods rows: skipping the prefix, unzipping the "data" entry and
// parsing it, against parsing the same JSON text alone (TOLIP_BENCH_ROWS changes the count).
#include "BenchSupport.h"
#include "ZipAnswer.h"
#include "server/ApiAnswer.h"

#include <nlohmann/json.hpp>

namespace {

// Built once and shared by both benchmarks, so the plain parse and the unzip-and-parse work on the
// same JSON text.
struct Fixture
{
    QByteArray json;
    QByteArray body;

    Fixture()
    {
        nlohmann::ordered_json rows = nlohmann::ordered_json::array();
        const int count = benchRows(100000);
        for (int i = 0; i < count; ++i) {
            // The 7919LL operand makes the product 64-bit, so a large row count cannot overflow
            // int; for i = 1 the price is 8919, the lower bound 8027 and the upper bound 10702
            // after integer division.
            const long long price = 1000 + (i * 7919LL) % 2000000;
            // The account suffix keeps the last three digits of 1000 + i % 90, so it runs from
            // "000" to "089"; for i = 5 it is "005".
            rows.push_back({{"id_barang", "8F2A6C1E-0B3D-4E5F-9A7B-" + std::to_string(100000000000LL + i)},
                            {"kode_rekening", "5.1.02.01.01." + std::to_string(1000 + i % 90).substr(1)},
                            {"nama_barang", "Barang contoh nomor " + std::to_string(i) + " untuk kegiatan sekolah"},
                            {"satuan", "Buah"},
                            {"harga_barang", price},
                            {"batas_bawah", price * 9 / 10},
                            {"batas_atas", price * 12 / 10},
                            {"create_date", "2022-01-10 00:00:00"},
                            {"last_update", "2022-01-10 00:00:00"},
                            {"expired_date", nullptr},
                            {"kategori", "ATK"},
                            {"spesifikasi", "Spesifikasi standar"}});
        }
        const std::string text = rows.dump();
        json = QByteArray::fromStdString(text);
        body = ZipAnswer::make(json);
    }
};

Fixture& fixture()
{
    // The static local builds the rows only on the first call, so later runs of a benchmark
    // function do not generate them again.
    static Fixture f;
    return f;
}

void BM_ParseJsonAlone(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        // Parsing straight from the byte range avoids copying the text into a std::string, and
        // passing the size to DoNotOptimize keeps the parse from being dropped.
        const auto rows = nlohmann::json::parse(f.json.constData(), f.json.constData() + f.json.size());
        benchmark::DoNotOptimize(rows.size());
    }
    state.SetBytesProcessed(state.iterations() * f.json.size());
}

void BM_UnzipAndParse(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        const auto rows = ApiAnswer::zippedArray(f.body, QStringLiteral("/api/referensi/barang"));
        benchmark::DoNotOptimize(rows.size());
    }
    // Both benchmarks count the unzipped JSON size, so their byte rates compare the same amount of
    // data; the zipped size is reported apart as a counter.
    state.SetBytesProcessed(state.iterations() * f.json.size());
    state.counters["zipped_bytes"] = static_cast<double>(f.body.size());
}

BENCHMARK(BM_ParseJsonAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_UnzipAndParse)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

TOLIP_BENCHMARK_MAIN()
