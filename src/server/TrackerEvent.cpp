/*
 * Serialises a usage event for the tracker. eventJson builds the event object with ordered_json,
 * so its keys keep the order they were inserted in. envelopeJson dumps that object to a string and
 * puts it under "data", so the tracker receives JSON text nested inside JSON.
 */
#include "server/TrackerEvent.h"

#include <QSysInfo>
#include <QUuid>
#include <nlohmann/json.hpp>

QString TrackerEvent::appVersion()
{
    return QStringLiteral(TOLIP_VERSION_TEXT);
}

QString TrackerEvent::osVersion()
{
    // The form is "<product name> (<kernel type> <kernel version>)".
    return QSysInfo::prettyProductName() + QStringLiteral(" (") + QSysInfo::kernelType() + QLatin1Char(' ') +
           QSysInfo::kernelVersion() + QLatin1Char(')');
}

QByteArray TrackerEvent::eventJson(const QDateTime& now) const
{
    nlohmann::ordered_json attribute;
    attribute["key"] = "sekolah_id";
    attribute["value"] = sekolahId.toStdString();
    nlohmann::ordered_json event;
    // A fresh UUID comes from each call, so two calls for the same event carry different ids.
    event["id"] = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toStdString();
    // The trailing "Z" says UTC, so the time is sent in UTC.
    event["timestamp"] = now.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'")).toStdString();
    event["app_version"] = appVersion().toStdString();
    event["npsn"] = npsn.toStdString();
    event["os_version"] = osVersion().toStdString();
    event["stage"] = stage;
    event["screen_name"] = screen;
    event["event_name"] = eventName.toStdString();
    // Exactly one attribute, sekolah_id, is sent.
    event["attributes"] = nlohmann::ordered_json::array({attribute});
    return QByteArray::fromStdString(event.dump());
}

QByteArray TrackerEvent::envelopeJson(const QDateTime& now) const
{
    nlohmann::ordered_json envelope;
    envelope["event_name"] = envelopeName().toStdString();
    // Here data is a JSON string with its quotes escaped, not an object. Each call also builds a
    // new event, with a new id.
    envelope["data"] = eventJson(now).toStdString();
    return QByteArray::fromStdString(envelope.dump());
}
