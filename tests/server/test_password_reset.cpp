// Forgotten-password requests of the login panel against tolip-devserver, with the office's decisions taken
// by "tolip-devserver admin".
#include "SchoolFixture.h"
#include "core/Ids.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "server/PasswordReset.h"
#include "core/ProgressObserver.h"
#include "db/AppConfig.h"
#include "test_http_devserver.h"

#include <QUuid>
#include <functional>

namespace {

using RequestOutcome = ResetRequestResult::Outcome;
using StatusOutcome = ResetStatusResult::Outcome;

// Collects every observer callback in call order, with a "status: " or "panel: " prefix, so one
// list holds both channels and a test can compare the whole sequence at once.
class PanelRecorder : public ProgressObserver
{
public:
    void status(const QString& text) override { texts << QStringLiteral("status: ") + text; }
    void step(const QString& text) override { texts << QStringLiteral("panel: ") + text; }
    QStringList texts;
};

// The texts of a filing that reaches the server, in order; the failure cases below reuse it as a
// prefix and add their error line after it.
const QStringList RequestSteps{"status: Init API", "panel: Cek Pengguna.....", "panel: Pengajuan lupa password.....",
                               "status: Request Reset Password"};

// A status check always shows the same three texts and differs only in its last panel text, which
// names the decision; with an empty argument the last entry is just "panel: ", so callers then
// compare only the first three.
QStringList statusSteps(const QString& lastPanel)
{
    return {"status: Init API", "panel: Cek Hasil Reset.....", "status: Request Get Reset Password",
            QStringLiteral("panel: ") + lastPanel};
}

class PasswordResetTest : public ServerTest
{
protected:
    // The server must know the user before anything runs against it. The school account password
    // is stored in the year file's config after the connection is open, because account() reads it
    // from there.
    void SetUp() override
    {
        ServerTest::SetUp();
        ASSERT_TRUE(serverKnowsTheUser());
        const QString path = scratch(QStringLiteral("year")) + QStringLiteral("DUMAClient2022.db");
        makeSchoolFile(path, m_school);
        m_dm.errorLogFolder = home();
        m_dm.openCon1(path);
        ASSERT_TRUE(m_dm.setConfig(ConfigKey::SchoolAccountPassword, SchoolPassword));
    }

    // The fixture's user, whose id the year file made, exists at the server once per server.
    bool serverKnowsTheUser() const
    {
        // A function-local static runs the admin command once per process, so every later fixture
        // reuses the first exit status; a nonzero status therefore fails every SetUp that follows.
        // The password goes in on stdin, ended by a newline.
        static const int status =
            server().adminWithInput({"user", "add", "--npsn", m_school.npsn, "--email", m_school.email, "--name",
                                     "Bendahara", "--id", IdToGuidText(m_school.penggunaId), "--password-stdin"},
                                    SchoolPassword.toUtf8() + '\n');
        return status == 0;
    }

    // Rebuilt on every call, so config changes made by a test are seen by the next request or
    // check.
    SchoolAccountSource account() { return configuredSchoolAccount(m_dm, m_school.yearText); }

    ResetRequestResult request(PanelRecorder& obs, const QString& email = QString())
    {
        // An empty argument means the fixture's own e-mail, so no test can send an empty e-mail
        // through this helper.
        return RequestPasswordReset(m_dm, settings(), account(), email.isEmpty() ? m_school.email : email, obs);
    }

    // The server's requests of the fixture's user in that state ("pending", "approved", "rejected").
    QStringList serverRequests(const QString& state) const
    {
        // The list output has one request per line with tab-separated fields: field 0 is the
        // request id, field 2 the e-mail and field 4 the state.
        QString list;
        server().admin({"reset", "list"}, &list);
        QStringList ids;
        for (const QString& line : list.split(QLatin1Char('\n'))) {
            const QStringList f = line.split(QLatin1Char('\t'));
            // Lines with five or fewer fields, such as an empty trailing line, are skipped before
            // any index is read.
            if (f.size() > 4 && f[2] == m_school.email && f[4] == state)
                ids << f[0];
        }
        return ids;
    }

    QString local(const QString& sql)
    {
        // The query's single parameter is always the fixture user's id; when no row matches, "(no
        // row)" is returned, which differs from any digest or flag.
        Statement st(m_dm.Con1, sql);
        st.bind(1, m_school.penggunaId);
        return st.step() ? st.text(0) : QStringLiteral("(no row)");
    }
    QString localPassword() { return local(QStringLiteral("select password from pengguna where pengguna_id = ?")); }
    QString linkDeleted()
    {
        return local(QStringLiteral("select soft_delete from instansi_pengguna where pengguna_id = ?"));
    }
    // Joins the two marks with '/'; an unset mark shows as empty, so "1/" means requestReset is
    // "1" and hasReset was never written.
    QString marks() { return m_dm.getConfig("requestReset") + QLatin1Char('/') + m_dm.getConfig("hasReset"); }

    SchoolFixture m_school;
    TDM m_dm;
};

// The stamp is always fourteen digits: a date alone gets 000000 as its time, fractional seconds
// are dropped, a 'T' separator is accepted, and an empty value becomes 19010101000000.
TEST(PasswordResetStamp, StoredDateTimesBecomeTheServersStamp)
{
    const QList<std::pair<QString, QString>> cases = {
        {"2022-01-05 10:07:09", "20220105100709"},
        {"2022-01-05", "20220105000000"},
        {"2022-12-31 23:59:59.123", "20221231235959"},
        {"2022-01-05T10:07:09", "20220105100709"},
        {"", "19010101000000"},
    };
    for (const auto& [stored, stamp] : cases)
        EXPECT_EQ(resetRequestStamp(stored), stamp) << stored.toStdString();
}

TEST_F(PasswordResetTest, RequestIsFiledOnceAndMarkedInTheYearFile)
{
    const SchoolAccountSource a = account();
    EXPECT_EQ(a.configuredNpsn, QStringLiteral("20301234"));
    EXPECT_EQ(a.activeYear, QStringLiteral("2022"));
    EXPECT_EQ(a.configuredPassword, SchoolPassword);
    EXPECT_TRUE(a.sessionUser.isEmpty());
    // A creation date without its time still gives the server a full stamp, which it checks.
    m_dm.Con1.exec(QStringLiteral("update pengguna set create_date = '2022-01-05'"));

    // Filing twice, both attempts report Filed and show the same texts, yet the server ends up
    // with one pending request.
    for (int i = 0; i < 2; ++i) {
        PanelRecorder obs;
        const ResetRequestResult r = request(obs);
        EXPECT_EQ(r.outcome, RequestOutcome::Filed) << r.message.toStdString();
        EXPECT_EQ(obs.texts, RequestSteps);
    }
    EXPECT_EQ(m_dm.getConfig("requestReset"), QStringLiteral("1"));
    EXPECT_EQ(serverRequests(QStringLiteral("pending")).size(), 1) << "the same request filed twice is one request";
}

TEST_F(PasswordResetTest, RequestNotFiledLeavesTheYearFileAlone)
{
    // One way for a request to fail before the server files it: what to arrange, which e-mail to
    // send and what the panel must show.
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        QString email;
        RequestOutcome outcome;
        QStringList texts; // the last one only as a prefix
    };
    const QString error = QStringLiteral("status: Error Request Reset Password: ");
    const QList<Case> cases = {
        {"answer other than 1", [] { devServer().setFault("/api/users/reset", 200, "0"); }, QString(),
         RequestOutcome::Refused, RequestSteps},
        {"error page", [] { devServer().setFault("/api/users/reset", 500, R"({"Message":"Sedang gangguan"})"); },
         QString(), RequestOutcome::Error, RequestSteps + QStringList{error + "/api/users/reset answered HTTP 500"}},
        {"dropped connection", [] { devServer().setDrop("/api/users/reset"); }, QString(), RequestOutcome::Error,
         RequestSteps + QStringList{error}},
        {"e-mail of nobody in the year file",
         [] {},
         QStringLiteral("lain@sekolah.sch.id"),
         RequestOutcome::Error,
         {"status: Init API", "panel: Cek Pengguna.....", error + "no user has the e-mail lain@sekolah.sch.id"}},
    };
    // Faults are cleared first so a case never sees the previous case's fault. The e-mail case
    // needs no fault: it fails locally after "Cek Pengguna", so its list has three entries.
    for (const Case& c : cases) {
        server().clearFaults();
        c.arrange();
        PanelRecorder obs;
        const ResetRequestResult r = request(obs, c.email);
        EXPECT_EQ(r.outcome, c.outcome) << c.name;
        EXPECT_FALSE(r.message.isEmpty()) << c.name;
        // The size is asserted first so that mid() and last() below work on matching lists; all
        // texts but the last must be equal, and the last only has to start with the expected text,
        // because error details follow it.
        ASSERT_EQ(obs.texts.size(), c.texts.size()) << c.name << ": " << obs.texts.join(" | ").toStdString();
        EXPECT_EQ(obs.texts.mid(0, c.texts.size() - 1), c.texts.mid(0, c.texts.size() - 1)) << c.name;
        EXPECT_TRUE(obs.texts.last().startsWith(c.texts.last())) << c.name << ": " << obs.texts.last().toStdString();
        // None of these failures writes requestReset, so it stays unset.
        EXPECT_EQ(m_dm.getConfig("requestReset"), QString()) << c.name;
    }
}

TEST_F(PasswordResetTest, TokenFailureOfEitherOperationWritesNothing)
{
    // The mark is preset to "1" so the final check shows that a token failure neither clears it
    // nor writes hasReset.
    m_dm.setConfig("requestReset", "1");
    SchoolAccountSource wrong = account();
    wrong.configuredPassword = QStringLiteral("Salah-Sandi-9");
    // Generic over both result types. A token failure always gives four texts: the start, the
    // operation's first panel, the token error carrying the result's message, then "Ambil Token
    // Gagal". The wrong password must not appear in any of them.
    const auto check = [&](const char* name, const QString& firstPanel, auto outcome, auto expected,
                           const PanelRecorder& obs) {
        EXPECT_EQ(outcome.outcome, expected) << name;
        ASSERT_EQ(obs.texts.size(), 4) << name;
        EXPECT_EQ(obs.texts[0], QStringLiteral("status: Init API")) << name;
        EXPECT_EQ(obs.texts[1], QStringLiteral("panel: ") + firstPanel) << name;
        EXPECT_EQ(obs.texts[2], QStringLiteral("status: Error Token Sync : ") + outcome.message) << name;
        EXPECT_EQ(obs.texts[3], QStringLiteral("panel: Ambil Token Gagal.....")) << name;
        EXPECT_FALSE(outcome.message.isEmpty()) << name;
        EXPECT_FALSE(obs.texts.join(' ').contains(wrong.configuredPassword)) << name;
    };
    PanelRecorder filing;
    check("request", QStringLiteral("Cek Pengguna....."),
          RequestPasswordReset(m_dm, settings(), wrong, m_school.email, filing), RequestOutcome::TokenFailed, filing);
    PanelRecorder asking;
    check("status", QStringLiteral("Cek Hasil Reset....."), CheckResetStatus(m_dm, settings(), wrong, asking),
          StatusOutcome::TokenFailed, asking);
    EXPECT_EQ(marks(), QStringLiteral("1/"));
    // The local password is still the MD5 digest of the fixture's original password.
    EXPECT_EQ(localPassword(), Md5Hex(m_school.password));
}

TEST_F(PasswordResetTest, DecisionsOfTheOfficeReachTheYearFile)
{
    struct Case
    {
        // Pending comes first: filing again then adds no second pending request, so the approve
        // case finds exactly one, and after each decision the next case files a new one.
        const char* decision; // admin reset subcommand; nullptr leaves the request pending
        StatusOutcome outcome;
        QString panel;
        QString password; // the local digest afterwards; empty: unchanged
        QString linkDeleted;
        QString marks;
    };
    const QString newPassword = QStringLiteral("Sandi-Baru-2023");
    const QList<Case> cases = {
        {nullptr, StatusOutcome::Pending, "Reset password belum disetujui.....", QString(), "1", "1/0"},
        {"approve", StatusOutcome::Approved, "Reset password berhasil.....", Md5Hex(newPassword), "0", "0/1"},
        {"reject", StatusOutcome::Rejected, "Reset password ditolak.....", QString(), "1", "0/1"},
    };
    for (const Case& c : cases) {
        const char* name = c.decision ? c.decision : "pending";
        PanelRecorder filing;
        ASSERT_EQ(request(filing).outcome, RequestOutcome::Filed) << name;
        const QStringList pending = serverRequests(QStringLiteral("pending"));
        ASSERT_EQ(pending.size(), 1) << name;
        if (c.decision) {
            QStringList args{"reset", QLatin1String(c.decision), pending.first()};
            if (qstrcmp(c.decision, "approve") == 0)
                args << QStringLiteral("--password-stdin");
            // The new password is always passed on stdin, but only approve is given
            // --password-stdin.
            ASSERT_EQ(server().adminWithInput(args, newPassword.toUtf8() + '\n'), 0) << name;
        }
        // Both values are reset before every check so the expectations show what the check itself
        // wrote. Pending leaves "1/0" and the link deleted; approve writes the new digest,
        // restores the link and gives "0/1"; reject gives "0/1" but keeps the link deleted.
        m_dm.setConfig("hasReset", "0");
        m_dm.Con1.exec(QStringLiteral("update instansi_pengguna set soft_delete = 1"));
        const QString before = localPassword();

        PanelRecorder obs;
        const ResetStatusResult r = CheckResetStatus(m_dm, settings(), account(), obs);
        EXPECT_EQ(r.outcome, c.outcome) << name << ": " << r.message.toStdString();
        EXPECT_EQ(obs.texts, statusSteps(c.panel)) << name;
        EXPECT_EQ(localPassword(), c.password.isEmpty() ? before : c.password) << name;
        EXPECT_EQ(linkDeleted(), c.linkDeleted) << name;
        EXPECT_EQ(marks(), c.marks) << name;
        // The new digest must not appear in any panel or status text.
        EXPECT_FALSE(obs.texts.join(' ').contains(Md5Hex(newPassword))) << name;
    }
}

TEST_F(PasswordResetTest, AnswersOtherThanADecisionOfTheOfficeFailWithoutAPassword)
{
    // The fixture user's id as a GUID without braces, which the approval must carry to be
    // accepted; stranger is a fresh random id that the year file lacks, and id.left(30) is a
    // truncated form of the real id.
    const QString id = IdToGuid(m_school.penggunaId).toString(QUuid::WithoutBraces);
    const QString digest = Md5Hex(QStringLiteral("Dari-Server-7"));
    const QString stranger = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString failed = QStringLiteral("Reset password gagal, silahkan ulang kembali.....");
    struct Case
    {
        const char* name;
        QString body;
        StatusOutcome outcome;
        QString panel;
        bool passwordWritten;
    };
    // Only a state of 1 or 2, given as text or as a number, counts as a decision; an approval also
    // needs the known id and a digest. Every other answer is Failed and writes no password.
    const QList<Case> cases = {
        {"null", "null", StatusOutcome::Failed, failed, false},
        {"not JSON", "<html>Bad Gateway</html>", StatusOutcome::Failed, failed, false},
        {"array", "[]", StatusOutcome::Failed, failed, false},
        {"missing state", "{}", StatusOutcome::Failed, failed, false},
        {"unknown state", R"({"response_reset":"7"})", StatusOutcome::Failed, failed, false},
        {"rejection as a number", R"({"response_reset":2})", StatusOutcome::Rejected, "Reset password ditolak.....",
         false},
        {"approval of a user this file lacks",
         QStringLiteral(R"({"response_reset":"1","pengguna_id":"%1","password":"%2"})").arg(stranger, digest),
         StatusOutcome::Failed, failed, false},
        {"approval without a digest",
         QStringLiteral(R"({"response_reset":"1","pengguna_id":"%1","password":""})").arg(id), StatusOutcome::Failed,
         failed, false},
        {"approval with a malformed id",
         QStringLiteral(R"({"response_reset":"1","pengguna_id":"%1","password":"%2"})").arg(id.left(30), digest),
         StatusOutcome::Failed, failed, false},
        {"approval as a number",
         QStringLiteral(R"({"response_reset":1,"pengguna_id":"%1","password":"%2"})").arg(id, digest),
         StatusOutcome::Approved, "Reset password berhasil.....", true},
    };
    for (const Case& c : cases) {
        // Each case answers the reset endpoint with its own fixed body, so only the client's
        // reading of that body is tested.
        server().setFault("/api/users/reset", 200, c.body);
        m_dm.setConfig("requestReset", "1");
        m_dm.setConfig("hasReset", "0");
        const QString before = localPassword();
        PanelRecorder obs;
        const ResetStatusResult r = CheckResetStatus(m_dm, settings(), account(), obs);
        EXPECT_EQ(r.outcome, c.outcome) << c.name << ": " << r.message.toStdString();
        EXPECT_EQ(obs.texts, statusSteps(c.panel)) << c.name;
        EXPECT_EQ(localPassword(), c.passwordWritten ? digest : before) << c.name;
        // Every answer that arrives, even one that fails, clears requestReset and sets hasReset,
        // giving "0/1".
        EXPECT_EQ(marks(), QStringLiteral("0/1")) << c.name;
        // The digest from the server must never show up in the returned message.
        EXPECT_FALSE(r.message.contains(digest)) << c.name;
    }
}

// When no answer arrives, the check ends in Error with four texts, the last being the error status
// followed by the message; both marks and the password stay as they were.
TEST_F(PasswordResetTest, StatusRequestThatGetsNoAnswerWritesNothing)
{
    const QList<std::pair<const char*, std::function<void()>>> cases = {
        {"dropped connection", [] { devServer().setDrop("/api/users/reset"); }},
        {"error page", [] { devServer().setFault("/api/users/reset", 503, R"({"Message":"Pemeliharaan"})"); }},
    };
    for (const auto& [name, arrange] : cases) {
        server().clearFaults();
        arrange();
        m_dm.setConfig("requestReset", "1");
        PanelRecorder obs;
        const ResetStatusResult r = CheckResetStatus(m_dm, settings(), account(), obs);
        EXPECT_EQ(r.outcome, StatusOutcome::Error) << name;
        ASSERT_EQ(obs.texts.size(), 4) << name;
        EXPECT_EQ(obs.texts.mid(0, 3), statusSteps(QString()).mid(0, 3)) << name;
        EXPECT_EQ(obs.texts[3], QStringLiteral("status: Error Request Get Reset Password: ") + r.message) << name;
        EXPECT_FALSE(r.message.isEmpty()) << name;
        EXPECT_EQ(marks(), QStringLiteral("1/")) << name;
        EXPECT_EQ(localPassword(), Md5Hex(m_school.password)) << name;
    }
}

} // namespace
