/*
 * Reads an XML report template into a ReportTemplate: a <report> root in millimetres holding
 * <page> and <band> elements, each band holding text, line, rect and image objects. parse walks a
 * QXmlStreamReader element by element, and each element's attributes pass through an Attributes
 * reader so that any bad value throws ReportTemplateError carrying the file name and that
 * element's line. Text content is split by parseText into literal pieces and bracketed expressions
 * such as page numbers, sums, counts, data set columns and variables. After reading, each band
 * bound to a data set is checked against the data sets that have a masterData band; bandsOf and
 * dataSetsInOrder then answer lookups on the stored bands.
 */
#include "reports/engine/ReportTemplate.h"

#include "reports/engine/ReportFonts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

[[noreturn]] void fail(const QString& fileName, qint64 line, const QString& cause)
{
    throw ReportTemplateError(QStringLiteral("%1, line %2: %3").arg(fileName).arg(line).arg(cause));
}

// Maps a band's kind attribute to its kind; bound bands must name a data set and the others must
// not.
struct BandKindName
{
    const char* name;
    ReportBandKind kind;
    bool bound; // needs a data set
};

const BandKindName BandKinds[] = {
    {"reportTitle", ReportBandKind::ReportTitle, false},   {"pageHeader", ReportBandKind::PageHeader, false},
    {"columnHeader", ReportBandKind::ColumnHeader, false}, {"header", ReportBandKind::Header, true},
    {"groupHeader", ReportBandKind::GroupHeader, true},    {"masterData", ReportBandKind::MasterData, true},
    {"groupFooter", ReportBandKind::GroupFooter, true},    {"footer", ReportBandKind::Footer, true},
    {"summary", ReportBandKind::Summary, false},           {"pageFooter", ReportBandKind::PageFooter, false},
};

// Reads the attributes of one element, failing with the element's line.
class Attributes
{
public:
    // The attributes and line are captured here, so errors point at the element's start even after
    // the reader has moved on, e.g. past readElementText.
    Attributes(const QXmlStreamReader& reader, const QString& fileName)
        : m_attributes(reader.attributes()), m_fileName(fileName), m_line(reader.lineNumber())
    {
    }

    qint64 line() const { return m_line; }
    bool has(const char* name) const { return m_attributes.hasAttribute(QLatin1String(name)); }
    QString text(const char* name, const QString& fallback = QString()) const
    {
        // Values are trimmed; a missing attribute yields the fallback, an empty one yields an
        // empty string.
        return has(name) ? m_attributes.value(QLatin1String(name)).toString().trimmed() : fallback;
    }
    double number(const char* name, double fallback) const
    {
        if (!has(name))
            return fallback;
        const QString value = text(name);
        bool ok = false;
        const double result = value.toDouble(&ok);
        if (!ok || !std::isfinite(result))
            fail(m_fileName, m_line,
                 QStringLiteral("bad number \"%1\" in attribute \"%2\"").arg(value, QLatin1String(name)));
        return result;
    }
    double required(const char* name) const
    {
        if (!has(name))
            fail(m_fileName, m_line, QStringLiteral("attribute \"%1\" is missing").arg(QLatin1String(name)));
        // Presence is checked above, so the 0 fallback is never returned.
        return number(name, 0);
    }
    bool flag(const char* name) const
    {
        // A missing attribute counts as "0". Only 1, 0 and the words true/false in any case are
        // accepted; anything else, even an empty value, fails.
        const QString value = text(name, QStringLiteral("0"));
        if (value == QLatin1String("1") || value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (value == QLatin1String("0") || value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        fail(m_fileName, m_line, QStringLiteral("bad flag \"%1\" in attribute \"%2\"").arg(value, QLatin1String(name)));
    }
    [[noreturn]] void error(const QString& cause) const { fail(m_fileName, m_line, cause); }

private:
    QXmlStreamAttributes m_attributes;
    QString m_fileName;
    qint64 m_line;
};

// Matches case-insensitively and returns the spelling from dataSetNames, so later comparisons
// between data set names can be exact.
QString canonicalDataSet(const QString& name, const QString& fileName, int line)
{
    for (const QString& known : ReportTemplate::dataSetNames()) {
        if (known.compare(name, Qt::CaseInsensitive) == 0)
            return known;
    }
    fail(fileName, line, QStringLiteral("unknown data set \"%1\"").arg(name));
}

// Tried in order: Page#, TotalPages#, SUM(set."column"), COUNT(set), set."column", then a bare
// identifier. Example: SUM(frxdsreport1."Total") becomes a Sum over frxDsReport1, column Total.
// Column names cannot contain a double quote, and a bare word such as COUNT without parentheses is
// read as a variable.
ReportExpression parseExpression(const QString& source, const QString& fileName, int line)
{
    static const QRegularExpression sum(QStringLiteral("^SUM\\(\\s*(\\w+)\\s*\\.\\s*\"([^\"]+)\"\\s*\\)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression count(QStringLiteral("^COUNT\\(\\s*(\\w+)\\s*\\)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression column(QStringLiteral("^(\\w+)\\s*\\.\\s*\"([^\"]+)\"$"));
    static const QRegularExpression variable(QStringLiteral("^[A-Za-z_]\\w*$"));

    const QString text = source.trimmed();
    ReportExpression e;
    if (text.compare(QLatin1String("Page#"), Qt::CaseInsensitive) == 0) {
        e.kind = ReportExpression::Kind::PageNumber;
    } else if (text.compare(QLatin1String("TotalPages#"), Qt::CaseInsensitive) == 0) {
        e.kind = ReportExpression::Kind::TotalPages;
    } else if (auto m = sum.match(text); m.hasMatch()) {
        e.kind = ReportExpression::Kind::Sum;
        e.dataSet = canonicalDataSet(m.captured(1), fileName, line);
        e.column = m.captured(2);
    } else if (auto m = count.match(text); m.hasMatch()) {
        e.kind = ReportExpression::Kind::Count;
        e.dataSet = canonicalDataSet(m.captured(1), fileName, line);
    } else if (auto m = column.match(text); m.hasMatch()) {
        e.kind = ReportExpression::Kind::Column;
        e.dataSet = canonicalDataSet(m.captured(1), fileName, line);
        e.column = m.captured(2);
    } else if (variable.match(text).hasMatch()) {
        e.kind = ReportExpression::Kind::Variable;
        e.text = text;
    } else {
        fail(fileName, line, QStringLiteral("expression \"[%1]\" does not parse").arg(source));
    }
    return e;
}

ReportFontSpec fontOf(const Attributes& a)
{
    ReportFontSpec font;
    // Defaults to Arial at 9 points, with the name passed through ReportFonts::familyFor; sizes
    // must lie above 0 and at most 400.
    font.family = ReportFonts::familyFor(a.text("font", QStringLiteral("Arial")));
    font.size = a.number("size", 9);
    if (font.size <= 0 || font.size > 400)
        a.error(QStringLiteral("bad font size \"%1\"").arg(a.text("size")));
    font.bold = a.flag("bold");
    return font;
}

// Each direction takes one of three lower-case words, defaulting to left and top; spelling is
// exact.
Qt::Alignment alignmentOf(const Attributes& a)
{
    Qt::Alignment align;
    const QString h = a.text("align", QStringLiteral("left"));
    if (h == QLatin1String("left"))
        align |= Qt::AlignLeft;
    else if (h == QLatin1String("center"))
        align |= Qt::AlignHCenter;
    else if (h == QLatin1String("right"))
        align |= Qt::AlignRight;
    else
        a.error(QStringLiteral("unknown alignment \"%1\"").arg(h));
    const QString v = a.text("valign", QStringLiteral("top"));
    if (v == QLatin1String("top"))
        align |= Qt::AlignTop;
    else if (v == QLatin1String("center"))
        align |= Qt::AlignVCenter;
    else if (v == QLatin1String("bottom"))
        align |= Qt::AlignBottom;
    else
        a.error(QStringLiteral("unknown vertical alignment \"%1\"").arg(v));
    return align;
}

// Missing means text; the four names are exact and lower-case.
ReportFormat formatOf(const Attributes& a)
{
    const QString f = a.text("format", QStringLiteral("text"));
    if (f == QLatin1String("text"))
        return ReportFormat::Text;
    if (f == QLatin1String("money"))
        return ReportFormat::Money;
    if (f == QLatin1String("date"))
        return ReportFormat::Date;
    if (f == QLatin1String("number"))
        return ReportFormat::Number;
    a.error(QStringLiteral("unknown format \"%1\"").arg(f));
}

// A comma list such as "left, bottom" sets two sides; "all" sets four, and repeats do no harm. An
// empty piece, e.g. from a trailing comma, fails as an unknown border.
int bordersOf(const Attributes& a)
{
    int borders = 0;
    const QString text = a.text("borders");
    if (text.isEmpty())
        return 0;
    for (const QString& part : text.split(QLatin1Char(','))) {
        const QString side = part.trimmed();
        if (side == QLatin1String("left"))
            borders |= BorderLeft;
        else if (side == QLatin1String("top"))
            borders |= BorderTop;
        else if (side == QLatin1String("right"))
            borders |= BorderRight;
        else if (side == QLatin1String("bottom"))
            borders |= BorderBottom;
        else if (side == QLatin1String("all"))
            borders |= BorderLeft | BorderTop | BorderRight | BorderBottom;
        else
            a.error(QStringLiteral("unknown border \"%1\"").arg(side));
    }
    return borders;
}

QRectF boxOf(const Attributes& a)
{
    // x and y default to 0; w and h must be given, and zero sizes pass.
    const QRectF rect(a.number("x", 0), a.number("y", 0), a.required("w"), a.required("h"));
    if (rect.width() < 0 || rect.height() < 0)
        a.error(QStringLiteral("negative size"));
    return rect;
}

QImage readImage(const Attributes& a, const QString& folder)
{
    const QString file = a.text("file");
    if (file.isEmpty())
        a.error(QStringLiteral("image without a file"));
    // With no folder the current directory is the base. Example: base /t with file "../logo.png"
    // cleans to /logo.png, which lacks the "/t/" prefix and is refused.
    const QString base = QDir::cleanPath(QDir(folder.isEmpty() ? QDir::currentPath() : folder).absolutePath());
    const QString path = QDir::cleanPath(base + QLatin1Char('/') + file);
    // Templates come from the server; one must not reach files outside its own folder.
    if (QDir::isAbsolutePath(file) || file.contains(QLatin1Char('\\')) || !path.startsWith(base + QLatin1Char('/')))
        a.error(QStringLiteral("image path \"%1\" leaves the template's folder").arg(file));
    // The image is read now, at parse time, and stored in the object.
    QImage image(path);
    if (image.isNull())
        a.error(QStringLiteral("cannot read image \"%1\"").arg(file));
    return image;
}

// Sizes are in millimetres, portrait. Names match in any case; width and height attributes
// override either dimension of the named size, and an unknown name passes only when both are
// given. Landscape swaps after the overrides: size="A4" orientation="landscape" gives 297 x 210,
// size="A5" width="150" gives 150 x 210.
QSizeF pageSizeOf(const Attributes& a)
{
    struct Named
    {
        const char* name;
        double w, h;
    };
    static const Named sizes[] = {{"A4", 210, 297}, {"A5", 148, 210},         {"A3", 297, 420},
                                  {"F4", 215, 330}, {"Letter", 215.9, 279.4}, {"Legal", 215.9, 355.6}};
    QSizeF size(210, 297);
    const QString name = a.text("size", QStringLiteral("A4"));
    bool found = false;
    for (const Named& s : sizes) {
        if (name.compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0) {
            size = QSizeF(s.w, s.h);
            found = true;
        }
    }
    if (!found && !(a.has("width") && a.has("height")))
        a.error(QStringLiteral("unknown page size \"%1\"").arg(name));
    size = QSizeF(a.number("width", size.width()), a.number("height", size.height()));
    const QString orientation = a.text("orientation", QStringLiteral("portrait"));
    if (orientation == QLatin1String("landscape"))
        size.transpose();
    else if (orientation != QLatin1String("portrait"))
        a.error(QStringLiteral("unknown orientation \"%1\"").arg(orientation));
    if (size.width() <= 0 || size.height() <= 0)
        a.error(QStringLiteral("page size must be positive"));
    return size;
}

} // namespace

// The only data set names a template may use; canonicalDataSet maps any casing onto these.
const QStringList& ReportTemplate::dataSetNames()
{
    static const QStringList names{QStringLiteral("frxDsReport1"), QStringLiteral("frxDsReport2"),
                                   QStringLiteral("frxDsReport3")};
    return names;
}

// Example: "Page [Page#] of [TotalPages#]" gives Literal "Page ", PageNumber, Literal " of ",
// TotalPages. A lone "]" stays literal, brackets do not nest, "[]" fails because an empty
// expression does not parse, and empty text gives no parts.
std::vector<ReportExpression> ReportTemplate::parseText(const QString& text, const QString& fileName, int line)
{
    std::vector<ReportExpression> parts;
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('['), at);
        if (open < 0) {
            parts.push_back({ReportExpression::Kind::Literal, text.mid(at), {}, {}});
            break;
        }
        if (open > at)
            parts.push_back({ReportExpression::Kind::Literal, text.mid(at, open - at), {}, {}});
        const qsizetype close = text.indexOf(QLatin1Char(']'), open + 1);
        if (close < 0)
            fail(fileName, line, QStringLiteral("\"[\" without \"]\" in \"%1\"").arg(text));
        parts.push_back(parseExpression(text.mid(open + 1, close - open - 1), fileName, line));
        at = close + 1;
    }
    return parts;
}

// Errors name only the file name, not the full path; images are looked up relative to the
// template's own folder.
ReportTemplate ReportTemplate::load(const QString& path)
{
    QFile file(path);
    const QString name = QFileInfo(path).fileName();
    if (!file.open(QIODevice::ReadOnly))
        throw ReportTemplateError(QStringLiteral("%1: cannot be read: %2").arg(name, file.errorString()));
    return parse(file.readAll(), name, QFileInfo(path).absolutePath());
}

ReportTemplate ReportTemplate::parse(const QByteArray& xml, const QString& nameForErrors, const QString& folder)
{
    ReportTemplate t;
    t.m_fileName = nameForErrors;
    const QString& fileName = t.m_fileName;
    QXmlStreamReader reader(xml);

    // Turns a malformed-document error of the reader into a ReportTemplateError at the reader's
    // current line.
    auto check = [&] {
        if (reader.hasError())
            fail(fileName, reader.lineNumber(), reader.errorString());
    };

    // False for an empty document as well as for a reader error; check reports the latter first.
    if (!reader.readNextStartElement()) {
        check();
        fail(fileName, reader.lineNumber(), QStringLiteral("no <report> element"));
    }
    if (reader.name() != QLatin1String("report"))
        fail(fileName, reader.lineNumber(),
             QStringLiteral("the root element must be <report>, not <%1>").arg(reader.name()));
    {
        const Attributes a(reader, fileName);
        t.m_name = a.text("name");
        // Only millimetres are accepted, the unit every position and size below is read in.
        const QString unit = a.text("unit", QStringLiteral("mm"));
        if (unit != QLatin1String("mm"))
            a.error(QStringLiteral("unknown unit \"%1\"").arg(unit));
    }

    // Ends at </report>; each iteration consumes one whole child element.
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("page")) {
            // A later <page> replaces an earlier one; margins default to 10 mm each, and children
            // of <page> are skipped unread.
            const Attributes a(reader, fileName);
            t.m_page.size = pageSizeOf(a);
            t.m_page.margins =
                QMarginsF(a.number("left", 10), a.number("top", 10), a.number("right", 10), a.number("bottom", 10));
            reader.skipCurrentElement();
        } else if (reader.name() == QLatin1String("band")) {
            const Attributes a(reader, fileName);
            ReportBand band;
            band.line = static_cast<int>(a.line());
            // Kind names are matched exactly, case included.
            const QString kind = a.text("kind");
            const BandKindName* found = nullptr;
            for (const BandKindName& k : BandKinds) {
                if (kind == QLatin1String(k.name))
                    found = &k;
            }
            if (!found)
                a.error(QStringLiteral("unknown band kind \"%1\"").arg(kind));
            band.kind = found->kind;
            // Height is required; zero is allowed.
            band.height = a.required("height");
            if (band.height < 0)
                a.error(QStringLiteral("negative band height"));
            if (found->bound) {
                if (!a.has("dataset"))
                    a.error(QStringLiteral("band \"%1\" needs a dataset").arg(kind));
                band.dataSet = canonicalDataSet(a.text("dataset"), fileName, band.line);
            } else if (a.has("dataset")) {
                a.error(QStringLiteral("band \"%1\" takes no dataset").arg(kind));
            }
            if (band.kind == ReportBandKind::GroupHeader) {
                if (!a.has("condition"))
                    a.error(QStringLiteral("band \"groupHeader\" needs a condition"));
                // The condition can be any expression parseExpression accepts, not only a column.
                band.condition = parseExpression(a.text("condition"), fileName, band.line);
            }
            // Ends at </band>; every child becomes one object or fails.
            while (reader.readNextStartElement()) {
                const Attributes o(reader, fileName);
                ReportObject object;
                object.line = static_cast<int>(o.line());
                const auto element = reader.name();
                if (element == QLatin1String("text")) {
                    object.kind = ReportObject::Kind::Text;
                    object.rect = boxOf(o);
                    object.font = fontOf(o);
                    object.align = alignmentOf(o);
                    object.wrap = o.flag("wrap");
                    object.stretch = o.flag("stretch");
                    object.format = formatOf(o);
                    object.borders = bordersOf(o);
                    object.borderWidth = o.number("border-width", 0.2);
                    // A child element inside <text> is an XML error, which check turns into a
                    // template failure; reading the text also moves the reader past </text>.
                    const QString text = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
                    check();
                    object.parts = parseText(text, fileName, object.line);
                    // Marks objects that cannot be finished until the total page count is known.
                    for (const ReportExpression& e : object.parts) {
                        if (e.kind == ReportExpression::Kind::TotalPages)
                            object.hasTotalPages = true;
                    }
                } else if (element == QLatin1String("line")) {
                    object.kind = ReportObject::Kind::Line;
                    // Built from two points and left unnormalised, so the line's direction
                    // survives.
                    object.rect = QRectF(QPointF(o.required("x1"), o.required("y1")),
                                         QPointF(o.required("x2"), o.required("y2")));
                    object.borderWidth = o.number("width", 0.2);
                    reader.skipCurrentElement();
                } else if (element == QLatin1String("rect")) {
                    object.kind = ReportObject::Kind::Rect;
                    object.rect = boxOf(o);
                    object.borderWidth = o.number("width", 0.2);
                    reader.skipCurrentElement();
                } else if (element == QLatin1String("image")) {
                    object.kind = ReportObject::Kind::Image;
                    object.rect = boxOf(o);
                    object.image = readImage(o, folder);
                    reader.skipCurrentElement();
                } else {
                    o.error(QStringLiteral("unknown object <%1>").arg(element));
                }
                band.objects.push_back(std::move(object));
            }
            // A reader error can end the object loop early; this reports it instead of keeping a
            // half-read band.
            check();
            t.m_bands.push_back(std::move(band));
        } else {
            fail(fileName, reader.lineNumber(), QStringLiteral("unknown element <%1>").arg(reader.name()));
        }
    }
    // Likewise for the outer loop, which also stops on a reader error.
    check();

    // A band bound to a data set is printed around that data set's rows: it needs its masterData band.
    const QStringList withRows = t.dataSetsInOrder();
    for (const ReportBand& band : t.m_bands) {
        if (!band.dataSet.isEmpty() && !withRows.contains(band.dataSet))
            fail(fileName, band.line, QStringLiteral("data set \"%1\" has no masterData band").arg(band.dataSet));
    }
    return t;
}

// An empty dataSet matches bands of every data set. The pointers lead into m_bands, so they belong
// to this template object and go with it.
std::vector<const ReportBand*> ReportTemplate::bandsOf(ReportBandKind kind, const QString& dataSet) const
{
    std::vector<const ReportBand*> result;
    for (const ReportBand& band : m_bands) {
        if (band.kind == kind && (dataSet.isEmpty() || band.dataSet == dataSet))
            result.push_back(&band);
    }
    return result;
}

// Data sets in the order their first masterData band appears, each listed once.
QStringList ReportTemplate::dataSetsInOrder() const
{
    QStringList result;
    for (const ReportBand& band : m_bands) {
        if (band.kind == ReportBandKind::MasterData && !result.contains(band.dataSet))
            result << band.dataSet;
    }
    return result;
}
