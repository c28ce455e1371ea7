/*
 * Turns a laid-out ReportDocument's items into QPainter calls, one page at a time, for images, PDF
 * files and printers. paintPage builds a fresh PagePainter for each page, hands it every item in
 * the page's order, then flushes the lines and boxes it held back; renderPage, exportPdf and
 * printDocument each prepare a device and call paintPage once per page. Item positions are in
 * millimetres and are multiplied by a pixels-per-millimetre factor, while font point sizes are
 * rescaled so text keeps to that same factor rather than the device's own dpi. PagePainter caches
 * the current pen and font, and every save/restore on the QPainter makes it drop those caches.
 */
#include "reports/engine/ReportPainter.h"

#include "core/TolipError.h"
#include "reports/engine/ReportFonts.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <deque>

namespace {

// Fonts and pens for one painting device: report pages repeat the same few many times.
class PagePainter
{
public:
    PagePainter(QPainter& painter, double pixelsPerMm) : m_painter(painter), m_ppm(pixelsPerMm)
    {
        // Without a device the scale assumes 96 dpi. Example: painting a 96 dpi device at 200
        // dpi's scale (about 7.87 px/mm) gives a point scale of about 2.08, so a 9 pt font is
        // asked for at about 18.75 pt; matching scales give 1.
        const double deviceDpi = painter.device() ? painter.device()->logicalDpiY() : 96;
        // Point sizes are turned into pixels by the device; a different scale asks for bigger or smaller points.
        m_pointScale = m_ppm / (deviceDpi / 25.4);
    }

    // Text and images are drawn at once; lines and closed rectangles are only queued, so they
    // reach the page at the next flush, on top of any text drawn before them.
    void paint(const ReportItem& item)
    {
        switch (item.kind) {
        case ReportItem::Kind::Watermark:
            paintWatermark(item);
            break;
        case ReportItem::Kind::Text:
            paintText(item);
            break;
        case ReportItem::Kind::Line:
            // A line item keeps its end points as the rect's top-left and bottom-right corners,
            // unnormalised, so a rising line has a negative height and still draws in its own
            // direction.
            addLine(item.penWidth, QLineF(px(item.rect.topLeft()), px(item.rect.bottomRight())));
            break;
        case ReportItem::Kind::Rect:
            addBox(item.penWidth, px(item.rect), BorderLeft | BorderTop | BorderRight | BorderBottom);
            break;
        case ReportItem::Kind::Image:
            m_painter.drawImage(px(item.rect), item.image);
            break;
        }
    }

    // Lines are black and opaque, so their order among the texts does not show: they are gathered and
    // stroked together, which keeps a PDF page's drawing commands few.
    void flushLines()
    {
        if (m_lines.isEmpty() && m_boxes.isEmpty())
            return;
        // One pen serves the whole batch: addLine and addBox flush whenever the width changes, so
        // every queued shape shares m_linesWidth.
        usePen(m_linesWidth);
        if (!m_boxes.isEmpty()) {
            // Without a brush drawRects strokes outlines only and leaves earlier text inside the
            // box visible.
            m_painter.setBrush(Qt::NoBrush);
            m_painter.drawRects(m_boxes);
            m_boxes.clear();
        }
        if (!m_lines.isEmpty()) {
            m_painter.drawLines(m_lines);
            m_lines.clear();
        }
    }

private:
    // spec is the template's unscaled spec and the cache key; font and metrics are built at the
    // scaled size, and ascent is in device pixels, used to place the first baseline.
    struct Font
    {
        ReportFontSpec spec;
        QFont font;
        QFontMetricsF metrics;
        double ascent;
    };

    // Queuing a different width flushes the pending batch first, so alternating widths give many
    // small batches.
    void addLine(double widthMm, const QLineF& line)
    {
        if (widthMm != m_linesWidth)
            flushLines();
        m_linesWidth = widthMm;
        m_lines.append(line);
    }

    // Any other combination of sides is queued as separate lines, e.g. "left, bottom" becomes two
    // lines.
    void addBox(double widthMm, const QRectF& r, int sides)
    {
        // A closed box is one rectangle in the PDF instead of four lines.
        if (sides == (BorderLeft | BorderTop | BorderRight | BorderBottom)) {
            if (widthMm != m_linesWidth)
                flushLines();
            m_linesWidth = widthMm;
            m_boxes.append(r);
            return;
        }
        if (sides & BorderLeft)
            addLine(widthMm, QLineF(r.topLeft(), r.bottomLeft()));
        if (sides & BorderTop)
            addLine(widthMm, QLineF(r.topLeft(), r.topRight()));
        if (sides & BorderRight)
            addLine(widthMm, QLineF(r.topRight(), r.bottomRight()));
        if (sides & BorderBottom)
            addLine(widthMm, QLineF(r.bottomLeft(), r.bottomRight()));
    }

    // Millimetres to device pixels, e.g. 10 mm at 11.81 px/mm is 118.1 px.
    QPointF px(const QPointF& p) const { return p * m_ppm; }
    QRectF px(const QRectF& r) const { return QRectF(r.topLeft() * m_ppm, r.size() * m_ppm); }

    void usePen(double widthMm)
    {
        // -1 marks the painter's pen as unknown, so the next call always sets one.
        if (widthMm == m_penWidth)
            return;
        m_penWidth = widthMm;
        QPen pen(Qt::black);
        // A negative width becomes 0, Qt's one-pixel cosmetic pen; square caps extend each end by
        // half the width so joined lines meet at closed corners.
        pen.setWidthF(std::max(widthMm * m_ppm, 0.0));
        pen.setCapStyle(Qt::SquareCap);
        m_painter.setPen(pen);
    }

    // The last used font is tried first, then the cache by unscaled spec; on a miss a font is
    // built at the scaled point size and measured on the painter's device. The deque keeps
    // existing entries in place when one is pushed, so m_font and returned references stay valid.
    const Font& useFont(const ReportFontSpec& spec)
    {
        if (m_font && m_font->spec == spec)
            return *m_font;
        Font* found = nullptr;
        for (Font& f : m_fonts) {
            if (f.spec == spec)
                found = &f;
        }
        if (!found) {
            ReportFontSpec scaled = spec;
            scaled.size = spec.size * m_pointScale;
            QFont font = ReportFonts::font(scaled);
            const QFontMetricsF metrics(font, m_painter.device());
            m_fonts.push_back({spec, font, metrics, metrics.ascent()});
            found = &m_fonts.back();
        }
        m_font = found;
        m_painter.setFont(found->font);
        return *found;
    }

    void paintText(const ReportItem& item)
    {
        if (item.borders)
            addBox(item.penWidth, px(item.rect), item.borders);
        // An item with one empty line paints only its borders.
        if (item.lines.isEmpty() || (item.lines.size() == 1 && item.lines.front().isEmpty()))
            return;
        const Font& font = useFont(item.font);
        if (item.clip) {
            // save/restore limits the clip to this item; restore also brings back the earlier pen
            // and font, which is why both caches are cleared afterwards.
            m_painter.save();
            m_painter.setClipRect(px(item.rect), Qt::IntersectClip);
        }
        const QRectF inner = item.rect.adjusted(ReportItem::PaddingX, ReportItem::PaddingY, -ReportItem::PaddingX,
                                                -ReportItem::PaddingY);
        // Vertical placement example: two lines of 4 mm in an inner box 20 mm high with
        // AlignVCenter start at top + (20 - 8) / 2 = 6 mm.
        const double block = item.lines.size() * item.lineHeight;
        double top = inner.top();
        if (item.align & Qt::AlignBottom)
            top = inner.bottom() - block;
        else if (item.align & Qt::AlignVCenter)
            top = inner.top() + (inner.height() - block) / 2;
        const bool left = !(item.align & (Qt::AlignRight | Qt::AlignHCenter));
        // Each following line moves down by the item's lineHeight, not by the font's own line
        // spacing.
        double y = top * m_ppm + font.ascent;
        const double step = item.lineHeight * m_ppm;
        for (const QString& line : item.lines) {
            double x = inner.left() * m_ppm;
            if (!left) {
                const double width = font.metrics.horizontalAdvance(line);
                // Widths come from metrics taken at the scaled size, so they are already device
                // pixels and are not multiplied by m_ppm.
                x = item.align & Qt::AlignRight ? inner.right() * m_ppm - width
                                                : (inner.left() + inner.width() / 2) * m_ppm - width / 2;
            }
            m_painter.drawText(QPointF(x, y), line);
            y += step;
        }
        if (item.clip) {
            m_painter.restore();
            m_font = nullptr;
            m_penWidth = -1;
        }
    }

    void paintWatermark(const ReportItem& item)
    {
        // Drawn about the item's centre at -45 degrees in pale grey; the square of side twice
        // width plus height is larger than the item's diagonal, giving AlignCenter room for the
        // rotated text, with one row per joined line.
        m_painter.save();
        const QRectF area = px(item.rect);
        m_painter.translate(area.center());
        m_painter.rotate(-45);
        ReportFontSpec spec = item.font;
        spec.size *= m_pointScale;
        m_painter.setFont(ReportFonts::font(spec));
        m_painter.setPen(QColor(240, 240, 240));
        const double reach = area.width() + area.height();
        m_painter.drawText(QRectF(-reach, -reach, 2 * reach, 2 * reach), Qt::AlignCenter,
                           item.lines.join(QLatin1Char('\n')));
        m_painter.restore();
        // restore has reset the painter's pen and font, so the caches must not trust them.
        m_font = nullptr;
        m_penWidth = -1;
    }

    QPainter& m_painter;
    double m_ppm;
    double m_pointScale = 1;
    double m_penWidth = -1;
    std::deque<Font> m_fonts; // m_font points into it
    QList<QLineF> m_lines;
    QList<QRectF> m_boxes;
    double m_linesWidth = -1;
    Font* m_font = nullptr;
};

// QPageSize gets the portrait form and the orientation carries the landscape: a 297 x 210 mm page
// becomes a 210 x 297 size marked Landscape. ExactMatch keeps a custom size instead of snapping to
// a near standard one; margins are zero because items are placed from the paper's corner.
QPageLayout pageLayoutOf(const ReportDocument& document)
{
    const QSizeF size = document.pageSize;
    const bool landscape = size.width() > size.height();
    const QPageSize pageSize(landscape ? size.transposed() : size, QPageSize::Millimeter, QString(),
                             QPageSize::ExactMatch);
    return QPageLayout(pageSize, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}

} // namespace

// Out-of-range pages draw nothing. Fonts are loaded before any is requested; a scale of 0 or less
// takes the device's horizontal logical dpi, e.g. 96 dpi gives about 3.78 px/mm.
void paintPage(QPainter& painter, const ReportDocument& document, int page, double pixelsPerMm)
{
    if (page < 0 || page >= document.pageCount())
        return;
    ReportFonts::ensureLoaded();
    if (pixelsPerMm <= 0)
        pixelsPerMm = (painter.device() ? painter.device()->logicalDpiX() : 96) / 25.4;
    PagePainter pagePainter(painter, pixelsPerMm);
    for (const ReportItem& item : document.pages[page].items)
        pagePainter.paint(item);
    pagePainter.flushLines();
}

QImage renderPage(const ReportDocument& document, int page, double dpi)
{
    const double ppm = dpi / 25.4;
    // Example: an A4 page at 150 dpi is ceil(210 × 5.906) = 1241 by ceil(297 × 5.906) = 1754
    // pixels.
    QImage image(qCeil(document.pageSize.width() * ppm), qCeil(document.pageSize.height() * ppm), QImage::Format_RGB32);
    // Storing the dpi in the image makes its logical dpi match, so paintPage's point scale comes
    // out near 1.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // Format_RGB32 starts with undefined pixels; the white fill is the paper.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paintPage(painter, document, page, ppm);
    return image;
}

void exportPdf(const ReportDocument& document, const QString& path)
{
    QPdfWriter writer(path);
    writer.setCreator(QStringLiteral("tolip"));
    writer.setTitle(document.name);
    writer.setPageLayout(pageLayoutOf(document));
    QPainter painter;
    if (!painter.begin(&writer))
        throw TolipError(QStringLiteral("cannot write the PDF file %1").arg(path));
    // Each page after the first opens with newPage; no scale is passed, so paintPage takes the
    // writer's resolution.
    for (int p = 0; p < document.pageCount(); ++p) {
        if (p > 0)
            writer.newPage();
        paintPage(painter, document, p);
    }
    if (!painter.end())
        throw TolipError(QStringLiteral("cannot finish the PDF file %1").arg(path));
}

void printDocument(const ReportDocument& document, QPrinter& printer)
{
    printer.setPageLayout(pageLayoutOf(document));
    // After the layout, which brings its own margins: the items are placed from the paper's corner.
    printer.setFullPage(true);
    if (printer.docName().isEmpty())
        printer.setDocName(document.name);
    // Printer page numbers are 1-based. Example on a 5-page document: a range 3 to 0 prints 3 to
    // 5, and 2 to 9 prints 2 to 5.
    int from = 1;
    int to = document.pageCount();
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(to, printer.toPage() > 0 ? printer.toPage() : to);
    }
    QPainter painter;
    if (!painter.begin(&printer))
        throw TolipError(QStringLiteral("the printer \"%1\" cannot be used").arg(printer.printerName()));
    for (int p = from; p <= to; ++p) {
        if (p > from)
            printer.newPage();
        // Converts the 1-based page number to the document's 0-based index.
        paintPage(painter, document, p - 1);
    }
    painter.end();
}
