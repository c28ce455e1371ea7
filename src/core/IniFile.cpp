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
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return lines;
    QString section;
    const QString content = QString::fromUtf8(f.readAll());
    const QStringList rawLines = content.split(QLatin1Char('\n'));
    for (int i = 0; i < rawLines.size(); ++i) {
        QString text = rawLines[i];
        if (text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        if (i == rawLines.size() - 1 && text.isEmpty())
            break; // the final line break
        Line line{text, section, QString(), QString()};
        const QString t = text.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            section = t.mid(1, t.size() - 2).trimmed().toLower();
            line.section = section;
        } else if (!t.isEmpty() && !t.startsWith(QLatin1Char(';')) && !t.startsWith(QLatin1Char('#'))) {
            const int eq = t.indexOf(QLatin1Char('='));
            if (eq > 0) {
                line.key = t.left(eq).trimmed().toLower();
                QString v = t.mid(eq + 1).trimmed();
                if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
                    v = v.mid(1, v.size() - 2);
                line.value = v;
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

bool IniFile::setValue(const QString& section, const QString& key, const QString& value)
{
    auto lines = load();
    const QString s = section.trimmed().toLower();
    const QString k = key.trimmed().toLower();
    const QString newLine = key.trimmed() + QLatin1Char('=') + value;
    bool done = false;
    int lastOfSection = -1;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        if (lines[i].section != s)
            continue;
        lastOfSection = i;
        if (!lines[i].key.isEmpty() && lines[i].key == k) {
            // keep the key as the file spells it
            const QString existing = lines[i].text.left(lines[i].text.indexOf(QLatin1Char('='))).trimmed();
            lines[i].text = existing + QLatin1Char('=') + value;
            done = true;
            break;
        }
    }
    if (!done) {
        if (lastOfSection >= 0) {
            // after the last non-empty line of the section
            int at = lastOfSection;
            while (at > 0 && lines[at].text.trimmed().isEmpty())
                --at;
            lines.insert(lines.begin() + at + 1, Line{newLine, s, k, value});
        } else {
            lines.push_back(Line{QLatin1Char('[') + section.trimmed() + QLatin1Char(']'), s, QString(), QString()});
            lines.push_back(Line{newLine, s, k, value});
        }
    }
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile out(m_path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QByteArray data;
    for (const Line& line : lines)
        data += line.text.toUtf8() + '\n';
    if (out.write(data) != data.size())
        return false;
    return out.commit();
}
