#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// One usage event sent at once (InsertTracker).
struct TrackerEvent
{
    QString eventName; // "CLICK_CLOSE", "CLICK_URL", ...
    int stage = 1;
    int screen = 1;
    QString npsn;      // the session's
    QString sekolahId; // the session's school identifier

    // The event object: id, timestamp, app_version, npsn, os_version, stage, screen_name, event_name,
    // attributes, in that order. A new lower-case id each call; the time is the clock's, in UTC.
    QByteArray eventJson(const QDateTime& now) const;
    // {"event_name":"tolip_event_tracker_v1","data":<the event object as a JSON text>}
    QByteArray envelopeJson(const QDateTime& now) const;

    static QString envelopeName() { return QStringLiteral("tolip_event_tracker_v1"); }
    static QString appVersion();
    static QString osVersion();
};
