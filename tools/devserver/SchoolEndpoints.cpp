/*
 * Registers the GET endpoints for a school's record, its settings, its staff and its chain of
 * regions. Endpoints with School access take the NPSN and year from the token. The param and
 * wilayahsekolah variants take them from the query instead. Rows are built by RowJson, and region
 * codes are then padded back to eight characters.
 */
#include "SchoolEndpoints.h"

#include "ApiError.h"
#include "DevStore.h"
#include "Router.h"
#include "db/Statement.h"

namespace {

// Region codes are fixed-width fields of eight characters at the central server; the program keeps the
// first six.
Json regionCode(const Statement& st, int column)
{
    if (st.isNull(column))
        return nullptr;
    // The code is padded with spaces on the right, so "010101" is answered as "010101" followed by
    // two spaces.
    return st.text(column).leftJustified(8, QLatin1Char(' ')).toStdString();
}

Json schoolObject(DevStore& store, const QString& npsn, int tahun)
{
    // The join with sekolah_tahun limits the answer to years recorded for the school, and
    // soft_delete is always answered as 0.
    Statement st(store.db(),
                 QStringLiteral("select s.sekolah_id, s.npsn, s.nama, s.kode_wilayah, s.alamat, s.status_sekolah, "
                                "s.bentuk_pendidikan_id, s.telepon, s.kepsek, s.nip_kepsek, s.telepon_kepsek, "
                                "s.email_kepsek, s.tu, s.nip_tu, s.telepon_tu, s.email_tu, t.jumlah_siswa, "
                                "0 as soft_delete, s.create_date, s.last_update, s.updater_id "
                                "from sekolah s join sekolah_tahun t on t.npsn = s.npsn "
                                "where s.npsn = ? and t.tahun = ?"));
    st.bind(1, npsn).bind(2, tahun);
    // No row for this NPSN and year answers JSON null instead of an error.
    if (!st.step())
        return nullptr;
    Json school = RowJson::object(st);
    // Column 3 is kode_wilayah. Its plain text from RowJson is replaced with the padded form.
    school["kode_wilayah"] = regionCode(st, 3);
    return school;
}

Json regionChain(DevStore& store, const QString& npsn)
{
    Json rows = Json::array();
    const auto school = store.schoolByNpsn(npsn);
    // An unknown school or a missing mst_wilayah table answers an empty array.
    if (!school || !store.db().tableExists(QStringLiteral("mst_wilayah")))
        return rows;
    // From the school's sub-district up to its province: the three levels below the country.
    Statement st(store.db(), QStringLiteral("select kode_wilayah, nama, mst_kode_wilayah, negara_id, id_level_wilayah, "
                                            "create_date, last_update, expired_date from mst_wilayah "
                                            "where kode_wilayah = ?"));
    QString code = school->kodeWilayah;
    // The guard caps the walk at eight lookups, so a cycle in the parent codes cannot loop
    // forever.
    for (int guard = 0; guard < 8 && !code.isEmpty(); ++guard) {
        // The statement is reused for each level and must be reset before it is bound again.
        st.reset();
        st.bind(1, code);
        // The walk stops at an unknown code or at a row whose level is below 1.
        if (!st.step() || st.integer(4) < 1)
            break;
        Json row = RowJson::object(st);
        row["kode_wilayah"] = regionCode(st, 0);
        row["mst_kode_wilayah"] = regionCode(st, 2);
        rows.push_back(row);
        // The next lookup uses the parent's raw, unpadded text so that it matches the stored code.
        code = st.text(2);
    }
    return rows;
}

int yearParameter(const QString& text)
{
    bool ok = false;
    const int year = text.toInt(&ok);
    // Both parsing and length must hold: "24" parses but fails the length check, and "20x4" fails
    // parsing.
    if (!ok || text.size() != 4)
        throw ApiError::badRequest(QStringLiteral("\"tahun\" must be a year"));
    return year;
}

} // namespace

namespace SchoolEndpoints {

void registerOn(Router& router, DevStore& store)
{
    router.get("/api/sekolah", Router::Access::School, [&store](ApiExchange& ex) {
        ex.requireNoQuery();
        // The NPSN and year come only from the token, never from the request.
        ex.answer(schoolObject(store, ex.token().npsn, ex.token().tahun));
    });
    router.get("/api/sekolah/param", Router::Access::Token, [&store](ApiExchange& ex) {
        const auto q = ex.query({"npsn", "tahun"});
        ex.answer(
            schoolObject(store, q.value(QStringLiteral("npsn")), yearParameter(q.value(QStringLiteral("tahun")))));
    });
    router.get("/api/sekolah/config", Router::Access::School, [&store](ApiExchange& ex) {
        ex.requireNoQuery();
        Json settings = Json::object();
        // Settings are stored under scope "sekolah" for the token's NPSN and are answered as
        // name-to-text pairs.
        for (const auto& [name, value] : store.configValues(QStringLiteral("sekolah"), ex.token().npsn))
            settings[name.toStdString()] = value.toStdString();
        ex.answer(settings);
    });
    router.get("/api/sekolah/ptk", Router::Access::School, [&store](ApiExchange& ex) {
        ex.requireNoQuery();
        Statement st(store.db(),
                     QStringLiteral("select p.sekolah_id, p.ptk_id, p.tahun_ajaran_id, p.nama, p.jenis_kelamin, "
                                    "p.masa_kerja_tahun, p.masa_kerja_bulan, p.jenis_ptk_tolip, p.nuptk, "
                                    "p.pernah_serfikasi, p.is_cut_off, p.soft_delete, p.create_date, p.last_update "
                                    "from ptk p join sekolah s on s.sekolah_id = p.sekolah_id "
                                    "where s.npsn = ? and p.tahun_ajaran_id = ? order by p.jenis_ptk_tolip, p.nama"));
        // Staff rows are filtered by tahun_ajaran_id, which is set to the token's budget year.
        st.bind(1, ex.token().npsn).bind(2, ex.token().tahun);
        Json staff = Json::array();
        while (st.step())
            staff.push_back(RowJson::object(st));
        ex.answer(staff);
    });
    router.get("/api/referensi/wilayahsekolah", Router::Access::Token, [&store](ApiExchange& ex) {
        const auto q = ex.query({}, {"npsn", "tahun"});
        // With no query, the school comes from the token. With a query, both npsn and tahun must
        // be present.
        if (q.isEmpty()) {
            // A registration or service token has no school of its own, so it is refused here.
            if (!ex.token().isSchool())
                throw ApiError(403, QStringLiteral("Without \"npsn\" this request needs the token of a school."));
            return ex.answer(regionChain(store, ex.token().npsn));
        }
        if (q.size() != 2)
            throw ApiError::badRequest(QStringLiteral("\"npsn\" and \"tahun\" go together"));
        const QString npsn = q.value(QStringLiteral("npsn"));
        // A year the school does not have answers an empty array, not an error.
        if (!store.schoolYears(npsn).contains(yearParameter(q.value(QStringLiteral("tahun")))))
            return ex.answer(Json::array());
        ex.answer(regionChain(store, npsn));
    });
}

} // namespace SchoolEndpoints
