/*
 * Produces identifiers in the server's form: 36 lower-case characters without braces, taken from
 * client text, from row identifiers, from random UUIDs, or from names.
 */
#include "ServerIds.h"

#include "core/Ids.h"

#include <QRegularExpression>
#include <QUuid>

namespace ServerIds {

QString canonical(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral("^(\\{?)([0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12})(\\}?)$"));
    const auto m = form.match(text);
    // The braces must match. "{…}" and bare text are accepted, while text with only an opening
    // brace returns an empty string.
    if (!m.hasMatch() || m.capturedLength(1) != m.capturedLength(3))
        return QString();
    return m.captured(2).toLower();
}

QString fromRowId(const QString& rowId)
{
    return IdToGuid(rowId).toString(QUuid::WithoutBraces);
}

QString newGuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString nameBased(const QString& name)
{
    // A fixed namespace with a version 5 UUID makes the same name give the same GUID on every run.
    static const QUuid space(QStringLiteral("6d1f3f5e-58a2-4c1b-9e0e-7a4c2b1d0f11"));
    return QUuid::createUuidV5(space, name).toString(QUuid::WithoutBraces);
}

} // namespace ServerIds
