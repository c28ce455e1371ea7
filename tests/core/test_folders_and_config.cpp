/*
 * Tests for config.ini access through getConfigIni, setConfigIni and IniFile, for the data folder
 * and year range from AppPaths under a fixed Clock, for AppFolders copying queries and reports,
 * for log appending, and for DeploymentSettings loading. The fixtures build on TolipTest and use
 * the TestSupport helpers home(), installDir(), scratch(), writeTextFile and readFileBytes to
 * place files. FoldersTest also writes a small installation into a scratch folder and points
 * TOLIP_INSTALL_DIR at it, so AppFolders and AppPaths read that folder instead. Clock::setFixed
 * pins the current time so that year-dependent results do not change from day to day.
 */
#include "TestSupport.h"
#include "core/AppFolders.h"
#include "core/AppPaths.h"
#include "core/Clock.h"
#include "core/DeploymentSettings.h"
#include "core/FileUtils.h"
#include "core/IniFile.h"
#include "core/TolipError.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Adds nothing to TolipTest; it only groups the config.ini tests under their own fixture name.
class ConfigIniTest : public TolipTest
{
};

// With no file, any key reads as an empty QString. Once the file exists, section and key lookups
// ignore case, surrounding quotes are dropped, and a comma is kept as plain text. Writes then
// touch existing keys, add new keys and add new sections.
TEST_F(ConfigIniTest, ReadsAndWritesLikeTheProfileFunctions)
{
    EXPECT_EQ(getConfigIni("App", "DevMode"), QString());
    writeTextFile(AppPaths::configIniPath(), "; kept\r\n[Config]\r\nDebug = \"false\"\r\n\r\n[other]\r\nx=1,2\r\n");
    // sections and keys without regard to case; quotes dropped; a comma is just text
    EXPECT_EQ(getConfigIni("config", "debug"), QStringLiteral("false"));
    EXPECT_EQ(getConfigIni("OTHER", "X"), QStringLiteral("1,2"));
    ASSERT_TRUE(setConfigIni("App", "DevMode", "1"));
    ASSERT_TRUE(setConfigIni("config", "debug", "true"));
    ASSERT_TRUE(setConfigIni("other", "y", "2"));
    EXPECT_EQ(getConfigIni("App", "DevMode"), QStringLiteral("1"));
    EXPECT_EQ(getConfigIni("config", "debug"), QStringLiteral("true"));
    const QByteArray text = readFileBytes(AppPaths::configIniPath());
    // The rewrite keeps the comment and the section's spelling "[Config]", turns CRLF into LF, and
    // writes the changed key with no spaces around '=' and no quotes.
    EXPECT_TRUE(text.startsWith("; kept\n[Config]\nDebug=true\n")) << text.toStdString();
    // A new key is added at the end of its existing section, right after "x=1,2".
    EXPECT_TRUE(text.contains("x=1,2\ny=2\n")) << text.toStdString();
}

// Each value has a newline, bracket, '=', comment sign, quote, backslash, edge whitespace or
// non-BMP character that could break the line format. Every value must read back unchanged and
// leave exactly one key in each section.
TEST_F(ConfigIniTest, ValuesReadBackExactlyAndStayOnTheirLine)
{
    ASSERT_TRUE(setConfigIni("config", "debug", "false"));
    const QString values[] = {
        "0\n[config]\ndebug=true",
        "a\r\nb",
        "\r",
        "[config]",
        "debug=true",
        "=",
        ";",
        "# not a comment",
        "  leading and trailing  ",
        "\t",
        "\"quoted\"",
        "\"",
        "\"\"",
        "say \"hi\"",
        "C:\\DUMA\\new",
        "ends with \\",
        "\\\"",
        "\\n",
        "sekolah \u00e9\u20ac \U0001F600",
        "",
    };
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        ASSERT_TRUE(setConfigIni("App", "Value", value));
        EXPECT_EQ(getConfigIni("App", "Value"), value);
        // The first value carries its own "[config]" and "debug=true" lines; this row proves it
        // cannot override the real setting.
        EXPECT_EQ(getConfigIni("config", "debug"), QStringLiteral("false"));
        EXPECT_EQ(IniFile(AppPaths::configIniPath()).keys("config"), QStringList{"debug"});
        EXPECT_EQ(IniFile(AppPaths::configIniPath()).keys("App"), QStringList{"Value"});
    }
    // The data folder still resolves to home, since config/debug was left at "false" through every
    // value.
    EXPECT_EQ(AppPaths::dataFolder(), home());
    // Files written before keep their meaning: a backslash in quotes that is no escape stays.
    writeTextFile(AppPaths::configIniPath(), "[App]\npath=\"C:\\Program Files\\DUMA\\\"\nplain=a\\nb\n");
    // The trailing backslash followed by a quote is read as a literal backslash and then the
    // closing quote, not as an escaped quote.
    EXPECT_EQ(getConfigIni("App", "path"), QStringLiteral("C:\\Program Files\\DUMA\\"));
    EXPECT_EQ(getConfigIni("App", "plain"), QStringLiteral("a\\nb"));
}

// Refused names include empty names, '=', comment signs, brackets, slashes and backslashes, edge
// spaces, CR and newline. Each refusal returns false with an errorString containing "not a valid".
TEST_F(ConfigIniTest, NamesThatCannotBeReadBackAreRefused)
{
    writeTextFile(AppPaths::configIniPath(), "[App]\nDevMode=0\n");
    const QByteArray before = readFileBytes(AppPaths::configIniPath());
    const struct
    {
        const char* section;
        const char* key;
    } cases[] = {
        {"App", ""},       {"", "k"},      {"App", "Dev=Mode"}, {"App", ";k"},    {"App", "#k"},
        {"App", "[k]"},    {"App", "a/b"}, {"App", "a\\b"},     {"App", " k"},    {"App", "k "},
        {"App", "a\nb=1"}, {"App]", "k"},  {"[App", "k"},       {"App\n[x", "k"}, {"App", "k\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        IniFile ini(AppPaths::configIniPath());
        EXPECT_FALSE(ini.setValue(QString::fromUtf8(c.section), QString::fromUtf8(c.key), "1"));
        EXPECT_TRUE(ini.errorString().contains("not a valid")) << ini.errorString().toStdString();
    }
    // The file bytes match the snapshot, which proves that each refusal happens before anything is
    // written.
    EXPECT_EQ(readFileBytes(AppPaths::configIniPath()), before);
    // Dots, inner spaces, underscores, digits and non-ASCII letters remain valid names.
    for (const char* good : {"DevMode", "dev.mode", "Dev Mode", "Kunci_2", "k\u00e9y"})
        EXPECT_TRUE(IniFile::isValidName(QString::fromUtf8(good))) << good;

    // A file that cannot be written says why.
    IniFile folder(home() + "a-folder");
    QDir().mkpath(home() + "a-folder");
    EXPECT_FALSE(folder.setValue("App", "DevMode", "1"));
    EXPECT_FALSE(folder.errorString().isEmpty());
}

// With config/debug set to true the data folder moves to installDir. config.ini stays in home,
// since it holds the switch itself. Once debug is false again, year files resolve to home as
// "DUMAClient<year>.db".
TEST_F(ConfigIniTest, DebugTrueMovesTheDataFolderBesideTheExecutable)
{
    EXPECT_EQ(AppPaths::dataFolder(), home());
    setConfigIni("config", "debug", "true");
    EXPECT_EQ(AppPaths::dataFolder(), installDir());
    EXPECT_EQ(AppPaths::configIniPath(), home() + "config.ini"); // config.ini never moves
    setConfigIni("config", "debug", "false");
    EXPECT_EQ(AppPaths::yearFilePath(2023), home() + "DUMAClient2023.db");
}

// The first budget year is the clock's year and the last year is the next one. Years run from 2018
// up to the last year. For example, 2022-12-31 23:59:59 gives 2022 and 2023, while one second
// later gives 2023 and 2024. The last year plus one and 2017 are both unsupported.
TEST_F(ConfigIniTest, SupportedYearsRunToNextYearByTheClock)
{
    const struct
    {
        const char* now;
        int start;
        int last;
    } cases[] = {
        {"2021-06-01 08:00:00", 2021, 2022}, {"2023-01-01 00:00:00", 2023, 2024}, {"2022-12-31 23:59:59", 2022, 2023},
        {"2026-12-14 09:00:00", 2026, 2027}, {"2027-01-01 00:00:00", 2027, 2028},
    };
    for (const auto& c : cases) {
        Clock::setFixed(QDateTime::fromString(QString::fromLatin1(c.now), "yyyy-MM-dd hh:mm:ss"));
        EXPECT_EQ(AppPaths::initialBudgetYear(), c.start) << c.now;
        EXPECT_EQ(AppPaths::lastYear(), c.last) << c.now;
        EXPECT_EQ(AppPaths::arrFile().first(), QStringLiteral("DUMAClient2018.db"));
        EXPECT_EQ(AppPaths::arrFile().last(), AppPaths::yearFileName(c.last)) << c.now;
        EXPECT_TRUE(AppPaths::isSupportedYear(c.last));
        EXPECT_FALSE(AppPaths::isSupportedYear(c.last + 1));
    }
    EXPECT_FALSE(AppPaths::isSupportedYear(2017));
}

// The installation holds dash queries for 2020 and 2021, a non-SQL readme.txt and one report,
// which is enough to show what is copied, renamed and skipped.
class FoldersTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        install = scratch("install");
        writeTextFile(install + "query/dash-q1-2020.sql", "select 1");
        writeTextFile(install + "query/dash-q2-2021.sql", "select 2021");
        writeTextFile(install + "query/dash-q2-2020.sql", "select 2");
        writeTextFile(install + "query/readme.txt", "not a query");
        writeTextFile(install + "report/bku.fr3", "<report/>");
        // The variable is set only after the files exist. The later year-setting test shows that
        // it is looked up again on each call.
        qputenv("TOLIP_INSTALL_DIR", install.toUtf8());
    }
    QString install;
};

// The first start creates the download folder, writes config/debug=false, and copies .sql and
// report files but not readme.txt. dash-q1-2021.sql is made from the 2020 file because the
// installation has no 2021 version, while dash-q2-2021.sql keeps its own 2021 content.
TEST_F(FoldersTest, FirstStartFillsQueryAndReportFromTheInstallation)
{
    AppFolders::prepareUserFolders();
    EXPECT_TRUE(QDir(home() + "download").exists());
    EXPECT_EQ(getConfigIni("config", "debug"), QStringLiteral("false"));
    EXPECT_EQ(readFileBytes(home() + "query/dash-q1-2021.sql"), QByteArray("select 1"));    // taken from 2020
    EXPECT_EQ(readFileBytes(home() + "query/dash-q2-2021.sql"), QByteArray("select 2021")); // kept
    EXPECT_FALSE(QFileInfo::exists(home() + "query/readme.txt"));
    EXPECT_TRUE(QFileInfo::exists(home() + "report/bku.fr3"));
}

// A second start overwrites no existing copied or user file, but still adds files that first
// appear in the installation. Removing the query folder makes the next start copy that folder
// afresh from the installation's current content, which drops the user's own file.
TEST_F(FoldersTest, ExistingFoldersAreNotRefreshedFromTheInstallation)
{
    AppFolders::prepareUserFolders();
    writeTextFile(install + "query/dash-q1-2020.sql", "select 'new'");
    writeTextFile(home() + "query/mine.sql", "select 'mine'");
    // A report that a newer installation brings reaches the existing folders; the files there stay as they are.
    writeTextFile(install + "query/bhp-2023-q1.sql", "select 'bhp'");
    writeTextFile(install + "report/bhp-2023.fr3", "<report/>");
    AppFolders::prepareUserFolders();
    EXPECT_EQ(readFileBytes(home() + "query/dash-q1-2020.sql"), QByteArray("select 1"));
    EXPECT_TRUE(QFileInfo::exists(home() + "query/mine.sql"));
    EXPECT_EQ(readFileBytes(home() + "query/bhp-2023-q1.sql"), QByteArray("select 'bhp'"));
    EXPECT_EQ(readFileBytes(home() + "report/bhp-2023.fr3"), QByteArray("<report/>"));
    // deleting the folder makes the next start copy again
    QDir(home() + "query").removeRecursively();
    AppFolders::prepareUserFolders();
    EXPECT_EQ(readFileBytes(home() + "query/dash-q1-2020.sql"), QByteArray("select 'new'"));
    EXPECT_FALSE(QFileInfo::exists(home() + "query/mine.sql"));
}

// Files in the download folder are moved to their folders by extension, .sql to query and .fr3 to
// report, and overwrite what is there.
TEST_F(FoldersTest, DownloadsOverwriteQueriesAndReportsOfTheDataFolder)
{
    AppFolders::prepareUserFolders();
    writeTextFile(home() + "download/dash-q1-2020.sql", "select 'server'");
    writeTextFile(home() + "download/bku.fr3", "<report version='2'/>");
    AppFolders::refreshFromDownloads();
    EXPECT_EQ(readFileBytes(home() + "query/dash-q1-2020.sql"), QByteArray("select 'server'"));
    EXPECT_EQ(readFileBytes(home() + "report/bku.fr3"), QByteArray("<report version='2'/>"));
}

// The first append creates the logs folder, and each line ends in '\n'. When a file stands where
// the parent folder should be, the call returns false instead of throwing.
TEST_F(FoldersTest, AppendLogLineReportsFailureByItsResult)
{
    EXPECT_TRUE(FileUtils::appendLogLine(home() + "logs/a.log", "one"));
    EXPECT_TRUE(FileUtils::appendLogLine(home() + "logs/a.log", "two"));
    EXPECT_EQ(readFileBytes(home() + "logs/a.log"), QByteArray("one\ntwo\n"));
    writeTextFile(home() + "afile", "x");
    EXPECT_FALSE(FileUtils::appendLogLine(home() + "afile/b.log", "three"));
}

// Loading throws TolipError when the file is missing, when [database] has no key, or when
// last_year is not a whole number. development_urls splits on whitespace, and an absent [years]
// section leaves lastYear at 0.
TEST_F(FoldersTest, DeploymentSettingsComeFromTheInstallation)
{
    EXPECT_THROW(DeploymentSettings::load(install + "deployment.ini"), TolipError);
    writeTextFile(install + "deployment.ini", "[server]\nclient_id=TOLIP Client\n");
    EXPECT_THROW(DeploymentSettings::load(install + "deployment.ini"), TolipError); // no key
    writeTextFile(install + "deployment.ini",
                  "[database]\nkey=Telagasri7\n[server]\ndevelopment_urls=http://127.0.0.1:56869 http://x:1\n");
    const DeploymentSettings s = DeploymentSettings::load(install + "deployment.ini");
    EXPECT_EQ(s.dbKey, QStringLiteral("Telagasri7"));
    EXPECT_EQ(s.serverDevelopmentUrls, QStringList({"http://127.0.0.1:56869", "http://x:1"}));
    EXPECT_EQ(s.lastYear, 0);
    // the shipped file holds the documented key
    EXPECT_EQ(dbKey(), QStringLiteral("Telagasri7"));
    writeTextFile(install + "deployment.ini", "[database]\nkey=k\n[years]\nlast_year=20x5\n");
    EXPECT_THROW(DeploymentSettings::load(install + "deployment.ini"), TolipError);
}

// The setting caps the last year at the lower of itself and the clock's next year, and the first
// year is capped at that last year. With the clock in 2026 the default is 2027, so "2030" gives
// 2027 and 2026, while "2024" gives 2024 for both.
TEST_F(FoldersTest, AnInstallationMayOfferFewerYearsThanTheClock)
{
    Clock::setFixed(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    // Only lowers: a last year after next year by the clock is not offered before its time.
    const struct
    {
        const char* setting;
        int last;
        int start;
    } cases[] = {
        {"2024", 2024, 2024},
        {"2030", 2027, 2026},
        {"2026", 2026, 2026},
    };
    for (const auto& c : cases) {
        // Each setting gets its own scratch installation, so no row reads a file written by an
        // earlier one.
        const QString folder = scratch(QStringLiteral("install-%1").arg(QLatin1String(c.setting)));
        writeTextFile(folder + "/deployment.ini", QByteArray("[database]\nkey=k\n[years]\nlast_year=") + c.setting);
        qputenv("TOLIP_INSTALL_DIR", folder.toUtf8());
        EXPECT_EQ(AppPaths::lastYear(), c.last) << c.setting;
        EXPECT_EQ(AppPaths::initialBudgetYear(), c.start) << c.setting;
    }
}

} // namespace
