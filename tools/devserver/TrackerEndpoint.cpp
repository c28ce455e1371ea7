/*
 * Receives tracker events over HTTP and keeps them in the tracker_event table. publish checks, in
 * order, the Basic credentials, the media type, the absence of a query, the nesting depth and then
 * the JSON shape. readEnvelope reads each envelope, and only when every envelope is accepted are
 * all events written in one transaction. The first refused envelope ends the request with 400, and
 * nothing is stored.
 */
#include "TrackerEndpoint.h"

#include "DevStore.h"
#include "JsonDepth.h"
#include "PasswordHash.h"
#include "Router.h"
#include "ServerAccounts.h"
#include "ServerIds.h"
#include "core/Clock.h"
#include "db/Statement.h"
#include "db/Transaction.h"

#include <httplib.h>

namespace {

// One event as stored. id is the event object's own "id" string when it has one, otherwise a new
// GUID; data keeps the envelope's text as sent, not the parsed object.
struct Event
{
    QString id;
    QString name;
    QString data;
};

// Answers {"message": ...} with the given status; a 401 also carries a Basic challenge, so HTTP
// clients know to send credentials.
void refuse(ApiExchange& ex, int status, const QString& message)
{
    if (status == 401)
        ex.setHeader("WWW-Authenticate", QStringLiteral("Basic realm=\"event-tracker\""));
    ex.answer(Json{{"message", message.toStdString()}}, status);
}

// Decodes the base64 pair after "Basic " and compares it with every configured tracker credential,
// going on after a match instead of returning early. A missing or non-Basic header, or no
// configured credentials, means refused.
bool authorised(const ApiExchange& ex, const ServerAccounts& accounts)
{
    const QString header = QString::fromStdString(ex.request().get_header_value("Authorization"));
    if (!header.startsWith(QLatin1String("Basic "), Qt::CaseInsensitive))
        return false;
    const QByteArray pair = QByteArray::fromBase64(header.mid(6).trimmed().toLatin1());
    bool match = false;
    for (const QString& credential : accounts.trackerCredentials)
        match = PasswordHash::sameSecret(pair, credential.toUtf8()) || match;
    return match;
}

// An envelope: {"event_name": ..., "data": the event object as JSON text}. Empty name means refused.
Event readEnvelope(const Json& envelope, QString* error)
{
    // Exactly two members are allowed, so {"event_name": "x", "data": "{}", "extra": 1} is
    // refused.
    if (!envelope.is_object() || envelope.size() != 2 || !envelope.contains("event_name") ||
        !envelope.contains("data") || !envelope["event_name"].is_string() || !envelope["data"].is_string()) {
        *error = QStringLiteral("an envelope is an object with the strings \"event_name\" and \"data\"");
        return {};
    }
    const std::string& data = envelope["data"].get_ref<const std::string&>();
    if (!JsonDepth::within(data)) {
        *error = QStringLiteral("\"data\" nests arrays and objects deeper than %1 levels").arg(JsonDepth::Limit);
        return {};
    }
    // Parsed without exceptions: malformed text yields a value that is not an object and is
    // refused below.
    const Json event = Json::parse(data, nullptr, false);
    if (!event.is_object()) {
        *error = QStringLiteral("\"data\" must hold a JSON object as text");
        return {};
    }
    Event e;
    e.name = QString::fromStdString(envelope["event_name"].get<std::string>());
    e.data = QString::fromStdString(envelope["data"].get<std::string>());
    e.id = event.contains("id") && event["id"].is_string() ? QString::fromStdString(event["id"].get<std::string>())
                                                           : ServerIds::newGuid();
    // The event is still returned with the error set, so callers must test the error, not the
    // name.
    if (e.name.isEmpty())
        *error = QStringLiteral("\"event_name\" is empty");
    return e;
}

void publish(DevStore& store, const ServerAccounts& accounts, ApiExchange& ex)
{
    if (!authorised(ex, accounts))
        return refuse(ex, 401, QStringLiteral("Unauthorized"));
    if (ex.mediaType() != QLatin1String("application/json"))
        return refuse(ex, 415, QStringLiteral("Content-Type must be application/json"));
    if (ex.request().target.find('?') != std::string::npos)
        return refuse(ex, 400, QStringLiteral("no query parameters are taken"));
    if (!JsonDepth::within(ex.request().body))
        return refuse(ex, 400,
                      QStringLiteral("the body nests arrays and objects deeper than %1 levels").arg(JsonDepth::Limit));
    const Json body = Json::parse(ex.request().body, nullptr, false);
    if (!body.is_object() && !body.is_array())
        return refuse(ex, 400, QStringLiteral("the body must be an envelope or an array of envelopes"));
    const bool batch = body.is_array();
    QList<Event> events;
    // A single envelope is wrapped in a one-element array so both forms go through one loop; batch
    // decides which answer text is given.
    for (const Json& envelope : batch ? body : Json::array({body})) {
        QString error;
        const Event e = readEnvelope(envelope, &error);
        if (!error.isEmpty())
            return refuse(ex, 400, error);
        events << e;
    }
    // insert or ignore skips an id already stored, so a resent batch adds nothing, while events
    // without an "id" get fresh GUIDs and are stored again each time.
    Transaction tx(store.db());
    Statement st(store.db(), QStringLiteral("insert or ignore into tracker_event (id, received_at, event_name, data) "
                                            "values (?, ?, ?, ?)"));
    for (const Event& e : events) {
        st.reset();
        st.bind(1, e.id).bind(2, Clock::nowText()).bind(3, e.name).bind(4, e.data).execute();
    }
    tx.commit();
    ex.answer(Json{{"message", batch ? std::string("Accepted batch create events.")
                                     : "published event: " + events.first().name.toStdString()}});
}

} // namespace

namespace TrackerEndpoint {

void registerOn(Router& router, DevStore& store, const ServerAccounts& accounts)
{
    // Open access: publish checks Basic credentials itself. store and accounts are captured by
    // reference and must outlive the router.
    router.post(Path, Router::Access::Open, [&store, &accounts](ApiExchange& ex) { publish(store, accounts, ex); });
}

} // namespace TrackerEndpoint
