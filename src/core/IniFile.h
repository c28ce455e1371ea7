#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// A plain ini file read and written the way the Windows profile functions do it: sections and keys
// compare without regard to case, values are raw text (no lists; surrounding double quotes are
// dropped), and writing keeps every other line of the file as it was.
// A value that would not survive as raw text (a line break, blanks at either end, surrounding double
// quotes) is written in double quotes with \\, \", \n and \r escaped; inside double quotes the reader
// undoes exactly those four escapes and keeps any other backslash as it stands.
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

    // Writes the value (creating file and section when needed) so that value() reads it back exactly;
    // false, with the reason in errorString(), when a name is not valid or the file cannot be written.
    bool setValue(const QString& section, const QString& key, const QString& value);
    const QString& errorString() const { return m_error; }

    // A section or key name that reads back as written: not empty, no blank at either end, no control
    // character and none of = ; # [ ] / \ .
    static bool isValidName(const QString& name);
    // The value as it stands after "key=" in the file, and back.
    static QString encodeValue(const QString& value);
    static QString decodeValue(const QString& text);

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
    QString m_error;
};
