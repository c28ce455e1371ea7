/*
 * Turns report values into their default text and keeps a report's data sets and variables. Data
 * sets sit in a vector searched by name without regard to case and capped at MaxDataSets.
 * Variables sit in a hash keyed by the lower-cased name, so setVariable and variable must both
 * lower-case to meet.
 */
#include "reports/engine/ReportData.h"

#include "core/TolipError.h"

QString reportValueText(const ReportValue& value)
{
    // One overload per alternative of ReportValue; std::visit refuses to compile if an alternative
    // lacks one.
    struct Visitor
    {
        QString operator()(std::monostate) const { return QString(); }
        QString operator()(const QString& text) const { return text; }
        QString operator()(std::int64_t number) const { return QString::number(number); }
        QString operator()(const Money& amount) const { return amount.toPlainText(); }
        QString operator()(const QDate& date) const { return date.toString(QStringLiteral("yyyy-MM-dd")); }
        QString operator()(const QDateTime& moment) const
        {
            return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
        // Fifteen significant digits in 'g' form: 0.1 gives "0.1" and 1e20 gives "1e+20".
        QString operator()(double number) const { return QString::number(number, 'g', 15); }
    };
    return std::visit(Visitor{}, value);
}

int ReportDataSet::columnIndex(const QString& column) const
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].compare(column, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

ReportDataSet& ReportData::addDataSet(const QString& name, const QStringList& columns)
{
    ReportDataSet dataSet;
    dataSet.name = name;
    dataSet.columns = columns;
    // The other overload may replace a set of the same name in place rather than append, so the
    // result is found by searching again, not by taking the last element.
    addDataSet(std::move(dataSet));
    for (ReportDataSet& existing : m_dataSets) {
        if (existing.name.compare(name, Qt::CaseInsensitive) == 0)
            return existing;
    }
    return m_dataSets.back();
}

void ReportData::addDataSet(ReportDataSet dataSet)
{
    for (ReportDataSet& existing : m_dataSets) {
        if (existing.name.compare(dataSet.name, Qt::CaseInsensitive) == 0) {
            existing = std::move(dataSet);
            return;
        }
    }
    // Replacing never counts against the cap; only a fourth distinct name throws.
    if (static_cast<int>(m_dataSets.size()) >= MaxDataSets)
        throw TolipError(QStringLiteral("a report takes at most %1 data sets").arg(MaxDataSets));
    m_dataSets.push_back(std::move(dataSet));
}

// The pointer points into the vector, so adding a new data set afterwards can invalidate it.
const ReportDataSet* ReportData::dataSet(const QString& name) const
{
    for (const ReportDataSet& existing : m_dataSets) {
        if (existing.name.compare(name, Qt::CaseInsensitive) == 0)
            return &existing;
    }
    return nullptr;
}

const ReportValue* ReportData::variable(const QString& name) const
{
    // Lower-cased to match the keys setVariable stores.
    auto it = m_variables.constFind(name.toLower());
    return it == m_variables.constEnd() ? nullptr : &it.value();
}
