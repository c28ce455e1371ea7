#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

struct ReportFontSpec;

// The report fonts ship with the program (fonts/ in the installation folder), so that text is measured and
// wrapped the same on every machine and golden files hold everywhere.
namespace ReportFonts {

// The one family every template font maps to ("Arial", "Tahoma", "Times New Roman", anything else).
QString familyFor(const QString& templateFamily);
// Registers the bundled fonts once per process; throws TolipError when they cannot be found or read.
// Needs a QGuiApplication.
void ensureLoaded();
// The font to paint with on a device whose resolution turns points into pixels.
QFont font(const ReportFontSpec& spec);

} // namespace ReportFonts

// Measures text in mm at one fixed resolution, whatever the screen or printer, and wraps it into lines.
// Keeps the metrics of each font and the width of each word it has seen: report cells repeat their words.
class ReportTextMeasure
{
public:
    ReportTextMeasure();
    ~ReportTextMeasure();

    double lineHeight(const ReportFontSpec& spec);
    double width(const ReportFontSpec& spec, const QString& text);
    // The width of one line as the sum of its words and spaces (each word measured once per font).
    double lineWidth(const ReportFontSpec& spec, QStringView line);
    // The text broken at spaces (and at explicit line breaks) into lines no wider than width; a word wider
    // than the box is broken between characters. Without wrap only explicit line breaks count.
    void wrap(const ReportFontSpec& spec, const QString& text, double width, bool wrap, QStringList& lines);

private:
    struct Entry;
    Entry& entry(const ReportFontSpec& spec);
    std::vector<std::unique_ptr<Entry>> m_entries;
    Entry* m_last = nullptr;
};
