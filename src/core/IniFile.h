#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// A plain ini file read and written the way the Windows profile functions do it: sections and keys
// compare without regard to case, values are raw text (no escapes, no lists; surrounding double quotes
// are dropped), and writing keeps every other line of the file as it was.
class IniFile
{
public:
    explicit IniFile(QString path);

    const QString& path() const { return m_path; }
    bool exists() const;

    // Empty text when the file, section or key is missing.
    QString value(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key, const QString& fallback) const;
    bool contains(const QString& section, const QString& key) const;
    QStringList keys(const QString& section) const;

    // Writes the value (creating file and section when needed); false when the file cannot be written.
    bool setValue(const QString& section, const QString& key, const QString& value);

private:
    struct Line
    {
        QString text;
        QString section; // lower-cased section the line belongs to
        QString key;     // lower-cased key, empty for other lines
        QString value;
    };
    std::vector<Line> load() const;
    const Line* find(const std::vector<Line>& lines, const QString& section, const QString& key) const;

    QString m_path;
};
