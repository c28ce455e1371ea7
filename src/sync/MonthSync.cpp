/*
 * Carries one budget's cashbook months to and from the server: sending a closed month, fetching
 * transfers, deleting months, and filing and checking deletion requests. Each public method first
 * applies the local refusal rules, then makes a fresh Connection and gets a token through
 * connect(), then calls the server and reports each stage to the observer with step() and
 * status(). Any std::exception raised while talking to the server becomes a Failed result carrying
 * a status and a panel text, and it is never passed on. Local changes are made only after the
 * server's answer is known, each inside a write transaction. A deletion request's identifier is
 * kept in app_config under a key for its fund source, so that a retry reuses it.
 */
#include "sync/MonthSync.h"

#include "cashbook/ApplySalur.h"
#include "cashbook/MonthActivation.h"
#include "cashbook/MonthBook.h"
#include "cashbook/MonthDeletion.h"
#include "core/Clock.h"
#include "core/Ids.h"
#include "core/ProgressObserver.h"
#include "core/Refusal.h"
#include "core/TolipError.h"
#include "db/AppConfig.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "server/ApiAnswer.h"
#include "server/DUMAApi.h"
#include "server/HttpClient.h"
#include "server/HttpError.h"
#include "server/OAuthClient.h"
#include "server/SalurAnswer.h"
#include "server/docs/DUMAJson.h"

#include <QThread>
#include <QUrl>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <memory>

// The oauth member is built from client, so client must stay declared first; each server call
// makes its own Connection, and no session is shared between calls.
struct MonthSync::Connection
{
    HttpClient client;
    OAuthClient oauth{client};
};

namespace {

// Gives the id in the text form IdToGuidText returns, upper-cased, as the server's query strings
// carry it.
QString upperGuid(const QString& id)
{
    return IdToGuidText(id).toUpper();
}

// Percent-encodes every character outside the unreserved set, so a value such as an email with "@"
// or "&" cannot split the query string.
QString query(const QString& value)
{
    return QString::fromUtf8(QUrl::toPercentEncoding(value));
}

// The server's id of a user, or a local identifier, as the sync forms send it.
QString userIdForServer(const QString& text)
{
    // Text that parses as a QUuid is passed through unchanged; anything QUuid cannot parse is
    // taken as a local id and converted by upperGuid.
    const QUuid guid(text);
    return guid.isNull() ? upperGuid(text) : text;
}

// Outcome is Failed; callers may change it to Cancelled and then report status and panel to the
// observer.
MonthServerResult failure(const QString& status, const QString& panel)
{
    MonthServerResult r;
    r.outcome = MonthServerResult::Outcome::Failed;
    r.status = status;
    r.panel = panel;
    return r;
}

// The deletion request being sent for a fund source, kept until its answer is stored: a retry after a lost
// answer sends the same request (the server takes one identifier once) instead of filing a second one.
QString sentDeletionKey(int idRefSumberDana)
{
    return ConfigKey::DeletionSentPrefix + QString::number(idRefSumberDana);
}

// The months must already be sorted. For example, budget "A" with months {3,4} gives "A|3,4"; the
// stored value adds the request id in front, as "id|A|3,4".
QString sentDeletionText(const QString& idAnggaran, const QList<int>& sortedMonths)
{
    QStringList months;
    for (int m : sortedMonths)
        months << QString::number(m);
    return idAnggaran + QLatin1Char('|') + months.join(QLatin1Char(','));
}

// Deletes before it inserts, inside one transaction, so the key holds at most one row; an empty
// value only clears it.
void writeSentDeletion(Database& db, int idRefSumberDana, const QString& value)
{
    WriteTransaction tx(db, "sent_deletion");
    Statement drop(db, QStringLiteral("delete from app_config where varName=?1"));
    drop.bind(1, sentDeletionKey(idRefSumberDana)).execute();
    if (!value.isEmpty()) {
        Statement add(db, QStringLiteral("insert into app_config (varName, varValue) values (?1, ?2)"));
        add.bind(1, sentDeletionKey(idRefSumberDana)).bind(2, value).execute();
    }
    tx.commit();
}

} // namespace

MonthSync::MonthSync(Database& db, MonthServerContext context, ProgressObserver& observer)
    : m_db(db), m_context(std::move(context)), m_observer(observer)
{
}

bool MonthSync::cancelled() const
{
    // Either the context's atomic flag or the observer's request counts as a cancellation.
    return (m_context.cancel && m_context.cancel->load()) || m_observer.cancelRequested();
}

// Sleeps in slices of at most 50 ms and checks for cancellation between them. With a pauseMs of
// 120 it sleeps 50, 50, then 20; with zero or a negative value it does not sleep.
void MonthSync::pause()
{
    for (int waited = 0; waited < m_context.pauseMs && !cancelled(); waited += 50)
        QThread::msleep(std::min(50, m_context.pauseMs - waited));
}

// When the settings cannot be read, no token is requested and the failure text is built here. On
// any failure, the caller's result is replaced, tokenFailed is set, the outcome becomes Cancelled
// if a cancellation stopped the token, and the caller must return that result unchanged.
bool MonthSync::connect(Connection& c, MonthServerResult& result, const QString& tokenPanel)
{
    c.client.setCancelFlag(m_context.cancel);
    TokenResult token;
    if (!SetupSessionAuth(c.client, c.oauth, m_context.server, m_context.account)) {
        token.message = QStringLiteral("the deployment settings cannot be read");
        token.failureText = QStringLiteral("Error Token Sync : ") + token.message;
    } else {
        token = obtainToken(c.oauth, m_context.tokenRetryDelayMs, m_context.cancel);
    }
    if (token.ok)
        return true;
    result = failure(token.failureText, tokenPanel);
    result.tokenFailed = true;
    if (cancelled())
        result.outcome = MonthServerResult::Outcome::Cancelled;
    m_observer.status(result.status);
    m_observer.step(result.panel);
    return false;
}

MonthSendResult MonthSync::sendMonth(const QString& idAnggaran, int idRefSumberDana, int idPeriode)
{
    // The months window's rule: only a closed month of a source that is not frozen goes to the server.
    if (const std::optional<Refusal> r =
            sendRefusal(readMonthButtons(m_db, m_context.budgetYear, idAnggaran), idPeriode))
        throw RefusedError(*r);
    MonthSendResult result;
    // Assigns only the MonthServerResult base, so serverMonths, startMonth and pages already set
    // on the MonthSendResult survive into the failed result.
    auto fail = [&](const QString& status, const QString& panel) {
        static_cast<MonthServerResult&>(result) = failure(status, panel);
        if (cancelled())
            result.outcome = MonthServerResult::Outcome::Cancelled;
        m_observer.status(result.status);
        m_observer.step(result.panel);
        return result;
    };
    m_observer.status(QStringLiteral("Init API"));
    m_observer.step(QStringLiteral("Sync Config ....."));
    Connection c;
    if (!connect(c, result, QStringLiteral("Token Gagal.....")))
        return result;
    const QString base = m_context.server.APIUrl;
    try {
        // Every answer is checked before it is used: an error page or a garbled body ends the send, and the
        // month is not counted as sent.
        const HttpResponse held =
            c.client.get(base + QStringLiteral("/api/bku/max?id_anggaran=") + query(upperGuid(idAnggaran)));
        // A successful but empty answer means the server cannot start this budget; it is not read
        // as zero months held.
        if (held.status < 400 && held.text().trimmed().isEmpty())
            return fail(QStringLiteral("Error Init Sync"), QStringLiteral("Inisialisasi Gagal....."));
        result.serverMonths = ApiAnswer::count(held, QStringLiteral("/api/bku/max"));
        // A budget year has at most 12 months, so a larger count means the answer cannot be
        // trusted; the throw ends up in the catch below as a failure.
        if (result.serverMonths > 12)
            throw TolipError(QStringLiteral("answer of /api/bku/max: %1 months of a budget year").arg(result.serverMonths));

        QString userId;
        if (!m_context.userName.isEmpty())
            userId = ApiAnswer::userGuid(
                c.client.get(base + QStringLiteral("/api/users/pengguna?email=") + query(m_context.userName)),
                QStringLiteral("/api/users/pengguna"));
        // Falls back to penggunaId when no user name is set or when the email lookup gives no id.
        if (userId.isEmpty())
            userId = m_context.penggunaId;
        userId = userIdForServer(userId);

        // Starts after the months the server already holds, but never later than idPeriode. For
        // example, with serverMonths 3 and idPeriode 85 the result is min(84,85)-80 = 4; with
        // idPeriode 82 it is 2.
        result.startMonth = std::min(result.serverMonths + 81, idPeriode) - 80;
        TFBkuAktivasi aktivasi(m_db, idRefSumberDana);
        aktivasi.setIdAnggaran(idAnggaran);
        aktivasi.setIdPeriode(result.startMonth);
        TFBkuKasUmumNota nota(m_db, idRefSumberDana);
        nota.setTahun(m_context.budgetYear);
        nota.setIdAnggaran(idAnggaran);
        nota.setIdPeriode(result.startMonth);
        TFBkuKasUmum kasUmum(m_db, idRefSumberDana);
        kasUmum.setTahun(m_context.budgetYear);
        kasUmum.setIdAnggaran(idAnggaran);
        kasUmum.setIdPeriode(result.startMonth);
        const int chunk = m_context.server.ChunkSize;
        const int pagesAktivasi = aktivasi.TotalPage(chunk);
        const int pagesNota = nota.TotalPage(chunk);
        const int pagesKasUmum = kasUmum.TotalPage(chunk);
        // The three tables are paged by the same ChunkSize, and the sum of their pages is the
        // denominator of the progress bar.
        const int total = pagesAktivasi + pagesNota + pagesKasUmum;

        m_observer.step(QStringLiteral("Sync Data Init ...."));
        pause();
        FormFields init;
        // Sends session type "4" when the ApprovalBku setting is "1", and "3" for any other value,
        // including an unset one.
        init.append({QStringLiteral("type_session"),
                     readConfig(m_db, ConfigKey::ApprovalBku) == QLatin1String("1") ? QStringLiteral("4")
                                                                                             : QStringLiteral("3")});
        init.append({QStringLiteral("time_local"), Clock::now().toString(QStringLiteral("yyyyMMddHHmmss"))});
        init.append({QStringLiteral("pengguna_id"), userId});
        init.append({QStringLiteral("versi"), readConfig(m_db, ConfigKey::AppVersion)});
        const HttpResponse session = c.client.postForm(base + QStringLiteral("/api/sync/init"), init);
        if (ApiAnswer::jsonText(session, QStringLiteral("/api/sync/init")).isEmpty())
            return fail(QStringLiteral("Error Init Sync"), QStringLiteral("Inisialisasi Gagal....."));

        // With no pages to post, the send still goes from the init step straight to the final
        // call.
        if (total > 0) {
            int done = 0;
            auto postAll = [&](DocTable& doc, int pages, const QString& panel, const QString& path) {
                m_observer.step(panel);
                c.client.reopen();
                for (int page = 1; page <= pages; ++page) {
                    // The throw is caught below; fail() then sees cancelled() and reports the
                    // outcome as Cancelled, not Failed.
                    if (cancelled())
                        throw HttpError(QStringLiteral("cancelled"), true);
                    // A page the server refuses (an error status, a body other than "1") ends the send.
                    ApiAnswer::requireOne(c.client.postJson(base + path, doc.ToJsonList(chunk, page).toUtf8()), path);
                    m_observer.progress(++done, total);
                }
            };
            postAll(aktivasi, pagesAktivasi, QStringLiteral("Kirim Aktivasi ...."), QStringLiteral("/api/bku/aktivasi"));
            postAll(nota, pagesNota, QStringLiteral("Kirim Nota ...."), QStringLiteral("/api/bku/kasumumnota"));
            postAll(kasUmum, pagesKasUmum, QStringLiteral("Kirim Kas Umum ...."), QStringLiteral("/api/bku/kasumum"));
            // Set only after every page was accepted; a failure part-way leaves pages at 0.
            result.pages = total;
        }

        m_observer.step(QStringLiteral("Final BKU ...."));
        const HttpResponse final = c.client.postForm(base + QStringLiteral("/api/sync/partialfinalbku"), {});
        // The final call must have a non-error status and a body that isSuccess accepts, or the
        // month is not counted as sent.
        if (final.status >= 400 || !ApiAnswer::isSuccess(final.text().trimmed()))
            return fail(QStringLiteral("Error Final Post BKU"), QStringLiteral("Final Post BKU Gagal....."));
    } catch (const std::exception& e) {
        // Covers TolipError, HttpError and parse errors alike; returning here skips markSent, so
        // the month stays unsent locally.
        return fail(QStringLiteral("Error Sync : ") + QString::fromUtf8(e.what()), QStringLiteral("Gagal Kirim....."));
    }
    {
        // Counted as sent only while the month is still closed as it was sent (another program may have
        // reopened it meanwhile).
        WriteTransaction tx(m_db, "month_sent");
        // Checks the refusal again inside the transaction. If the month was reopened in the
        // meantime, it is not marked, yet the result is still Done, since the server did accept
        // the data.
        if (!sendRefusal(readMonthButtons(m_db, m_context.budgetYear, idAnggaran), idPeriode))
            MonthBook::markSent(m_db, idAnggaran, idPeriode);
        tx.commit();
    }
    m_observer.step(QStringLiteral("Sync Data Finish ...."));
    pause();
    result.outcome = MonthServerResult::Outcome::Done;
    return result;
}

MonthServerResult MonthSync::fetchTransfers(const QString& idAnggaran)
{
    MonthServerResult result;
    m_observer.status(QStringLiteral("Init API"));
    m_observer.status(QStringLiteral("Check Token API"));
    m_observer.step(QStringLiteral("Init Sync ....."));
    Connection c;
    if (!connect(c, result, QStringLiteral("Ambil Token Gagal.....")))
        return result;
    try {
        m_observer.status(QStringLiteral("Get Salur"));
        m_observer.step(QStringLiteral("Get Salur ....."));
        const HttpResponse answer = c.client.get(m_context.server.APIUrl + QStringLiteral("/api/bku/salur"));
        // An error status is handled by requireSuccessStatus; a successful empty body means there
        // are no transfers and leaves the data untouched.
        ApiAnswer::requireSuccessStatus(answer, QStringLiteral("/api/bku/salur"));
        if (!answer.text().trimmed().isEmpty())
            applySalur(m_db, m_context.budgetYear, m_context.penggunaId, idAnggaran, parseSalur(answer.body));
    } catch (const std::exception& e) {
        result = failure(QStringLiteral("Error Sync : ") + QString::fromUtf8(e.what()),
                         QStringLiteral("Gagal Aktivasi BKU Januari....."));
        m_observer.status(result.status);
        m_observer.step(result.panel);
        return result;
    }
    result.outcome = MonthServerResult::Outcome::Done;
    return result;
}

MonthServerResult MonthSync::deleteMonthsFrom(const QString& idAnggaran, int idRefSumberDana, int idPeriode)
{
    // Created before the connection so that the refusal check reads local data only, and no token
    // is requested for a refused month.
    MonthDeletion deletion(m_db, m_context.budgetYear, m_context.penggunaId);
    // Nothing is asked of the server for a month the window does not offer for deletion.
    if (const std::optional<Refusal> r = deletion.directDeletionRefusal(idAnggaran, idPeriode))
        throw RefusedError(*r);
    MonthServerResult result;
    Connection c;
    if (!connect(c, result, QStringLiteral("Token Gagal.....")))
        return result;
    try {
        pause();
        m_observer.step(QStringLiteral("Request Delete BKU ...."));
        FormFields form;
        form.append({QStringLiteral("sekolah_id"), m_context.sekolahId});
        form.append({QStringLiteral("id_anggaran"), idAnggaran});
        form.append({QStringLiteral("periode"), QString::number(idPeriode)});
        const QString answer =
            c.client
                .deleteForm(m_context.server.APIUrl + QStringLiteral("/api/bku/delete?id_anggaran=") +
                                query(upperGuid(idAnggaran)) + QStringLiteral("&id_periode=") +
                                QString::number(idPeriode),
                            form)
                .text()
                .trimmed();
        // Any answer other than "1" undoes the local closing of the month and sets undone; the
        // status stays empty, so only the panel text is reported.
        if (answer != QLatin1String("1")) {
            result = failure(QString(), QStringLiteral("Gagal Hapus BKU....."));
            m_observer.step(result.panel);
            MonthBook(m_db, m_context.budgetYear, m_context.penggunaId).undoClosing(idAnggaran, idPeriode);
            result.undone = true;
            return result;
        }
        // Months are removed locally only after the server agreed to the deletion.
        deletion.deleteAgreedMonths(idAnggaran, idRefSumberDana, idPeriode);
        m_observer.step(QStringLiteral("Berhasil Hapus BKU....."));
    } catch (const std::exception& e) {
        result = failure(QStringLiteral("Error Sync : ") + QString::fromUtf8(e.what()), QStringLiteral("Gagal Kirim....."));
        m_observer.status(result.status);
        m_observer.step(result.panel);
        return result;
    }
    result.outcome = MonthServerResult::Outcome::Done;
    return result;
}

MonthServerResult MonthSync::fileDeletionRequest(const QString& idAnggaran, int idRefSumberDana,
                                                 const QList<int>& months, const QString& reason)
{
    // The window's rule and the dialog's checks, before the server is asked.
    if (const std::optional<Refusal> r = MonthDeletion(m_db, m_context.budgetYear, m_context.penggunaId)
                                             .deletionRequestRefusal(idAnggaran, months, reason))
        throw RefusedError(*r);
    MonthServerResult result;
    m_observer.status(QStringLiteral("Init API"));
    m_observer.step(QStringLiteral("Init Token ....."));
    Connection c;
    if (!connect(c, result, QStringLiteral("Token Gagal.....")))
        return result;
    // Sorted, so the stored text and the first and last months do not depend on the order the
    // caller gave.
    QList<int> sorted = months;
    std::sort(sorted.begin(), sorted.end());
    try {
        // The same months of the same budget sent before without an answer: the server may hold that request
        // already. It is asked first and, when it knows it, the request is not filed again.
        const QString sentText = sentDeletionText(idAnggaran, sorted);
        const QString sent = readConfig(m_db, sentDeletionKey(idRefSumberDana));
        // The stored id is reused only when the rest of the stored value matches this budget and
        // these months exactly; any other selection gets a new UniqueId and overwrites the stored
        // one.
        QString requestId =
            sent.section(QLatin1Char('|'), 1) == sentText ? sent.section(QLatin1Char('|'), 0, 0) : QString();
        bool known = false;
        if (!requestId.isEmpty()) {
            const HttpResponse status =
                c.client.get(m_context.server.APIUrl + QStringLiteral("/api/bku/requestdelete?approval_id=") +
                             query(upperGuid(requestId)));
            // The server is taken to know the request only when its answer holds a status_code. An
            // error status or an empty body leaves known false, so the same id is posted again.
            if (status.status < 400 && !status.text().trimmed().isEmpty()) {
                const nlohmann::json o = ApiAnswer::object(status.body, QStringLiteral("/api/bku/requestdelete"));
                known = o.contains("status_code");
            }
        } else {
            requestId = UniqueId();
        }
        if (!known) {
            // Stored before posting, so that if the answer is lost the next attempt finds and
            // reuses this id.
            writeSentDeletion(m_db, idRefSumberDana, requestId + QLatin1Char('|') + sentText);
            const QString doc = deletionRequestDocument(requestId, idRefSumberDana, sorted, reason);
            pause();
            m_observer.step(QStringLiteral("Request Pengajuan Hapus BKU ...."));
            const QString answer =
                c.client.postJson(m_context.server.APIUrl + QStringLiteral("/api/bku/requestdelete"), doc.toUtf8())
                    .text()
                    .trimmed();
            if (answer != QLatin1String("1")) {
                // A refusal is an answer: the next request is a new one.
                writeSentDeletion(m_db, idRefSumberDana, QString());
                result = failure(QString(), QStringLiteral("Gagal Pengajuan Hapus BKU....."));
                m_observer.step(result.panel);
                return result;
            }
        }
        // Reached both after a fresh acceptance and when the server already knew the request; the
        // key is cleared only once the request is stored.
        MonthDeletion(m_db, m_context.budgetYear, m_context.penggunaId)
            .storeRequest(idRefSumberDana, requestId, idAnggaran, sorted.first(), sorted.last());
        writeSentDeletion(m_db, idRefSumberDana, QString());
    } catch (const std::exception& e) {
        result = failure(QStringLiteral("Error Sync : ") + QString::fromUtf8(e.what()), QStringLiteral("Gagal Kirim....."));
        m_observer.status(result.status);
        m_observer.step(result.panel);
        return result;
    }
    result.outcome = MonthServerResult::Outcome::Done;
    return result;
}

// Asks about each pending request in turn. An empty answer stops the loop, but the requests
// already decided stay in result.requests, because the failure replaces only the base part of the
// result.
DeletionStatusResult MonthSync::checkDeletionRequests()
{
    DeletionStatusResult result;
    Connection c;
    if (!connect(c, result, QStringLiteral("Token Gagal.....")))
        return result;
    MonthDeletion deletion(m_db, m_context.budgetYear, m_context.penggunaId);
    try {
        for (const PendingDeletion& p : deletion.pendingRequests()) {
            m_observer.step(QStringLiteral("Check Status BKU ...."));
            pause();
            const HttpResponse answer =
                c.client.get(m_context.server.APIUrl + QStringLiteral("/api/bku/requestdelete?approval_id=") +
                             query(upperGuid(p.requestId)));
            if (answer.text().trimmed().isEmpty()) {
                static_cast<MonthServerResult&>(result) = failure(QString(), QStringLiteral("Gagal Check Status BKU....."));
                m_observer.step(result.panel);
                return result;
            }
            const nlohmann::json o = ApiAnswer::object(answer.body, QStringLiteral("/api/bku/requestdelete"));
            DeletionStatus s;
            s.source = p.idRefSumberDana;
            s.requestId = p.requestId;
            s.idAnggaran = p.idAnggaran;
            s.minPeriode = p.minPeriode;
            s.maxPeriode = p.maxPeriode;
            s.message = ApiAnswer::text(o, "message");
            // toInt yields 0 for a missing or non-numeric status_code, so such an answer is
            // treated as Pending.
            const int code = ApiAnswer::text(o, "status_code").trimmed().toInt();
            if (code == 1) {
                s.decision = DeletionStatus::Decision::Approved;
                // Applied only while it still waits: a second status check (or program) finds it gone.
                deletion.applyWaitingRequest(p);
                m_observer.step(QStringLiteral("Berhasil Hapus BKU....."));
            } else if (code == 0) {
                s.decision = DeletionStatus::Decision::Pending;
                m_observer.step(QStringLiteral("Penghapusan BKU belum disahkan"));
            } else if (code == -1) {
                s.decision = DeletionStatus::Decision::NoDeletion;
                // No deletion on the server's side: the local request is dropped without a step
                // message.
                deletion.clearRequest(p.idRefSumberDana);
            } else {
                s.decision = DeletionStatus::Decision::Rejected;
                m_observer.step(QStringLiteral("Pengajuan Hapus Ditolak....."));
                // Any code other than 1, 0 or -1 counts as a rejection and clears the local
                // request.
                deletion.clearRequest(p.idRefSumberDana);
            }
            result.requests << s;
        }
    } catch (const std::exception& e) {
        static_cast<MonthServerResult&>(result) = failure(QStringLiteral("Error Sync : ") + QString::fromUtf8(e.what()),
                                                          QStringLiteral("Gagal Check Status....."));
        m_observer.status(result.status);
        m_observer.step(result.panel);
        return result;
    }
    result.outcome = MonthServerResult::Outcome::Done;
    return result;
}
