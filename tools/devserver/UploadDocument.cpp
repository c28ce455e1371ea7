/*
 * Describes each upload page's columns and keys, creates one table per page, and checks and stores
 * posted rows. catalogue builds the eight descriptions, which all() keeps for the life of the
 * program. createTables turns each description into a CREATE TABLE with npsn and tahun in front of
 * the listed columns and in front of the key. storePage binds each row in that same column order
 * through bindValue, so the catalogue's column order is also the binding order.
 */
#include "UploadDocument.h"

#include "ApiError.h"
#include "ServerIds.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/Transaction.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

using K = UploadDocument::Kind;

// Builds the eight page descriptions. Each column is {name, value form, nullable}, and each page's
// last list names the key columns that, after npsn and tahun, form the primary key.
std::vector<UploadDocument> catalogue()
{
    // The eight month columns shared by rapbs and rapbs_periode, spliced between a page's own
    // leading and trailing columns.
    const std::vector<UploadDocument::Column> monthly = {
        {"v1", K::Integer, true}, {"s1", K::Text, true}, {"v2", K::Integer, true}, {"s2", K::Text, true},
        {"v3", K::Integer, true}, {"s3", K::Text, true}, {"v4", K::Integer, true}, {"s4", K::Text, true}};
    // Concatenates head, middle and tail in that order: for rapbs that gives 14 + 8 + 5 = 27
    // columns, with v1 right after jumlah.
    auto with = [](std::vector<UploadDocument::Column> head, const std::vector<UploadDocument::Column>& middle,
                   std::vector<UploadDocument::Column> tail) {
        head.insert(head.end(), middle.begin(), middle.end());
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // rapbs_ptk is keyed by id_rapbs and ptk_id together, and aktivasi_bku by id_anggaran and
    // id_periode. In kas_umum_nota the key column id_kas_nota is declared nullable, but storePage
    // still refuses a null key.
    return {
        {"/api/sekolah/penjab",
         "sekolah_penjab",
         {{"id_penjab", K::Id, false},
          {"sekolah_id", K::Id, false},
          {"tanggal_mulai", K::DateTime, false},
          {"tanggal_selesai", K::DateTime, false},
          {"ks", K::Text, true},
          {"nip_ks", K::Text, true},
          {"email_ks", K::Text, true},
          {"telp_ks", K::Text, true},
          {"bendahara", K::Text, true},
          {"nip_bendahara", K::Text, true},
          {"email_bendahara", K::Text, true},
          {"telp_bendahara", K::Text, true},
          {"komite", K::Text, true},
          {"nip_komite", K::Text, true},
          {"soft_delete", K::Integer, false},
          {"create_date", K::DateTime, false},
          {"last_update", K::DateTime, false},
          {"updater_id", K::Id, false}},
         {"id_penjab"}},
        {"/api/anggaran",
         "anggaran",
         {{"id_anggaran", K::Id, false},
          {"id_ref_sumber_dana", K::Integer, false},
          {"sekolah_id", K::Id, false},
          {"volume", K::Integer, true},
          {"harga_satuan", K::Money, true},
          {"jumlah", K::Money, true},
          {"sisa_anggaran", K::Money, true},
          {"is_pengesahan", K::Integer, true},
          {"tanggal_pengajuan", K::DateTime, true},
          {"tanggal_pengesahan", K::DateTime, true},
          {"is_approve", K::Integer, false},
          {"is_revisi", K::Integer, false},
          {"alasan_penolakan", K::Text, true},
          {"is_aktif", K::Integer, false},
          {"soft_delete", K::Integer, false},
          {"create_date", K::DateTime, false},
          {"last_update", K::DateTime, false},
          {"updater_id", K::Id, true},
          {"id_penjab", K::Id, true}},
         {"id_anggaran"}},
        {"/api/rapbs",
         "rapbs",
         with({{"id_rapbs", K::Id, false},
               {"sekolah_id", K::Id, false},
               {"id_anggaran", K::Id, false},
               {"id_ref_kode", K::Id, false},
               {"id_ref_tahun_anggaran", K::Integer, false},
               {"kode_rekening", K::Text, false},
               {"id_barang", K::Text, true},
               {"urutan", K::Text, true},
               {"uraian", K::Text, false},
               {"uraian_text", K::Text, true},
               {"volume", K::Integer, false},
               {"satuan", K::Text, false},
               {"harga_satuan", K::Money, false},
               {"jumlah", K::Money, false}},
              monthly,
              {{"keterangan", K::Text, true},
               {"soft_delete", K::Integer, false},
               {"create_date", K::DateTime, false},
               {"last_update", K::DateTime, false},
               {"updater_id", K::Id, true}}),
         {"id_rapbs"}},
        {"/api/rapbs/periode",
         "rapbs_periode",
         with({{"id_rapbs_periode", K::Id, false},
               {"id_rapbs", K::Id, false},
               {"id_periode", K::Integer, false},
               {"volume", K::Integer, false},
               {"satuan", K::Text, false},
               {"harga_satuan", K::Money, false},
               {"jumlah", K::Money, false}},
              monthly,
              {{"soft_delete", K::Integer, false},
               {"create_date", K::DateTime, false},
               {"last_update", K::DateTime, false},
               {"updater_id", K::Id, true}}),
         {"id_rapbs_periode"}},
        {"/api/rapbs/ptk",
         "rapbs_ptk",
         {{"id_rapbs", K::Id, false},
          {"ptk_id", K::Id, false},
          {"nama", K::Text, true},
          {"create_date", K::DateTime, false},
          {"last_update", K::DateTime, false}},
         {"id_rapbs", "ptk_id"}},
        {"/api/bku/aktivasi",
         "aktivasi_bku",
         {{"id_anggaran", K::Id, false},
          {"id_periode", K::Integer, false},
          {"tanggal_aktivasi", K::DateTime, false},
          {"tanggal_finish", K::DateTime, true},
          {"saldo_awal_bank", K::Money, true},
          {"saldo_awal_tunai", K::Money, true},
          {"saldo_akhir_bank", K::Money, true},
          {"saldo_akhir_tunai", K::Money, true},
          {"saldo_awal_bank_sisa", K::Money, true},
          {"saldo_awal_tunai_sisa", K::Money, true},
          {"saldo_akhir_bank_sisa", K::Money, true},
          {"saldo_akhir_tunai_sisa", K::Money, true},
          {"soft_delete", K::Integer, false},
          {"create_date", K::DateTime, false},
          {"last_update", K::DateTime, false},
          {"updater_id", K::Id, false}},
         {"id_anggaran", "id_periode"}},
        {"/api/bku/kasumumnota",
         "kas_umum_nota",
         {{"id_kas_nota", K::Id, true},
          {"no_bukti", K::Text, true},
          {"tanggal_nota", K::DateTime, true},
          {"no_nota", K::Text, true},
          {"nama_toko", K::Text, true},
          {"alamat_toko", K::Text, true},
          {"npwp", K::Text, true},
          {"total", K::Money, true},
          {"kode_rekening", K::Text, true},
          {"id_ref_kode", K::Id, true},
          {"has_ppn", K::Integer, true},
          {"has_pph22", K::Integer, true},
          {"create_date", K::DateTime, true},
          {"last_update", K::DateTime, true},
          {"soft_delete", K::Integer, true},
          {"updater_id", K::Id, true}},
         {"id_kas_nota"}},
        {"/api/bku/kasumum",
         "kas_umum",
         {{"id_kas_umum", K::Id, false},       {"id_kas_nota", K::Id, true},
          {"id_rapbs_periode", K::Id, true},   {"kode_rekening", K::Text, true},
          {"id_ref_bku", K::Text, false},      {"id_anggaran", K::Id, false},
          {"parent_id_kas_umum", K::Id, true}, {"tanggal_transaksi", K::DateTime, false},
          {"no_bukti", K::Text, true},         {"uraian", K::Text, false},
          {"uraian_pajak", K::Text, true},     {"saldo", K::Money, false},
          {"status_bku", K::Text, true},       {"volume", K::Integer, true},
          {"is_ppn", K::Integer, false},       {"is_pph_21", K::Integer, false},
          {"is_pph_22", K::Integer, false},    {"is_pph_23", K::Integer, false},
          {"is_pph_4", K::Integer, false},     {"is_sspd", K::Integer, false},
          {"is_lock", K::Integer, true},       {"tanggal_lock", K::DateTime, true},
          {"soft_delete", K::Integer, false},  {"create_date", K::DateTime, false},
          {"last_update", K::DateTime, false}, {"updater_id", K::Id, true}},
         {"id_kas_umum"}},
    };
}

// Id and DateTime are stored as TEXT like Text. Money is stored as NUMERIC, which takes both the
// integer and the double that bindValue may bind.
const char* sqlType(K kind)
{
    switch (kind) {
    case K::Integer:
        return "INTEGER";
    case K::Money:
        return "NUMERIC";
    default:
        return "TEXT";
    }
}

// Turns the zero-based row index into the one-based number shown: row 0, key "volume" and "is not
// an integer" give: row 1: "volume" is not an integer.
QString rowError(std::size_t row, const char* key, const char* problem)
{
    return QStringLiteral("row %1: \"%2\" %3").arg(row + 1).arg(QLatin1String(key), QLatin1String(problem));
}

// Checks one value and binds it in the form the store keeps.
void bindValue(Statement& st, int index, const UploadDocument::Column& col, const Json& v, std::size_t row)
{
    // Exactly yyyy-mm-ddThh:mm:ss with no zone or fraction, so "2024-01-31T08:00:00Z" and
    // "2024-01-31T08:00:00.000" are refused.
    static const QRegularExpression dateTime(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}$"));
    // Null is checked before the value form, so a nullable column accepts null whatever its kind.
    if (v.is_null()) {
        if (!col.nullable)
            throw ApiError::badRequest(rowError(row, col.name, "must not be null"));
        st.bindNull(index);
        return;
    }
    switch (col.kind) {
    // Non-strings, and text for which ServerIds::canonical gives back empty, are refused; what is
    // bound is canonical's result, not the text as sent.
    case K::Id: {
        const QString id =
            v.is_string() ? ServerIds::canonical(QString::fromStdString(v.get<std::string>())) : QString();
        if (id.isEmpty())
            throw ApiError::badRequest(rowError(row, col.name, "is not GUID text"));
        st.bind(index, id);
        break;
    }
    case K::DateTime: {
        const QString text = v.is_string() ? QString::fromStdString(v.get<std::string>()) : QString();
        if (!dateTime.match(text).hasMatch())
            throw ApiError::badRequest(rowError(row, col.name, "is not a date-time \"yyyy-mm-ddThh:nn:ss\""));
        // The T becomes a space: "2024-01-31T08:00:00" is stored as "2024-01-31 08:00:00".
        st.bind(index, QString(text).replace(QLatin1Char('T'), QLatin1Char(' ')));
        break;
    }
    case K::Money:
        // Integral JSON numbers are bound as 64-bit integers and others as doubles, so 1500 stays
        // exact and 1500.5 keeps its fraction; the string "1500" is refused.
        if (v.is_number_integer())
            st.bind(index, static_cast<qint64>(v.get<long long>()));
        else if (v.is_number_float())
            st.bind(index, v.get<double>());
        else
            throw ApiError::badRequest(rowError(row, col.name, "is not a number"));
        break;
    case K::Integer:
        // Only integral JSON numbers pass: 2.0, 2.5 and "2" are all refused.
        if (!v.is_number_integer())
            throw ApiError::badRequest(rowError(row, col.name, "is not an integer"));
        st.bind(index, static_cast<qint64>(v.get<long long>()));
        break;
    case K::Text:
        if (!v.is_string())
            throw ApiError::badRequest(rowError(row, col.name, "is not a string"));
        st.bind(index, QString::fromStdString(v.get<std::string>()));
        break;
    }
}

} // namespace

// The catalogue is built on the first call and kept; byTable, createTables and the upload routes
// all take references into this one vector.
const std::vector<UploadDocument>& UploadDocument::all()
{
    static const std::vector<UploadDocument> documents = catalogue();
    return documents;
}

// Linear search comparing table names as C strings. An unknown name is a programming error and
// throws std::logic_error, not an ApiError.
const UploadDocument& UploadDocument::byTable(const char* table)
{
    for (const UploadDocument& d : all()) {
        if (qstrcmp(d.table, table) == 0)
            return d;
    }
    throw std::logic_error("no upload document for this table");
}

// Each table is created only when absent, so an existing table keeps its columns even when the
// catalogue changes.
void UploadDocument::createTables(Database& db)
{
    for (const UploadDocument& d : all()) {
        QStringList columns{QStringLiteral("npsn TEXT NOT NULL"), QStringLiteral("tahun INTEGER NOT NULL")};
        for (const Column& c : d.columns)
            columns << QStringLiteral("%1 %2").arg(QLatin1String(c.name), QLatin1String(sqlType(c.kind)));
        // The primary key is npsn, tahun and the document's keys. rapbs_ptk, for example, gets
        // PRIMARY KEY (npsn, tahun, id_rapbs, ptk_id), so each school and year has its own rows.
        QStringList key{QStringLiteral("npsn"), QStringLiteral("tahun")};
        for (const char* k : d.keys)
            key << QLatin1String(k);
        columns << QStringLiteral("PRIMARY KEY (%1)").arg(key.join(QStringLiteral(", ")));
        db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
                    .arg(QLatin1String(d.table), columns.join(QStringLiteral(", "))));
    }
}

int UploadDocument::storePage(Database& db, const Json& page, const QString& npsn, int tahun,
                              const QString& sekolahId) const
{
    if (!page.is_array())
        throw ApiError::badRequest(QStringLiteral("the body must be a JSON array of rows"));
    // The statement lists npsn, tahun and then the catalogue columns in order, one ? each, which
    // puts column c at bind index c + 3.
    QStringList names{QStringLiteral("npsn"), QStringLiteral("tahun")};
    for (const Column& c : columns)
        names << QLatin1String(c.name);
    // insert or replace on the primary key replaces a row sent before with the same school, year
    // and key values instead of adding another.
    Statement st(db, QStringLiteral("insert or replace into %1 (%2) values (%3)")
                         .arg(QLatin1String(table), names.join(QStringLiteral(", ")),
                              QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
    Transaction tx(db);
    // Each row is checked inside the transaction, so a throw from any row leaves commit unreached.
    for (std::size_t r = 0; r < page.size(); ++r) {
        const Json& row = page[r];
        if (!row.is_object())
            throw ApiError::badRequest(QStringLiteral("row %1 is not a JSON object").arg(r + 1));
        // Unknown keys are refused before any value is checked, so a row with both an extra key
        // and a missing key reports the extra one.
        for (auto it = row.begin(); it != row.end(); ++it) {
            const bool known =
                std::any_of(columns.begin(), columns.end(), [&](const Column& c) { return it.key() == c.name; });
            if (!known)
                throw ApiError::badRequest(rowError(r, it.key().c_str(), "is not a key of this upload"));
        }
        // Reset and clearBindings before each row, so no value from the previous row carries over.
        st.reset();
        st.clearBindings();
        st.bind(1, npsn).bind(2, tahun);
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const Column& col = columns[c];
            // Every catalogue column must be present, even a nullable one, which is sent as null
            // rather than left out.
            if (!row.contains(col.name))
                throw ApiError::badRequest(rowError(r, col.name, "is missing"));
            bindValue(st, static_cast<int>(c) + 3, col, row[col.name], r);
            // sekolah_id is not nullable in any document and bindValue has already refused a
            // non-GUID value, so get<std::string> finds a string here. Its canonical form must
            // equal the token school's sekolah_id, or the page is refused with 403.
            if (qstrcmp(col.name, "sekolah_id") == 0 &&
                ServerIds::canonical(QString::fromStdString(row[col.name].get<std::string>())) != sekolahId)
                throw ApiError(403, rowError(r, col.name, "names another school than the token's"));
        }
        // Key columns must not be null even when declared nullable, as id_kas_nota is; a null key
        // would not identify a row for insert or replace.
        for (const char* k : keys) {
            if (row[k].is_null())
                throw ApiError::badRequest(rowError(r, k, "identifies the row and must not be null"));
        }
        st.execute();
    }
    tx.commit();
    // Returns the number of rows stored; an empty array stores nothing and returns 0.
    return static_cast<int>(page.size());
}
