/*
 * Reads and writes an ini file by reloading it on every call. load turns each line into a Line
 * that keeps the original text along with the lower-cased section and, for key lines, the key and
 * decoded value. value, contains and keys search that list; find returns the first matching key.
 * setValue changes one line's text or inserts lines, then writes every text back through
 * QSaveFile, so comments, blank lines and the spelling of other lines survive. Only the path and
 * the last error persist between calls.
 */
#include "core/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

bool IniFile::exists() const
{
    return QFileInfo::exists(m_path);
}

std::vector<IniFile::Line> IniFile::load() const
{
    std::vector<Line> lines;
    QFile f(m_path);
    // A missing or unreadable file gives no lines, so every lookup finds nothing.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return lines;
    QString section;
    const QString content = QString::fromUtf8(f.readAll());
    const QStringList rawLines = content.split(QLatin1Char('\n'));
    for (int i = 0; i < rawLines.size(); ++i) {
        QString text = rawLines[i];
        if (text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        // Content that ends in a line break leaves an empty last element. Dropping it stops each
        // rewrite from adding a blank line.
        if (i == rawLines.size() - 1 && text.isEmpty())
            break; // the final line break
        // Lines before the first header carry an empty section.
        Line line{text, section, QString(), QString()};
        const QString t = text.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            // "[ Data ]" gives the section "data".
            section = t.mid(1, t.size() - 2).trimmed().toLower();
            line.section = section;
        } else if (!t.isEmpty() && !t.startsWith(QLatin1Char(';')) && !t.startsWith(QLatin1Char('#'))) {
            const int eq = t.indexOf(QLatin1Char('='));
            // eq > 0 requires a key before "=", so "=x" stays a line with an empty key and is
            // never matched.
            if (eq > 0) {
                line.key = t.left(eq).trimmed().toLower();
                // Trimming happens before decoding, so blanks kept inside quotes survive.
                line.value = decodeValue(t.mid(eq + 1).trimmed());
            }
        }
        lines.push_back(line);
    }
    return lines;
}

const IniFile::Line* IniFile::find(const std::vector<Line>& lines, const QString& section, const QString& key) const
{
    const QString s = section.trimmed().toLower();
    const QString k = key.trimmed().toLower();
    // With duplicate keys the first one wins; setValue changes that same first one.
    for (const Line& line : lines)
        if (!line.key.isEmpty() && line.section == s && line.key == k)
            return &line;
    return nullptr;
}

QString IniFile::value(const QString& section, const QString& key) const
{
    return value(section, key, QString());
}

QString IniFile::value(const QString& section, const QString& key, const QString& fallback) const
{
    // Every read reloads the file, so external edits are seen.
    const auto lines = load();
    const Line* line = find(lines, section, key);
    return line ? line->value : fallback;
}

bool IniFile::contains(const QString& section, const QString& key) const
{
    const auto lines = load();
    return find(lines, section, key) != nullptr;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList result;
    const QString s = section.trimmed().toLower();
    for (const Line& line : load())
        if (!line.key.isEmpty() && line.section == s)
            result << line.text.left(line.text.indexOf(QLatin1Char('='))).trimmed();
    return result;
}

bool IniFile::isValidName(const QString& name)
{
    if (name.isEmpty() || name.front().isSpace() || name.back().isSpace())
        return false;
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control || QStringView(u"=;#[]/\\").contains(c))
            return false;
    }
    return true;
}

QString IniFile::encodeValue(const QString& value)
{
    const bool looksQuoted =
        value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'));
    const bool blankAtEnd = !value.isEmpty() && (value.front().isSpace() || value.back().isSpace());
    // Any other value, including an empty one, is written raw.
    if (!looksQuoted && !blankAtEnd && !value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r')))
        return value;
    QString text = QStringLiteral("\"");
    for (const QChar c : value) {
        // Example: " a\"b" (leading blank, then a quote) is written as "\" a\\\"b\"", and
        // decodeValue restores it.
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            text += QLatin1Char('\\') + c;
        else if (c == QLatin1Char('\n'))
            text += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            text += QStringLiteral("\\r");
        else
            text += c;
    }
    return text + QLatin1Char('"');
}

QString IniFile::decodeValue(const QString& text)
{
    if (text.size() < 2 || !text.startsWith(QLatin1Char('"')) || !text.endsWith(QLatin1Char('"')))
        return text;
    const QString inner = text.mid(1, text.size() - 2);
    QString value;
    value.reserve(inner.size());
    for (int i = 0; i < inner.size(); ++i) {
        const QChar c = inner[i];
        const QChar next = i + 1 < inner.size() ? inner[i + 1] : QChar();
        if (c != QLatin1Char('\\')) {
            value += c;
        } else if (next == QLatin1Char('\\') || next == QLatin1Char('"')) {
            value += next;
            ++i;
        } else if (next == QLatin1Char('n') || next == QLatin1Char('r')) {
            value += next == QLatin1Char('n') ? QLatin1Char('\n') : QLatin1Char('\r');
            ++i;
        } else {
            value += c; // a backslash of an older file, e.g. in a Windows path
        }
    }
    return value;
}

bool IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    m_error.clear();
    // The message names the section when the section is invalid, otherwise the key.
    if (!isValidName(section) || !isValidName(key)) {
        m_error = QStringLiteral("\"%1\" is not a valid %2 name")
                      .arg(isValidName(section) ? key : section,
                           isValidName(section) ? QStringLiteral("key") : QStringLiteral("section"));
        return false;
    }
    auto lines = load();
    // Matching is done in lower case, but a new line keeps the caller's spelling of the key.
    const QString s = section.toLower();
    const QString k = key.toLower();
    const QString encoded = encodeValue(value);
    const QString newLine = key + QLatin1Char('=') + encoded;
    bool done = false;
    int lastOfSection = -1;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        if (lines[i].section != s)
            continue;
        // Also counts the header, comments and blank lines of the section, so lastOfSection is its
        // final line of any kind.
        lastOfSection = i;
        if (!lines[i].key.isEmpty() && lines[i].key == k) {
            // keep the key as the file spells it
            const QString existing = lines[i].text.left(lines[i].text.indexOf(QLatin1Char('='))).trimmed();
            lines[i].text = existing + QLatin1Char('=') + encoded;
            done = true;
            break;
        }
    }
    if (!done) {
        if (lastOfSection >= 0) {
            // after the last non-empty line of the section
            int at = lastOfSection;
            // Steps back over trailing blank lines so the new key stays above the gap before the
            // next section. With [a] at 3, x=1 at 4 and a blank line at 5, at becomes 4 and the
            // key goes in at 5.
            while (at > 0 && lines[at].text.trimmed().isEmpty())
                --at;
            lines.insert(lines.begin() + at + 1, Line{newLine, s, k, value});
        } else {
            // A missing section is appended at the end of the file, spelled as the caller gave it.
            lines.push_back(Line{QLatin1Char('[') + section + QLatin1Char(']'), s, QString(), QString()});
            lines.push_back(Line{newLine, s, k, value});
        }
    }
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile out(m_path);
    QByteArray data;
    for (const Line& line : lines)
        data += line.text.toUtf8() + '\n';
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // leaves the old file as it was.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text) || out.write(data) != data.size() || !out.commit()) {
        m_error = out.errorString();
        return false;
    }
    return true;
}
