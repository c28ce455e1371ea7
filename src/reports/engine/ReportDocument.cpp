/*
 * Writes a laid-out ReportDocument as plain text, with one header line, one line per page and one
 * line per item, so that layouts can be compared as strings. Small helpers give each field a fixed
 * form: lengths in mm with one decimal, rects as four such numbers, text quoted and escaped,
 * alignment as "horizontal/vertical" and borders as letters.
 */
#include "reports/engine/ReportDocument.h"

namespace {

QString mm(double value)
{
    QString text = QString::number(value, 'f', 1);
    // A small negative such as -0.04 rounds to "-0.0"; it is normalised so that the sign of a
    // value that rounds to zero never changes the text.
    if (text == QLatin1String("-0.0"))
        text = QStringLiteral("0.0");
    return text;
}

QString rectText(const QRectF& r)
{
    return mm(r.x()) + QLatin1Char(' ') + mm(r.y()) + QLatin1Char(' ') + mm(r.width()) + QLatin1Char(' ') +
           mm(r.height());
}

QString quoted(const QStringList& lines)
{
    QString text = lines.join(QLatin1Char('\n'));
    // Backslashes are escaped first, so the backslashes added for quotes and newlines are not
    // escaped twice. For example, the lines {a"b, c} become "a\"b\nc".
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('"'), QLatin1String("\\\""));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString alignText(Qt::Alignment a)
{
    // Right wins over centre and bottom wins over centre; with neither flag the result is
    // left/top. Qt::AlignCenter gives "center/center".
    QString h = a & Qt::AlignRight     ? QStringLiteral("right")
                : a & Qt::AlignHCenter ? QStringLiteral("center")
                                       : QStringLiteral("left");
    QString v = a & Qt::AlignBottom    ? QStringLiteral("bottom")
                : a & Qt::AlignVCenter ? QStringLiteral("center")
                                       : QStringLiteral("top");
    return h + QLatin1Char('/') + v;
}

QString bordersText(int borders)
{
    // Letters always come in the order l t r b. No borders gives "-", so the field is never empty
    // and the fields stay split by single spaces.
    QString text;
    if (borders & BorderLeft)
        text += QLatin1Char('l');
    if (borders & BorderTop)
        text += QLatin1Char('t');
    if (borders & BorderRight)
        text += QLatin1Char('r');
    if (borders & BorderBottom)
        text += QLatin1Char('b');
    return text.isEmpty() ? QStringLiteral("-") : text;
}

} // namespace

QString pagesAsText(const ReportDocument& document)
{
    QString out;
    out += QStringLiteral("report %1, %2 pages of %3 x %4 mm\n")
               .arg(document.name)
               .arg(document.pageCount())
               .arg(mm(document.pageSize.width()), mm(document.pageSize.height()));
    for (int p = 0; p < document.pageCount(); ++p) {
        // Pages are counted from 1 in the text.
        out += QStringLiteral("page %1\n").arg(p + 1);
        for (const ReportItem& item : document.pages[p].items) {
            switch (item.kind) {
            case ReportItem::Kind::Watermark:
                out += QStringLiteral("  watermark %1 %2\n").arg(rectText(item.rect), quoted(item.lines));
                break;
            case ReportItem::Kind::Text:
                // " bold" follows the font size directly and " clip" follows the alignment. A bold
                // clipped cell reads like: text 10.0 20.0 30.0 5.0 8.0 bold left/top clip lb "x".
                out += QStringLiteral("  text %1 %2%3 %4 %5 %6\n")
                           .arg(rectText(item.rect), mm(item.font.size),
                                item.font.bold ? QStringLiteral(" bold") : QString(),
                                alignText(item.align) + (item.clip ? QStringLiteral(" clip") : QString()),
                                bordersText(item.borders), quoted(item.lines));
                break;
            case ReportItem::Kind::Line:
                // A line is written as its two end points, not as position and size.
                out +=
                    QStringLiteral("  line %1 %2 %3 %4\n")
                        .arg(mm(item.rect.left()), mm(item.rect.top()), mm(item.rect.right()), mm(item.rect.bottom()));
                break;
            case ReportItem::Kind::Rect:
                out += QStringLiteral("  rect %1\n").arg(rectText(item.rect));
                break;
            case ReportItem::Kind::Image:
                // Only the image's pixel size is compared, not its content.
                out += QStringLiteral("  image %1 %2x%3px\n")
                           .arg(rectText(item.rect))
                           .arg(item.image.width())
                           .arg(item.image.height());
                break;
            }
        }
    }
    return out;
}
