// The district office's decisions, taken with "tolip-devserver admin" while the server runs, as the program
// reads them back.
#include "DevserverHarness.h"
#include "core/AppPaths.h"
#include "PlanRows.h"
#include "core/Ids.h"

namespace {

// Helpers for tests that drive the admin command: a registration form, a complete budget
// submission, and a lookup of one budget's decision as the school's own list shows it.
class DevserverDecisions : public DevserverTest
{
protected:
    // Every field is fixed except the email, so two registrations for the same school and year
    // differ only by address.
    QList<std::pair<QString, QString>> registration(const QString& email) const
    {
        return {{QStringLiteral("npsn"), QLatin1String(SdNpsn)},
                {QStringLiteral("tahun"), QStringLiteral("2023")},
                {QStringLiteral("email"), email},
                {QStringLiteral("nama"), QStringLiteral("Bendahara")},
                {QStringLiteral("password"), schoolPassword()},
                {QStringLiteral("telepon"), QStringLiteral("0812")}};
    }

    // Sends the budget as the submission does: a session of type 2, the pages, the two single finals.
    void submit(const QString& school, const Json& budgetRow) const
    {
        // ASSERT in a void helper returns from the helper only, so the calling test goes on after
        // a failed step here unless it checks for failure itself.
        ASSERT_EQ(postForm(QStringLiteral("/api/sync/init"),
                           {{QStringLiteral("type_session"), QStringLiteral("2")},
                            {QStringLiteral("time_local"), QStringLiteral("20230301090000")},
                            {QStringLiteral("pengguna_id"), PlanRows::newId()},
                            {QStringLiteral("versi"), QStringLiteral("3.4.288")}},
                           school)
                      .status,
                  200);
        // The upload carries exactly one budget row and must answer the text 1.
        ASSERT_EQ(postJson(QStringLiteral("/api/anggaran"), Json::array({budgetRow}), school).text(),
                  QStringLiteral("1"));
        ASSERT_EQ(postEmpty(QStringLiteral("/api/sync/singlefinalrapbs"), school).text(), QStringLiteral("1"));
        ASSERT_EQ(postEmpty(QStringLiteral("/api/sync/singlefinalbku"), school).text(), QStringLiteral("1"));
    }

    // Reads the school's budgets from /api/anggaran/last and returns the row whose id matches.
    Json decision(const QString& school, const QString& id) const
    {
        for (const Json& b : parseJson(get(QStringLiteral("/api/anggaran/last"), school))) {
            // mid(1, 36) drops the id's first character and keeps the 36 characters of a GUID, and
            // the comparison is made in lower case against the listed id_anggaran.
            if (b.value("id_anggaran", "") == id.mid(1, 36).toLower().toStdString())
                return b;
        }
        // ADD_FAILURE marks the test failed but lets it go on, so the caller's checks run against
        // the null Json returned.
        ADD_FAILURE() << "budget not listed";
        return Json();
    }
};

TEST_F(DevserverDecisions, SecondRegistrationIsBlockedWhileTheSchoolHasAnActiveUser)
{
    const QString reg = registrationToken();
    // Returns the VarValue of the userAktif entry in the check answer, or an empty string when the
    // answer has none, so a missing entry fails the comparison instead of passing.
    const auto userAktif = [&](const QString& email) {
        for (const Json& e : parseJson(postForm(QStringLiteral("/api/users/check"), registration(email), reg)))
            if (e.value("VarName", "") == "userAktif")
                return QString::fromStdString(e.value("VarValue", ""));
        return QString();
    };
    // Before any registration the school has no active user, so check reports 0.
    EXPECT_EQ(userAktif(QStringLiteral("satu@example.invalid")), QStringLiteral("0"));
    // Registration answers a list of VarName/VarValue pairs; each value must read as a GUID, and
    // the names must come in exactly this order.
    const Json ids = parseJson(
        postForm(QStringLiteral("/api/users/register"), registration(QStringLiteral("satu@example.invalid")), reg));
    QStringList names;
    for (const Json& e : ids) {
        names << QString::fromStdString(e.value("VarName", ""));
        EXPECT_NO_THROW(GuidTextToId(QString::fromStdString(e.value("VarValue", ""))));
    }
    EXPECT_EQ(names, (QStringList{"pengguna_id", "instansi_pengguna_id", "userrole_id", "instansi_id", "sekolah_id",
                                  "updater_id"}));
    // With one active user, checking a second email reports 1, and registering it answers the text
    // null instead of ids.
    EXPECT_EQ(userAktif(QStringLiteral("dua@example.invalid")), QStringLiteral("1"));
    EXPECT_EQ(postForm(QStringLiteral("/api/users/register"), registration(QStringLiteral("dua@example.invalid")), reg)
                  .text(),
              QStringLiteral("null"));

    // Deactivating the first user through the admin command frees the school for the second
    // registration.
    ASSERT_EQ(admin({"user", "deactivate", "satu@example.invalid"}).status, 0);
    EXPECT_EQ(userAktif(QStringLiteral("dua@example.invalid")), QStringLiteral("0"));
    EXPECT_EQ(postForm(QStringLiteral("/api/users/register"), registration(QStringLiteral("dua@example.invalid")), reg)
                  .status,
              200);
    const AdminRun schools = admin({"schools"});
    QStringList accounts;
    // One account per year from 2019 through AppPaths::lastYear(), each the number 20301234
    // followed by the year; with a last year of 2021 the listing must hold "203012342019
    // 203012342020 203012342021 (password set".
    for (int year = 2019; year <= AppPaths::lastYear(); ++year)
        accounts << QStringLiteral("20301234%1").arg(year);
    EXPECT_TRUE(schools.out.contains(accounts.join(QLatin1Char(' ')) + QStringLiteral(" (password set")))
        << schools.out.toStdString();
    // The second user, registered after the deactivation, now shows as active.
    EXPECT_TRUE(schools.out.contains(QStringLiteral("dua@example.invalid (active)")));

    // Each entry is one field=value override: the part before '=' picks the registration field to
    // replace, e.g. tahun=2018 swaps 2023 for 2018.
    const QList<std::pair<const char*, QString>> refused = {{"unknown school", QStringLiteral("npsn=99999999")},
                                                            {"year the school lacks", QStringLiteral("tahun=2018")}};
    for (const auto& [name, change] : refused) {
        auto fields = registration(QStringLiteral("tiga@example.invalid"));
        for (auto& f : fields) {
            if (f.first == change.section(QLatin1Char('='), 0, 0))
                f.second = change.section(QLatin1Char('='), 1);
        }
        // Both are refused with 404: the school and the year must exist before a registration can
        // even be checked.
        EXPECT_EQ(postForm(QStringLiteral("/api/users/check"), fields, reg).status, 404) << name;
    }
}

TEST_F(DevserverDecisions, ApprovalAndRejectionReachTheStatusCheck)
{
    const QString school = registerSchool();
    Json reguler = PlanRows::budget(PlanRows::newId(), 1, SdSchoolId);
    Json daerah = PlanRows::budget(PlanRows::newId(), 3, SdSchoolId);
    // Both budgets carry a submission time, which the list gives back as "2023-03-01 09:00:00",
    // with a space in place of the T.
    for (Json* b : {&reguler, &daerah})
        (*b)["tanggal_pengajuan"] = "2023-03-01T09:00:00";
    // Each budget goes through its own session, pages and finals.
    submit(school, reguler);
    submit(school, daerah);
    const QString regulerId = QString::fromStdString(reguler["id_anggaran"].get<std::string>());
    const QString daerahId = QString::fromStdString(daerah["id_anggaran"].get<std::string>());
    // Until a decision is taken, the approval date is null.
    EXPECT_TRUE(decision(school, regulerId)["tanggal_pengesahan"].is_null());
    // The admin listing shows both budgets as submitted.
    EXPECT_EQ(admin({"budget", "list"}).out.count(QStringLiteral("submitted")), 2);

    // After one approval and one rejection the school sees is_approve 1 or 0, an approval date in
    // both cases, and a reason only on the rejection.
    ASSERT_EQ(admin({"budget", "approve", regulerId}).status, 0);
    ASSERT_EQ(admin({"budget", "reject", daerahId, "--reason", "Rincian honor belum sesuai"}).status, 0);
    const Json approved = decision(school, regulerId);
    EXPECT_EQ(approved.value("is_approve", -1), 1);
    EXPECT_TRUE(approved["tanggal_pengesahan"].is_string());
    EXPECT_TRUE(approved["alasan_penolakan"].is_null());
    EXPECT_EQ(approved.value("tanggal_pengajuan", ""), "2023-03-01 09:00:00");
    const Json rejected = decision(school, daerahId);
    EXPECT_EQ(rejected.value("is_approve", -1), 0);
    EXPECT_TRUE(rejected["tanggal_pengesahan"].is_string());
    EXPECT_EQ(rejected.value("alasan_penolakan", ""), "Rincian honor belum sesuai");
    // A budget that is already decided cannot be approved again: the admin command exits non-zero.
    EXPECT_NE(admin({"budget", "approve", regulerId}).status, 0) << "decided once";

    // The school corrects the rejected work paper and sends it again: it waits for a new decision.
    daerah["tanggal_pengajuan"] = "2023-03-08T10:00:00";
    // Submitting the same id again clears the earlier decision's date until a new decision is
    // taken, and approving it then sets is_approve to 1.
    submit(school, daerah);
    EXPECT_TRUE(decision(school, daerahId)["tanggal_pengesahan"].is_null());
    EXPECT_EQ(admin({"budget", "approve", daerahId}).status, 0);
    EXPECT_EQ(decision(school, daerahId).value("is_approve", -1), 1);
}

TEST_F(DevserverDecisions, PasswordResetRoundTrip)
{
    const QString school = registerSchool();
    // The user's id, looked up by email with the school's token; the answer is a bare JSON string.
    const QString user = QString::fromStdString(
        parseJson(get(QStringLiteral("/api/users/pengguna?email=bendahara@example.invalid"), school))
            .get<std::string>());
    // Files a reset form for the given id and email under the given token, with the id sent braced
    // as both pengguna_id and updater_id.
    const auto request = [&](const QString& token, const QString& id, const QString& email) {
        return postForm(QStringLiteral("/api/users/reset"),
                        {{QStringLiteral("pengguna_id"), PlanRows::braced(id)},
                         {QStringLiteral("updater_id"), PlanRows::braced(id)},
                         {QStringLiteral("nama"), QStringLiteral("Bendahara")},
                         {QStringLiteral("email"), email},
                         {QStringLiteral("create_date"), QStringLiteral("20230102080000")},
                         {QStringLiteral("last_update"), QStringLiteral("20230102080000")}},
                        token);
    };
    const auto state = [&] { return parseJson(get(QStringLiteral("/api/users/reset"), school)); };
    // The state endpoint answers the text null while no request has been filed.
    EXPECT_EQ(get(QStringLiteral("/api/users/reset"), school).text(), QStringLiteral("null")) << "nothing filed yet";
    // An id that is not a user's, or an email that is not the user's, is refused with 404.
    EXPECT_EQ(request(school, PlanRows::newId(), QStringLiteral("bendahara@example.invalid")).status, 404);
    EXPECT_EQ(request(school, user, QStringLiteral("other@example.invalid")).status, 404);
    // Nobody is logged in when a password is forgotten: the service account may file it too.
    const QString service = token(settings().serviceUser, settings().servicePassword);
    ASSERT_EQ(request(service, user, QStringLiteral("bendahara@example.invalid")).text(), QStringLiteral("1"));
    // The same request filed again under the school's token also answers 1, and the state shows
    // response_reset 0 while it is undecided.
    EXPECT_EQ(request(school, user, QStringLiteral("bendahara@example.invalid")).text(), QStringLiteral("1"));
    EXPECT_EQ(state(), Json::parse(R"({"response_reset":"0"})"));

    const AdminRun list = admin({"reset", "list"});
    ASSERT_EQ(list.out.count(QStringLiteral("pending")), 1) << "the same request filed twice is one request";
    // The request id is the first tab-separated field of the listing's first line.
    const QString id = list.out.section(QLatin1Char('\t'), 0, 0);
    // --password-stdin takes the new password from the text given as standard input; the state
    // then holds response_reset 1, the user's id and the MD5 hex of that password.
    ASSERT_EQ(admin({"reset", "approve", id, "--password-stdin"}, "Sandi-Baru-2023\n").status, 0);
    const Json approved = state();
    EXPECT_EQ(approved.value("response_reset", ""), "1");
    EXPECT_EQ(approved.value("pengguna_id", ""), user.toStdString());
    EXPECT_EQ(approved.value("password", ""), Md5Hex(QStringLiteral("Sandi-Baru-2023")).toStdString());

    ASSERT_EQ(request(school, user, QStringLiteral("bendahara@example.invalid")).text(), QStringLiteral("1"));
    // A fresh request appears as the listing's second line, whose first field is taken as its id.
    const QString second =
        admin({"reset", "list"}).out.split(QLatin1Char('\n')).value(1).section(QLatin1Char('\t'), 0, 0);
    // A rejection leaves the state with response_reset 2 and nothing else.
    ASSERT_EQ(admin({"reset", "reject", second}).status, 0);
    EXPECT_EQ(state(), Json::parse(R"({"response_reset":"2"})"));
    // Without --password-stdin the office gets a new password to hand on.
    ASSERT_EQ(request(school, user, QStringLiteral("bendahara@example.invalid")).text(), QStringLiteral("1"));
    // The request just filed is addressed by the rejected one's id plus one, e.g. 3 after 2.
    const AdminRun made = admin({"reset", "approve", QString::number(second.toInt() + 1)});
    EXPECT_TRUE(made.out.contains(QStringLiteral("new password: "))) << made.err.toStdString();
    // The password is whatever follows the "new password: " marker, trimmed of the line end, and
    // the state must hold its MD5 hex.
    const QString password = made.out.section(QStringLiteral("new password: "), 1).trimmed();
    EXPECT_EQ(state().value("password", ""), Md5Hex(password).toStdString());
}

TEST_F(DevserverDecisions, DeletionRequestRoundTrip)
{
    const QString school = registerSchool();
    const QString budget = PlanRows::newId();
    // A budget is stored and months 81 through 88 are activated for it, eight in all, so max
    // reports 8.
    ASSERT_EQ(postJson(QStringLiteral("/api/anggaran"), Json::array({PlanRows::budget(budget, 1, SdSchoolId)}), school)
                  .text(),
              QStringLiteral("1"));
    Json months = Json::array();
    for (int m = 81; m <= 88; ++m)
        months.push_back(PlanRows::activation(budget, m, 1000000));
    ASSERT_EQ(postJson(QStringLiteral("/api/bku/aktivasi"), months, school).text(), QStringLiteral("1"));
    const QString held = QStringLiteral("/api/bku/max?id_anggaran=") + budget;
    ASSERT_EQ(get(held, school).text(), QStringLiteral("8"));

    struct Case
    {
        const char* name;
        // The first element is the admin subcommand; the rest are its options.
        QStringList decide; // admin arguments after the request id; empty: left undecided
        int statusCode;
        const char* message;
        const char* monthsHeld;
    };
    // status_code per outcome: 0 undecided, -1 no deletion, 2 rejected, 1 approved. Only approval
    // removes months 87 and 88, taking the held count from 8 to 6, so it comes last.
    const Case cases[] = {
        {"undecided", {}, 0, "", "8"},
        {"no deletion",
         {"decide", "--status", "-1", "--message", "Tidak perlu dihapus"},
         -1,
         "Tidak perlu dihapus",
         "8"},
        {"rejected", {"reject", "--message", "Alasan kurang jelas"}, 2, "Alasan kurang jelas", "8"},
        {"approved", {"decide", "--status", "1"}, 1, "", "6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new approval id per case keeps one case's decision from carrying into the next.
        const QString approval = PlanRows::newId();
        const Json request{{"approval_id", approval.toStdString()},
                           {"id_sumber_dana", 1},
                           {"bulan_hapus", Json::array({87, 88})},
                           {"alasan_hapus", "Salah input bulan Juli"}};
        ASSERT_EQ(postJson(QStringLiteral("/api/bku/requestdelete"), request, school).text(), QStringLiteral("1"));
        EXPECT_EQ(postJson(QStringLiteral("/api/bku/requestdelete"), request, school).text(), QStringLiteral("1"))
            << "sent twice, filed once";
        if (!c.decide.isEmpty()) {
            // The admin arguments are the subcommand, then the approval id, then its options, e.g.
            // deletion decide <id> --status 1.
            const AdminRun run = admin(QStringList{"deletion", c.decide[0], approval} + c.decide.mid(1));
            ASSERT_EQ(run.status, 0) << run.err.toStdString();
        }
        const Json status = parseJson(get(QStringLiteral("/api/bku/requestdelete?approval_id=") + approval, school));
        EXPECT_EQ(status.value("status_code", 99), c.statusCode);
        // An empty message in the case means the message is not checked.
        if (*c.message) {
            EXPECT_EQ(status.value("message", ""), c.message);
        }
        // The held count shows whether the decision really removed the months.
        EXPECT_EQ(get(held, school).text(), QLatin1String(c.monthsHeld));
    }
    // Asking for an approval id that was never filed gives 404.
    EXPECT_EQ(get(QStringLiteral("/api/bku/requestdelete?approval_id=") + PlanRows::newId(), school).status, 404);

    // Each body gets its own fresh approval id, so a refusal cannot come from a repeated id, and
    // each must give 400.
    const auto refused = [&](const char* name, Json body) {
        body.emplace("approval_id", PlanRows::newId().toStdString());
        EXPECT_EQ(postJson(QStringLiteral("/api/bku/requestdelete"), body, school).status, 400) << name;
    };
    refused("no months", Json{{"id_sumber_dana", 1}, {"bulan_hapus", Json::array()}, {"alasan_hapus", "x"}});
    refused("month 93", Json{{"id_sumber_dana", 1}, {"bulan_hapus", Json::array({93})}, {"alasan_hapus", "x"}});
    // A reason made only of spaces is refused like a missing one.
    refused("no reason", Json{{"id_sumber_dana", 1}, {"bulan_hapus", Json::array({90})}, {"alasan_hapus", " "}});
    // The source must be a JSON number; the same value as text is refused.
    refused("source as text", Json{{"id_sumber_dana", "1"}, {"bulan_hapus", Json::array({90})}, {"alasan_hapus", "x"}});
    // A key the request does not define is refused too.
    refused("extra key",
            Json{{"id_sumber_dana", 1}, {"bulan_hapus", Json::array({90})}, {"alasan_hapus", "x"}, {"npsn", SdNpsn}});
    // decide fails both on an unknown request and on a status outside those the cases use, here 7.
    EXPECT_NE(admin({"deletion", "decide", PlanRows::newId(), "--status", "1"}).status, 0) << "unknown request";
    EXPECT_NE(admin({"deletion", "decide", PlanRows::newId(), "--status", "7"}).status, 0);
}

} // namespace
