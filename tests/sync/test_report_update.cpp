/*
 * Checks the report-template update against the test server. The server lists file names with MD5
 * digests; files with no matching local copy are downloaded into data/download/, then .fr3 files
 * are copied into report/ and .sql files into query/. UpdateRecorder turns the observer's step,
 * progress and status calls into text, and its onProgress hook lets a test set the cancel flag at
 * a chosen point. SetUp fetches a token for the client that each run uses. serverList replaces the
 * list answer through fault injection, while publish puts real bytes behind the download path.
 */
#include "core/ProgressObserver.h"
#include "core/TolipError.h"
#include "server/DUMAApi.h"
#include "server/HttpClient.h"
#include "server/OAuthClient.h"
#include "sync/ReportTemplateUpdate.h"
#include "test_http_devserver.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <functional>
#include <nlohmann/json.hpp>

namespace {

QString md5(const QByteArray& bytes)
{
    // toHex yields lower-case hex, the form the listed digests take unless a test upper-cases
    // them.
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

struct UpdateRecorder : ProgressObserver
{
    void step(const QString& text) override { events << "step " + text; }
    void progress(qint64 position, qint64 maximum) override
    {
        events << QStringLiteral("progress %1/%2").arg(position).arg(maximum);
        // The hook runs after the event is recorded, so a cancel set here is seen by the update's
        // next check.
        if (onProgress)
            onProgress(position);
    }
    void status(const QString& text) override { events << "status " + text; }
    QStringList events;
    std::function<void(int)> onProgress;
};

class ReportUpdateTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        data = home() + "data/";
        // The HTTP client is set up for the school account and a token is obtained before any run;
        // every run goes through this same client.
        ASSERT_TRUE(SetupSessionAuth(client, oauth, settings(), SchoolAccountSource(), deployment()));
        ASSERT_TRUE(obtainToken(oauth).ok);
    }
    // Publishes a file on the server.
    void publish(const QString& name, const QByteArray& content)
    {
        const QString path = scratch("published") + name;
        writeTextFile(path, content);
        ASSERT_EQ(server().admin({"report", "put", path}), 0);
    }
    // The server's list answer, one (name, digest) per file.
    void serverList(const QList<QPair<QString, QString>>& files)
    {
        nlohmann::json list = nlohmann::json::array();
        for (const auto& [name, digest] : files)
            list.push_back({{"VarName", name.toStdString()}, {"VarValue", digest.toStdString()}});
        // Served with status 200 as an injected answer that stays until the next serverList. For
        // example, {"bku.fr3", md5("new bku")} becomes [{"VarName":"bku.fr3","VarValue":"<hex
        // digest>"}].
        server().setFault("/api/report/list", 200, QString::fromStdString(list.dump()));
    }
    ReportTemplateUpdate::Result run(UpdateRecorder* recorder = nullptr, const std::atomic_bool* cancel = nullptr)
    {
        ReportTemplateUpdate update(client, settings().APIUrl, data);
        update.setObserver(recorder);
        update.setCancelFlag(cancel);
        return update.run();
    }
    int downloads(int atLeast = 0) const { return server().requestCount("GET", "/api/report/download", atLeast); }
    QString file(const QString& relative) const { return QString::fromUtf8(readFileBytes(data + relative)); }
    static QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

    QString data;
    HttpClient client;
    OAuthClient oauth{client};
};

TEST_F(ReportUpdateTest, MissingAndChangedFilesAreFetchedAndCopiedIntoPlace)
{
    publish("bku.fr3", "new bku");
    publish("bku.sql", "select 2");
    publish("same.fr3", "unchanged");
    publish("notes.txt", "read me");
    writeTextFile(data + "report/bku.fr3", "old bku");
    writeTextFile(data + "report/same.fr3", "unchanged");
    serverList({{"bku.fr3", md5("new bku")},
                {"bku.sql", md5("select 2")},
                {"same.fr3", md5("unchanged")},
                {"notes.txt", md5("read me")}});

    UpdateRecorder recorder;
    const int before = downloads();
    const auto result = run(&recorder);
    // same.fr3 matches its local copy and is skipped. notes.txt has no local place to compare
    // against, so it is fetched. The downloads follow the list's order.
    EXPECT_EQ(result.downloaded, (QStringList{"bku.fr3", "bku.sql", "notes.txt"}));
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(downloads(before + 3) - before, 3);
    // The list phase reports 0 of 1. Each of the three downloads then has a status text followed
    // by a progress step, up to 3 of 3.
    EXPECT_EQ(recorder.events,
              (QStringList{"step Cek Report ....", "progress 0/1", "status Compare Report Online",
                           "step Downloding file report", "progress 0/3", "status Downloding file report bku.fr3",
                           "progress 1/3", "status Downloding file report bku.sql", "progress 2/3",
                           "status Downloding file report notes.txt", "progress 3/3"}));
    EXPECT_EQ(file("download/bku.fr3"), QStringLiteral("new bku"));
    EXPECT_EQ(file("report/bku.fr3"), QStringLiteral("new bku"));
    EXPECT_EQ(file("query/bku.sql"), QStringLiteral("select 2"));
    // Other kinds of file stay in download/.
    EXPECT_EQ(file("download/notes.txt"), QStringLiteral("read me"));
    EXPECT_EQ(filesIn(data + "report"), (QStringList{"bku.fr3", "same.fr3"}));
    EXPECT_EQ(filesIn(data + "query"), QStringList{"bku.sql"});

    // Templates and queries are in line now; a file of another kind has no local copy to compare.
    EXPECT_EQ(run().downloaded, QStringList{"notes.txt"});
    EXPECT_EQ(downloads(before + 4) - before, 4);
}

TEST_F(ReportUpdateTest, ComparisonCases)
{
    publish("both.sql", "query copy");
    const struct
    {
        const char* name;
        const char* reportCopy; // nullptr: none
        const char* queryCopy;
        QString digest;
        bool fetched;
    } cases[] = {
        {"query copy wins, same", "stale", "query copy", md5("query copy"), false},
        {"query copy wins, differs", "query copy", "stale", md5("query copy"), true},
        {"upper-case digest of the same bytes", nullptr, "query copy", md5("query copy").toUpper(), false},
        {"missing everywhere", nullptr, nullptr, md5("query copy"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole data folder goes before each case, so copies from an earlier case cannot
        // decide this one.
        QDir(data).removeRecursively();
        if (c.reportCopy)
            writeTextFile(data + "report/both.sql", c.reportCopy);
        if (c.queryCopy)
            writeTextFile(data + "query/both.sql", c.queryCopy);
        serverList({{"both.sql", c.digest}});
        // For a .sql name the query/ copy decides: a stale report/ copy is ignored, a stale query/
        // copy is fetched again, and an upper-case digest matches the same bytes.
        EXPECT_EQ(run().downloaded, c.fetched ? QStringList{"both.sql"} : QStringList());
    }
}

TEST_F(ReportUpdateTest, EmptyListFetchesAndCopiesNothing)
{
    writeTextFile(data + "download/left.fr3", "from an earlier run");
    serverList({});
    UpdateRecorder recorder;
    EXPECT_TRUE(run(&recorder).downloaded.isEmpty());
    // With an empty list, a file already in download/ is not copied into report/.
    EXPECT_FALSE(QFileInfo::exists(data + "report/left.fr3"));
    // No download step follows the comparison when nothing is listed.
    EXPECT_EQ(recorder.events.last(), QStringLiteral("status Compare Report Online"));
}

TEST_F(ReportUpdateTest, NamesWithAFolderPartAreNeverFetched)
{
    publish("ok.fr3", "fine");
    // The three names with a folder part or no name at all are skipped without any request, so
    // ok.fr3 is the only download.
    serverList({{"../evil.fr3", md5("x")}, {"sub/evil.sql", md5("x")}, {"", md5("x")}, {"ok.fr3", md5("fine")}});
    const int before = downloads();
    EXPECT_EQ(run().downloaded, QStringList{"ok.fr3"});
    EXPECT_EQ(downloads(before + 1) - before, 1);
    EXPECT_FALSE(QFileInfo::exists(home() + "evil.fr3"));
}

TEST_F(ReportUpdateTest, CancelStopsAfterTheListOrAfterAFile)
{
    publish("a.fr3", "a");
    publish("b.fr3", "b");
    serverList({{"a.fr3", md5("a")}, {"b.fr3", md5("b")}});

    std::atomic_bool cancel{false};
    UpdateRecorder atList;
    atList.onProgress = [&](int) { cancel = true; }; // the first progress comes before the list request
    const int before = downloads();
    const auto listed = run(&atList, &cancel);
    EXPECT_TRUE(listed.cancelled);
    EXPECT_TRUE(listed.downloaded.isEmpty());
    EXPECT_EQ(downloads(), before);

    cancel = false;
    UpdateRecorder afterFirst;
    // Cancelling once the first file is done keeps a.fr3 in download/, skips copying it into
    // report/, and never fetches b.fr3.
    afterFirst.onProgress = [&](int position) { cancel = position == 1; };
    const auto partial = run(&afterFirst, &cancel);
    EXPECT_TRUE(partial.cancelled);
    EXPECT_EQ(partial.downloaded, QStringList{"a.fr3"});
    EXPECT_EQ(file("download/a.fr3"), QStringLiteral("a"));
    EXPECT_FALSE(QFileInfo::exists(data + "report/a.fr3"));
    EXPECT_FALSE(QFileInfo::exists(data + "download/b.fr3"));
}

TEST_F(ReportUpdateTest, BytesOtherThanTheListedOnesReplaceNothing)
{
    publish("b.sql", "select 1");
    publish("a.fr3", "served bytes");
    writeTextFile(data + "report/a.fr3", "old");
    // b.sql is listed first and downloads correctly. a.fr3's served bytes do not match its listed
    // digest, so the run raises on it.
    serverList({{"b.sql", md5("select 1")}, {"a.fr3", md5("listed bytes")}});
    try {
        run();
        FAIL() << "a download whose MD5 is not the listed one must raise";
    } catch (const TolipError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("download of a.fr3: MD5 %1 differs from the listed %2")
                                   .arg(md5("served bytes"), md5("listed bytes")));
    }
    EXPECT_EQ(file("report/a.fr3"), QStringLiteral("old"));
    // not in download/ either, where the next start would copy it from
    EXPECT_FALSE(QFileInfo::exists(data + "download/a.fr3"));
    // A file verified before the failing one stays in download/.
    EXPECT_EQ(file("download/b.sql"), QStringLiteral("select 1"));

    // The listed digest in capitals names the same bytes.
    serverList({{"a.fr3", md5("served bytes").toUpper()}});
    EXPECT_EQ(run().downloaded, QStringList{"a.fr3"});
    EXPECT_EQ(file("report/a.fr3"), QStringLiteral("served bytes"));
}

TEST_F(ReportUpdateTest, FailuresRaiseAndLeaveTheSavedFiles)
{
    serverList({{"a.fr3", md5("a")}});
    // The download answers 404. The run raises before anything is saved, and the old report copy
    // stays.
    server().setFault("/api/report/download", 404, "{\"Message\":\"No report file a.fr3.\"}");
    writeTextFile(data + "report/a.fr3", "old");
    try {
        run();
        FAIL() << "a refused download must raise";
    } catch (const TolipError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("download of a.fr3: 404 Not Found"));
    }
    EXPECT_FALSE(QFileInfo::exists(data + "download/a.fr3"));
    EXPECT_EQ(file("report/a.fr3"), QStringLiteral("old"));

    // The download fault is still set, but the list fails first: an HTML 502 answer is not JSON,
    // and the error names the list path.
    server().setFault("/api/report/list", 502, "<html>Bad Gateway</html>");
    try {
        run();
        FAIL() << "a list of another form must raise";
    } catch (const TolipError& e) {
        EXPECT_TRUE(e.message().startsWith("answer of /api/report/list: expected JSON")) << e.what();
    }
}

} // namespace
