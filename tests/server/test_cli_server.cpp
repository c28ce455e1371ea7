// tolip-cli's server and document commands, run as a user runs them, against tolip-devserver.
#include "SchoolFixture.h"
#include "db/Database.h"
#include "test_http_devserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QProcess>

namespace {

// Runs the installed tolip-cli as a child process, the way a user would, and collects its exit
// code and output.
class CliServerTest : public ServerTest
{
protected:
    // The exit status and the UTF-8 decoded standard output and standard error of one run.
    struct Run
    {
        int status = -1;
        QString out;
        QString err;
    };

    // Every run gets the same --data-dir and --year before its own arguments, so later commands
    // work on the data file that earlier commands left behind.
    Run cli(const QStringList& args, const QByteArray& input = QByteArray())
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TOLIP_INSTALL_DIR", installDir());
        p.setProcessEnvironment(env);
        p.start(installDir() + "tolip-cli", QStringList{"--data-dir", home(), "--year", "2023"} + args);
        // The input goes to the process's standard input, which is then closed, so a command that
        // reads its input sees the end of it.
        p.write(input);
        p.closeWriteChannel();
        // Waits at most 60 seconds for the command to finish.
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
    // No word of the token output may be 24 characters or longer, so any printed bearer token
    // would fail this check.
    for (const QString& word : token.out.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
        EXPECT_LT(word.size(), 24) << "looks like a token: " << word.toStdString();

    const Run down = cli({"--server", "http://127.0.0.1:9", "server", "probe"});
    // Against a server address other than the dev server's, either the "not connected" message or
    // a non-zero exit is accepted.
    EXPECT_TRUE(down.out.contains("Tidak terhubung dengan server") || down.status != 0) << down.out.toStdString();
}

TEST_F(CliServerTest, DocumentsOfAGeneratedSchoolPageBy25)
{
    // The fixed seed makes the generated school the same on every run, with 600 ledger rows.
    ASSERT_EQ(cli({"dev", "generate-school", "--items", "40", "--ledger-rows", "600", "--seed", "3"}).status, 0);
    const Run count = cli({"docs", "kas_umum", "--count"});
    ASSERT_EQ(count.status, 0) << count.err.toStdString();
    const int rows = count.out.trimmed().toInt();
    EXPECT_EQ(rows, 600);
    // The page count rounds up: (600 + 24) / 25 = 24 pages of 25 rows.
    EXPECT_EQ(cli({"docs", "kas_umum", "--pages"}).out.trimmed().toInt(), (rows + 24) / 25);
    const QJsonArray page = QJsonDocument::fromJson(cli({"docs", "kas_umum", "--page", "2"}).out.toUtf8()).array();
    ASSERT_EQ(page.size(), 25);
    // Identifiers are sent as braced text, and id_ref_bku is sent as a JSON string, not a number.
    EXPECT_TRUE(page[0].toObject()["id_kas_umum"].toString().startsWith('{'));
    EXPECT_TRUE(page[0].toObject()["id_ref_bku"].isString());
    // A page past the last one prints nothing at all.
    EXPECT_TRUE(cli({"docs", "kas_umum", "--page", "99"}).out.trimmed().isEmpty());
    EXPECT_NE(cli({"docs", "no_such_table", "--count"}).status, 0);
}

TEST_F(CliServerTest, TrackerSendExitsNonZeroWhenEventsStayQueued)
{
    // The two events have no last_sync value, so both stay queued until a send succeeds.
    makeSchoolFile(home() + "DUMAClient2023.db", SchoolFixture());
    {
        Database db;
        db.open(home() + "DUMAClient2023.db", dbKey(), true);
        db.exec("insert into tracker (id, timestamp, app_version, npsn, os_version, stage, screen_name, event_name, "
                "attributes) values ('e1', '2023-03-16T09:00:00.000Z', '3.4.288', '20301234', 'Linux', 1, 1, "
                "'CLICK_CLOSE', 'x'), ('e2', '2023-03-16T09:00:01.000Z', '3.4.288', '20301234', 'Linux', 1, 1, "
                "'CLICK_CLOSE', 'x')");
    }
    const QString tracker = ServerSettings::trackerPath();
    const QStringList send{"--server", server().url(), "tracker", "send"};

    // The failing runs come first so that both events are still queued. A 503 answer leaves them
    // queued, exits with status 1, and passes the server's own message through to standard error.
    server().setFault(tracker, 503, "{\"message\":\"tracker down\"}");
    const Run refused = cli(send);
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.out.contains("queued: 2")) << refused.out.toStdString();
    EXPECT_TRUE(refused.err.startsWith("tracker send failed: ")) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains("tracker down")) << refused.err.toStdString();

    server().clearFaults();
    // A dropped connection also exits with 1, and some reason must follow the fixed prefix.
    server().setDrop(tracker);
    const Run dropped = cli(send);
    EXPECT_EQ(dropped.status, 1);
    EXPECT_TRUE(dropped.err.startsWith("tracker send failed: ")) << dropped.err.toStdString();
    EXPECT_GT(dropped.err.trimmed().size(), QString("tracker send failed: ").size());

    server().clearFaults();
    // Once the faults are cleared, the same command sends both events, empties the queue and
    // prints no error.
    const Run sent = cli(send);
    EXPECT_EQ(sent.status, 0) << sent.err.toStdString();
    EXPECT_TRUE(sent.out.contains("queued: 0")) << sent.out.toStdString();
    EXPECT_TRUE(sent.err.isEmpty()) << sent.err.toStdString();
}

} // namespace
