/*
 * Tests of the login service on year files in the user folder: starting on a year, what the login
 * panel shows, refused and accepted logins and the session they fill, logout, and the refusals for
 * a copied year file, a damaged file, a failed upgrade and a year that cannot be made. SetUp fixes
 * the clock and clears the vacuum flag, and TearDown closes the connection before the base class
 * tears down. The service works on the fixture's dm, so both see the same open file, and start
 * must run before login.
 */
#include "Builders.h"
#include "DbTestSupport.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "core/AppPaths.h"
#include "core/Clock.h"
#include "db/Database.h"
#include "db/LoginService.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "db/YearDatabase.h"

#include <QFile>

namespace {

using O = LoginResult::Outcome;

// A configured year file of a small school in the user folder and the session service on it.
class LoginServiceTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        Clock::setFixed(QDateTime(QDate(2023, 3, 16), QTime(9, 30)));
        // Called through the class rather than on an object, so it is cleared here for each test.
        YearDatabase::resetVacuumFlag();
        school.yearText = QStringLiteral("2023");
    }
    void TearDown() override
    {
        dm.Con1.close();
        TolipTest::TearDown();
    }

    // Year files lie in home under the name AppPaths gives each year.
    QString yearFile(int year) const { return home() + AppPaths::yearFileName(year); }
    void makeYear(int year)
    {
        // A copy of the fixture with only the year changed, so every year file holds the same
        // school and user.
        SchoolFixture s = school;
        s.yearText = QString::number(year);
        makeSchoolYearFile(home(), year, s);
    }
    QString value(const QString& sql) { return firstValue(dm.Con1, sql); }

    SchoolFixture school;
    TDM dm;
    // Built from dm, which is declared before it and so is constructed first.
    LoginService service{dm};
    TLoginInfo session;
};

TEST_F(LoginServiceTest, StartOpensTheYearFileAndTellsThePanelWhatToShow)
{
    makeYear(2023);
    const ReloadResult r = service.start(2023, true);
    EXPECT_EQ(r.connect.dbLocation, yearFile(2023));
    EXPECT_TRUE(r.connect.configured);
    EXPECT_TRUE(r.upgradeError.isEmpty());
    EXPECT_FALSE(r.connect.compName.isEmpty());

    LoginPanelState state = service.panelState();
    EXPECT_TRUE(state.configured);
    EXPECT_FALSE(state.resetPending);
    EXPECT_EQ(state.firstYear, AppPaths::FirstYear);

    // Values written straight into the config: requestReset at 1 shows as a pending reset, and
    // tahun_min replaces AppPaths::FirstYear as the panel's first year.
    dm.setConfig(QStringLiteral("requestReset"), QStringLiteral("1"));
    dm.setConfig(QStringLiteral("tahun_min"), QStringLiteral("2020"));
    state = service.panelState();
    EXPECT_TRUE(state.resetPending);
    EXPECT_EQ(state.firstYear, 2020);
}

TEST_F(LoginServiceTest, LoginRefusesWhatItMustAndFillsTheSession)
{
    makeYear(2023);
    service.start(2023, true);
    struct Case
    {
        const char* email;
        const char* password;
        O outcome;
    };
    // Each refusal has its own outcome; an e-mail differing only in case is refused as a wrong
    // password.
    const Case refused[] = {
        {"", "x", O::EmptyUsername},
        {"a@b.c", "", O::EmptyPassword},
        {"bendahara@sekolah.sch.id", "salah", O::WrongPassword},
        {"Bendahara@sekolah.sch.id", "rahasia", O::WrongPassword}, // the e-mail comparison is exact
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.email);
        EXPECT_EQ(service.login(QString::fromUtf8(c.email), QString::fromUtf8(c.password), 2023, session).outcome,
                  c.outcome);
        // A refused login must leave the session logged out and, as checked after the loop, write
        // no token row.
        EXPECT_FALSE(session.Login);
    }
    EXPECT_EQ(value(QStringLiteral("select count(*) from token")), QStringLiteral("0"))
        << "no session row for a refused login";

    // Set before login so that logout can be seen to keep it.
    session.CompName = QStringLiteral("pc-tu");
    const LoginResult r = service.login(school.email, school.password, 2023, session);
    ASSERT_EQ(r.outcome, O::LoggedIn);
    EXPECT_TRUE(session.Login);
    EXPECT_EQ(session.Username, school.email);
    EXPECT_EQ(session.pengguna_id, school.penggunaId);
    EXPECT_EQ(session.sekolah_id, school.sekolahId);
    EXPECT_EQ(session.NPSN, school.npsn);
    EXPECT_EQ(session.tahun_anggaran, QStringLiteral("2023"));
    ASSERT_TRUE(r.school.has_value());
    EXPECT_EQ(r.school->nama, school.nama);
    EXPECT_EQ(r.yearText, QStringLiteral("2023"));
    EXPECT_FALSE(session.SessionID.isNull());
    // A successful login stores its year as the active year.
    EXPECT_EQ(dm.getConfig(QStringLiteral("tahun_aktif")), QStringLiteral("2023"));

    service.logout(session);
    EXPECT_FALSE(session.Login);
    EXPECT_TRUE(session.Username.isEmpty());
    EXPECT_EQ(session.CompName, QStringLiteral("pc-tu")) << "the machine's data stay";
    // Logout keeps the token rows but gives at least one an expiry.
    EXPECT_NE(value(QStringLiteral("select count(*) from token where expired_date is not null")),
              QStringLiteral("0"));
}

TEST_F(LoginServiceTest, CopyOfLastYearsFileIsRefusedWithTheSessionRowWritten)
{
    makeYear(2022);
    QFile::copy(yearFile(2022), yearFile(2023));
    {
        Database db;
        db.open(yearFile(2022), dbKey(), true);
        BudgetRow()
            .id("AnggaranSamaAAAAAAAAAA")
            .volume(1)
            .unitPrice(Money::fromRupiah(1))
            .total(Money::fromRupiah(1))
            .active()
            .created("2022-01-01")
            .updater(school.penggunaId)
            .insert(db);
    }
    QFile::remove(yearFile(2023));
    // The 2023 file is made anew from the 2022 file after the extra budget row went in, so both
    // share that budget.
    QFile::copy(yearFile(2022), yearFile(2023));
    service.start(2023, true);
    const LoginResult r = service.login(school.email, school.password, 2023, session);
    // A year file copied from the previous year is refused with the year and at least one shared
    // budget, the session stays out, yet a token row is still written.
    ASSERT_EQ(r.outcome, O::CopiedYearFile);
    EXPECT_EQ(r.yearCheck.previousYear, 2022);
    EXPECT_GE(r.yearCheck.sharedBudgets, 1);
    EXPECT_FALSE(session.Login);
    EXPECT_NE(value(QStringLiteral("select count(*) from token")), QStringLiteral("0"));
}

TEST_F(LoginServiceTest, DamagedFileRefusesLoginBeforeWritingAnything)
{
    makeYear(2023);
    service.start(2023, true);
    dm.markDamaged(QStringLiteral("%1 is damaged: page 7 is malformed").arg(yearFile(2023)));
    const LoginResult r = service.login(school.email, school.password, 2023, session);
    // The damaged state is seen before any write: Refused, with the path in the message and no
    // token row.
    EXPECT_EQ(r.outcome, O::Refused);
    EXPECT_TRUE(r.message.contains(yearFile(2023))) << r.message.toStdString();
    EXPECT_FALSE(session.Login);
    EXPECT_EQ(value(QStringLiteral("select count(*) from token")), QStringLiteral("0"));
}

TEST_F(LoginServiceTest, FailedUpgradeAtStartIsReportedAndTheFileStaysOpen)
{
    makeYear(2022);
    // The 2022 upgrade needs the installation's scripts; this installation has none.
    qputenv("TOLIP_INSTALL_DIR", scratch("install").toUtf8());
    QFile::copy(installDir() + QStringLiteral("deployment.ini"), scratch("install") + QStringLiteral("/deployment.ini"));
    const ReloadResult r = service.start(2022, true);
    qputenv("TOLIP_INSTALL_DIR", installDir().toUtf8());
    // The error names the missing script, yet the file stays open and configured and the
    // connection data are filled.
    EXPECT_TRUE(r.upgradeError.contains(QStringLiteral("UniScript31.sql"))) << r.upgradeError.toStdString();
    EXPECT_EQ(r.connect.dbLocation, yearFile(2022));
    EXPECT_FALSE(r.connect.compName.isEmpty());
    EXPECT_TRUE(dm.Con1.isOpen());
    EXPECT_TRUE(service.panelState().configured);
}

TEST_F(LoginServiceTest, YearSwitchReopensAnExistingFileAndGoesBackWhenANewOneFails)
{
    makeYear(2022);
    makeYear(2023);
    service.start(2023, true);
    // Switching to an existing year reopens its file in place of the one open.
    service.openExistingYear(2022);
    EXPECT_EQ(dm.Con1.path(), yearFile(2022));

    // No template: the new year cannot be made, and the file that was open is open again.
    qputenv("TOLIP_INSTALL_DIR", scratch("no-template").toUtf8());
    QFile::copy(installDir() + QStringLiteral("deployment.ini"), scratch("no-template") + QStringLiteral("/deployment.ini"));
    // Without a template createYear(2021, 2022) throws; the 2022 file is open again afterwards and
    // no 2021 file is left behind.
    EXPECT_ANY_THROW(service.createYear(2021, 2022));
    qputenv("TOLIP_INSTALL_DIR", installDir().toUtf8());
    EXPECT_TRUE(dm.Con1.isOpen());
    EXPECT_EQ(dm.Con1.path(), yearFile(2022));
    EXPECT_FALSE(QFile::exists(yearFile(2021)));
}

} // namespace
