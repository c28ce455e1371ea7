// dashboard: every data set of the dashboard window as one JSON object; for budget years up to 2020 those of the
// older dashboard (one fund source, its header and its four query files).
#include "cli/CliContext.h"
#include "cli/CliJson.h"

#include "dashboard/Dashboard.h"
#include "dashboard/OlderDashboard.h"

#include <nlohmann/json.hpp>

namespace {

using nlohmann::ordered_json;

// A missing school becomes JSON null, so the "sekolah" key is present in both dashboards' output.
ordered_json schoolJson(const std::optional<DashboardSchool>& s)
{
    if (!s)
        return nullptr;
    ordered_json j;
    j["npsn"] = text(s->npsn);
    j["nama"] = text(s->nama);
    j["alamat"] = text(s->alamat);
    j["kepsek"] = text(s->kepsek);
    j["nip_kepsek"] = text(s->nipKepsek);
    j["bendahara"] = text(s->bendahara);
    j["nip_bendahara"] = text(s->nipBendahara);
    j["jumlah_siswa"] = s->jumlahSiswa;
    return j;
}

// The object is built key by key, and ordered_json keeps insertion order, so keys print in the
// order written here. Each section is an array, empty when its query gives no rows.
ordered_json currentDashboard(CliContext& c)
{
    Dashboard d(c.dm.Con1, c.year);
    ordered_json j;
    j["tahun_anggaran"] = c.year;
    j["sekolah"] = schoolJson(d.school());

    ordered_json budgets = ordered_json::array();
    for (const DashboardBudget& b : d.budgets()) {
        ordered_json r;
        r["id_anggaran"] = text(b.id);
        r["id_ref_sumber_dana"] = b.source;
        r["sumber_dana"] = text(b.nama);
        // Amounts go through amount(), so they appear as exact decimal strings, not JSON numbers.
        r["anggaran"] = amount(b.jumlah);
        r["status"] = text(b.status);
        budgets.push_back(r);
    }
    j["anggaran"] = budgets;

    ordered_json summary = ordered_json::array();
    for (const RealisationRow& s : d.realisationSummary()) {
        ordered_json r;
        r["id_anggaran"] = text(s.idAnggaran);
        r["nama"] = text(s.nama);
        r["bulan_periode"] = text(s.bulanPeriode);
        r["total_transaksi"] = amount(s.totalTransaksi);
        r["sisa_bank"] = amount(s.sisaBank);
        r["sisa_tunai"] = amount(s.sisaTunai);
        summary.push_back(r);
    }
    j["rangkuman_realisasi"] = summary;

    ordered_json expensive = ordered_json::array();
    for (const ExpensiveItem& e : d.expensiveItems()) {
        ordered_json r;
        r["kode"] = text(e.kode);
        r["kegiatan"] = text(e.kegiatan);
        r["nama_barang"] = text(e.namaBarang);
        r["harga"] = amount(e.harga);
        expensive.push_back(r);
    }
    j["barang_termahal"] = expensive;

    ordered_json frequent = ordered_json::array();
    for (const FrequentItem& f : d.frequentItems()) {
        ordered_json r;
        r["nama_barang"] = text(f.namaBarang);
        r["jumlah_kegiatan"] = f.jumlahKegiatan;
        r["volume"] = f.volume;
        r["satuan"] = text(f.satuan);
        frequent.push_back(r);
    }
    j["barang_terbanyak"] = frequent;

    ordered_json latest = ordered_json::array();
    for (const LatestEntry& e : d.latestEntries()) {
        ordered_json r;
        r["sumber_dana"] = text(e.sumberDana);
        // Dates go out as ISO text (yyyy-MM-dd); an invalid date gives the empty string.
        r["tanggal_transaksi"] = text(e.tanggal.toString(Qt::ISODate));
        r["kode"] = text(e.kode);
        r["kegiatan"] = text(e.kegiatan);
        r["rekening"] = text(e.rekening);
        r["no_bukti"] = text(e.noBukti);
        r["uraian"] = text(e.uraian);
        r["saldo"] = amount(e.saldo);
        r["volume"] = e.volume;
        latest.push_back(r);
    }
    j["realisasi_terakhir"] = latest;

    ordered_json charts = ordered_json::array();
    // Each charted source carries three series, each read separately with its source id: monthly
    // achievement points, spending kinds, and the monthly distribution with its 51 and 52 columns.
    for (const ChartedSource& s : d.chartedSources()) {
        ordered_json g;
        g["id_ref_sumber_dana"] = s.source;
        g["nama"] = text(s.nama);
        g["total_perencanaan"] = amount(s.jumlah);
        ordered_json capaian = ordered_json::array();
        for (const AchievementPoint& p : d.achievement(s.source)) {
            ordered_json r;
            r["bulan"] = text(p.bulan);
            r["graph_perencanaan"] = amount(p.perencanaan);
            r["graph_realisasi"] = amount(p.realisasi);
            capaian.push_back(r);
        }
        g["capaian"] = capaian;
        ordered_json kinds = ordered_json::array();
        for (const ExpenditureKind& k : d.expenditureKinds(s.source)) {
            ordered_json r;
            r["jenis_belanja"] = text(k.jenis);
            r["belanja"] = amount(k.belanja);
            kinds.push_back(r);
        }
        g["perbandingan"] = kinds;
        ordered_json months = ordered_json::array();
        for (const DistributionMonth& m : d.distribution(s.source)) {
            ordered_json r;
            r["bulan"] = text(m.bulan);
            r["perencanaan"] = amount(m.perencanaan);
            r["perencanaan_51"] = amount(m.perencanaan51);
            r["perencanaan_52"] = amount(m.perencanaan52);
            r["realisasi"] = amount(m.realisasi);
            r["realisasi_51"] = amount(m.realisasi51);
            r["realisasi_52"] = amount(m.realisasi52);
            months.push_back(r);
        }
        g["distribusi"] = months;
        charts.push_back(g);
    }
    j["grafik"] = charts;
    return j;
}

// The three chart series of the older dashboard share this helper. Each value becomes an object
// under the caller's two key names; label "jenis" and value "total" give {"jenis": ..., "total":
// ...}.
ordered_json chartJson(const QList<ChartValue>& values, const char* label, const char* value)
{
    ordered_json a = ordered_json::array();
    for (const ChartValue& v : values) {
        ordered_json r;
        r[label] = text(v.label);
        r[value] = amount(v.value);
        a.push_back(r);
    }
    return a;
}

ordered_json olderDashboard(CliContext& c)
{
    // The older dashboard shows one fund source per run. Without --source it uses 1, and a
    // non-numeric value throws a UsageError.
    const int source = c.intOption("source", 1);
    OlderDashboard d(c.dm.Con1, c.year);
    const OlderDashboardData data = d.load(source);
    ordered_json j;
    j["tahun_anggaran"] = c.year;
    j["id_ref_sumber_dana"] = source;
    // When load finds no header, "sekolah" is null, the same as in the current dashboard.
    if (data.header) {
        const OlderDashboardHeader& h = *data.header;
        ordered_json r;
        r["npsn"] = text(h.npsn);
        r["nama"] = text(h.nama);
        r["kecamatan"] = text(h.kecamatan);
        r["kabupaten"] = text(h.kabupaten);
        r["provinsi"] = text(h.provinsi);
        r["kepsek"] = text(h.kepsek);
        r["bendahara"] = text(h.bendahara);
        r["jumlah_siswa"] = h.jumlahSiswa;
        r["jumlah"] = amount(h.jumlah);
        r["sisa_anggaran"] = amount(h.sisaAnggaran);
        j["sekolah"] = r;
    } else {
        j["sekolah"] = nullptr;
    }
    j["buku"] = chartJson(data.buku, "jenis", "total");
    j["jenis_belanja"] = chartJson(data.jenisBelanja, "jenis_belanja", "jumlah");
    j["triwulan"] = chartJson(data.triwulan, "triwulan", "jumlah");
    ordered_json q5;
    // q5 is passed through as a generic table: its column names, then rows of cells in column
    // order.
    ordered_json columns = ordered_json::array();
    for (const QString& col : data.q5.columns)
        columns.push_back(text(col));
    q5["columns"] = columns;
    ordered_json rows = ordered_json::array();
    for (const QVariantList& row : data.q5.rows) {
        ordered_json r = ordered_json::array();
        for (const QVariant& v : row)
            r.push_back(v.isNull() ? ordered_json(nullptr) : ordered_json(text(v.toString())));
        rows.push_back(r);
    }
    q5["rows"] = rows;
    j["q5"] = q5;
    return j;
}

} // namespace

int cmdDashboard(CliContext& c)
{
    c.openYear();
    // The year decides the layout: 2020 and earlier get the older dashboard, later years the
    // current one. The year file is opened first because both read Con1.
    const ordered_json j = c.year <= 2020 ? olderDashboard(c) : currentDashboard(c);
    CliContext::out() << QString::fromStdString(j.dump(2)) << '\n';
    return 0;
}
