/*
 * Turns the current row of a Statement into JSON, choosing each column's form from its QVariant
 * type. Reals pass through amount, so whole values come out as integers.
 */
#include "RowJson.h"

#include "db/Statement.h"

#include <cmath>

namespace RowJson {

Json value(const Statement& st, int column)
{
    const QVariant v = st.value(column);
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return nullptr;
    case QMetaType::LongLong:
        return v.toLongLong();
    case QMetaType::Double:
        return amount(v.toDouble());
    case QMetaType::QByteArray:
        return v.toByteArray().toStdString();
    default:
        if (v.isNull())
            return nullptr;
        return v.toString().toStdString();
    }
}

Json object(const Statement& st)
{
    Json row = Json::object();
    for (int c = 0; c < st.columnCount(); ++c)
        row[st.columnName(c).toStdString()] = value(st, c);
    return row;
}

Json amount(double value)
{
    double whole = 0;
    // A real without a fraction becomes an integer while its magnitude stays under 9e15, inside
    // the range a double holds exactly. For example, 1500000.0 gives 1500000, while 1500000.5
    // stays a real.
    if (std::modf(value, &whole) == 0.0 && std::fabs(whole) < 9.0e15)
        return static_cast<long long>(whole);
    return value;
}

} // namespace RowJson
