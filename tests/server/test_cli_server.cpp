// tolip-cli's server and document commands, run as a user runs them, against tolip-devserver.
#include "test_http_devserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QProcess>

namespace {

class CliServerTest : public ServerTest
{
protected:
    struct Run
    {
        int status = -1;
        QString out;
        QString err;
    };

    Run cli(const QStringList& args, const QByteArray& input = QByteArray())
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TOLIP_INSTALL_DIR", installDir());
        p.setProcessEnvironment(env);
        p.start(installDir() + "tolip-cli", QStringList{"--data-dir", home(), "--year", "2023"} + args);
        p.write(input);
        p.closeWriteChannel();
        p.waitForFinished(60000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
};

TEST_F(CliServerTest, ProbeAndTokenNeverShowTheToken)
{
    const Run probe = cli({"--server", server().url(), "server", "probe"});
    EXPECT_EQ(probe.status, 0) << probe.err.toStdString();
    EXPECT_TRUE(probe.out.contains("Terhubung dengan server")) << probe.out.toStdString();

    const Run token = cli({"--server", server().url(), "server", "token"});
    EXPECT_EQ(token.status, 0) << token.err.toStdString();
    EXPECT_TRUE(token.out.contains("bearer", Qt::CaseInsensitive)) << token.out.toStdString();
    for (const QString& word : token.out.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
        EXPECT_LT(word.size(), 24) << "looks like a token: " << word.toStdString();

    const Run down = cli({"--server", "http://127.0.0.1:9", "server", "probe"});
    EXPECT_TRUE(down.out.contains("Tidak terhubung dengan server") || down.status != 0) << down.out.toStdString();
}

TEST_F(CliServerTest, DocumentsOfAGeneratedSchoolPageBy25)
{
    ASSERT_EQ(cli({"dev", "generate-school", "--items", "40", "--ledger-rows", "600", "--seed", "3"}).status, 0);
    const Run count = cli({"docs", "kas_umum", "--count"});
    ASSERT_EQ(count.status, 0) << count.err.toStdString();
    const int rows = count.out.trimmed().toInt();
    EXPECT_EQ(rows, 600);
    EXPECT_EQ(cli({"docs", "kas_umum", "--pages"}).out.trimmed().toInt(), (rows + 24) / 25);
    const QJsonArray page = QJsonDocument::fromJson(cli({"docs", "kas_umum", "--page", "2"}).out.toUtf8()).array();
    ASSERT_EQ(page.size(), 25);
    EXPECT_TRUE(page[0].toObject()["id_kas_umum"].toString().startsWith('{'));
    EXPECT_TRUE(page[0].toObject()["id_ref_bku"].isString());
    EXPECT_TRUE(cli({"docs", "kas_umum", "--page", "99"}).out.trimmed().isEmpty());
    EXPECT_NE(cli({"docs", "no_such_table", "--count"}).status, 0);
}

} // namespace
