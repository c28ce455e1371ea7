/*
 * Files a forgotten-password request for a user of the open year file, and later reads the
 * server's decision on it. Both operations build a fresh Connection, get a session token through
 * SetupSessionAuth and obtainToken with no retry, and report each phase to the ProgressObserver. A
 * filed request sets the resetRequested mark in AppConfig. A decided one clears that mark and sets
 * hasReset; on approval it also writes the server's password digest into pengguna. Token and
 * request failures come back as an outcome with a message.
 */
#include "server/PasswordReset.h"

#include "core/Ids.h"
#include "core/ServerDate.h"
#include "core/TolipError.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "db/Transaction.h"
#include "server/ApiAnswer.h"
#include "server/DUMAApi.h"
#include "server/HttpClient.h"
#include "core/ProgressObserver.h"
#include "db/AppConfig.h"
#include "server/OAuthClient.h"

#include <QRegularExpression>

namespace {

const char* const ResetPath = "/api/users/reset";

// The client and token of one operation, freed when it ends.
struct Connection
{
    HttpClient client;
    // Declared after client, and members are built in declaration order, so the client exists when
    // oauth binds to it.
    OAuthClient oauth{client};
};

TokenResult connect(Connection& c, const ServerSettings& server, const SchoolAccountSource& account)
{
    // A setup that fails gets the same "Error Token Sync : " form as a token failure, so callers
    // show one kind of message.
    if (!SetupSessionAuth(c.client, c.oauth, server, account)) {
        TokenResult failed;
        failed.message = QStringLiteral("the deployment settings cannot be read");
        failed.failureText = QStringLiteral("Error Token Sync : ") + failed.message;
        return failed;
    }
    return obtainToken(c.oauth);
}

// The token, with its failure told to the observer.
TokenResult connectReporting(Connection& c, const ServerSettings& server, const SchoolAccountSource& account,
                             ProgressObserver& obs)
{
    const TokenResult token = connect(c, server, account);
    if (!token.ok) {
        obs.status(token.failureText);
        obs.step(QStringLiteral("Ambil Token Gagal....."));
    }
    return token;
}

FormFields requestForm(TDM& dm, const QString& email)
{
    // The first row with that e-mail fills the form; when there is none, the TolipError becomes an
    // Error outcome in RequestPasswordReset.
    Statement st(dm.Con1, QStringLiteral("select pengguna_id,nama,email,create_date,last_update,updater_id,password "
                                         "from pengguna where email = ?"));
    st.bind(1, email);
    if (!st.step())
        throw TolipError(QStringLiteral("no user has the e-mail %1 in this year file").arg(email));
    // Ids go out as GUID text, and both stored dates as the 14 digits year, month, day, hour,
    // minute, second of resetRequestStamp.
    return {{QStringLiteral("pengguna_id"), IdToGuidText(st.text(0))},
            {QStringLiteral("updater_id"), IdToGuidText(st.text(5))},
            {QStringLiteral("nama"), st.text(1)},
            {QStringLiteral("email"), st.text(2)},
            {QStringLiteral("create_date"), resetRequestStamp(st.text(3))},
            {QStringLiteral("last_update"), resetRequestStamp(st.text(4))}};
}

bool isDigest(const QString& text)
{
    // Exactly 32 hexadecimal digits, either case, with nothing before or after.
    static const QRegularExpression form(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    return form.match(text).hasMatch();
}

// Writes the approved digest for the user the answer names; the reason when it cannot, with nothing written.
QString writeApprovedPassword(TDM& dm, const nlohmann::json& answer)
{
    QString id;
    try {
        // An id that GuidTextToId cannot convert becomes a returned reason instead of an
        // exception.
        id = GuidTextToId(ApiAnswer::text(answer, "pengguna_id").trimmed());
    } catch (const std::exception&) {
        return QStringLiteral("the approval names no valid pengguna_id");
    }
    const QString digest = ApiAnswer::text(answer, "password");
    if (!isDigest(digest))
        return QStringLiteral("the approval holds no valid password digest");
    try {
        Statement known(dm.Con1, QStringLiteral("select count(1) from pengguna where pengguna_id=?"));
        known.bind(1, id);
        // The user is looked up before the transaction opens, so an unknown id returns with
        // nothing written.
        if (!known.step() || known.int64(0) == 0)
            return QStringLiteral("the approved user is not in this year file");
        Transaction tx(dm.Con1);
        Statement user(dm.Con1, QStringLiteral("update pengguna set password=?, "
                                               "last_update=datetime('now','localtime') where pengguna_id=?"));
        // An exception from this update skips the commit and becomes the returned reason.
        user.bind(1, digest).bind(2, id).execute();
        try {
            Statement link(dm.Con1, QStringLiteral("update instansi_pengguna set soft_delete=0, "
                                                   "last_update=datetime('now','localtime') where pengguna_id=?"));
            link.bind(1, id).execute();
        } catch (const std::exception&) {
            // The new password counts even when the school link cannot be revived.
        }
        tx.commit();
    } catch (const std::exception& e) {
        return QStringLiteral("the new password cannot be written: %1").arg(QString::fromUtf8(e.what()));
    }
    return QString();
}

// What an answer that is not a decision looked like, without repeating any of its values but the state.
QString unknownAnswer(const nlohmann::json& answer, const QString& state)
{
    if (!answer.is_object())
        return QStringLiteral("the answer is not a JSON object");
    if (!answer.contains("response_reset") || answer["response_reset"].is_null())
        return QStringLiteral("the answer has no response_reset");
    // Only the first 40 characters of the state are repeated.
    return QStringLiteral("unknown response_reset \"%1\"").arg(state.left(40));
}

} // namespace

QString resetRequestStamp(const QString& stored)
{
    const QDateTime when = parseServerDateTime(stored.trimmed());
    return when.date().toString(QStringLiteral("yyyyMMdd")) + when.time().toString(QStringLiteral("hhmmss"));
}

SchoolAccountSource configuredSchoolAccount(TDM& dm, const QString& activeYear)
{
    SchoolAccountSource source;
    // Only the configured NPSN, year and password are filled; the other parts of the source keep
    // their defaults.
    source.configuredNpsn = dm.getNPSN();
    source.activeYear = activeYear;
    source.configuredPassword = AppConfig(dm).schoolAccountPassword();
    return source;
}

ResetRequestResult RequestPasswordReset(TDM& dm, const ServerSettings& server, const SchoolAccountSource& account,
                                        const QString& email, ProgressObserver& obs)
{
    using Outcome = ResetRequestResult::Outcome;
    obs.status(QStringLiteral("Init API"));
    obs.step(QStringLiteral("Cek Pengguna....."));
    Connection c;
    const TokenResult token = connectReporting(c, server, account, obs);
    // connectReporting has already shown the token failure to the observer.
    if (!token.ok)
        return {Outcome::TokenFailed, token.message};
    try {
        const FormFields form = requestForm(dm, email);
        obs.step(QStringLiteral("Pengajuan lupa password....."));
        obs.status(QStringLiteral("Request Reset Password"));
        const HttpResponse answer = c.client.postForm(server.APIUrl + QLatin1String(ResetPath), form);
        ApiAnswer::requireSuccessStatus(answer, QLatin1String(ResetPath));
        const QString text = answer.text().trimmed();
        // Any answer other than exactly "1" after trimming counts as a refusal; at most 80
        // characters of it are quoted.
        if (text != QLatin1String("1"))
            return {Outcome::Refused, QStringLiteral("the server answered \"%1\"").arg(text.left(80))};
        // Filed again later, the same request stays one request at the server; so a failed mark may be retried.
        if (!AppConfig(dm).setResetRequested(true))
            throw TolipError(QStringLiteral("the request was filed, but requestReset cannot be written"));
        // The mark is committed only after the server has accepted the request.
        dm.CommitCon();
        return {Outcome::Filed, QString()};
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        obs.status(QStringLiteral("Error Request Reset Password: ") + message);
        return {Outcome::Error, message};
    }
}

ResetStatusResult CheckResetStatus(TDM& dm, const ServerSettings& server, const SchoolAccountSource& account,
                                   ProgressObserver& obs)
{
    using Outcome = ResetStatusResult::Outcome;
    obs.status(QStringLiteral("Init API"));
    obs.step(QStringLiteral("Cek Hasil Reset....."));
    Connection c;
    const TokenResult token = connectReporting(c, server, account, obs);
    if (!token.ok)
        return {Outcome::TokenFailed, token.message};
    obs.status(QStringLiteral("Request Get Reset Password"));
    HttpResponse answer;
    try {
        answer = c.client.get(server.APIUrl + QLatin1String(ResetPath));
        ApiAnswer::requireSuccessStatus(answer, QLatin1String(ResetPath));
    } catch (const std::exception& e) {
        const QString message = QString::fromUtf8(e.what());
        obs.status(QStringLiteral("Error Request Get Reset Password: ") + message);
        return {Outcome::Error, message};
    }

    // Parsing does not throw: a body that is not a JSON object yields an empty state, which ends
    // as Failed with the reason from unknownAnswer.
    const auto body =
        nlohmann::json::parse(answer.body.constData(), answer.body.constData() + answer.body.size(), nullptr, false);
    // A text or a number; ApiAnswer::text reads both.
    const QString state = body.is_object() ? ApiAnswer::text(body, "response_reset").trimmed() : QString();
    // Pending returns before AppConfig is touched, so the request stays marked as waiting.
    if (state == QLatin1String("0")) {
        obs.step(QStringLiteral("Reset password belum disetujui....."));
        return {Outcome::Pending, QString()};
    }

    // Starts as Failed, and only a written approval or a "2" changes that, so an unknown state or
    // a digest that cannot be written also clears the mark below.
    ResetStatusResult result{Outcome::Failed, QString()};
    QString panel = QStringLiteral("Reset password gagal, silahkan ulang kembali.....");
    if (state == QLatin1String("1")) {
        // An empty reason means the digest was written; otherwise the outcome stays Failed and
        // carries that reason.
        result.message = writeApprovedPassword(dm, body);
        if (result.message.isEmpty()) {
            result.outcome = Outcome::Approved;
            panel = QStringLiteral("Reset password berhasil.....");
        }
    } else if (state == QLatin1String("2")) {
        result.outcome = Outcome::Rejected;
        panel = QStringLiteral("Reset password ditolak.....");
    } else {
        result.message = unknownAnswer(body, state);
    }
    // Decided either way: the panel stops waiting for this request.
    AppConfig(dm).setResetRequested(false);
    AppConfig(dm).setHasReset(true);
    obs.step(panel);
    dm.CommitCon();
    return result;
}
