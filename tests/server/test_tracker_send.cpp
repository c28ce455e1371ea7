/*
 * Checks the tracker event format and TrackerSender against the dev server: a single event sent in
 * the background or at once, a refused event, and the queue kept in the year file's tracker table.
 * Rows still waiting have no last_sync; the queue is sent in pages of 25 rows taken in id order,
 * and only the rows of pages the server accepts leave the queue. StatusRecorder captures the
 * sender's status texts and can act when a given text arrives.
 */
#include "SchoolFixture.h"
#include "core/Clock.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "server/TrackerEvent.h"
#include "server/TrackerSender.h"
#include "core/ProgressObserver.h"
#include "test_http_devserver.h"

#include <QMutex>
#include <QRegularExpression>
#include <functional>
#include <nlohmann/json.hpp>

namespace {

const QString TrackerPath = ServerSettings::trackerPath();

// The sender may report from its own thread, so the list is guarded. onStatus runs while the lock
// is held and lets a test act at a chosen step, for example dropping the connection at the second
// page.
struct StatusRecorder : ProgressObserver
{
    void status(const QString& text) override
    {
        QMutexLocker lock(&mutex);
        texts << text;
        if (onStatus)
            onStatus(text);
    }
    QMutex mutex;
    QStringList texts;
    std::function<void(const QString&)> onStatus;
};

TEST(TrackerEnvelope, EventTravelsAsJsonTextInKeyOrder)
{
    TrackerEvent event{"CLICK_URL", 1, 2, "20301234", "SekolahAAAAAAAAAAAAAAA"};
    const QDateTime at(QDate(2023, 3, 16), QTime(9, 5, 7, 42), Qt::UTC);
    // The envelope has two keys with event_name first; data is itself JSON held as a string, so it
    // is parsed a second time.
    const auto envelope = nlohmann::ordered_json::parse(event.envelopeJson(at).toStdString());
    ASSERT_EQ(envelope.size(), 2u);
    EXPECT_EQ(envelope.begin().key(), "event_name");
    EXPECT_EQ(envelope["event_name"], "tolip_event_tracker_v1");
    ASSERT_TRUE(envelope["data"].is_string());

    const auto data = nlohmann::ordered_json::parse(envelope["data"].get<std::string>());
    std::vector<std::string> keys;
    for (auto it = data.begin(); it != data.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "timestamp", "app_version", "npsn", "os_version", "stage",
                                              "screen_name", "event_name", "attributes"}));
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
                    .match(QString::fromStdString(data["id"].get<std::string>()))
                    .hasMatch());
    // The timestamp is UTC in milliseconds with a Z: 42 ms is written as .042.
    EXPECT_EQ(data["timestamp"], "2023-03-16T09:05:07.042Z");
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\.\\d+$")
                    .match(QString::fromStdString(data["app_version"].get<std::string>()))
                    .hasMatch());
    EXPECT_EQ(data["npsn"], "20301234");
    EXPECT_EQ(data["stage"], 1);
    EXPECT_EQ(data["screen_name"], 2);
    EXPECT_EQ(data["event_name"], "CLICK_URL");
    EXPECT_EQ(data["attributes"].dump(), R"([{"key":"sekolah_id","value":"SekolahAAAAAAAAAAAAAAA"}])");
    // Each call to envelopeJson makes a new id, even for the same event and time.
    EXPECT_NE(
        data["id"],
        nlohmann::ordered_json::parse(
            nlohmann::ordered_json::parse(event.envelopeJson(at).toStdString())["data"].get<std::string>())["id"]);
}

class TrackerSendTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // Every test starts with a fresh year file made from the default fixture, opened with the
        // test key.
        makeSchoolFile(home() + "DUMAClient2023.db", SchoolFixture());
        db.open(home() + "DUMAClient2023.db", TolipTest::dbKey(), true);
    }
    void queue(int rows)
    {
        // Every row is the same event and differs only in its id, bound as parameter 1.
        Statement st(db, "insert into tracker (id, timestamp, app_version, npsn, os_version, stage, screen_name, "
                         "event_name, attributes) values (?1, '2023-03-16T09:00:00.000Z', '3.4.288', '20301234', "
                         "'Linux', 1, 1, 'CLICK_CLOSE', 'SekolahAAAAAAAAAAAAAAA')");
        for (int i = 1; i <= rows; ++i) {
            st.reset();
            // Ids are zero-padded to two digits, e01 to e30, so ordering the ids as text matches
            // their numbers: e09 sorts before e10.
            st.bind(1, QStringLiteral("e%1").arg(i, 2, 10, QLatin1Char('0'))).execute();
        }
    }
    QStringList queued()
    {
        // Rows without last_sync are the ones still waiting to be sent.
        Statement st(db, "select id from tracker where last_sync is null order by id");
        QStringList ids;
        while (st.step())
            ids << st.text(0);
        return ids;
    }
    static QStringList ids(int from, int to)
    {
        QStringList out;
        for (int i = from; i <= to; ++i)
            out << QStringLiteral("e%1").arg(i, 2, 10, QLatin1Char('0'));
        return out;
    }
    Database db;
};

TEST_F(TrackerSendTest, SingleEventIsPublished)
{
    StatusRecorder status;
    const int before = server().requestCount("POST", TrackerPath);
    {
        TrackerSender sender(settings(), &status);
        // InsertTracker sends in the background; waitForDone() inside the scope makes sure the
        // send has finished before the sender is destroyed and the texts are read.
        sender.InsertTracker(TrackerEvent{"CLICK_CLOSE", 1, 1, "20301234", "SekolahAAAAAAAAAAAAAAA"});
        sender.waitForDone();
    }
    EXPECT_EQ(status.texts, (QStringList{"Send Tracker", "Send Tracker ...", "Tracker Send"}));
    // Exactly one more POST has reached the tracker path.
    EXPECT_EQ(server().requestCount("POST", TrackerPath, before + 1), before + 1);
    QString events;
    server().admin({"events", "--limit", "1"}, &events);
    EXPECT_TRUE(events.contains("CLICK_CLOSE")) << events.toStdString();
}

TEST_F(TrackerSendTest, ARefusedEventShowsTheAnswerButNeverTheCredential)
{
    ServerSettings wrong = settings();
    wrong.TrackerAccess = QStringLiteral("tracker-user:Wr0ng-S3cret");
    StatusRecorder status;
    TrackerSender sender(wrong, &status);
    // sendEvent sends at once; with the wrong credential the third status text shows the server's
    // answer after "Error Tracker - ".
    sender.sendEvent(TrackerEvent{"CLICK_URL", 1, 1, "20301234", "x"});
    ASSERT_EQ(status.texts.size(), 3);
    EXPECT_EQ(status.texts[2], QStringLiteral("Error Tracker - {\"message\":\"Unauthorized\"}"));

    // An answer that echoes the credential is shown without it.
    server().setFault(TrackerPath, 400, "{\"message\":\"bad tracker-user:Wr0ng-S3cret\"}");
    sender.sendEvent(TrackerEvent{"CLICK_URL", 1, 1, "20301234", "x"});
    // The credential's secret part must not appear in any status text, even when the server's
    // answer echoes it.
    EXPECT_FALSE(status.texts.join('\n').contains("S3cret")) << status.texts.join('\n').toStdString();
}

TEST_F(TrackerSendTest, EmptyQueueSendsNothing)
{
    StatusRecorder status;
    const int before = server().requestCount("POST", TrackerPath);
    // With nothing queued, sendQueue returns an empty string, shows only "Send Tracker" and
    // "Valid", and posts nothing.
    EXPECT_EQ(TrackerSender(settings(), &status).sendQueue(db), QString());
    EXPECT_EQ(status.texts, (QStringList{"Send Tracker", "Valid"}));
    EXPECT_EQ(server().requestCount("POST", TrackerPath), before);
}

TEST_F(TrackerSendTest, OnlyTheRowsOfAcceptedPagesLeaveTheQueue)
{
    queue(30);
    // The first page is answered with extra blanks in the message: not accepted.
    server().setFault(TrackerPath, 200, "{\"message\":\"Accepted batch create events. \"}", 1);
    StatusRecorder status;
    const int before = server().requestCount("POST", TrackerPath);
    {
        TrackerSender sender(settings(), &status);
        sender.SendTracker(db);
        sender.waitForDone();
    }
    EXPECT_EQ(status.texts, (QStringList{"Send Tracker", "Send Tracker ...", "Send Tracker ...", "Valid"}));
    // Two pages went out: e01 to e25 was refused and e26 to e30 accepted, so only the first page's
    // rows remain.
    EXPECT_EQ(server().requestCount("POST", TrackerPath, before + 2), before + 2);
    EXPECT_EQ(queued(), ids(1, 25));

    // The next run sends what is left, in one page.
    EXPECT_EQ(TrackerSender(settings(), &status).sendQueue(db), QString());
    EXPECT_EQ(queued(), QStringList());
    EXPECT_EQ(server().requestCount("POST", TrackerPath, before + 3), before + 3);
}

TEST_F(TrackerSendTest, AnErrorAfterAnAcceptedPageStillRemovesThatPage)
{
    queue(30);
    StatusRecorder status;
    int pages = 0;
    // Counts page texts and drops the connection when the second page starts, so that page never
    // gets an answer.
    status.onStatus = [&](const QString& text) {
        if (text == QLatin1String("Send Tracker ...") && ++pages == 2)
            server().setDrop(TrackerPath);
    };
    // The error is returned and "Valid" is never shown, yet the first page, already accepted, has
    // left the queue and only e26 to e30 remain.
    EXPECT_FALSE(TrackerSender(settings(), &status).sendQueue(db).isEmpty());
    EXPECT_EQ(status.texts, (QStringList{"Send Tracker", "Send Tracker ...", "Send Tracker ..."}));
    EXPECT_EQ(queued(), ids(26, 30));
}

TEST_F(TrackerSendTest, ARefusedPageIsTheBatchsFailure)
{
    queue(30);
    // A 200 answer with any other message counts as a refusal of that page.
    server().setFault(TrackerPath, 200, "{\"message\":\"quota exceeded\"}", 1);
    StatusRecorder status;
    // The returned error names the refused page and its place among all pages, followed by the
    // server's answer; the following page is still sent.
    EXPECT_EQ(TrackerSender(settings(), &status).sendQueue(db),
              QStringLiteral("page 1 of 2 was not accepted: {\"message\":\"quota exceeded\"}"));
    // Only the refused page's rows, e01 to e25, stay in the queue.
    EXPECT_EQ(queued(), ids(1, 25));
}

} // namespace
