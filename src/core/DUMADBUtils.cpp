/*
 * Stateless text helpers: a single-pass e-mail syntax check over Latin-1 characters, plus month
 * and fund names, padding, splitting, replacing and capitalising.
 */
#include "core/DUMADBUtils.h"

#include "core/IndonesianFormat.h"

namespace {

// Accepts printable Latin-1 from 33 to 255 except DEL and the listed specials, so blanks and
// control characters end a word.
bool isAtom(char16_t c)
{
    if (c < 33 || c > 255 || c == 127)
        return false;
    switch (c) {
    case '"':
    case '(':
    case ')':
    case ',':
    case '.':
    case '/':
    case ':':
    case ';':
    case '<':
    case '>':
    case '@':
    case '[':
    case ']':
    case '\\':
        return false;
    default:
        return true;
    }
}

bool isLetter(char16_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isDigit(char16_t c)
{
    return c >= '0' && c <= '9';
}

} // namespace

bool IsValidEmail(const QString& text)
{
    // States: 0 start of the local part, 1 in a word, 2 in a quoted string, 3 after a backslash in it,
    // 4 after the closing quote, 5 after a point of the local part, 6 start of a domain label,
    // 7 in a domain label, 8 after a hyphen in it. -1: refused.
    int state = 0;
    int domainPoints = 0;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c > 255)
            return false;
        int next = -1;
        switch (state) {
        case 0:
        case 5:
            next = c == '"' ? 2 : isAtom(c) ? 1 : -1;
            break;
        case 1:
            next = c == '@' ? 6 : c == '.' ? 5 : isAtom(c) ? 1 : -1;
            break;
        case 2:
            // A backslash escapes whichever character follows (state 3); a bare carriage return
            // inside the quotes is refused.
            next = c == '"' ? 4 : c == '\\' ? 3 : c == 13 ? -1 : 2;
            break;
        case 3:
            next = 2;
            break;
        case 4:
            next = c == '@' ? 6 : c == '.' ? 5 : -1;
            break;
        case 6:
            next = isLetter(c) ? 7 : -1;
            break;
        case 7:
            // Points are counted only when leaving a label, so "a@x..y" fails at the second point,
            // because state 6 needs a letter.
            if (c == '.')
                ++domainPoints;
            next = c == '-' ? 8 : c == '.' ? 6 : (isLetter(c) || isDigit(c)) ? 7 : -1;
            break;
        case 8:
            next = c == '-' ? 8 : (isLetter(c) || isDigit(c)) ? 7 : -1;
            break;
        }
        if (next < 0)
            return false;
        state = next;
    }
    return state == 7 && domainPoints > 0;
}

QString MonthName(int number)
{
    // Cash-book period 85 becomes month 5.
    if (number >= 81 && number <= 92)
        number -= 80;
    return IndonesianFormat::longMonthName(number);
}

QString FundSourceName(int fundSourceId)
{
    switch (fundSourceId) {
    case 1:
        return QStringLiteral("BOS Reguler");
    case 3:
        return QStringLiteral("BOS Daerah");
    case 5:
        return QStringLiteral("Lainnya");
    case 11:
        return QStringLiteral("BOS Afirmasi");
    case 12:
        return QStringLiteral("BOS Kinerja");
    case 33:
        return QStringLiteral("SiLPA BOS Reguler");
    case 34:
        return QStringLiteral("SiLPA BOS Afirmasi");
    case 35:
        return QStringLiteral("SiLPA BOS Kinerja");
    default:
        return QString();
    }
}

QString ZeroPad(qint64 value, int width)
{
    // The magnitude is negated in unsigned arithmetic, so the most negative qint64 does not
    // overflow; ZeroPad(-7, 3) gives "-007", the width counting digits only.
    const quint64 magnitude = value < 0 ? quint64(0) - static_cast<quint64>(value) : static_cast<quint64>(value);
    const QString digits = QString::number(magnitude).rightJustified(width, QLatin1Char('0'));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

void SplitText(QStringList& list, const QString& text, const QString& delimiter)
{
    list.clear();
    qsizetype from = 0;
    if (!delimiter.isEmpty()) {
        // "a,b," with "," gives "a", "b"; ",a" gives "", "a"; empty text gives an empty list,
        // since from never falls below the size.
        for (qsizetype at = text.indexOf(delimiter); at >= 0; at = text.indexOf(delimiter, from)) {
            list.append(text.mid(from, at - from));
            from = at + delimiter.size();
        }
    }
    if (from < text.size())
        list.append(text.mid(from));
}

QString IntegerPart(const QString& text)
{
    // The comma wins when both occur: "1.234,56" gives "1.234", "12.5" gives "12" and "12" gives
    // empty text.
    qsizetype at = text.indexOf(QLatin1Char(','));
    if (at < 0)
        at = text.indexOf(QLatin1Char('.'));
    return at < 0 ? QString() : text.left(at);
}

QString ReplaceEach(const QString& text, const QStringList& search, const QStringList& replacements, ReplaceFlags flags)
{
    if (search.size() != replacements.size())
        return QString();
    const Qt::CaseSensitivity cs = flags.ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QString result = text;
    for (qsizetype k = 0; k < search.size(); ++k) {
        // QString::replace would insert the replacement between every character.
        if (search[k].isEmpty())
            continue;
        // Without replaceAll only the first match of each search is replaced; pairs run in order,
        // so a later search also sees earlier replacements.
        if (flags.replaceAll) {
            result.replace(search[k], replacements[k], cs);
        } else if (const qsizetype at = result.indexOf(search[k], 0, cs); at >= 0) {
            result.replace(at, search[k].size(), replacements[k]);
        }
    }
    return result;
}

QString CapitalizeWords(const QString& text)
{
    // Lower-casing first makes "hELLO wORLD" become "Hello World"; only a blank starts a word, so
    // "a-b" becomes "A-b".
    QString result = text.toLower();
    for (qsizetype k = 0; k < result.size(); ++k) {
        const QChar c = result[k];
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z') && (k == 0 || result[k - 1] == QLatin1Char(' ')))
            result[k] = c.toUpper();
    }
    return result;
}
