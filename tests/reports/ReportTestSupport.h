#pragma once

#include "TestSupport.h"
#include "reports/engine/ReportData.h"
#include "reports/engine/ReportDocument.h"
#include "reports/engine/ReportLayout.h"
#include "reports/engine/ReportTemplate.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

inline QString reportsTestDir()
{
    return QStringLiteral(TOLIP_REPORTS_TEST_DIR "/");
}

// A template from the inner XML of <report> (bands), on an A4 page with 10 mm margins unless page is given.
inline ReportTemplate reportFromBands(const QString& bands, const QString& page = QString())
{
    const QString xml = QStringLiteral("<report name=\"t\" unit=\"mm\">\n") +
                        (page.isEmpty() ? QStringLiteral("<page size=\"A4\" left=\"10\" top=\"10\" right=\"10\" "
                                                         "bottom=\"10\"/>\n")
                                        : page + QLatin1Char('\n')) +
                        bands + QStringLiteral("\n</report>\n");
    return ReportTemplate::parse(xml.toUtf8(), QStringLiteral("t.fr3"));
}

// The message of the ReportTemplateError that running f throws; empty when none.
template <typename F> QString templateError(F&& f)
{
    try {
        f();
    } catch (const ReportTemplateError& e) {
        return e.message();
    }
    return QString();
}

// Rows of (kode, uraian, jumlah in rupiah) in frxDsReport1.
inline ReportData ledgerRows(const std::vector<std::tuple<QString, QString, qint64>>& rows)
{
    ReportData data;
    ReportDataSet& set = data.addDataSet(QStringLiteral("frxDsReport1"),
                                         {QStringLiteral("kode"), QStringLiteral("uraian"), QStringLiteral("jumlah")});
    for (const auto& [kode, uraian, jumlah] : rows)
        set.rows.push_back({kode, uraian, Money::fromRupiah(jumlah)});
    return data;
}

// An amount column of a summary: Money when the command types it so, else the number SQLite computed.
inline Money moneyValue(const ReportValue& v)
{
    if (const Money* m = std::get_if<Money>(&v))
        return *m;
    if (const double* d = std::get_if<double>(&v))
        return Money::fromDouble(*d);
    if (const std::int64_t* i = std::get_if<std::int64_t>(&v))
        return Money::fromRupiah(*i);
    return Money::fromRaw(-1);
}

// The texts of a page's text items, in painting order.
inline QStringList pageTexts(const ReportDocument& doc, int page)
{
    QStringList texts;
    for (const ReportItem& item : doc.pages.at(page).items) {
        if (item.kind == ReportItem::Kind::Text)
            texts << item.lines.join(QLatin1Char(' '));
    }
    return texts;
}
