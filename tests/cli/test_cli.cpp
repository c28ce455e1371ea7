// tolip-cli as a user runs it: results on standard output, errors on standard error with a non-zero
// exit status.
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "core/Ids.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

struct CliRun
{
    int status = -1;
    QString out;
    QString err;
};

class CliTest : public TolipTest
{
protected:
    CliRun cli(const QStringList& args, const QByteArray& input = QByteArray(), const QString& installDir = QString())
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("TOLIP_HOME");
        env.insert("TOLIP_INSTALL_DIR", installDir.isEmpty() ? TolipTest::installDir() : installDir);
        p.setProcessEnvironment(env);
        p.start(TolipTest::installDir() + "tolip-cli", QStringList{"--data-dir", home()} + args);
        EXPECT_TRUE(p.waitForStarted());
        p.write(input);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
};

TEST_F(CliTest, IdentifierCommands)
{
    const CliRun id = cli({"id", "new"});
    ASSERT_EQ(id.status, 0) << id.err.toStdString();
    const QString newId = id.out.trimmed();
    EXPECT_EQ(newId.size(), 22);
    const CliRun guid = cli({"id", "to-guid", newId});
    EXPECT_EQ(guid.out.trimmed(), IdToGuidText(newId));
    const CliRun back = cli({"id", "from-guid", guid.out.trimmed().mid(1, 36).toLower()});
    EXPECT_EQ(back.out.trimmed(), newId);
    const CliRun braced = cli({"id", "from-guid", guid.out.trimmed()});
    EXPECT_EQ(braced.out.trimmed(), newId);
    const CliRun md5 = cli({"md5hex", "abc"});
    EXPECT_EQ(md5.out, QStringLiteral("900150983CD24FB0D6963F7D28E17F72\n"));

    const CliRun bad = cli({"id", "from-guid", "not-a-guid"});
    EXPECT_NE(bad.status, 0);
    EXPECT_TRUE(bad.out.isEmpty());
    EXPECT_TRUE(bad.err.contains("not-a-guid")) << bad.err.toStdString();
    EXPECT_NE(cli({"frobnicate"}).status, 0);
    EXPECT_NE(cli({}).status, 0);
}

TEST_F(CliTest, YearInitMakesOpensAndReportsTheFile)
{
    makeSchoolFile(home() + "DUMAClient2022.db", SchoolFixture());
    const CliRun init = cli({"year", "init", "2023"});
    ASSERT_EQ(init.status, 0) << init.err.toStdString();
    EXPECT_EQ(init.out.trimmed(), home() + "DUMAClient2023.db");
    EXPECT_TRUE(QFileInfo::exists(home() + "config.ini"));
    EXPECT_TRUE(QFileInfo::exists(home() + "query"));
    EXPECT_TRUE(QFileInfo::exists(home() + "report"));
    const CliRun show = cli({"year", "show", "2023"});
    EXPECT_TRUE(show.out.contains("configured: yes")) << show.out.toStdString();
    EXPECT_TRUE(show.out.contains("tahun_anggaran = 2023")) << show.out.toStdString();
    EXPECT_TRUE(show.out.contains("school: SD Negeri 1 Contoh (NPSN 20301234)")) << show.out.toStdString();
    // a second start finds the file and keeps it
    const QByteArray before = readFileBytes(home() + "DUMAClient2023.db");
    EXPECT_EQ(cli({"year", "init", "2023"}).status, 0);
    EXPECT_EQ(cli({"--year", "2023", "config", "get", "active"}).out, QStringLiteral("1\n"));

    const CliRun unsupported = cli({"year", "init", "2024"});
    EXPECT_NE(unsupported.status, 0);
    EXPECT_TRUE(unsupported.err.contains("2024")) << unsupported.err.toStdString();
}

TEST_F(CliTest, YearInitWithoutTemplateEndsWithTheInstallMessage)
{
    const QString install = scratch("install");
    QFile::copy(installDir() + "deployment.ini", install + "deployment.ini");
    const CliRun r = cli({"year", "init", "2023"}, QByteArray(), install);
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.err.trimmed(), QStringLiteral("Terjadi kesalahan aplikasi, mohon install ulang aplikasi"));
    EXPECT_FALSE(QFileInfo::exists(home() + "DUMAClient2023.db"));
}

TEST_F(CliTest, ConfigOfTheIniFileAndOfTheYearFile)
{
    EXPECT_EQ(cli({"config", "set", "App/DevMode", "1"}).status, 0);
    EXPECT_EQ(cli({"config", "get", "app/devmode"}).out, QStringLiteral("1\n"));
    // year file keys need the file
    const CliRun missing = cli({"--year", "2023", "config", "get", "active"});
    EXPECT_NE(missing.status, 0);
    EXPECT_TRUE(missing.err.contains("year init")) << missing.err.toStdString();
    ASSERT_EQ(cli({"year", "init", "2023"}).status, 0);
    EXPECT_EQ(cli({"--year", "2023", "config", "set", "approval_bku", "\"1\""}).status, 0);
    EXPECT_EQ(cli({"--year", "2023", "config", "get", "approval_bku"}).out, QStringLiteral("1\n"));
    EXPECT_EQ(cli({"--year", "2023", "config", "get", "approval_bku", "--raw"}).out, QStringLiteral("\"1\"\n"));
}

TEST_F(CliTest, LoginReadsThePasswordFromStandardInput)
{
    SchoolFixture school;
    school.password = QStringLiteral("pa's wörd");
    makeSchoolFile(home() + "DUMAClient2023.db", school);
    const CliRun ok = cli({"--year", "2023", "login", school.email}, "pa's wörd\n");
    EXPECT_EQ(ok.status, 0) << ok.err.toStdString();
    EXPECT_EQ(ok.out, school.penggunaId + "\n");
    const CliRun wrong = cli({"--year", "2023", "login", school.email}, "salah\n");
    EXPECT_EQ(wrong.status, 1);
    EXPECT_TRUE(wrong.out.isEmpty());
    EXPECT_EQ(wrong.err, QStringLiteral("Username atau Password salah !!!\n"));
}

} // namespace
