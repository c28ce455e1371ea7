/*
 * Asks the server for the latest budgets and keeps those decided there that are still undecided in
 * the local anggaran table. Each kept budget is validated and written with its own update, and an
 * HTML notice is built from their labels. carryCashBookOver then moves the kas_umum and
 * aktivasi_bku rows of each approved newest revision's predecessor onto that revision. Progress
 * runs from 0 to 3 through the observer. A token failure or any exception ends in Failed with
 * status and step texts, but decisions already written stay.
 */
#include "sync/ApprovalStatus.h"

#include "core/Ids.h"
#include "core/ProgressObserver.h"
#include "core/ServerDate.h"
#include "core/TolipError.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "server/ApiAnswer.h"
#include "server/DUMAApi.h"
#include "server/HttpClient.h"
#include "server/HttpResponse.h"
#include "server/OAuthClient.h"

#include <nlohmann/json.hpp>

namespace {

const QString StatusFailedStep = QStringLiteral("Sync Gagal.....");

// Maps the source code to the label's opening text. An unlisted code gives an empty string, so the
// label then starts with its revision part.
QString sourcePart(int source)
{
    switch (source) {
    case 1:
        return QStringLiteral("<br>BOS Pusat ");
    case 3:
        return QStringLiteral("<br>BOS Daerah ");
    case 5:
        return QStringLiteral("<br>Lainnya ");
    case 33:
        return QStringLiteral("<br>BOS Pusat SiLPA ");
    case 34:
        return QStringLiteral("<br>SiLPA BOS Afirmasi");
    case 35:
        return QStringLiteral("<br>SiLPA BOS Kinerja");
    default:
        return QString();
    }
}

// A decided budget of the answer is checked whole before anything of the answer is written: its id is a
// GUID, its decision 0 or 1, its dates real dates and its numbers numbers.
void checkDecidedBudget(const nlohmann::json& b, const QString& path)
{
    // Throws with the member's name and at most 40 characters of its simplified text, or "empty"
    // when there is none.
    auto refuse = [&](const char* name) {
        const QString value = ApiAnswer::text(b, name).simplified().left(40);
        throw TolipError(QStringLiteral("answer of %1: \"%2\" is not valid (%3)")
                             .arg(path, QLatin1String(name), value.isEmpty() ? QStringLiteral("empty") : value));
    };
    // The id must be a GUID because run converts it with GuidTextToId to find and update the local
    // row.
    if (!ApiAnswer::isGuidText(ApiAnswer::text(b, "id_anggaran")))
        refuse("id_anggaran");
    const QString approve = ApiAnswer::text(b, "is_approve");
    if (approve != QLatin1String("0") && approve != QLatin1String("1"))
        refuse("is_approve");
    if (!ApiAnswer::isServerDateTime(ApiAnswer::text(b, "tanggal_pengesahan")))
        refuse("tanggal_pengesahan");
    const QString submitted = ApiAnswer::text(b, "tanggal_pengajuan");
    // The submission date may be empty; only a non-empty one must parse.
    if (!submitted.isEmpty() && !ApiAnswer::isServerDateTime(submitted))
        refuse("tanggal_pengajuan");
    // Both numbers may be empty, which later reads as 0 through toInt; anything else must parse as
    // an integer.
    for (const char* number : {"id_ref_sumber_dana", "is_revisi"}) {
        const QString value = ApiAnswer::text(b, number);
        bool ok = true;
        if (!value.isEmpty())
            value.toInt(&ok);
        if (!ok)
            refuse(number);
    }
    const auto reason = b.find("alasan_penolakan");
    // The reason may be absent, null or a string; any other JSON type is refused.
    if (reason != b.end() && !reason->is_null() && !reason->is_string())
        refuse("alasan_penolakan");
}

QString localDateTime(const QString& serverText)
{
    // Converts the server's text to the local yyyy-MM-dd HH:mm:ss form stored in anggaran.
    return parseServerDateTime(serverText).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

ApprovalStatusCheck::ApprovalStatusCheck(Database& db, MonthServerContext context, ProgressObserver& observer)
    : m_db(db), m_context(std::move(context)), m_observer(observer)
{
}

QString ApprovalStatusCheck::decisionLabel(int source, int revisi, bool approved)
{
    // The ranges are tested one by one, so two parts can be appended. For example, revisi 150
    // gives "Revisi Perubahan Ke 50 ", 205 gives "Revisi Kedua Perubahan Ke 5 ", 100 gives only
    // "Revisi ", and 0 or 1 add nothing.
    const int r = revisi;
    QString label = sourcePart(source);
    if (r >= 100 && r <= 199)
        label += QStringLiteral("Revisi ");
    if (r >= 200 && r <= 299)
        label += QStringLiteral("Revisi Kedua ");
    if (r >= 2 && r <= 99)
        label += QStringLiteral("Perubahan Ke %1 ").arg(r);
    if (r >= 101 && r <= 199)
        label += QStringLiteral("Perubahan Ke %1 ").arg(r - 100);
    if (r >= 201 && r <= 299)
        label += QStringLiteral("Perubahan Ke %1 ").arg(r - 200);
    return label + (approved ? QStringLiteral("<b>Disetujui</b>") : QStringLiteral("<b>Ditolak</b>"));
}

int ApprovalStatusCheck::carryCashBookOver(Database& db)
{
    QList<QPair<QString, QString>> moves; // new budget, the budget it revises
    {
        // For each source, picks the non-deleted budget with the highest is_revisi. It is kept
        // only when it is a revision, approved, decided and has no rejection reason; its
        // updater_id names the budget it revises.
        Statement st(db, QStringLiteral(
                             "select a.id_anggaran, a.updater_id as id_anggaran_old from anggaran a join (select "
                             "id_ref_sumber_dana, max(is_revisi) is_revisi from anggaran where soft_delete=0 group by "
                             "id_ref_sumber_dana) x on a.id_ref_sumber_dana = x.id_ref_sumber_dana and a.is_revisi = "
                             "x.is_revisi where a.soft_delete=0 and a.is_revisi > 0 and is_approve=1 and "
                             "tanggal_pengesahan is not null and ifnull(alasan_penolakan,'') = ''"));
        while (st.step())
            if (!st.isNull(1) && st.text(1) != st.text(0))
                moves << qMakePair(st.text(0), st.text(1));
    }
    for (const auto& [idNew, idOld] : moves) {
        // Each pair is moved in its own transaction, so earlier pairs stay moved if a later one
        // throws.
        Transaction t(db);
        // A row's plan line becomes the line of the new budget that revises it; a line without one is dropped.
        // Only the new budget's lines count, so that a line revised twice follows the revision being applied.
        Statement move(
            db, QStringLiteral("update kas_umum set id_anggaran = :new, id_rapbs_periode = (select "
                               "rp2.id_rapbs_periode from rapbs_periode rp2 join rapbs r2 on r2.id_rapbs = "
                               "rp2.id_rapbs where rp2.updater_id = kas_umum.id_rapbs_periode and rp2.soft_delete = 0 "
                               "and r2.id_anggaran = :new order by rp2.id_rapbs_periode limit 1) "
                               "where id_anggaran = :old"));
        move.bind(":new", idNew).bind(":old", idOld);
        move.execute();
        try {
            // The months update runs as a separate statement so that its failure can be caught
            // without losing the kas_umum move.
            Statement months(db, QStringLiteral("update aktivasi_bku set id_anggaran = :new where id_anggaran = :old"));
            months.bind(":new", idNew).bind(":old", idOld);
            months.execute();
        } catch (const std::exception&) {
            // A month the new budget already holds stays with the old one, as it always did.
        }
        t.commit();
    }
    // Counts the pairs found, not the rows changed. On a second run the rows no longer hold :old,
    // so nothing moves but the same count is returned.
    return static_cast<int>(moves.size());
}

ApprovalCheckResult ApprovalStatusCheck::run()
{
    ApprovalCheckResult result;
    // Records the failure, reports both texts to the observer, and returns a copy of the result.
    const auto fail = [&](const QString& status) {
        result.outcome = ApprovalCheckResult::Outcome::Failed;
        result.status = status;
        result.step = StatusFailedStep;
        m_observer.status(result.status);
        m_observer.step(result.step);
        return result;
    };

    m_observer.status(QStringLiteral("Init API"));
    m_observer.step(QStringLiteral("Cek Status Pengesahan ....."));
    m_observer.progress(0, 3);
    HttpClient client;
    OAuthClient oauth(client);
    client.setCancelFlag(m_context.cancel);
    TokenResult token;
    // When the session settings cannot be set up, no token is requested and the failure text is
    // set directly.
    if (!SetupSessionAuth(client, oauth, m_context.server, m_context.account))
        token.failureText = QStringLiteral("Error Token Sync : the deployment settings cannot be read");
    else
        token = obtainToken(oauth, m_context.tokenRetryDelayMs, m_context.cancel);
    if (!token.ok)
        return fail(token.failureText);
    m_observer.progress(1, 3);

    try {
        m_observer.progress(2, 3);
        const QString path = QStringLiteral("/api/anggaran/last");
        const HttpResponse answer = client.get(m_context.server.APIUrl + path);
        // A non-success status ends up in the catch below as a Failed result.
        ApiAnswer::requireSuccessStatus(answer, path);
        const nlohmann::json budgets = ApiAnswer::array(answer.body, path);
        // An empty list writes nothing and is not a failure.
        if (budgets.empty()) {
            result.outcome = ApprovalCheckResult::Outcome::NothingOnServer;
            result.notice = ApprovalNoticeTitle + QStringLiteral("<br>Mohon lakukan sinkronisasi");
            return result;
        }

        // Only the budgets still waiting here and decided there are taken.
        QList<const nlohmann::json*> taken;
        for (const nlohmann::json& b : budgets) {
            // One non-object element fails the whole check before any decision is written.
            if (!b.is_object())
                throw TolipError(QStringLiteral("answer of %1: expected a list of budgets").arg(path));
            const QString decided = ApiAnswer::text(b, "tanggal_pengesahan");
            // Both an empty text and the literal text "null" count as not decided yet.
            if (decided.isEmpty() || decided == QLatin1String("null"))
                continue;
            // Validation runs before the local lookup, so a malformed decided budget fails the
            // check even when this file does not hold it.
            checkDecidedBudget(b, path);
            Statement st(m_db, QStringLiteral("select id_anggaran from anggaran where soft_delete = 0 and "
                                              "tanggal_pengesahan is null and id_anggaran=:id_anggaran"));
            st.bind(":id_anggaran", GuidTextToId(ApiAnswer::text(b, "id_anggaran")));
            // Kept only when the budget exists locally, is not deleted and has no decision yet, so
            // re-running the check never rewrites a decision.
            if (st.step())
                taken << &b;
        }
        if (taken.isEmpty()) {
            result.outcome = ApprovalCheckResult::Outcome::NothingDecided;
            result.notice = ApprovalNoticeTitle + QStringLiteral("<br>Belum ada yang di setujui");
            return result;
        }

        QString text;
        // The pointers stay valid because budgets is not changed after taken is filled.
        for (const nlohmann::json* b : taken) {
            ApprovalDecision d;
            d.idAnggaran = GuidTextToId(ApiAnswer::text(*b, "id_anggaran"));
            d.source = ApiAnswer::text(*b, "id_ref_sumber_dana").toInt();
            d.revisi = ApiAnswer::text(*b, "is_revisi").toInt(); // 0 when not a number
            const QString approve = ApiAnswer::text(*b, "is_approve");
            // checkDecidedBudget has already limited is_approve to "0" or "1".
            d.approved = approve == QLatin1String("1");
            d.label = decisionLabel(d.source, d.revisi, d.approved);
            text += d.label;
            const QString reason = ApiAnswer::text(*b, "alasan_penolakan");
            // A rejection with no reason gets a placeholder text; an approval keeps whatever
            // reason was sent, even an empty one.
            d.reason = approve == QLatin1String("0") && reason.isEmpty() ? QStringLiteral("(tidak diisi)") : reason;
            // Each decision is written on its own: one already written stays when a later one fails.
            Statement st(m_db, QStringLiteral("update anggaran set is_approve=:approve, alasan_penolakan=:reason, "
                                              "tanggal_pengajuan=:submitted, tanggal_pengesahan=:decided, "
                                              "last_update=datetime('now','localtime') where id_anggaran=:id"));
            st.bind(":approve", d.approved ? 1 : 0)
                .bind(":reason", d.reason)
                .bind(":submitted", localDateTime(ApiAnswer::text(*b, "tanggal_pengajuan")))
                .bind(":decided", localDateTime(ApiAnswer::text(*b, "tanggal_pengesahan")))
                .bind(":id", d.idAnggaran);
            st.execute();
            result.decisions << d;
        }

        m_observer.progress(3, 3);
        // This runs over the whole anggaran table, not only over the budgets just decided.
        result.carriedOver = carryCashBookOver(m_db);
        result.outcome = ApprovalCheckResult::Outcome::Decided;
        result.notice = ApprovalNoticeTitle + text;
        return result;
    } catch (const std::exception& e) {
        // fail updates result through the capture, so its returned copy can be ignored here; the
        // notice is then added to the same result.
        fail(QStringLiteral("Error Get Status : ") + QString::fromUtf8(e.what()));
        result.notice = ApprovalNoticeTitle + QStringLiteral("<br>Gagal pengambilan data");
        return result;
    }
}
