/*
 * Fetches what a new budget needs from the server in one authenticated session: the school's
 * student count, three school settings and the ceiling of one fund source. It stores the count and
 * the settings in the year file and reports progress through the observer. Both entry points first
 * build a Connection and get a token through connect. prepareFromServer stops at a failed token
 * before any request; otherwise it runs its three GET requests in order inside one try block and
 * commits afterwards. silpaAmountFromServer only reads the ceiling of source 33 and writes
 * nothing.
 */
#include "budget/ServerPreparation.h"

#include "core/ProgressObserver.h"
#include "db/AppConfig.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "server/ApiAnswer.h"
#include "server/DUMAApi.h"
#include "server/HttpClient.h"
#include "server/OAuthClient.h"

namespace {

// The client and token of one preparation, freed when it ends.
struct Connection
{
    HttpClient client;
    // Declared after client because members are constructed in declaration order, so the client
    // exists before oauth is built on it.
    OAuthClient oauth{client};
};

TokenResult connect(Connection& c, const ServerSettings& server, const SchoolAccountSource& account,
                    ProgressObserver& observer)
{
    TokenResult token;
    // When the session cannot be set up, no token is requested and the failure text is built here
    // instead.
    if (!SetupSessionAuth(c.client, c.oauth, server, account)) {
        token.message = QStringLiteral("the deployment settings cannot be read");
        token.failureText = QStringLiteral("Error Token Sync : ") + token.message;
    } else {
        token = obtainToken(c.oauth);
    }
    // Both failure paths are reported to the observer; callers only look at ok and message.
    if (!token.ok) {
        observer.status(token.failureText);
        observer.step(QStringLiteral("Ambil Token Gagal....."));
    }
    return token;
}

nlohmann::json getObject(Connection& c, const ServerSettings& server, const QString& path, bool& isNull)
{
    const HttpResponse answer = c.client.get(server.APIUrl + path);
    ApiAnswer::requireSuccessStatus(answer, path);
    const QString text = answer.text().trimmed();
    // An empty or null body gives an empty object and sets isNull, so callers skip the answer
    // instead of reading absent fields.
    isNull = text.isEmpty() || ApiAnswer::isNull(text);
    return isNull ? nlohmann::json::object() : ApiAnswer::object(answer.body, path);
}

// A ceiling answer: {"Jumlah": ..., "Volume": ...}, numbers or texts.
Money moneyOf(const nlohmann::json& o, const char* name)
{
    const QString text = ApiAnswer::text(o, name).trimmed();
    // A missing or blank field yields zero rather than parsing empty text.
    return text.isEmpty() ? Money() : Money::fromText(text);
}

} // namespace

ServerPreparation prepareFromServer(TDM& dm, const ServerSettings& server, const SchoolAccountSource& account,
                                    const QString& schoolId, int budgetYear, int source, bool forRevision,
                                    ProgressObserver& observer)
{
    ServerPreparation result;
    observer.status(QStringLiteral("Init API"));
    observer.status(QStringLiteral("Check Token API"));
    observer.step(QStringLiteral("Init Sync ....."));
    Connection c;
    const TokenResult token = connect(c, server, account, observer);
    // Returns before the try block, so nothing is written or committed.
    if (!token.ok) {
        result.outcome = ServerPreparation::Outcome::TokenFailed;
        result.error = token.message;
        return result;
    }
    try {
        observer.status(QStringLiteral("Get Sekolah"));
        observer.step(QStringLiteral("Get Sekolah ....."));
        bool isNull = false;
        const nlohmann::json school = getObject(c, server, QStringLiteral("/api/sekolah"), isNull);
        if (!isNull) {
            result.students = ApiAnswer::text(school, "jumlah_siswa").trimmed().toLongLong();
            Statement st(dm.Con1, QStringLiteral("update mst_sekolah set jumlah_siswa=?1 where sekolah_id=?2"));
            st.bind(1, result.students).bind(2, schoolId);
            st.execute();
        }

        observer.status(QStringLiteral("Get Sekolah Config"));
        observer.step(QStringLiteral("Get Config ....."));
        const nlohmann::json settings = getObject(c, server, QStringLiteral("/api/sekolah/config"), isNull);
        if (!isNull) {
            for (const char* name : {"allow_upsiswa", "allow_create_reguler", "allow_non_tunai_bank"}) {
                const QString value = ApiAnswer::text(settings, name);
                // A missing setting is stored as "0".
                dm.setConfig(QString::fromLatin1(name), value.isEmpty() ? QStringLiteral("0") : value);
            }
        }

        observer.status(QStringLiteral("Get Pagu"));
        observer.step(QStringLiteral("Get Pagu ....."));
        // Revision 100 is used only for a revision in years up to 2020; otherwise revisi_ke is 0.
        const QString revision = forRevision && budgetYear <= 2020 ? QStringLiteral("100") : QStringLiteral("0");
        const nlohmann::json ceiling =
            getObject(c, server, QStringLiteral("/api/anggaran/pagu?id_sumber_dana=%1&revisi_ke=%2").arg(source).arg(revision),
                      isNull);
        // A null ceiling answer resets students to 0 even when the school answer had set it, which
        // later marks source 1 from 2020 on as NotRegistered.
        if (isNull) {
            result.ceiling = Money();
            result.students = 0;
        } else {
            result.ceiling = moneyOf(ceiling, "Jumlah");
            // Example: {"Jumlah": "5000000", "Volume": "250"} gives 250 students. Volume replaces
            // the school's jumlah_siswa in the result but not the value already written to
            // mst_sekolah.
            result.students = ApiAnswer::text(ceiling, "Volume").trimmed().toLongLong();
        }
    } catch (const std::exception& e) {
        result.partial = true;
        result.error = QString::fromUtf8(e.what());
        observer.step(QStringLiteral("Gagal Aktivasi ....."));
    }
    // Runs after both success and failure, so a student count and settings written before an
    // exception are committed too.
    dm.CommitCon();
    observer.status(QString());
    // This is checked after a failure as well, using whatever student count was reached.
    if (source == 1 && result.students == 0 && budgetYear >= 2020)
        result.outcome = ServerPreparation::Outcome::NotRegistered;
    return result;
}

SilpaAmount silpaAmountFromServer(const ServerSettings& server, const SchoolAccountSource& account,
                                  ProgressObserver& observer)
{
    SilpaAmount result;
    observer.step(QStringLiteral("Ambil Jumlah Siswa ....."));
    Connection c;
    const TokenResult token = connect(c, server, account, observer);
    if (!token.ok) {
        result.error = token.message;
        return result;
    }
    // There is no try block here, so whatever the request throws reaches the caller, with tokenOk
    // already true.
    result.tokenOk = true;
    bool isNull = false;
    const nlohmann::json ceiling = getObject(c, server, QStringLiteral("/api/anggaran/pagu?id_sumber_dana=33"), isNull);
    // A null answer leaves amount at its default.
    if (!isNull)
        result.amount = moneyOf(ceiling, "Jumlah");
    return result;
}
