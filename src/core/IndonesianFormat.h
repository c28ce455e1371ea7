#pragma once

#include "core/Money.h"

#include <QChar>
#include <QDate>
#include <QDateTime>
#include <QString>

// The program's own number and date formats, fixed to Indonesian whatever the machine's locale: currency
// "Rp. ", "." between thousands, "," before decimals, Indonesian month and day names.
namespace IndonesianFormat {

QString currencyString();
QChar thousandSeparator();
QChar decimalSeparator();

// Month 1 to 12; anything else gives empty text.
QString longMonthName(int month);
QString shortMonthName(int month);
// Qt's numbering: 1 = Monday ... 7 = Sunday; anything else gives empty text.
QString longDayName(int qtDayOfWeek);
QString shortDayName(int qtDayOfWeek);

// "1.234.567", "-1.234".
QString formatThousands(qint64 value);
// The amount in whole rupiah, half a rupiah rounded up, with grouped thousands: "1.234.567".
QString formatWholeRupiah(const Money& amount);
// Grouped thousands and the given number of decimals after ",", rounded half away from zero:
// "1.234.567,50". An amount that rounds to zero has no minus sign.
QString formatNumber(const Money& amount, int decimals);

// Delphi-style patterns: d dd ddd dddd, m mm mmm mmmm, yy yyyy, h hh, n nn, s ss, z zzz (letters in either
// case); m or mm right after h or hh means minutes; text in single or double quotes is literal; everything
// else is copied as it stands ("/" and ":" are the date and time separators, which are "/" and ":").
// An invalid date gives empty text.
QString formatDate(const QDate& date, const QString& pattern);
QString formatDateTime(const QDateTime& dateTime, const QString& pattern);
// "13 Desember 2026".
QString longDate(const QDate& date);

} // namespace IndonesianFormat
