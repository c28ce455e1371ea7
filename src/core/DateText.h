#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// "yyyy-mm-dd": the form of a date in the year file, bound as text so that ranges compare as text.
inline QString isoDate(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// "yyyy-mm-dd hh:nn:ss": the form of a moment in the year file.
inline QString dateTimeText(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}
