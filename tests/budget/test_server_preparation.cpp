// The values the work-paper window asks of the server before it creates or revises a work paper, against
// tolip-devserver: student count, school settings, ceiling, and how each failure ends.
#include "DbTestSupport.h"
#include "SchoolFixture.h"
#include "budget/ServerPreparation.h"
#include "core/Ids.h"
#include "core/ProgressObserver.h"
#include "db/AppConfig.h"
#include "db/TDM.h"
#include "server/PasswordReset.h"
#include "test_http_devserver.h"

#include <QMutex>
#include <QStringList>

namespace {

// Collects every callback in one list, prefixed by its kind, so a test can compare the exact order
// of status and step messages.
struct Recorder : ProgressObserver
{
    void status(const QString& text) override { texts << QStringLiteral("status: ") + text; }
    void step(const QString& text) override { texts << QStringLiteral("step: ") + text; }
    QStringList texts;
};

class ServerPreparationTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        school.yearText = QStringLiteral("2023");
        // static makes the user creation run once per process; later SetUp calls reuse its first
        // exit code instead of adding the same user again. The password goes in on stdin, ended by
        // a newline.
        static const int added =
            server().adminWithInput({"user", "add", "--npsn", school.npsn, "--email", school.email, "--name",
                                     "Bendahara", "--id", IdToGuidText(school.penggunaId), "--password-stdin"},
                                    SchoolPassword.toUtf8() + '\n');
        ASSERT_EQ(added, 0);
        // The school account password stored here is what configuredSchoolAccount reads when
        // prepare builds its request.
        dm.openCon1(makeSchoolYearFile(home(), 2023, school));
        ASSERT_TRUE(dm.setConfig(ConfigKey::SchoolAccountPassword, SchoolPassword));
    }
    // Restores the source-1 ceiling (216000000, volume 240) and the student count of 240 that the
    // tests change, so each test starts from those values.
    void TearDown() override
    {
        server().admin({"pagu", "set", school.npsn, "2023", "1", "--jumlah", "216000000", "--volume", "240"});
        server().admin({"students", "set", school.npsn, "2023", "240"});
        ServerTest::TearDown();
    }

    ServerPreparation prepare(int source, bool forRevision = false)
    {
        // forRevision selects the revision's ceiling, and every progress message goes to recorder.
        return prepareFromServer(dm, settings(), configuredSchoolAccount(dm, school.yearText), school.sekolahId,
                                 2023, source, forRevision, recorder);
    }
    // Reads the student count that prepare stored into mst_sekolah, as opposed to the value it
    // returns.
    QString students() { return firstValue(dm.Con1, QStringLiteral("select jumlah_siswa from mst_sekolah")); }

    SchoolFixture school;
    TDM dm;
    Recorder recorder;
};

TEST_F(ServerPreparationTest, StudentsSettingsAndCeilingAreTakenAndStored)
{
    // Unsetting the school-scope setting makes it missing on the server. It is set again right
    // after the call, before any assertion can stop the test.
    ASSERT_EQ(server().admin({"config", "unset", "allow_create_reguler", "--scope", "sekolah"}), 0);
    const ServerPreparation p = prepare(1);
    server().admin({"config", "set", "allow_create_reguler", "1", "--scope", "sekolah"});
    EXPECT_EQ(p.outcome, ServerPreparation::Outcome::Ready);
    EXPECT_FALSE(p.partial) << p.error.toStdString();
    EXPECT_EQ(p.students, 240);
    EXPECT_EQ(p.ceiling, Money::fromRupiah(216000000));
    EXPECT_EQ(students(), QStringLiteral("240"));
    EXPECT_EQ(dm.getConfig(QStringLiteral("allow_upsiswa")), QStringLiteral("1"));
    EXPECT_EQ(dm.getConfig(QStringLiteral("allow_non_tunai_bank")), QStringLiteral("1"));
    EXPECT_EQ(dm.getConfig(QStringLiteral("allow_create_reguler")), QStringLiteral("0")) << "missing reads as 0";
    // Each of the four requests posts a status and then a step, and the sequence ends with an
    // empty status.
    EXPECT_EQ(recorder.texts,
              (QStringList{"status: Init API", "status: Check Token API", "step: Init Sync .....",
                           "status: Get Sekolah", "step: Get Sekolah .....", "status: Get Sekolah Config",
                           "step: Get Config .....", "status: Get Pagu", "step: Get Pagu .....", "status: "}));

    // A source without a ceiling: "null" sets both to 0; only BOS Reguler then refuses.
    const ServerPreparation other = prepare(5);
    EXPECT_EQ(other.outcome, ServerPreparation::Outcome::Ready);
    EXPECT_EQ(other.students, 0);
    EXPECT_TRUE(other.ceiling.isZero());
    // Without a source-1 ceiling, BOS Reguler ends as NotRegistered; TearDown puts the ceiling
    // back.
    ASSERT_EQ(server().admin({"pagu", "unset", school.npsn, "2023", "1"}), 0);
    EXPECT_EQ(prepare(1).outcome, ServerPreparation::Outcome::NotRegistered);
    EXPECT_EQ(NotRegisteredText, QStringLiteral("Mohon maaf sekolah anda belum terdaftar di KEPMEN !!"));
}

// With volume 220 on the ceiling and 221 students on the server, the returned count is the
// ceiling's 220. mst_sekolah keeps the 221 from the students request. The fractional ceiling
// 198000000.5 is kept exactly.
TEST_F(ServerPreparationTest, CeilingOfTheRevisionAndChangedValues)
{
    ASSERT_EQ(server().admin({"pagu", "set", school.npsn, "2023", "1", "--jumlah", "198000000.5", "--volume", "220"}), 0);
    ASSERT_EQ(server().admin({"students", "set", school.npsn, "2023", "221"}), 0);
    const ServerPreparation p = prepare(1, true);
    EXPECT_EQ(p.students, 220) << "the ceiling's volume counts last";
    EXPECT_EQ(p.ceiling, Money::fromText(u"198000000.5"));
    EXPECT_EQ(students(), QStringLiteral("221"));
    // budget years after 2020 ask the first ceiling for a revision too: the revision's (revisi_ke 100) is
    // still the seed's 216,000,000
}

TEST_F(ServerPreparationTest, FailuresEndAsTheWindowShowsThem)
{
    // a failing ceiling keeps what came before it
    server().setFault(QStringLiteral("/api/anggaran/pagu"), 500, QStringLiteral("{\"Message\":\"down\"}"));
    // The ceiling is the last request in the sequence, so a 500 there leaves partial set but keeps
    // the 240 students already fetched.
    ServerPreparation p = prepare(3);
    EXPECT_TRUE(p.partial);
    EXPECT_EQ(p.students, 240);
    EXPECT_TRUE(recorder.texts.contains(QStringLiteral("step: Gagal Aktivasi .....")));
    server().clearFaults();

    // no token: nothing asked
    recorder.texts.clear();
    // A 401 on the token endpoint ends as TokenFailed, with the token error carried in a status
    // message.
    server().setFault(QStringLiteral("/token"), 401, QStringLiteral("{\"error\":\"invalid_grant\"}"));
    p = prepare(1);
    EXPECT_EQ(p.outcome, ServerPreparation::Outcome::TokenFailed);
    EXPECT_TRUE(recorder.texts.contains(QStringLiteral("step: Ambil Token Gagal.....")));
    EXPECT_TRUE(std::any_of(recorder.texts.begin(), recorder.texts.end(), [](const QString& t) {
        return t.startsWith(QStringLiteral("status: Error Token Sync : "));
    }));
}

} // namespace
