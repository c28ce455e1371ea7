/*
 * Splits form-encoded text into a name-to-value map, refusing the whole text when a name is empty
 * or repeated, and checks e-mail addresses against a simple pattern.
 */
#include "FormText.h"

#include <QByteArray>
#include <QList>
#include <QRegularExpression>

namespace {
QString decode(QByteArray part)
{
    // Plus signs become blanks before percent-decoding, so "%2B" still decodes to a literal "+".
    part.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(part));
}
} // namespace

namespace FormText {

std::optional<QMap<QString, QString>> parse(const std::string& text)
{
    QMap<QString, QString> values;
    const QByteArray bytes = QByteArray::fromStdString(text);
    // Empty text is a valid, empty form, not a failure.
    if (bytes.isEmpty())
        return values;
    for (const QByteArray& pair : bytes.split('&')) {
        // Empty pieces, as in "a=1&&b=2", are skipped.
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        const QString name = decode(eq < 0 ? pair : pair.left(eq));
        // A piece without "=", such as "flag", gives the name with an empty value.
        const QString value = eq < 0 ? QString() : decode(pair.mid(eq + 1));
        // Duplicates are found after decoding, so "a=1&%61=2" is refused too.
        if (name.isEmpty() || values.contains(name))
            return std::nullopt;
        values.insert(name, value);
    }
    return values;
}

bool isEmailAddress(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    return form.match(text).hasMatch();
}

} // namespace FormText
