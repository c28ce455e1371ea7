/*
 * Loads the bundled report fonts once per process and measures text in millimetres against an
 * off-screen image set to 1200 dpi, so widths do not depend on the screen in use.
 * ReportTextMeasure keeps one Entry per font spec, holding its metrics, line height, space width
 * and a cache of word widths; entry() finds or creates the Entry and remembers the last one used.
 * lineWidth and wrap both split at spaces and add up cached word widths, so both measure a line in
 * the same way. Constructing a measure calls ensureLoaded, which throws when a font file cannot be
 * found or read.
 */
#include "reports/engine/ReportFonts.h"

#include "core/TolipError.h"
#include "reports/engine/ReportTemplate.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QImage>

#include <mutex>

namespace {

const QString& bundledFamily()
{
    // familyFor ignores its argument and always returns this family.
    static const QString family = QStringLiteral("DejaVu Sans");
    return family;
}

// Layout measures at printer resolution, where hinting no longer bends the advances.
constexpr double MeasureDpi = 1200;
// 25.4 / 1200 ≈ 0.0212 mm per pixel, so an advance of 1200 pixels is 25.4 mm.
constexpr double MmPerPixel = 25.4 / MeasureDpi;

QPaintDevice* measureDevice()
{
    // Only the image's resolution matters, never its single pixel: 1200 / 0.0254 ≈ 47244 dots per
    // metre.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int dotsPerMeter = qRound(MeasureDpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

QStringList fontFolders()
{
    QStringList folders;
    // The folder named by the environment variable is tried before the executable's own folder.
    const QString install = qEnvironmentVariable("TOLIP_INSTALL_DIR");
    if (!install.isEmpty())
        folders << install + QStringLiteral("/fonts/");
    folders << QCoreApplication::applicationDirPath() + QStringLiteral("/fonts/");
    return folders;
}

} // namespace

namespace ReportFonts {

QString familyFor(const QString&)
{
    return bundledFamily();
}

void ensureLoaded()
{
    static std::once_flag once;
    // Static, so every later call throws the same message again without searching.
    static QString failure;
    std::call_once(once, [] {
        for (const char* file : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
            bool loaded = false;
            for (const QString& folder : fontFolders()) {
                const QString path = folder + QLatin1String(file);
                // addApplicationFont returns -1 for a file it cannot read; that folder then counts
                // as a miss and the next folder is tried.
                if (QFile::exists(path) && QFontDatabase::addApplicationFont(path) >= 0) {
                    loaded = true;
                    break;
                }
            }
            if (!loaded)
                failure += QStringLiteral("report font %1 not found in %2; ")
                               .arg(QLatin1String(file), fontFolders().join(QStringLiteral(", ")));
        }
    });
    if (!failure.isEmpty())
        throw TolipError(failure.chopped(2));
}

QFont font(const ReportFontSpec& spec)
{
    QFont f(spec.family);
    f.setPointSizeF(spec.size);
    f.setBold(spec.bold);
    // With hinting off and outlines preferred, glyph advances scale with resolution, so painted
    // text keeps the widths measured at 1200 dpi.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}

} // namespace ReportFonts

struct ReportTextMeasure::Entry
{
    ReportFontSpec spec;
    QFontMetricsF metrics;
    double lineHeight;
    double spaceWidth;
    QHash<QString, double> words;

    // Members are initialised in declaration order, so metrics exists before lineHeight and
    // spaceWidth are read from it.
    explicit Entry(const ReportFontSpec& s)
        : spec(s), metrics(ReportFonts::font(s), measureDevice()), lineHeight(metrics.lineSpacing() * MmPerPixel),
          spaceWidth(metrics.horizontalAdvance(QLatin1Char(' ')) * MmPerPixel)
    {
    }

    // Words are cached by their whole text, per font, for the life of the measure.
    double word(const QString& w)
    {
        auto it = words.constFind(w);
        if (it != words.constEnd())
            return it.value();
        const double width = metrics.horizontalAdvance(w) * MmPerPixel;
        words.insert(w, width);
        return width;
    }
};

ReportTextMeasure::ReportTextMeasure()
{
    ReportFonts::ensureLoaded();
}

ReportTextMeasure::~ReportTextMeasure() = default;

ReportTextMeasure::Entry& ReportTextMeasure::entry(const ReportFontSpec& spec)
{
    // Consecutive calls usually share a font, so the last Entry is checked first. Entries are held
    // by unique_ptr, so m_last and returned references stay valid while the vector grows.
    if (m_last && m_last->spec == spec)
        return *m_last;
    for (auto& e : m_entries) {
        if (e->spec == spec) {
            m_last = e.get();
            return *e;
        }
    }
    m_entries.push_back(std::make_unique<Entry>(spec));
    m_last = m_entries.back().get();
    return *m_last;
}

double ReportTextMeasure::lineHeight(const ReportFontSpec& spec)
{
    return entry(spec).lineHeight;
}

double ReportTextMeasure::width(const ReportFontSpec& spec, const QString& text)
{
    // Measures the whole string at once, kerning included, unlike lineWidth's sum of words.
    return entry(spec).metrics.horizontalAdvance(text) * MmPerPixel;
}

double ReportTextMeasure::lineWidth(const ReportFontSpec& spec, QStringView line)
{
    Entry& e = entry(spec);
    double total = 0;
    qsizetype at = 0;
    // Using <= visits the empty part after a trailing space. Each space adds one space width: "ab
    // c" is ab + 2 spaces + c, and an empty line is 0.
    while (at <= line.size()) {
        qsizetype end = line.indexOf(QLatin1Char(' '), at);
        if (end < 0)
            end = line.size();
        if (end > at)
            total += e.word(line.mid(at, end - at).toString());
        if (end < line.size())
            total += e.spaceWidth;
        at = end + 1;
    }
    return total;
}

void ReportTextMeasure::wrap(const ReportFontSpec& spec, const QString& text, double width, bool wrap,
                             QStringList& lines)
{
    lines.clear();
    Entry& e = entry(spec);
    const QStringView all(text);
    qsizetype paragraphStart = 0;
    while (true) {
        qsizetype paragraphEnd = all.indexOf(QLatin1Char('\n'), paragraphStart);
        if (paragraphEnd < 0)
            paragraphEnd = all.size();
        QStringView paragraph = all.mid(paragraphStart, paragraphEnd - paragraphStart);
        // A trailing '\r' is dropped, so CRLF text gives the same lines as LF text.
        if (paragraph.endsWith(QLatin1Char('\r')))
            paragraph.chop(1);
        if (!wrap) {
            // Without wrap, each paragraph is one line however wide; fillText marks such lines for
            // clipping.
            lines << paragraph.toString();
        } else {
            // Greedy filling: words and the spaces between them; measured word by word.
            QString line;
            double lineWidth = 0;
            qsizetype at = 0;
            while (at < paragraph.size()) {
                qsizetype end = paragraph.indexOf(QLatin1Char(' '), at);
                if (end < 0)
                    end = paragraph.size();
                // Runs of spaces collapse into one, and leading spaces disappear.
                if (end == at) {
                    ++at;
                    continue;
                }
                const QString word = paragraph.mid(at, end - at).toString();
                double wordWidth = e.word(word);
                // The first word of a line is always taken, even when it is too wide; it is then
                // cut below.
                if (!line.isEmpty() && lineWidth + e.spaceWidth + wordWidth <= width) {
                    line += QLatin1Char(' ');
                    line += word;
                    lineWidth += e.spaceWidth + wordWidth;
                } else {
                    if (!line.isEmpty())
                        lines << line;
                    line = word;
                    lineWidth = wordWidth;
                    // A word wider than the box is cut between characters.
                    while (lineWidth > width && line.size() > 1) {
                        // fit never drops below 1, so each pass emits at least one character and
                        // the loop ends. A single character wider than the box stays whole on its
                        // own line.
                        qsizetype fit = line.size() - 1;
                        while (fit > 1 && e.metrics.horizontalAdvance(line.left(fit)) * MmPerPixel > width)
                            --fit;
                        lines << line.left(fit);
                        line = line.mid(fit);
                        lineWidth = e.metrics.horizontalAdvance(line) * MmPerPixel;
                    }
                }
                at = end + 1;
            }
            // Always pushed, even empty, so an empty paragraph keeps its own empty line.
            lines << line;
        }
        // Text ending in '\n' yields a final empty paragraph: "a\n" gives ["a", ""].
        if (paragraphEnd >= all.size())
            break;
        paragraphStart = paragraphEnd + 1;
    }
}
