/*
 * Manages synchronisation sessions stored in table sync_session. init checks its form, closes any
 * open session for the token, inserts a new session with a fresh GUID and answers its id. Each
 * final is described by an entry in a static table. It finds the token's open session, requires
 * the session type to be among the entry's types, files submissions when the entry says so, and
 * stamps the time. Cash-book finals also close the session. validasirapbs runs PlanValidator with
 * the school's jenis_kinerja setting.
 */
#include "SyncEndpoints.h"

#include "ApiError.h"
#include "DevStore.h"
#include "PlanValidator.h"
#include "Router.h"
#include "ServerIds.h"
#include "core/Clock.h"
#include "db/Statement.h"
#include "db/Transaction.h"

#include <QRegularExpression>

namespace {

struct Final
{
    const char* path;
    // The session types under which this final is accepted.
    QList<int> types;
    bool plan; // the plan final; otherwise the cash-book final, which ends the session
    // Whether the final also files the submitted budgets through fileSubmissions.
    bool files;
};

QString openSession(DevStore& store, const TokenInfo& token, const QList<int>& types)
{
    // Only an open session counts. init closes earlier ones before inserting, so the row found is
    // the one init left open.
    Statement st(store.db(), QStringLiteral("select session_id, type_session from sync_session "
                                            "where token_hash = ? and closed_at is null"));
    st.bind(1, token.tokenHash);
    // For example, an open type 2 session with a POST to finalrapbs, which accepts only type 1,
    // answers 409.
    if (!st.step() || !types.contains(st.integer(1)))
        throw ApiError(409, QStringLiteral("No open synchronisation session of the kind this final belongs to."));
    return st.text(0);
}

void init(DevStore& store, ApiExchange& ex)
{
    const auto form = ex.form({"type_session", "time_local", "pengguna_id", "versi"});
    // Only the shape is checked: exactly fourteen digits.
    static const QRegularExpression stamp(QStringLiteral("^\\d{14}$"));
    const QString type = form.value(QStringLiteral("type_session"));
    // The type is compared as text, so "01" is refused even though it is numerically 1.
    if (!QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}.contains(type))
        throw ApiError::badRequest(QStringLiteral("\"type_session\" must be 1, 2, 3 or 4"));
    if (!stamp.match(form.value(QStringLiteral("time_local"))).hasMatch())
        throw ApiError::badRequest(QStringLiteral("\"time_local\" must be yyyymmddhhnnss"));
    // canonical accepts braced upper-case text from the client and stores the lower-case,
    // braceless form.
    const QString user = ServerIds::canonical(form.value(QStringLiteral("pengguna_id")));
    if (user.isEmpty())
        throw ApiError::badRequest(QStringLiteral("\"pengguna_id\" must be GUID text"));
    const TokenInfo& token = ex.token();
    const QString now = Clock::nowText();
    // Closing the old session and inserting the new one commit together at the commit call below.
    Transaction tx(store.db());
    // A token works one operation at a time: a new session replaces the one it left open.
    Statement close(store.db(), QStringLiteral("update sync_session set closed_at = ? where token_hash = ? "
                                               "and closed_at is null"));
    close.bind(1, now).bind(2, token.tokenHash).execute();
    const QString id = ServerIds::newGuid();
    Statement st(store.db(),
                 QStringLiteral("insert into sync_session (session_id, token_hash, npsn, tahun, type_session, "
                                "pengguna_id, time_local, versi, opened_at) values (?,?,?,?,?,?,?,?,?)"));
    st.bind(1, id).bind(2, token.tokenHash).bind(3, token.npsn).bind(4, token.tahun).bind(5, type.toInt());
    st.bind(6, user).bind(7, form.value(QStringLiteral("time_local"))).bind(8, form.value(QStringLiteral("versi")));
    st.bind(9, now).execute();
    tx.commit();
    // The session id is answered as a JSON string.
    ex.answer(id.toStdString());
}

// The budgets a submission sends with a submission date and no decision are filed for the district office;
// a budget filed again with a new submission date (after a rejection) is filed anew.
void fileSubmissions(DevStore& store, const TokenInfo& token)
{
    // The left join picks budgets that were never filed, or were filed with a different submission
    // date. A budget filed again therefore replaces its earlier pengajuan row, and its status
    // returns to 0.
    Statement st(
        store.db(),
        QStringLiteral("insert or replace into pengajuan (npsn, tahun, id_anggaran, tanggal_pengajuan, status) "
                       "select a.npsn, a.tahun, a.id_anggaran, a.tanggal_pengajuan, 0 from anggaran a "
                       "left join pengajuan p on p.npsn = a.npsn and p.tahun = a.tahun "
                       "and p.id_anggaran = a.id_anggaran "
                       "where a.npsn = ? and a.tahun = ? and a.soft_delete = 0 "
                       "and a.tanggal_pengajuan is not null and a.tanggal_pengesahan is null "
                       "and ifnull(a.alasan_penolakan, '') = '' "
                       "and (p.id_anggaran is null or p.tanggal_pengajuan <> a.tanggal_pengajuan)"));
    st.bind(1, token.npsn).bind(2, token.tahun).execute();
}

void answerFinal(DevStore& store, ApiExchange& ex, const Final& f)
{
    // A final accepts no body.
    ex.requireEmptyBody();
    // The session is checked before the transaction opens, so a 409 writes nothing.
    const QString session = openSession(store, ex.token(), f.types);
    const QString now = Clock::nowText();
    Transaction tx(store.db());
    if (f.files)
        fileSubmissions(store, ex.token());
    // Both statements number their parameters so that bind 1 is the time and bind 2 the session.
    // In the cash-book form, ?1 sets final_bku_at and closed_at together.
    Statement st(store.db(), f.plan ? QStringLiteral("update sync_session set final_rapbs_at = ? where session_id = ?")
                                    : QStringLiteral("update sync_session set final_bku_at = ?1, closed_at = ?1 "
                                                     "where session_id = ?2"));
    st.bind(1, now).bind(2, session).execute();
    tx.commit();
    ex.answerOne();
}

} // namespace

namespace SyncEndpoints {

void registerOn(Router& router, DevStore& store)
{
    router.post("/api/sync/init", Router::Access::School, [&store](ApiExchange& ex) { init(store, ex); });
    router.get("/api/sync/validasirapbs", Router::Access::School, [&store](ApiExchange& ex) {
        ex.requireNoQuery();
        const QString kinerja =
            store.configValue(QStringLiteral("utils"), ex.token().npsn, QStringLiteral("jenis_kinerja"));
        const PlanValidation v =
            PlanValidator(store.db())
                .validate(ex.token().npsn, ex.token().tahun, kinerja.isEmpty() ? 1 : kinerja.toInt());
        ex.answer(Json{{"countValidation", v.count()},
                       {"validationRekening", v.rekening},
                       {"validationBarang", v.barang},
                       {"validationKode", v.kode},
                       {"validationGuru", v.guru},
                       {"validationHarga", v.harga},
                       {"isError", v.isError()}});
    });
    // The array is static because each handler captures its entry by reference, and that entry
    // must outlive registerOn.
    static const Final finals[] = {
        {"/api/sync/finalrapbs", {1}, true, false},          {"/api/sync/finalbku", {1}, false, false},
        {"/api/sync/singlefinalrapbs", {2}, true, true},     {"/api/sync/singlefinalbku", {2}, false, false},
        {"/api/sync/partialfinalbku", {3, 4}, false, false},
    };
    for (const Final& f : finals)
        router.post(f.path, Router::Access::School, [&store, &f](ApiExchange& ex) { answerFinal(store, ex, f); });
}

} // namespace SyncEndpoints
