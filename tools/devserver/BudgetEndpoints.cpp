/*
 * Registers two school-only GET endpoints that read budget data for the school (npsn) and year
 * (tahun) carried by the exchange's token. "/api/anggaran/pagu" looks up one ceiling row by fund
 * source and revision and answers null when there is none. "/api/anggaran/last" lists every live
 * uploaded budget merged with the district office's decision from pengajuan, if one exists. Both
 * handlers bind npsn and tahun from ex.token(), so the token must be set on the exchange before
 * they run.
 */
#include "BudgetEndpoints.h"

#include "ApiError.h"
#include "DevStore.h"
#include "Router.h"
#include "db/Statement.h"

namespace {

// An absent parameter gives the fallback. A present value that is not a decimal int, including
// empty text, throws 400.
int intParameter(const QMap<QString, QString>& q, const char* name, int fallback)
{
    if (!q.contains(QLatin1String(name)))
        return fallback;
    bool ok = false;
    const int value = q.value(QLatin1String(name)).toInt(&ok);
    if (!ok)
        throw ApiError::badRequest(QStringLiteral("\"%1\" must be a number").arg(QLatin1String(name)));
    return value;
}

} // namespace

namespace BudgetEndpoints {

void registerOn(Router& router, DevStore& store)
{
    router.get("/api/anggaran/pagu", Router::Access::School, [&store](ApiExchange& ex) {
        const auto q = ex.query({"id_sumber_dana"}, {"revisi_ke"});
        // The query call already makes id_sumber_dana required, so its fallback 0 is never used;
        // revisi_ke falls back to revision 0.
        const int source = intParameter(q, "id_sumber_dana", 0);
        const int revision = intParameter(q, "revisi_ke", 0);
        Statement st(store.db(), QStringLiteral("select volume, jumlah from pagu where npsn = ? and tahun = ? "
                                                "and id_sumber_dana = ? and revisi_ke = ?"));
        st.bind(1, ex.token().npsn).bind(2, ex.token().tahun).bind(3, source).bind(4, revision);
        if (!st.step())
            return ex.answerNull();
        // IdSumberDana goes out as text (source 3 becomes "3"), while RevisiKe and Tahun stay
        // numbers. Volume is read as a 64-bit integer and Jumlah is converted by RowJson::value.
        ex.answer(Json{{"IdSumberDana", QString::number(source).toStdString()},
                       {"Jumlah", RowJson::value(st, 1)},
                       {"Volume", st.int64(0)},
                       {"RevisiKe", revision},
                       {"Tahun", ex.token().tahun}});
    });
    router.get("/api/anggaran/last", Router::Access::School, [&store](ApiExchange& ex) {
        ex.requireNoQuery();
        // A decision of the district office overrides what the school last uploaded about its budget.
        Statement st(
            store.db(),
            QStringLiteral("select a.id_anggaran, a.id_ref_sumber_dana, a.is_revisi, "
                           "case when p.id_anggaran is null then a.is_approve when p.status = 1 then 1 else 0 end "
                           "as is_approve, "
                           "case when p.id_anggaran is null then a.alasan_penolakan when p.status = 2 "
                           "then p.alasan_penolakan end as alasan_penolakan, "
                           "coalesce(p.tanggal_pengajuan, a.tanggal_pengajuan) as tanggal_pengajuan, "
                           "case when p.id_anggaran is null then a.tanggal_pengesahan else p.tanggal_pengesahan end "
                           "as tanggal_pengesahan, a.jumlah, a.is_aktif "
                           "from anggaran a left join pengajuan p on p.npsn = a.npsn and p.tahun = a.tahun "
                           "and p.id_anggaran = a.id_anggaran "
                           "where a.npsn = ? and a.tahun = ? and a.soft_delete = 0 "
                           "order by a.id_ref_sumber_dana, a.is_revisi"));
        // With no pengajuan row, the school's own approval fields stand. A decision with status 1
        // gives is_approve 1, and any other status gives 0. The reason shows only for status 2.
        // Rows come ordered by fund source, with is_revisi 0 before 1.
        st.bind(1, ex.token().npsn).bind(2, ex.token().tahun);
        Json budgets = Json::array();
        // Each row becomes an object through RowJson::object. A school with no live budgets gets
        // an empty array, not null.
        while (st.step())
            budgets.push_back(RowJson::object(st));
        ex.answer(budgets);
    });
}

} // namespace BudgetEndpoints
