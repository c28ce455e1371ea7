/*
 * Tests the document classes that turn rows of the school-year database into pages of JSON
 * objects. DocumentsTest creates the year file and writes, for two budgets, one filled row and one
 * sparse row into each table the documents read; addSelectionRows adds a third budget and rows
 * that a selection must take or leave. Rows are keyed with labelled GUIDs from id, and shortGuids
 * folds the rendered text back to labels such as {A1}, so the expected pages stay readable.
 * document<T> builds each document with a fund source and an optional budget. The tests then
 * compare ToJsonList, ToJsonListOffset, GetJson, Count and TotalPage, and check the envelope in
 * which the tracker sends each queued event.
 */
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "core/Ids.h"
#include "core/TolipError.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "server/docs/DUMAJson.h"

#include <QRegularExpression>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <tuple>

namespace {

using Json = nlohmann::ordered_json;
using Row = std::vector<std::pair<const char*, QVariant>>;
// A null QVariant, which the insert helper binds as SQL NULL.
const QVariant NUL;

// The identifier whose GUID is {LL000000-0000-0000-0000-000000000000}: rendered documents stay readable
// once shortGuids() has folded those GUIDs back to "{LL}".
QString id(const char* label)
{
    // The label must be two hex digits; otherwise the text is not a GUID, fromString gives a null
    // QUuid, and the check fails for that label. For example, "A1" becomes
    // {A1000000-0000-0000-0000-000000000000}.
    const QUuid guid =
        QUuid::fromString(QLatin1Char('{') + QLatin1String(label) + "000000-0000-0000-0000-000000000000}");
    EXPECT_FALSE(guid.isNull()) << label;
    return GuidToId(guid);
}

// Folds only exactly formed GUID texts (braced, upper case); any other form stays visible in a diff.
QString shortGuids(QString text)
{
    // Only the upper-case braced form matches, and \1 keeps the label. In this way {D9000000-...}
    // becomes {D9}.
    static const QRegularExpression guid(QStringLiteral("\\{([0-9A-F]{2})000000-0000-0000-0000-000000000000\\}"));
    return text.replace(guid, QStringLiteral("{\\1}"));
}

// One value of every object of a page, GUIDs folded to their label.
QStringList valuesOf(const QString& page, const char* key)
{
    QStringList out;
    // A document with no rows renders the empty text, which is not JSON, so it is handled before
    // parsing.
    if (page.isEmpty())
        return out;
    for (const Json& row : Json::parse(page.toStdString())) {
        const Json& v = row.at(key);
        // A string is folded and has its braces removed, so {A1} becomes A1. Any other value is
        // dumped as JSON, so the number 81 becomes "81".
        out << (v.is_string()
                    ? shortGuids(QString::fromStdString(v.get<std::string>())).remove(QRegularExpression("[{}]"))
                    : QString::fromStdString(v.dump()));
    }
    return out;
}

void insert(Database& db, const char* table, const Row& row)
{
    // Builds "insert into T (c1,c2) values (?1,?2)" from the row. Columns the row leaves out take
    // the table's defaults.
    QStringList columns, params;
    for (const auto& [column, value] : row) {
        columns << QLatin1String(column);
        params << QStringLiteral("?%1").arg(params.size() + 1);
    }
    Statement st(db, QStringLiteral("insert into %1 (%2) values (%3)")
                         .arg(QLatin1String(table), columns.join(','), params.join(',')));
    int i = 0;
    // Values are bound in the same order that built the column list, so ?n always meets the n-th
    // column.
    for (const auto& [column, value] : row)
        st.bindVariant(++i, value);
    st.execute();
}

// A cash-book row with what it must hold, and the changes of a case.
Row kasUmum(const char* label, const char* budget, int code, const char* date, const Row& changes = {})
{
    // The base row fills in what a cash-book row needs: an identifier, a bku code, a budget, a
    // date, a text, an amount of 1000, and create and update stamps equal to that date.
    Row row = {{"id_kas_umum", id(label)},  {"id_ref_bku", code},  {"id_anggaran", id(budget)},
               {"tanggal_transaksi", date}, {"uraian", "Belanja"}, {"saldo", 1000},
               {"create_date", date},       {"last_update", date}};
    for (const auto& change : changes) {
        auto it =
            std::find_if(row.begin(), row.end(), [&](const auto& p) { return qstrcmp(p.first, change.first) == 0; });
        if (it != row.end())
            it->second = change.second;
        else
            row.push_back(change);
    }
    return row;
}

// Two budgets with one filled row and one row of NULLs (where the columns allow them) in every table
// the documents read: A1 (BOS Reguler, source 1) with all values, A2 (BOS Daerah, source 3) sparse.
class DocumentsTest : public TolipTest
{
protected:
    void SetUp() override
    {
        // The year file must exist before it is opened with the key; every row below goes into
        // this one database.
        TolipTest::SetUp();
        makeSchoolYearFile(home(), 2023);
        db.open(home() + "DUMAClient2023.db", dbKey(), true);
        const QString school5c = id("5C"), user = id("0E");
        const char* created = "2023-01-02 07:15:00";
        insert(db, "sekolah_penjab",
               {{"id_penjab", id("B1")},
                {"sekolah_id", school5c},
                {"tanggal_mulai", "2023-01-01"},
                {"tanggal_selesai", "2023-12-31"},
                {"ks", "Dra. Siti"},
                {"nip_ks", "196501011990032001"},
                {"email_ks", NUL},
                {"telp_ks", NUL},
                {"bendahara", "Ahmad"},
                {"nip_bendahara", NUL},
                {"email_bendahara", "ahmad@sekolah.sch.id"},
                {"telp_bendahara", "0812"},
                {"komite", NUL},
                {"nip_komite", NUL},
                {"soft_delete", 0},
                {"create_date", created},
                {"last_update", "2023-01-03 08:00:00"},
                {"updater_id", user}});
        // A1 has fractional amounts, milliseconds in one stamp (the rendered text drops them), and
        // a quote in a text, which the rendering must escape.
        insert(db, "anggaran",
               {{"id_anggaran", id("A1")},
                {"id_ref_sumber_dana", 1},
                {"sekolah_id", school5c},
                {"volume", 300},
                {"harga_satuan", 900000},
                {"jumlah", 270000000.5},
                {"sisa_anggaran", 0.25},
                {"is_pengesahan", 1},
                {"tanggal_pengajuan", "2023-01-10 09:30:00"},
                {"tanggal_pengesahan", "2023-01-12 08:00:00.123"},
                {"is_approve", 1},
                {"is_revisi", 2},
                {"alasan_penolakan", "Kurang \"lengkap\""},
                {"is_aktif", 1},
                {"soft_delete", 0},
                {"create_date", created},
                {"last_update", "2023-01-12 08:00:00"},
                {"updater_id", user},
                {"id_penjab", id("B1")}});
        // A2 leaves every nullable column NULL and is soft-deleted, yet it is still rendered.
        insert(db, "anggaran",
               {{"id_anggaran", id("A2")},
                {"id_ref_sumber_dana", 3},
                {"sekolah_id", school5c},
                {"volume", NUL},
                {"harga_satuan", NUL},
                {"jumlah", NUL},
                {"sisa_anggaran", NUL},
                {"is_pengesahan", NUL},
                {"is_approve", 0},
                {"is_revisi", 0},
                {"is_aktif", 0},
                {"soft_delete", 1},
                {"create_date", "2023-01-02"},
                {"last_update", "2023-01-02"}});
        insert(db, "rapbs",
               {{"id_rapbs", id("C1")},
                {"sekolah_id", school5c},
                {"id_anggaran", id("A1")},
                {"id_ref_kode", id("7C")},
                {"id_ref_tahun_anggaran", 23},
                {"kode_rekening", "5.1.02.01.01.0024"},
                {"id_barang", "1.1.12.01.03.0004.00041"},
                {"urutan", "001"},
                {"uraian", "Kertas HVS A4"},
                {"uraian_text", NUL},
                {"volume", 12},
                {"satuan", "Rim"},
                {"harga_satuan", 55000},
                {"jumlah", 660000},
                {"v1", 12},
                {"s1", "Rim"},
                {"keterangan", "Untuk ujian"},
                {"soft_delete", 0},
                {"create_date", created},
                {"last_update", created},
                {"updater_id", user}});
        insert(db, "rapbs",
               {{"id_rapbs", id("C2")},
                {"sekolah_id", school5c},
                {"id_anggaran", id("A2")},
                {"id_ref_kode", id("7C")},
                {"id_ref_tahun_anggaran", 23},
                {"kode_rekening", "5.1.02.02.01.0013"},
                {"uraian", "Honor"},
                {"uraian_text", "Honor guru"},
                {"volume", 1},
                {"satuan", "OB"},
                {"harga_satuan", 1250.75},
                {"jumlah", 1250.75},
                {"create_date", created},
                {"last_update", created}});
        // The updater of D1 is stored as lower-case unbraced GUID text, and the document renders
        // it as {D9} like any other identifier.
        insert(db, "rapbs_periode",
               {{"id_rapbs_periode", id("D1")},
                {"id_rapbs", id("C1")},
                {"id_periode", 81},
                {"volume", 6},
                {"satuan", "Rim"},
                {"harga_satuan", 55000},
                {"jumlah", 330000},
                {"v1", 6},
                {"s1", "Rim"},
                {"v2", 1},
                {"s2", "Paket"},
                {"create_date", created},
                {"last_update", created},
                // an identifier an older writer left as GUID text
                {"updater_id", "d9000000-0000-0000-0000-000000000000"}});
        insert(db, "rapbs_periode",
               {{"id_rapbs_periode", id("D2")},
                {"id_rapbs", id("C2")},
                {"id_periode", 82},
                {"volume", 1},
                {"satuan", "OB"},
                {"harga_satuan", 1250.75},
                {"jumlah", 1250.75},
                {"create_date", created},
                {"last_update", created}});
        // Three staff on C1: the greatest ptk_id (E3) is neither the first nor the last written.
        for (const auto& [item, ptk, nama] : {std::tuple{"C1", "E1", "Ani"}, std::tuple{"C1", "E3", "Citra"},
                                              std::tuple{"C1", "E2", "Budi"}, std::tuple{"C2", "E4", ""}})
            insert(db, "rapbs_ptk",
                   {{"id_rapbs", id(item)},
                    {"ptk_id", id(ptk)},
                    {"nama", *nama ? QVariant(nama) : NUL},
                    {"create_date", created},
                    {"last_update", created}});
        // An amount stored as text ("2500.75") must render as a JSON number. 12345678901.25 is
        // larger than a 32-bit integer can hold.
        insert(db, "aktivasi_bku",
               {{"id_anggaran", id("A1")},
                {"id_periode", 81},
                {"tanggal_aktivasi", created},
                {"tanggal_finish", "2023-02-01 09:00:00"},
                {"saldo_awal_bank", 1500000},
                {"saldo_awal_tunai", 1500000.5},
                {"saldo_akhir_bank", 1234.5678},
                {"saldo_akhir_tunai", 0},
                {"saldo_awal_bank_sisa", 12345678901.25},
                {"saldo_awal_tunai_sisa", "2500.75"},
                {"saldo_akhir_bank_sisa", NUL},
                {"saldo_akhir_tunai_sisa", NUL},
                {"create_date", created},
                {"last_update", created},
                {"updater_id", user}});
        // The second activation of A1 has no balances and soft_delete 2; every missing amount
        // renders as null.
        insert(db, "aktivasi_bku",
               {{"id_anggaran", id("A1")},
                {"id_periode", 82},
                {"tanggal_aktivasi", "2023-02-01"},
                {"soft_delete", 2},
                {"create_date", created},
                {"last_update", created},
                {"updater_id", user}});
        insert(db, "kas_umum",
               kasUmum("F1", "A1", 4, "2023-01-16",
                       {{"id_kas_nota", id("91")},
                        {"id_rapbs_periode", id("D1")},
                        {"kode_rekening", "5.1.02.01.01.0024"},
                        {"no_bukti", "BNU01"},
                        {"uraian", QString::fromUtf8("Beli \"kertas\" A4\\F4\nRp 5.000 – “HVS”\x01")},
                        {"saldo", 330000},
                        {"status_bku", "N"},
                        {"volume", 6},
                        {"is_lock", 1},
                        {"tanggal_lock", "2023-02-01 09:00:00"},
                        {"create_date", "2023-01-16 10:00:00"},
                        {"updater_id", user}}));
        // F2 is a tax row under F1 through parent_id_kas_umum.
        insert(db, "kas_umum",
               kasUmum(
                   "F2", "A1", 10, "2023-01-16",
                   {{"parent_id_kas_umum", id("F1")}, {"uraian_pajak", "PPN 11%"}, {"is_ppn", 1}, {"saldo", 32700.5}}));
        // F3 belongs to A2, of source 3, and uses receipt 92.
        insert(db, "kas_umum", kasUmum("F3", "A2", 4, "2023-03-01", {{"id_kas_nota", id("92")}}));
        insert(db, "kas_umum_nota",
               {{"id_kas_nota", id("91")},
                {"no_bukti", "BNU01"},
                {"tanggal_nota", "2023-01-15"},
                {"no_nota", "INV-7"},
                {"nama_toko", "Toko \"Maju\""},
                {"alamat_toko", "Jl. Merdeka 1"},
                {"npwp", "01.234.567.8-901.000"},
                {"total", 366300},
                {"kode_rekening", "5.1.02.01.01.0024"},
                {"id_ref_kode", id("7C")},
                {"has_ppn", 1},
                {"has_pph_22", 0},
                {"create_date", "2023-01-16 10:00:00"},
                {"last_update", "2023-01-16 10:00:00"},
                {"soft_delete", 0},
                {"updater_id", user}});
        // Receipt 92 has nothing but its identifier, so every other key of it renders as null.
        insert(db, "kas_umum_nota", {{"id_kas_nota", id("92")}});
    }

    // Rows of a third budget (A3, source 3, persons in charge B2), a deleted cash-book row of A1, and a
    // receipt no cash-book row uses: what the selections must take or leave.
    void addSelectionRows()
    {
        const char* d = "2023-04-01";
        // B2 is named only by A3, so a selection by source 3 must take it and a selection by
        // source 1 must leave it.
        insert(db, "sekolah_penjab",
               {{"id_penjab", id("B2")},
                {"sekolah_id", id("5C")},
                {"tanggal_mulai", d},
                {"tanggal_selesai", d},
                {"create_date", d},
                {"last_update", d},
                {"updater_id", id("0E")}});
        insert(db, "anggaran",
               {{"id_anggaran", id("A3")},
                {"id_ref_sumber_dana", 3},
                {"sekolah_id", id("5C")},
                {"id_penjab", id("B2")},
                {"create_date", d},
                {"last_update", d}});
        insert(db, "rapbs",
               {{"id_rapbs", id("C3")},
                {"sekolah_id", id("5C")},
                {"id_anggaran", id("A3")},
                {"id_ref_kode", id("7C")},
                {"id_ref_tahun_anggaran", 23},
                {"kode_rekening", "5.1"},
                {"uraian", "x"},
                {"volume", 1},
                {"satuan", "x"},
                {"harga_satuan", 1},
                {"jumlah", 1},
                {"create_date", d},
                {"last_update", d}});
        insert(db, "rapbs_periode",
               {{"id_rapbs_periode", id("D3")},
                {"id_rapbs", id("C3")},
                {"id_periode", 84},
                {"volume", 1},
                {"satuan", "x"},
                {"harga_satuan", 1},
                {"jumlah", 1},
                {"create_date", d},
                {"last_update", d}});
        insert(db, "rapbs_ptk", {{"id_rapbs", id("C3")}, {"ptk_id", id("E5")}, {"create_date", d}, {"last_update", d}});
        insert(db, "aktivasi_bku",
               {{"id_anggaran", id("A3")},
                {"id_periode", 84},
                {"tanggal_aktivasi", d},
                {"create_date", d},
                {"last_update", d},
                {"updater_id", id("0E")}});
        insert(db, "kas_umum", kasUmum("F4", "A3", 4, d, {{"id_kas_nota", id("93")}}));
        // F5 is a deleted cash-book row of A1, and receipt 94 is used by no cash-book row.
        insert(db, "kas_umum", kasUmum("F5", "A1", 4, d, {{"soft_delete", 1}}));
        insert(db, "kas_umum_nota", {{"id_kas_nota", id("93")}});
        insert(db, "kas_umum_nota", {{"id_kas_nota", id("94")}});
    }

    Database db;
};

using MakeDocument = std::function<std::unique_ptr<DocPages>(Database&)>;

template <typename T> MakeDocument document(int source = 0, const char* budget = nullptr)
{
    // Returns a factory so that each case builds its document on the fixture's database. if
    // constexpr lets types without setIdAnggaran compile and ignore the budget. As the cases below
    // show, source 0 selects every source.
    return [=](Database& db) {
        auto doc = std::make_unique<T>(db, source);
        if constexpr (std::is_base_of_v<DocBudgetTable, T>) {
            if (budget)
                doc->setIdAnggaran(id(budget));
        }
        return doc;
    };
}

// Keys must appear in this exact order. Integer codes such as id_ref_bku render as strings. A date
// without a time gains T00:00:00. Tax flags left NULL render as 0, while is_lock left NULL renders
// as null. The has_pph_22 column is sent under the key has_pph22. TFRapbsPtk sends one staff row
// per item, the one with the greatest ptk_id.
TEST_F(DocumentsTest, EveryDocumentSendsItsKeysInOrderWithTheirValueForms)
{
    const struct
    {
        const char* name;
        MakeDocument make;
        const char* expected;
    } cases[] = {
        {"TFAnggaranPenjab", document<TFAnggaranPenjab>(),
         R"([{"id_penjab":"{B1}","sekolah_id":"{5C}","tanggal_mulai":"2023-01-01T00:00:00",)"
         R"("tanggal_selesai":"2023-12-31T00:00:00","ks":"Dra. Siti","nip_ks":"196501011990032001","email_ks":null,)"
         R"("telp_ks":null,"bendahara":"Ahmad","nip_bendahara":null,"email_bendahara":"ahmad@sekolah.sch.id",)"
         R"("telp_bendahara":"0812","komite":null,"nip_komite":null,"soft_delete":0,)"
         R"("create_date":"2023-01-02T07:15:00","last_update":"2023-01-03T08:00:00","updater_id":"{0E}"}])"},
        {"TFAnggaran", document<TFAnggaran>(),
         R"([{"id_anggaran":"{A1}","id_ref_sumber_dana":1,"sekolah_id":"{5C}","volume":300,"harga_satuan":900000,)"
         R"("jumlah":270000000.5,"sisa_anggaran":0.25,"is_pengesahan":1,"tanggal_pengajuan":"2023-01-10T09:30:00",)"
         R"("tanggal_pengesahan":"2023-01-12T08:00:00","is_approve":1,"is_revisi":2,)"
         R"("alasan_penolakan":"Kurang \"lengkap\"","is_aktif":1,"soft_delete":0,)"
         R"("create_date":"2023-01-02T07:15:00","last_update":"2023-01-12T08:00:00","updater_id":"{0E}",)"
         R"("id_penjab":"{B1}"},)"
         R"({"id_anggaran":"{A2}","id_ref_sumber_dana":3,"sekolah_id":"{5C}","volume":null,"harga_satuan":null,)"
         R"("jumlah":null,"sisa_anggaran":null,"is_pengesahan":null,"tanggal_pengajuan":null,)"
         R"("tanggal_pengesahan":null,"is_approve":0,"is_revisi":0,"alasan_penolakan":null,"is_aktif":0,)"
         R"("soft_delete":1,"create_date":"2023-01-02T00:00:00","last_update":"2023-01-02T00:00:00",)"
         R"("updater_id":null,"id_penjab":null}])"},
        {"TFRapbs", document<TFRapbs>(),
         R"([{"id_rapbs":"{C1}","sekolah_id":"{5C}","id_anggaran":"{A1}","id_ref_kode":"{7C}",)"
         R"("id_ref_tahun_anggaran":23,"kode_rekening":"5.1.02.01.01.0024","id_barang":"1.1.12.01.03.0004.00041",)"
         R"("urutan":"001","uraian":"Kertas HVS A4","uraian_text":null,"volume":12,"satuan":"Rim",)"
         R"("harga_satuan":55000,"jumlah":660000,"v1":12,"s1":"Rim","v2":null,"s2":null,"v3":null,"s3":null,)"
         R"("v4":null,"s4":null,"keterangan":"Untuk ujian","soft_delete":0,"create_date":"2023-01-02T07:15:00",)"
         R"("last_update":"2023-01-02T07:15:00","updater_id":"{0E}"},)"
         R"({"id_rapbs":"{C2}","sekolah_id":"{5C}","id_anggaran":"{A2}","id_ref_kode":"{7C}",)"
         R"("id_ref_tahun_anggaran":23,"kode_rekening":"5.1.02.02.01.0013","id_barang":null,"urutan":null,)"
         R"("uraian":"Honor","uraian_text":"Honor guru","volume":1,"satuan":"OB","harga_satuan":1250.75,)"
         R"("jumlah":1250.75,"v1":null,"s1":null,"v2":null,"s2":null,"v3":null,"s3":null,"v4":null,"s4":null,)"
         R"("keterangan":null,"soft_delete":0,"create_date":"2023-01-02T07:15:00",)"
         R"("last_update":"2023-01-02T07:15:00","updater_id":null}])"},
        {"TFRapbsPeriode", document<TFRapbsPeriode>(),
         R"([{"id_rapbs_periode":"{D1}","id_rapbs":"{C1}","id_periode":81,"volume":6,"satuan":"Rim",)"
         R"("harga_satuan":55000,"jumlah":330000,"v1":6,"s1":"Rim","v2":1,"s2":"Paket","v3":null,"s3":null,)"
         R"("v4":null,"s4":null,"soft_delete":0,"create_date":"2023-01-02T07:15:00",)"
         R"("last_update":"2023-01-02T07:15:00","updater_id":"{D9}"},)"
         R"({"id_rapbs_periode":"{D2}","id_rapbs":"{C2}","id_periode":82,"volume":1,"satuan":"OB",)"
         R"("harga_satuan":1250.75,"jumlah":1250.75,"v1":null,"s1":null,"v2":null,"s2":null,"v3":null,)"
         R"("s3":null,"v4":null,"s4":null,"soft_delete":0,"create_date":"2023-01-02T07:15:00",)"
         R"("last_update":"2023-01-02T07:15:00","updater_id":null}])"},
        {"TFRapbsPtk", document<TFRapbsPtk>(),
         R"([{"id_rapbs":"{C1}","ptk_id":"{E3}","nama":"Citra","create_date":"2023-01-02T07:15:00",)"
         R"("last_update":"2023-01-02T07:15:00"},)"
         R"({"id_rapbs":"{C2}","ptk_id":"{E4}","nama":null,"create_date":"2023-01-02T07:15:00",)"
         R"("last_update":"2023-01-02T07:15:00"}])"},
        {"TFBkuAktivasi", document<TFBkuAktivasi>(),
         R"([{"id_anggaran":"{A1}","id_periode":81,"tanggal_aktivasi":"2023-01-02T07:15:00",)"
         R"("tanggal_finish":"2023-02-01T09:00:00","saldo_awal_bank":1500000,"saldo_awal_tunai":1500000.5,)"
         R"("saldo_akhir_bank":1234.5678,"saldo_akhir_tunai":0,"saldo_awal_bank_sisa":12345678901.25,)"
         R"("saldo_awal_tunai_sisa":2500.75,"saldo_akhir_bank_sisa":null,"saldo_akhir_tunai_sisa":null,)"
         R"("soft_delete":0,"create_date":"2023-01-02T07:15:00","last_update":"2023-01-02T07:15:00",)"
         R"("updater_id":"{0E}"},)"
         R"({"id_anggaran":"{A1}","id_periode":82,"tanggal_aktivasi":"2023-02-01T00:00:00","tanggal_finish":null,)"
         R"("saldo_awal_bank":null,"saldo_awal_tunai":null,"saldo_akhir_bank":null,"saldo_akhir_tunai":null,)"
         R"("saldo_awal_bank_sisa":null,"saldo_awal_tunai_sisa":null,"saldo_akhir_bank_sisa":null,)"
         R"("saldo_akhir_tunai_sisa":null,"soft_delete":2,"create_date":"2023-01-02T07:15:00",)"
         R"("last_update":"2023-01-02T07:15:00","updater_id":"{0E}"}])"},
        {"TFBkuKasUmum", document<TFBkuKasUmum>(),
         R"([{"id_kas_umum":"{F1}","id_kas_nota":"{91}","id_rapbs_periode":"{D1}",)"
         R"("kode_rekening":"5.1.02.01.01.0024","id_ref_bku":"4","id_anggaran":"{A1}","parent_id_kas_umum":null,)"
         R"("tanggal_transaksi":"2023-01-16T00:00:00","no_bukti":"BNU01",)"
         R"("uraian":"Beli \"kertas\" A4\\F4\nRp 5.000 – “HVS”\u0001","uraian_pajak":null,"saldo":330000,)"
         R"("status_bku":"N","volume":6,"is_ppn":0,"is_pph_21":0,"is_pph_22":0,"is_pph_23":0,"is_pph_4":0,)"
         R"("is_sspd":0,"is_lock":1,"tanggal_lock":"2023-02-01T09:00:00","soft_delete":0,)"
         R"("create_date":"2023-01-16T10:00:00","last_update":"2023-01-16T00:00:00","updater_id":"{0E}"},)"
         R"({"id_kas_umum":"{F2}","id_kas_nota":null,"id_rapbs_periode":null,"kode_rekening":null,)"
         R"("id_ref_bku":"10","id_anggaran":"{A1}","parent_id_kas_umum":"{F1}",)"
         R"("tanggal_transaksi":"2023-01-16T00:00:00","no_bukti":null,"uraian":"Belanja","uraian_pajak":"PPN 11%",)"
         R"("saldo":32700.5,"status_bku":null,"volume":null,"is_ppn":1,"is_pph_21":0,"is_pph_22":0,"is_pph_23":0,)"
         R"("is_pph_4":0,"is_sspd":0,"is_lock":null,"tanggal_lock":null,"soft_delete":0,)"
         R"("create_date":"2023-01-16T00:00:00","last_update":"2023-01-16T00:00:00","updater_id":null},)"
         R"({"id_kas_umum":"{F3}","id_kas_nota":"{92}","id_rapbs_periode":null,"kode_rekening":null,)"
         R"("id_ref_bku":"4","id_anggaran":"{A2}","parent_id_kas_umum":null,)"
         R"("tanggal_transaksi":"2023-03-01T00:00:00","no_bukti":null,"uraian":"Belanja","uraian_pajak":null,)"
         R"("saldo":1000,"status_bku":null,"volume":null,"is_ppn":0,"is_pph_21":0,"is_pph_22":0,"is_pph_23":0,)"
         R"("is_pph_4":0,"is_sspd":0,"is_lock":null,"tanggal_lock":null,"soft_delete":0,)"
         R"("create_date":"2023-03-01T00:00:00","last_update":"2023-03-01T00:00:00","updater_id":null}])"},
        {"TFBkuKasUmumNota", document<TFBkuKasUmumNota>(),
         R"([{"id_kas_nota":"{91}","no_bukti":"BNU01","tanggal_nota":"2023-01-15T00:00:00","no_nota":"INV-7",)"
         R"("nama_toko":"Toko \"Maju\"","alamat_toko":"Jl. Merdeka 1","npwp":"01.234.567.8-901.000",)"
         R"("total":366300,"kode_rekening":"5.1.02.01.01.0024","id_ref_kode":"{7C}","has_ppn":1,"has_pph22":0,)"
         R"("create_date":"2023-01-16T10:00:00","last_update":"2023-01-16T10:00:00","soft_delete":0,)"
         R"("updater_id":"{0E}"},)"
         R"({"id_kas_nota":"{92}","no_bukti":null,"tanggal_nota":null,"no_nota":null,"nama_toko":null,)"
         R"("alamat_toko":null,"npwp":null,"total":null,"kode_rekening":null,"id_ref_kode":null,"has_ppn":null,)"
         R"("has_pph22":null,"create_date":null,"last_update":null,"soft_delete":null,"updater_id":null}])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto doc = c.make(db);
        // The first page of 25 rows holds every row here.
        const QString page = doc->ToJsonList(25, 1);
        EXPECT_EQ(shortGuids(page), QString::fromUtf8(c.expected));
        // The text comparison alone would not catch an escaping error that happens to match, so
        // the page must also parse as JSON.
        EXPECT_TRUE(Json::accept(page.toStdString()));
    }
}

TEST_F(DocumentsTest, ColumnsThatMustNotBeNullSendTheirEmptyValue)
{
    // Files written before the constraints existed can hold NULL anywhere; an empty text in a date
    // column counts as no date.
    const QStringList columns = db.tableColumns("kas_umum");
    db.exec("drop table kas_umum");
    db.exec(QStringLiteral("create table kas_umum (%1)").arg(columns.join(',')));
    insert(db, "kas_umum", {{"id_anggaran", id("A1")}, {"create_date", ""}});
    TFBkuKasUmum doc(db, 1);
    ASSERT_EQ(doc.Count(), 1);
    // This text is not folded, so the GUIDs appear in full. A missing identifier, text or amount
    // gets its empty value, and a missing or empty date gets the date shown here.
    EXPECT_EQ(doc.GetJson(1),
              QStringLiteral(
                  R"({"id_kas_umum":"{00000000-0000-0000-0000-000000000000}","id_kas_nota":null,)"
                  R"("id_rapbs_periode":null,"kode_rekening":null,"id_ref_bku":"",)"
                  R"("id_anggaran":"{A1000000-0000-0000-0000-000000000000}",)"
                  R"("parent_id_kas_umum":null,"tanggal_transaksi":"1899-12-30T00:00:00","no_bukti":null,"uraian":"",)"
                  R"("uraian_pajak":null,"saldo":0,"status_bku":null,"volume":null,"is_ppn":0,"is_pph_21":0,)"
                  R"("is_pph_22":0,"is_pph_23":0,"is_pph_4":0,"is_sspd":0,"is_lock":null,"tanggal_lock":null,)"
                  R"("soft_delete":0,"create_date":"1899-12-30T00:00:00","last_update":"1899-12-30T00:00:00",)"
                  R"("updater_id":null})"));
}

TEST_F(DocumentsTest, SelectionsFollowTheFundSourceAndTheBudget)
{
    // Every case expects at most 25 rows, so Count must equal the number of values on page 1.
    addSelectionRows();
    const struct
    {
        const char* name;
        MakeDocument make;
        const char* key;
        QStringList expected;
    } cases[] = {
        // persons in charge only as far as a budget (of the source) names them
        {"penjab, all", document<TFAnggaranPenjab>(0), "id_penjab", {"B1", "B2"}},
        {"penjab, source 3", document<TFAnggaranPenjab>(3), "id_penjab", {"B2"}},
        {"anggaran, source 3", document<TFAnggaran>(3), "id_anggaran", {"A2", "A3"}},
        {"rapbs, source 1", document<TFRapbs>(1), "id_rapbs", {"C1"}},
        {"rapbs, source 3", document<TFRapbs>(3), "id_rapbs", {"C2", "C3"}},
        {"periode, source 3", document<TFRapbsPeriode>(3), "id_rapbs_periode", {"D2", "D3"}},
        {"ptk, all: one per item", document<TFRapbsPtk>(0), "ptk_id", {"E3", "E4", "E5"}},
        {"ptk, source 1", document<TFRapbsPtk>(1), "ptk_id", {"E3"}},
        {"aktivasi, source 3", document<TFBkuAktivasi>(3), "id_periode", {"84"}},
        {"aktivasi, budget A1", document<TFBkuAktivasi>(0, "A1"), "id_periode", {"81", "82"}},
        // deleted rows travel too: the server learns deletions from them
        {"kas umum, source 1", document<TFBkuKasUmum>(1), "id_kas_umum", {"F1", "F2", "F5"}},
        {"kas umum, budget A3", document<TFBkuKasUmum>(3, "A3"), "id_kas_umum", {"F4"}},
        {"kas umum, budget of another source", document<TFBkuKasUmum>(1, "A3"), "id_kas_umum", {}},
        {"nota, all", document<TFBkuKasUmumNota>(0), "id_kas_nota", {"91", "92", "93"}},
        {"nota, source 1", document<TFBkuKasUmumNota>(1), "id_kas_nota", {"91"}},
        {"nota, source 3", document<TFBkuKasUmumNota>(3), "id_kas_nota", {"92", "93"}},
        {"nota, budget A3", document<TFBkuKasUmumNota>(3, "A3"), "id_kas_nota", {"93"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto doc = c.make(db);
        EXPECT_EQ(valuesOf(doc->ToJsonList(25, 1), c.key), c.expected);
        EXPECT_EQ(doc->Count(), c.expected.size());
    }
}

TEST_F(DocumentsTest, WritingIdAnggaranOrIdPeriodeReadsTheRowsAgain)
{
    // setTahun does not read the rows again, so the count taken here stays 2 (F1 and F2 of source
    // 1).
    TFBkuKasUmum doc(db, 1);
    doc.setTahun(2023);
    ASSERT_EQ(doc.Count(), 2);
    insert(db, "kas_umum", kasUmum("F6", "A1", 4, "2023-05-02"));
    EXPECT_EQ(doc.Count(), 2); // read once, so that every page of a run sees the same rows
    // Setting the period reads the rows again and picks up F6, which was added after the first
    // read.
    doc.setIdPeriode(5);
    EXPECT_EQ(doc.Count(), 3); // the month does not narrow the selection
    doc.setIdAnggaran(id("A1"));
    EXPECT_EQ(valuesOf(doc.ToJsonList(25, 1), "id_kas_umum"), (QStringList{"F1", "F2", "F6"}));
    // Once the budget is changed to one of another source, nothing is selected, and the empty
    // document has 0 pages and the empty text.
    doc.setIdAnggaran(id("A2")); // a budget of source 3
    EXPECT_EQ(doc.Count(), 0);
    EXPECT_EQ(doc.TotalPage(25), 0);
    EXPECT_EQ(doc.ToJsonList(25, 1), QString());
    EXPECT_EQ(doc.Tahun(), 2023);
    EXPECT_EQ(doc.IdPeriode(), 5);
}

TEST_F(DocumentsTest, TwentySixRowsMakeTwoPagesInTheOrderTheyWereWritten)
{
    insert(db, "anggaran",
           {{"id_anggaran", id("A4")},
            {"id_ref_sumber_dana", 1},
            {"sekolah_id", id("5C")},
            {"create_date", "2023-01-02"},
            {"last_update", "2023-01-02"}});
    // There are 26 rows with labels 41 to 5A (0x40 + i in hex), and their days run from 26 down to
    // 1.
    QStringList written;
    for (int i = 1; i <= 26; ++i) {
        // later rows on earlier days: the budget-and-date index would read them the other way round
        const QByteArray label = QByteArray::number(0x40 + i, 16).toUpper();
        const QByteArray date = QStringLiteral("2023-02-%1").arg(27 - i, 2, 10, QLatin1Char('0')).toLatin1();
        insert(db, "kas_umum", kasUmum(label.constData(), "A4", 4, date.constData()));
        written << QString::fromLatin1(label);
    }
    TFBkuKasUmum doc(db, 1);
    doc.setIdAnggaran(id("A4"));
    ASSERT_EQ(doc.Count(), 26);
    // Pages round up: 26 rows make 2 pages of 25, 1 page of 26, and 2 pages of 13.
    EXPECT_EQ(doc.TotalPage(25), 2);
    EXPECT_EQ(doc.TotalPage(26), 1);
    EXPECT_EQ(doc.TotalPage(13), 2);
    const QString page1 = doc.ToJsonList(25, 1), page2 = doc.ToJsonList(25, 2);
    EXPECT_EQ(valuesOf(page1, "id_kas_umum") + valuesOf(page2, "id_kas_umum"), written);
    // GetJson counts rows from 1, so row 26 alone makes up page 2.
    EXPECT_EQ(page2, QLatin1Char('[') + doc.GetJson(26) + QLatin1Char(']'));
    EXPECT_EQ(doc.ToJsonList(25, 3), QString()); // the empty text, not "[]"
    // ToJsonListOffset takes a page size and a row offset counted from 0: offset 25 gives row 26
    // only, and offset 26 gives nothing.
    EXPECT_EQ(doc.ToJsonListOffset(25, 25), page2);
    EXPECT_EQ(doc.ToJsonListOffset(25, 26), QString());
    // Ten rows from offset 20 would reach past the end, so only the last 6 rows are returned.
    EXPECT_EQ(valuesOf(doc.ToJsonListOffset(10, 20), "id_kas_umum"), written.mid(20));
    EXPECT_EQ(doc.GetJson(27), QString());
    EXPECT_EQ(doc.GetJson(0), QString());
}

TEST_F(DocumentsTest, PageSizeAndPageNumbersBelowOneAreRefused)
{
    TFAnggaran doc(db);
    // A page size of 0, page 0, and a negative offset each throw before any rows are read.
    EXPECT_THROW(doc.TotalPage(0), TolipError);
    EXPECT_THROW(doc.ToJsonList(0, 1), TolipError);
    EXPECT_THROW(doc.ToJsonList(25, 0), TolipError);
    EXPECT_THROW(doc.ToJsonListOffset(25, -1), TolipError);
}

TEST_F(DocumentsTest, AValueThatCannotBeConvertedNamesTheRowAndTheColumn)
{
    const struct
    {
        const char* column;
        QVariant stored;
        const char* problem;
    } cases[] = {
        {"id_kas_nota", "REG", "is not an identifier"},
        {"id_kas_nota", "{F1000000-0000-0000-0000-00000000000G}", "is not an identifier"},
        {"tanggal_transaksi", "16/01/2023", "is not a date"},
        {"tanggal_transaksi", "2023-02-30", "is not a date"},
        {"tanggal_lock", "2023-02-01 25:00:00", "is not a date"},
        {"saldo", "banyak", "not an amount"},
        {"is_ppn", "ya", "is not a whole number"},
        {"volume", 2.5, "is not a whole number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        // Each case changes F2 inside a transaction and rolls it back, so every case starts from
        // the fixture's data.
        db.begin();
        Statement st(db, QStringLiteral("update kas_umum set %1 = ?1 where id_kas_umum = ?2").arg(c.column));
        st.bindVariant(1, c.stored).bind(2, id("F2"));
        st.execute();
        try {
            // The document converts its rows when it is constructed, so the bad value throws
            // there. F2 is the second row written, which is why the message says row 2.
            TFBkuKasUmum doc(db);
            ADD_FAILURE() << "no error";
        } catch (const TolipError& e) {
            const QString m = e.message();
            EXPECT_TRUE(m.contains("kas_umum") && m.contains("row 2") && m.contains(id("F2")) &&
                        m.contains(QLatin1String(c.column)) && m.contains(c.stored.toString()) &&
                        m.contains(QLatin1String(c.problem)))
                << e.what();
        }
        db.rollback();
    }
}

// Tracker rows as the activity tracker queues them.
void queueEvent(Database& db, const QString& eventId, const char* lastSync = nullptr,
                const char* os = "Windows 10 Pro (10.0.19045)")
{
    insert(db, "tracker",
           {{"id", eventId},
            {"timestamp", "2023-03-01T08:15:30.123Z"},
            {"app_version", "3.4.288"},
            {"npsn", "20301234"},
            {"os_version", os},
            {"stage", 1},
            {"screen_name", 2},
            {"event_name", "CLICK_CLOSE"},
            {"attributes", "SekolahAAAAAAAAAAAAAAA"},
            {"last_sync", lastSync ? QVariant(lastSync) : NUL}});
}

TEST_F(DocumentsTest, TrackerSendsEachQueuedEventAsAnEnvelopeHoldingItsJsonText)
{
    queueEvent(db, "sent-before", "2023-03-01 08:20:00");
    queueEvent(db, "6f1c2b1e-8d3a-4f5e-9c7b-2a1d0e9f8b7c", nullptr, "Linux \"Debian\" 12");
    TFTracker doc(db);
    // The event that was already sent is left out.
    ASSERT_EQ(doc.Count(), 1);
    // Each event travels as an envelope whose "data" holds the event's JSON as a string, so quotes
    // inside it are escaped twice. The attributes column becomes a list with one sekolah_id pair.
    EXPECT_EQ(doc.ToJsonList(25, 1),
              QStringLiteral(
                  R"([{"event_name":"tolip_event_tracker_v1","data":"{\"id\":\"6f1c2b1e-8d3a-4f5e-9c7b-2a1d0e9f8b7c\",)"
                  R"(\"timestamp\":\"2023-03-01T08:15:30.123Z\",\"app_version\":\"3.4.288\",\"npsn\":\"20301234\",)"
                  R"(\"os_version\":\"Linux \\\"Debian\\\" 12\",\"stage\":1,\"screen_name\":2,)"
                  R"(\"event_name\":\"CLICK_CLOSE\",)"
                  R"(\"attributes\":[{\"key\":\"sekolah_id\",\"value\":\"SekolahAAAAAAAAAAAAAAA\"}]}"}])"));
    // The event is parsed twice: first the envelope, then the text in its "data".
    const Json event = Json::parse(Json::parse(doc.GetJson(1).toStdString()).at("data").get<std::string>());
    EXPECT_EQ(event.at("os_version"), "Linux \"Debian\" 12");
}

TEST_F(DocumentsTest, TrackerPagesAndTheIdsOfTheirRows)
{
    {
        TFTracker empty(db);
        EXPECT_EQ(empty.TotalPage(25), 0);
        EXPECT_EQ(empty.ToJsonList(25, 1), QString());
        EXPECT_TRUE(empty.ToListArray(25, 1).isEmpty());
    }
    QStringList queued;
    for (int i = 1; i <= 30; ++i) {
        const QString eventId = QStringLiteral("event-%1").arg(i, 2, 10, QLatin1Char('0'));
        queueEvent(db, eventId);
        queued << eventId;
        // An event already sent is placed among the queued ones; it is skipped, so 30 events make
        // pages of 25 and 5.
        if (i == 10)
            queueEvent(db, "already-sent", "2023-03-01 08:20:00");
    }
    TFTracker doc(db);
    ASSERT_EQ(doc.TotalPage(25), 2);
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        // ToListArray gives the event ids of a page in the same order in which ToJsonList renders
        // them.
        const QStringList ids = doc.ToListArray(25, page);
        EXPECT_EQ(ids, queued.mid((page - 1) * 25, 25));
        QStringList rendered;
        for (const Json& envelope : Json::parse(doc.ToJsonList(25, page).toStdString()))
            rendered << QString::fromStdString(
                Json::parse(envelope.at("data").get<std::string>()).at("id").get<std::string>());
        EXPECT_EQ(rendered, ids);
    }
    EXPECT_EQ(doc.ToListArray(25, 2).size(), 5);
    EXPECT_TRUE(doc.ToListArray(25, 3).isEmpty());
    EXPECT_EQ(doc.ToJsonList(25, 3), QString());
}

TEST_F(DocumentsTest, AMissingTableFailsWhenTheDocumentIsCreated)
{
    db.exec("drop table tracker; drop table rapbs_ptk");
    // A missing table throws when the document is constructed, not on a later call, and the
    // message names that table.
    EXPECT_THROW(TFTracker doc(db), TolipError);
    try {
        TFRapbsPtk doc(db);
        ADD_FAILURE() << "no error";
    } catch (const TolipError& e) {
        EXPECT_TRUE(e.message().contains("rapbs_ptk")) << e.what();
    }
}

} // namespace
