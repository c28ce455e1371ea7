// The program release the server announces, and users the office adds with an identifier a year file made.
#include "DevStore.h"
#include "DevserverHarness.h"
#include "PlanRows.h"
#include "core/Ids.h"
#include "db/Statement.h"

#include <QUuid>

namespace {

// Row-identifier form of the user's id; IdToGuidText and IdToGuid turn it into the GUID text the
// admin command takes and the unbraced form the server stores, and passed as it is, it is refused.
const QString LocalUser = QStringLiteral("PenggunaAAAAAAAAAAAAAA");
const QString Email = QStringLiteral("bendahara@sekolah.sch.id");
// The trailing newline is what reading from standard input ends on; the account then logs in with
// the text before it, and its stored hash is the hash of that text, so the newline is not part of
// the password.
const QByteArray Password = "Sandi-Sekolah-1\n";

// Adds to the common harness the argument list of the admin "user add" command and a fetch of the
// announced release.
class DevserverAdditions : public DevserverTest
{
protected:
    // Builds the full "user add" command with every option it needs; the password is never an
    // argument and comes only from standard input through "--password-stdin", the last element,
    // which the refusal test cuts off with mid(0, 10).
    QStringList addUser(const QString& npsn, const QString& email, const QString& id) const
    {
        return {"user", "add", "--npsn", npsn, "--email", email, "--name", "Bendahara", "--id", id, "--password-stdin"};
    }
    // Fetches the release without a token, so the endpoint has to answer any caller.
    Json release() const { return parseJson(get(QStringLiteral("/api/utils/tolip"))); }
};

TEST_F(DevserverAdditions, ReleaseIsAnnouncedWithoutATokenAsTheOfficeSetsIt)
{
    // With no release set, the answer carries only the version the server was built with.
    const Json ownVersion{{"version", TOLIP_VERSION_TEXT}};
    EXPECT_EQ(release(), ownVersion) << "no release set: the server's own build";
    EXPECT_TRUE(admin({"release", "show"}).out.contains(QStringLiteral("no release set")));

    // Each option lands in the announced JSON and in "release show", one field per line with a tab
    // between name and value.
    ASSERT_EQ(admin({"release", "set", "3.4.290", "--url", "https://example.invalid/tolip-3.4.290.exe", "--notes",
                     "Perbaikan laporan BKU"})
                  .status,
              0);
    // The dumped text is compared whole, so key order counts, and so does the absence of any key
    // not set.
    EXPECT_EQ(release().dump(), R"({"version":"3.4.290","url":"https://example.invalid/tolip-3.4.290.exe",)"
                                R"("notes":"Perbaikan laporan BKU"})");
    EXPECT_EQ(admin({"release", "show"}).out, QStringLiteral("version\t3.4.290\n"
                                                             "url\thttps://example.invalid/tolip-3.4.290.exe\n"
                                                             "notes\tPerbaikan laporan BKU\n"));
    // A new release does not inherit the address and notes of the one before.
    ASSERT_EQ(admin({"release", "set", "3.5"}).status, 0);
    // Only the version is given here, so url and notes must be gone, not carried over.
    EXPECT_EQ(release().dump(), R"({"version":"3.5"})");

    // Each refusal must end with a non-zero status and a message on standard error; the loop below
    // checks both.
    const QList<std::pair<const char*, QStringList>> refused = {
        {"version that is no number", {"release", "set", "3.x"}},
        {"version with a letter suffix", {"release", "set", "3.6-beta"}},
        {"address that is no web address", {"release", "set", "3.6", "--url", "file:///etc/passwd"}},
        {"no version", {"release", "set"}},
        {"no subcommand", {"release"}},
    };
    for (const auto& [name, args] : refused) {
        const AdminRun run = admin(args);
        EXPECT_NE(run.status, 0) << name;
        EXPECT_FALSE(run.err.isEmpty()) << name;
    }
    // A refused "set" leaves the last good release, 3.5, in place.
    EXPECT_EQ(release().dump(), R"({"version":"3.5"})") << "refused commands change nothing";
    // An unknown query parameter is refused with 400 rather than ignored.
    EXPECT_EQ(get(QStringLiteral("/api/utils/tolip?versi=1")).status, 400);

    // Clearing goes back to the build's own version, as at the start.
    ASSERT_EQ(admin({"release", "clear"}).status, 0);
    EXPECT_EQ(release(), ownVersion);
}

// "203012342022" is the NPSN followed by a year; the accounts of the year files open only once a
// user is added.
TEST_F(DevserverAdditions, UserAddKeepsTheYearFilesIdAndOpensTheSchoolAccounts)
{
    // No token before the user is added: the school's account does not yet take this password.
    EXPECT_TRUE(token(QStringLiteral("203012342022"), QStringLiteral("Sandi-Sekolah-1")).isEmpty());
    // The program sends braced upper-case GUID text; the server keeps its own form.
    const AdminRun added = admin(addUser(QLatin1String(SdNpsn), Email, IdToGuidText(LocalUser)), Password);
    // The command's error text is printed when it fails, to show why.
    ASSERT_EQ(added.status, 0) << added.err.toStdString();
    const QString id = IdToGuid(LocalUser).toString(QUuid::WithoutBraces);

    // Every year of the school opens, not only one; each year's token finds the user by e-mail and
    // gets back the id in unbraced stored form, in quotes.
    for (const char* year : {"2021", "2023"}) {
        const QString school = token(QLatin1String(SdNpsn) + QLatin1String(year), QStringLiteral("Sandi-Sekolah-1"));
        ASSERT_FALSE(school.isEmpty()) << year;
        EXPECT_EQ(get(QStringLiteral("/api/users/pengguna?email=") + Email, school).text(),
                  QLatin1Char('"') + id + QLatin1Char('"'));
    }
    {
        // The store is opened in its own scope so that its database handle is released before the
        // server is used again.
        DevStore store(dataDir());
        Statement st(store.db(), QStringLiteral("select password, instansi_pengguna_id, userrole_id, is_aktif, nama "
                                                "from pengguna where pengguna_id = ?"));
        st.bind(1, id);
        ASSERT_TRUE(st.step());
        // The password column holds the MD5 hex of the password without its newline.
        EXPECT_EQ(st.text(0), Md5Hex(QStringLiteral("Sandi-Sekolah-1")));
        // The agency and role columns each hold GUID text, and the two differ.
        EXPECT_FALSE(GuidTextToId(st.text(1)).isEmpty());
        EXPECT_FALSE(GuidTextToId(st.text(2)).isEmpty());
        EXPECT_NE(st.text(1), st.text(2));
        // The new user is active at once.
        EXPECT_EQ(st.integer(3), 1);
        EXPECT_EQ(st.text(4), QStringLiteral("Bendahara"));
    }

    // The user can now ask for a new password, as the login panel does.
    const QString school = token(QStringLiteral("203012342022"), QStringLiteral("Sandi-Sekolah-1"));
    // The reset request sends the GUID text form of the id as both user and updater, as the login
    // panel sends it.
    const HttpReply filed = postForm(QStringLiteral("/api/users/reset"),
                                     {{QStringLiteral("pengguna_id"), IdToGuidText(LocalUser)},
                                      {QStringLiteral("updater_id"), IdToGuidText(LocalUser)},
                                      {QStringLiteral("nama"), QStringLiteral("Bendahara")},
                                      {QStringLiteral("email"), Email},
                                      {QStringLiteral("create_date"), QStringLiteral("20220105100000")},
                                      {QStringLiteral("last_update"), QStringLiteral("20220105100000")}},
                                     school);
    // The request is taken with "1", and the admin list shows exactly one pending reset.
    EXPECT_EQ(filed.text(), QStringLiteral("1"));
    EXPECT_EQ(admin({"reset", "list"}).out.count(QStringLiteral("pending")), 1);
}

// Every refused case must leave the user list exactly as it was before the loop.
TEST_F(DevserverAdditions, UserAddRefusesWhatItCannotAdd)
{
    const QString id = IdToGuidText(LocalUser);
    const QString sd = QLatin1String(SdNpsn);
    struct Case
    {
        const char* name;
        QStringList args;
        QByteArray input;
    };
    // "password not from standard input" keeps the first ten arguments, index 0 "user" to index 9
    // the id, which drops "--password-stdin".
    const QList<Case> refused = {
        {"unknown school", addUser(QStringLiteral("99999999"), Email, id), Password},
        {"malformed id", addUser(sd, Email, QStringLiteral("1234-abcd")), Password},
        {"row identifier instead of GUID text", addUser(sd, Email, LocalUser), Password},
        {"malformed e-mail", addUser(sd, QStringLiteral("bukan-email"), id), Password},
        {"empty password", addUser(sd, Email, id), "\n"},
        {"password not from standard input", addUser(sd, Email, id).mid(0, 10), Password},
        {"no name", QStringList{"user", "add", "--npsn", sd, "--email", Email, "--id", id, "--password-stdin"},
         Password},
    };
    // The user list is taken before the refusals so that it can be compared whole afterwards.
    const QString before = admin({"user", "list"}).out;
    for (const Case& c : refused) {
        const AdminRun run = admin(c.args, c.input);
        EXPECT_NE(run.status, 0) << c.name;
        EXPECT_FALSE(run.err.isEmpty()) << c.name;
    }
    EXPECT_EQ(admin({"user", "list"}).out, before) << "nothing was added";

    // A school has one active user; the SMP still takes its first.
    ASSERT_EQ(admin(addUser(sd, Email, id), Password).status, 0);
    // A second user for the same school is refused, and the message names the e-mail of the user
    // already there.
    const AdminRun second =
        admin(addUser(sd, QStringLiteral("tu@sekolah.sch.id"), PlanRows::braced(PlanRows::newId())), Password);
    EXPECT_NE(second.status, 0);
    EXPECT_TRUE(second.err.contains(Email)) << second.err.toStdString();
    // The id of a user already added cannot be given to another school.
    EXPECT_NE(admin(addUser(QLatin1String(SmpNpsn), QStringLiteral("smp@sekolah.sch.id"), id), Password).status, 0)
        << "the id is taken";
    // With a new id the SMP takes its first user, so the one-user rule is per school.
    EXPECT_EQ(admin(addUser(QLatin1String(SmpNpsn), QStringLiteral("smp@sekolah.sch.id"),
                            PlanRows::braced(PlanRows::newId())),
                    Password)
                  .status,
              0);
}

} // namespace
