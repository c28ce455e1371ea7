#pragma once

#include "core/Money.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <variant>
#include <vector>

// One value of a report: a cell of a data set or a variable. std::monostate is SQL NULL.
using ReportValue = std::variant<std::monostate, QString, std::int64_t, Money, QDate, QDateTime, double>;

// The value's own text, used when an object names no format: integers in plain digits, money as plain
// decimal text, dates as "yyyy-mm-dd", date-times as "yyyy-mm-dd hh:mm:ss", NULL as empty text.
QString reportValueText(const ReportValue& value);

// A query's result as the report sees it: column names and typed rows.
struct ReportDataSet
{
    QString name;
    QStringList columns;
    std::vector<std::vector<ReportValue>> rows;

    // Column position, matched without regard to case (SQLite's column names are); -1 when absent.
    int columnIndex(const QString& column) const;
};

// Everything a report is laid out from: up to three data sets, named as the templates name them
// ("frxDsReport1" ... "frxDsReport3"), and variables such as "tahun".
class ReportData
{
public:
    static constexpr int MaxDataSets = 3;

    // Adds or replaces the data set of that name; throws TolipError past three data sets.
    ReportDataSet& addDataSet(const QString& name, const QStringList& columns);
    void addDataSet(ReportDataSet dataSet);
    const ReportDataSet* dataSet(const QString& name) const;
    const std::vector<ReportDataSet>& dataSets() const { return m_dataSets; }

    void setVariable(const QString& name, const ReportValue& value) { m_variables.insert(name.toLower(), value); }
    // Variables are matched without regard to case, as the templates' authors expect.
    const ReportValue* variable(const QString& name) const;

private:
    std::vector<ReportDataSet> m_dataSets;
    QHash<QString, ReportValue> m_variables;
};
