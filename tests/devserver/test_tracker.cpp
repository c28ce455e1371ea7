// The event tracker: Basic authorisation, one envelope or a batch, the two answer texts.
#include "DevserverHarness.h"

#include <QUuid>

namespace {

// Adds a builder of tracker envelopes and a sender that puts the credential text, "user:password",
// into a Basic header.
class DevserverTracker : public DevserverTest
{
protected:
    // The event is put into "data" as a JSON string, not as a nested object; a nested object is
    // refused.
    static Json envelope(const QString& id, const char* eventName = "CLICK_CLOSE")
    {
        const Json event{{"id", id.toStdString()},
                         {"timestamp", "2023-03-01T09:00:00.000Z"},
                         {"app_version", "3.4.288"},
                         {"npsn", SdNpsn},
                         {"os_version", "Linux"},
                         {"stage", 1},
                         {"screen_name", 1},
                         {"event_name", eventName},
                         {"attributes", Json::array({Json{{"key", "sekolah_id"}, {"value", "abc"}}})}};
        // The outer event name is fixed; a batch holding an envelope with another name is refused.
        return Json{{"event_name", "tolip_event_tracker_v1"}, {"data", event.dump()}};
    }

    HttpReply send(const QByteArray& body, const QString& credential,
                   const QString& contentType = QStringLiteral("application/json")) const
    {
        HttpCall c = HttpCall::get(url(QStringLiteral("/event-tracker/api/v1/events")));
        c.post(body, contentType);
        // An empty credential sends no header, which gives the "no credential" case.
        if (!credential.isEmpty())
            c.header(QStringLiteral("Authorization"),
                     QStringLiteral("Basic ") + QString::fromLatin1(credential.toUtf8().toBase64()));
        return c.send();
    }

    // The first space-separated word of "events --limit 0" is read as the count of stored events.
    int storedEvents() const { return admin({"events", "--limit", "0"}).out.section(QLatin1Char(' '), 0, 0).toInt(); }

    // Each call gives a new random id, so envelopes are never duplicates unless the same one is
    // sent again.
    static QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
};

// The staging and production credentials are both accepted, and a single envelope and a batch each
// get their own answer text.
TEST_F(DevserverTracker, AnswersTheTwoTextsAndKeepsTheEvents)
{
    const QString credential = settings().trackerAccessStaging;
    const HttpReply single = send(QByteArray::fromStdString(envelope(newId()).dump()), credential);
    EXPECT_EQ(single.status, 200);
    EXPECT_EQ(single.text(), QStringLiteral(R"({"message":"published event: tolip_event_tracker_v1"})"));

    const Json batch = Json::array({envelope(newId()), envelope(newId(), "CLICK_URL"), envelope(newId())});
    const HttpReply accepted = send(QByteArray::fromStdString(batch.dump()), settings().trackerAccessProduction);
    EXPECT_EQ(accepted.text(), QStringLiteral(R"({"message":"Accepted batch create events."})"));
    // One single and three batched envelopes make 4.
    EXPECT_EQ(storedEvents(), 4);
    // The same batch is sent again with the other credential and still gets 200.
    EXPECT_EQ(send(QByteArray::fromStdString(batch.dump()), credential).status, 200);
    EXPECT_EQ(storedEvents(), 4) << "a batch sent again adds nothing";
    EXPECT_TRUE(admin({"events"}).out.contains(QStringLiteral("CLICK_URL")));
}

TEST_F(DevserverTracker, RefusesWithoutTheCredentialOrWithoutEnvelopes)
{
    const QString credential = settings().trackerAccessStaging;
    const QByteArray one = QByteArray::fromStdString(envelope(newId()).dump());
    Json nested = envelope(newId());
    // Replaces the string in "data" with the object it holds, to check that data must be text.
    nested["data"] = Json::parse(nested["data"].get<std::string>());
    struct Case
    {
        const char* name;
        QByteArray body;
        QString credential;
        QString contentType;
        long status;
    };
    const QString json = QStringLiteral("application/json");
    // 401 is for credentials and 415 for content type; every fault in the body gives 400.
    const Case cases[] = {
        {"no credential", one, QString(), json, 401},
        {"wrong credential", one, QStringLiteral("tracker-user:wrong"), json, 401},
        {"plain text", one, credential, QStringLiteral("text/plain"), 415},
        {"not JSON", "{\"event_name\":", credential, json, 400},
        {"data as an object", QByteArray::fromStdString(nested.dump()), credential, json, 400},
        {"data that is no JSON object", R"({"event_name":"tolip_event_tracker_v1","data":"[1]"})", credential, json,
         400},
        {"a number", "42", credential, json, 400},
        {"a batch with one bad envelope",
         QByteArray::fromStdString(Json::array({envelope(newId()), Json{{"event_name", "x"}}}).dump()), credential,
         json, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpReply r = send(c.body, c.credential, c.contentType);
        EXPECT_EQ(r.status, c.status);
        // The Basic challenge comes with a 401 and with no other status.
        EXPECT_EQ(r.header(QStringLiteral("WWW-Authenticate")).startsWith(QLatin1String("Basic")), c.status == 401);
    }
    // Nothing is stored, not even the good envelope of the refused batch.
    EXPECT_EQ(storedEvents(), 0);
}

} // namespace
