/*
 * Serves the school's cash-book endpoints: stored fund-transfer JSON, the count of closed months,
 * direct deletion of months, and the filing and polling of deletion requests kept in hapus_bku.
 * Identifiers from the client pass through guidParameter, which takes canonical GUID text or a
 * 22-character row identifier. Months are periods 81 to 92, checked by monthParameter. Direct
 * deletion hands the row updates to CashBookRows. A deletion request is only stored here, with
 * status_code 0; Decisions::decideDeletion later changes its code and message, which
 * deletionStatus reports back.
 */
#include "CashBookEndpoints.h"

#include "ApiError.h"
#include "CashBookRows.h"
#include "DevStore.h"
#include "Router.h"
#include "ServerIds.h"
#include "core/Clock.h"
#include "db/Statement.h"

#include <set>

namespace {

// Canonical GUID text is tried first. Only when that fails and the text is exactly 22 characters
// is it read as a row identifier. If both give an empty result it throws 400, so an absent
// parameter, whose value is empty, is refused too.
QString guidParameter(const QString& text, const char* name)
{
    QString id = ServerIds::canonical(text);
    // The program keeps 22-character row identifiers; a form field may carry one as it is.
    if (id.isEmpty() && text.size() == 22)
        id = ServerIds::fromRowId(text);
    if (id.isEmpty())
        throw ApiError::badRequest(QStringLiteral("\"%1\" must be GUID text").arg(QLatin1String(name)));
    return id;
}

int monthParameter(const QString& text, const char* name)
{
    bool ok = false;
    const int month = text.toInt(&ok);
    // 81 stands for January and 92 for December; 80, 93 and non-numeric text all throw 400.
    if (!ok || month < 81 || month > 92)
        throw ApiError::badRequest(QStringLiteral("\"%1\" must be a month period 81 to 92").arg(QLatin1String(name)));
    return month;
}

void monthsHeld(DevStore& store, ApiExchange& ex)
{
    const QString id = guidParameter(ex.query({"id_anggaran"}).value(QStringLiteral("id_anggaran")), "id_anggaran");
    // A month counts once it was sent closed: its closing balance (regular or SiLPA) is set.
    Statement st(store.db(), QStringLiteral("select count(distinct id_periode) from aktivasi_bku where npsn = ? "
                                            "and tahun = ? and id_anggaran = ? and soft_delete = 0 "
                                            "and id_periode between 81 and 92 and (saldo_akhir_bank is not null "
                                            "or saldo_akhir_bank_sisa is not null)"));
    st.bind(1, ex.token().npsn).bind(2, ex.token().tahun).bind(3, id);
    // Only periods 81 to 92 are counted, each once, so the answer lies between 0 and 12.
    ex.answer(st.step() ? st.integer(0) : 0);
}

void deleteMonths(DevStore& store, ApiExchange& ex)
{
    // The month is named twice: in the query (id_anggaran, id_periode) and in the form
    // (id_anggaran, periode), which queryToo lets stand beside the query.
    const auto query = ex.query({"id_anggaran", "id_periode"});
    const auto form = ex.form({"sekolah_id", "id_anggaran", "periode"}, {}, true);
    const QString id = guidParameter(query.value(QStringLiteral("id_anggaran")), "id_anggaran");
    const int month = monthParameter(query.value(QStringLiteral("id_periode")), "id_periode");
    // Both sides are compared after canonicalising, so a form carrying the row-identifier spelling
    // of the same GUID still matches the query.
    if (guidParameter(form.value(QStringLiteral("id_anggaran")), "id_anggaran") != id ||
        monthParameter(form.value(QStringLiteral("periode")), "periode") != month)
        throw ApiError::badRequest(QStringLiteral("the form and the query name different months"));
    // An npsn with no school row is also answered 403, because no sekolah_id can match it.
    const auto school = store.schoolByNpsn(ex.token().npsn);
    if (!school || guidParameter(form.value(QStringLiteral("sekolah_id")), "sekolah_id") != school->sekolahId)
        throw ApiError(403, QStringLiteral("\"sekolah_id\" is not the token's school"));
    // The budget must belong to the token's school and year, or the answer is 404. Deletion then
    // covers every month from the given one to December.
    if (!CashBookRows::budgetExists(store.db(), ex.token().npsn, ex.token().tahun, id))
        throw ApiError::notFound(QStringLiteral("No budget %1 was uploaded.").arg(id));
    CashBookRows::deleteMonthsFrom(store.db(), ex.token().npsn, ex.token().tahun, id, month);
    ex.answerOne();
}

void fileDeletionRequest(DevStore& store, ApiExchange& ex)
{
    // jsonBody has already refused a query, a wrong media type, overly deep nesting and unparsable
    // text.
    const Json body = ex.jsonBody();
    if (!body.is_object())
        throw ApiError::badRequest(QStringLiteral("the request must be a JSON object"));
    // Unknown keys are refused before any value is checked.
    for (auto it = body.begin(); it != body.end(); ++it) {
        if (it.key() != "approval_id" && it.key() != "id_sumber_dana" && it.key() != "bulan_hapus" &&
            it.key() != "alasan_hapus")
            throw ApiError::badRequest(QStringLiteral("unknown key \"%1\"").arg(QString::fromStdString(it.key())));
    }
    // approval_id must be a string that canonicalises as a GUID. Unlike guidParameter, a
    // 22-character row identifier is not accepted here.
    const QString id = body.contains("approval_id") && body["approval_id"].is_string()
                           ? ServerIds::canonical(QString::fromStdString(body["approval_id"].get<std::string>()))
                           : QString();
    if (id.isEmpty())
        throw ApiError::badRequest(QStringLiteral("\"approval_id\" must be GUID text"));
    if (!body.contains("id_sumber_dana") || !body["id_sumber_dana"].is_number_integer())
        throw ApiError::badRequest(QStringLiteral("\"id_sumber_dana\" must be an integer"));
    const Json months = body.value("bulan_hapus", Json());
    std::set<int> chosen;
    if (!months.is_array() || months.empty())
        throw ApiError::badRequest(QStringLiteral("\"bulan_hapus\" must be a non-empty array of months"));
    // The set keeps months ascending and refuses duplicates through insert().second: [82, 81] and
    // [81, 82] give the same set, while [81, 81] is a 400.
    for (const Json& m : months) {
        if (!m.is_number_integer() || m.get<int>() < 81 || m.get<int>() > 92 || !chosen.insert(m.get<int>()).second)
            throw ApiError::badRequest(QStringLiteral("\"bulan_hapus\" holds months 81 to 92, each once"));
    }
    const QString reason = body.contains("alasan_hapus") && body["alasan_hapus"].is_string()
                               ? QString::fromStdString(body["alasan_hapus"].get<std::string>()).trimmed()
                               : QString();
    if (reason.isEmpty())
        throw ApiError::badRequest(QStringLiteral("\"alasan_hapus\" must be a non-empty text"));

    // The months are stored as compact sorted JSON text such as "[81,82]", so a resent request
    // that lists them in another order compares equal.
    Json sorted = Json::array();
    for (int m : chosen)
        sorted.push_back(m);
    // A stored request counts as the same one when npsn, fund source and months match. tahun and
    // alasan_hapus are not compared, so a resend with another reason still answers 1 without
    // changing the row.
    Statement known(store.db(), QStringLiteral("select npsn, id_sumber_dana, bulan_hapus from hapus_bku "
                                               "where approval_id = ?"));
    known.bind(1, id);
    if (known.step()) {
        // The same request sent twice is one request.
        if (known.text(0) == ex.token().npsn && known.integer(1) == body["id_sumber_dana"].get<int>() &&
            known.text(2) == QString::fromStdString(sorted.dump()))
            return ex.answerOne();
        throw ApiError(409, QStringLiteral("Another request has this approval_id."));
    }
    // A new request starts at status_code 0 with no message, which deletionStatus reports as not
    // yet processed.
    Statement st(store.db(), QStringLiteral("insert into hapus_bku (approval_id, npsn, tahun, id_sumber_dana, "
                                            "bulan_hapus, alasan_hapus, status_code, create_date) "
                                            "values (?, ?, ?, ?, ?, ?, 0, ?)"));
    st.bind(1, id).bind(2, ex.token().npsn).bind(3, ex.token().tahun).bind(4, body["id_sumber_dana"].get<int>());
    st.bind(5, QString::fromStdString(sorted.dump())).bind(6, reason).bind(7, Clock::nowText()).execute();
    ex.answerOne();
}

void deletionStatus(DevStore& store, ApiExchange& ex)
{
    const QString id = guidParameter(ex.query({"approval_id"}).value(QStringLiteral("approval_id")), "approval_id");
    Statement st(store.db(), QStringLiteral("select status_code, message from hapus_bku where approval_id = ? "
                                            "and npsn = ?"));
    st.bind(1, id).bind(2, ex.token().npsn);
    // The lookup also matches the token's npsn, so another school's approval_id gives 404.
    if (!st.step())
        throw ApiError::notFound(QStringLiteral("No deletion request %1.").arg(id));
    // The fixed text is sent only while the request is undecided (code 0) and has no message;
    // otherwise the stored message goes out.
    const QString message =
        st.isNull(1) && st.integer(0) == 0 ? QStringLiteral("Pengajuan hapus BKU belum diproses dinas") : st.text(1);
    ex.answer(Json{{"status_code", st.integer(0)}, {"message", message.toStdString()}});
}

} // namespace

namespace CashBookEndpoints {

void registerOn(Router& router, DevStore& store)
{
    router.get("/api/bku/salur", Router::Access::School, [&store](ApiExchange& ex) {
        ex.requireNoQuery();
        Statement st(store.db(), QStringLiteral("select body from salur where npsn = ? and tahun = ?"));
        st.bind(1, ex.token().npsn).bind(2, ex.token().tahun);
        // A school without transfer data gets an empty body, which the program reads as "nothing to change".
        if (!st.step())
            return ex.answerBytes(QByteArray(), "application/json; charset=utf-8");
        // The stored body is parsed and sent again as JSON, so it must hold valid JSON text or
        // Json::parse throws.
        ex.answer(Json::parse(st.text(0).toStdString()));
    });
    router.get("/api/bku/max", Router::Access::School, [&store](ApiExchange& ex) { monthsHeld(store, ex); });
    // This is a DELETE route whose request carries both a query and a form body.
    router.del("/api/bku/delete", Router::Access::School, [&store](ApiExchange& ex) { deleteMonths(store, ex); });
    router.post("/api/bku/requestdelete", Router::Access::School,
                [&store](ApiExchange& ex) { fileDeletionRequest(store, ex); });
    router.get("/api/bku/requestdelete", Router::Access::School,
               [&store](ApiExchange& ex) { deletionStatus(store, ex); });
}

} // namespace CashBookEndpoints
