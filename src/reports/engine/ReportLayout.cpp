/*
 * Lays a template out into pages. Layouter walks the page frame and each data set's rows. It
 * builds every band as a BandInstance whose items are relative to the band, then places it at the
 * running vertical position m_y, breaking pages through ensureRoom. Each page opens with the
 * report title (page one only), page headers and column headers; page footers are pinned at
 * m_footerTop when a page closes. Cells that show the total page count are first filled with zero,
 * remembered in m_waiting, and filled again once every page exists. formatReportValue turns typed
 * values into the text a cell's format asks for.
 */
#include "reports/engine/ReportLayout.h"

#include "core/IndonesianFormat.h"
#include "reports/engine/ReportFonts.h"

#include <QHash>

#include <optional>

namespace {

std::optional<Money> moneyOf(const ReportValue& value)
{
    // Integers count as whole rupiah, doubles and text are converted, and NULL or dates give no
    // amount.
    if (const Money* m = std::get_if<Money>(&value))
        return *m;
    if (const std::int64_t* i = std::get_if<std::int64_t>(&value))
        return Money::fromRupiah(*i);
    if (const double* d = std::get_if<double>(&value))
        return Money::fromDouble(*d);
    if (const QString* s = std::get_if<QString>(&value))
        return Money::parse(*s);
    return std::nullopt;
}

QDate dateOf(const ReportValue& value)
{
    if (const QDate* d = std::get_if<QDate>(&value))
        return *d;
    if (const QDateTime* dt = std::get_if<QDateTime>(&value))
        return dt->date();
    // Only the first ten characters are read, so a "yyyy-MM-dd hh:mm:ss" string yields its date
    // part; unreadable text gives an invalid QDate.
    if (const QString* s = std::get_if<QString>(&value))
        return QDate::fromString(s->left(10), Qt::ISODate);
    return QDate();
}

// Where an object is evaluated: the data set and row of its band, and the rows of the group it closes.
struct Scope
{
    const ReportDataSet* dataSet = nullptr;
    // The row index within dataSet.
    int row = 0;
    // Half-open range [groupBegin, groupEnd) of the group being closed; -1 outside a group footer.
    int groupBegin = -1;
    int groupEnd = -1;
};

// A band made ready for one place: its items relative to the band's top-left corner and its height.
struct BandInstance
{
    double height = 0;
    std::vector<ReportItem> items;
    // Items whose text waits for the page count, with what they are evaluated from.
    std::vector<std::pair<int, const ReportObject*>> waiting;
    Scope scope;
};

class Layouter
{
public:
    Layouter(const ReportTemplate& report, const ReportData& data, const LayoutOptions& options)
        : m_report(report), m_data(data), m_options(options)
    {
        m_doc.name = report.name();
        m_doc.pageSize = report.page().size;
        m_doc.margins = report.page().margins;
        m_left = m_doc.margins.left();
        double footers = 0;
        for (const ReportBand* band : report.bandsOf(ReportBandKind::PageFooter))
            footers += band->height;
        // The top of the page-footer area is the page height minus the bottom margin minus every
        // page footer's height: 297 − 10 − 8 = 279 mm.
        m_footerTop = m_doc.pageSize.height() - m_doc.margins.bottom() - footers;
    }

    ReportDocument run()
    {
        startPage();
        for (const QString& name : m_report.dataSetsInOrder())
            layDataSet(name);
        for (const ReportBand* band : m_report.bandsOf(ReportBandKind::Summary)) {
            // Summary bands come after the last data set; their empty scope makes column values
            // read row 0.
            BandInstance summary = build(*band, Scope{});
            ensureRoom(summary.height);
            place(summary);
        }
        finishPage();
        resolvePageCount();
        return std::move(m_doc);
    }

private:
    [[noreturn]] void fail(int line, const QString& cause) const
    {
        // Errors read "file, line n: cause".
        throw ReportTemplateError(QStringLiteral("%1, line %2: %3").arg(m_report.fileName()).arg(line).arg(cause));
    }

    const ReportDataSet& dataSet(const QString& name, int line)
    {
        const ReportDataSet* found = m_data.dataSet(name);
        if (!found)
            fail(line, QStringLiteral("data set \"%1\" was not given").arg(name));
        return *found;
    }

    int column(const ReportDataSet& set, const QString& name, int line)
    {
        const int index = set.columnIndex(name);
        if (index < 0)
            fail(line, QStringLiteral("data set \"%1\" has no column \"%2\"").arg(set.name, name));
        return index;
    }

    // SUM over rows [begin, end): money (integers count as whole rupiah) unless a column holds doubles.
    ReportValue sum(const ReportDataSet& set, int col, int begin, int end)
    {
        Money total;
        double doubles = 0;
        bool anyDouble = false;
        for (int r = begin; r < end; ++r) {
            const ReportValue& v = set.rows[r][col];
            // NULL cells add nothing. Once any double appears, the result is a double: money 100
            // plus 0.5 gives 100.5.
            if (const double* d = std::get_if<double>(&v)) {
                doubles += *d;
                anyDouble = true;
            } else if (auto m = moneyOf(v)) {
                total += *m;
            }
        }
        if (anyDouble)
            return total.toDouble() + doubles;
        return total;
    }

    ReportValue value(const ReportExpression& e, const Scope& scope, int line)
    {
        using Kind = ReportExpression::Kind;
        switch (e.kind) {
        case Kind::Literal:
            return e.text;
        case Kind::Variable: {
            const ReportValue* v = m_data.variable(e.text);
            if (!v)
                fail(line, QStringLiteral("variable \"%1\" was not given").arg(e.text));
            return *v;
        }
        case Kind::PageNumber:
            return std::int64_t(m_pageNumber);
        case Kind::TotalPages:
            return std::int64_t(m_totalPages);
        case Kind::Column: {
            const ReportDataSet& set = dataSet(e.dataSet, line);
            const int col = column(set, e.column, line);
            // A band not bound to this data set sees its first row.
            const int row = scope.dataSet == &set ? scope.row : 0;
            // An empty data set, or a row past its end, reads as NULL.
            if (row < 0 || row >= static_cast<int>(set.rows.size()))
                return std::monostate{};
            return set.rows[row][col];
        }
        case Kind::Sum:
        case Kind::Count: {
            const ReportDataSet& set = dataSet(e.dataSet, line);
            // In a footer of a group of this set, the group's rows are used; anywhere else, all
            // rows are used.
            const bool inGroup = scope.dataSet == &set && scope.groupBegin >= 0;
            const int begin = inGroup ? scope.groupBegin : 0;
            const int end = inGroup ? scope.groupEnd : static_cast<int>(set.rows.size());
            // COUNT needs no column, so an empty set simply counts 0.
            if (e.kind == Kind::Count)
                return std::int64_t(end - begin);
            const int col = column(set, e.column, line);
            if (inGroup)
                return sum(set, col, begin, end);
            // A whole-set total cannot change during layout, so it is cached per set name and
            // column index.
            const QString key = set.name + QLatin1Char('\n') + QString::number(col);
            auto it = m_totals.constFind(key);
            if (it == m_totals.constEnd())
                it = m_totals.insert(key, sum(set, col, 0, end));
            return it.value();
        }
        }
        return std::monostate{};
    }

    QString text(const ReportObject& object, const Scope& scope)
    {
        // One part needs no concatenation.
        if (object.parts.size() == 1)
            return partText(object.parts.front(), object, scope);
        QString result;
        for (const ReportExpression& e : object.parts)
            result += partText(e, object, scope);
        return result;
    }

    QString partText(const ReportExpression& e, const ReportObject& object, const Scope& scope)
    {
        if (e.kind == ReportExpression::Kind::Literal)
            return e.text;
        // Page numbers are counts, whatever format the cell has.
        if (e.kind == ReportExpression::Kind::PageNumber || e.kind == ReportExpression::Kind::TotalPages)
            return reportValueText(value(e, scope, object.line));
        return formatReportValue(value(e, scope, object.line), object.format);
    }

    void fillText(ReportItem& item, const ReportObject& object, const Scope& scope)
    {
        // Padding on both sides: a 30 mm cell wraps its text to 29 mm.
        const double width = object.rect.width() - 2 * ReportItem::PaddingX;
        m_measure.wrap(object.font, text(object, scope), width, object.wrap, item.lines);
        item.clip = false;
        if (!object.wrap) {
            for (const QString& line : item.lines)
                item.clip = item.clip || m_measure.lineWidth(object.font, line) > width + 0.01;
        }
    }

    BandInstance build(const ReportBand& band, const Scope& scope)
    {
        BandInstance instance;
        instance.scope = scope;
        instance.height = band.height;
        instance.items.reserve(band.objects.size());
        for (const ReportObject& object : band.objects) {
            ReportItem item;
            item.rect = object.rect;
            item.penWidth = object.borderWidth;
            switch (object.kind) {
            case ReportObject::Kind::Text: {
                item.kind = ReportItem::Kind::Text;
                item.font = object.font;
                item.align = object.align;
                item.borders = object.borders;
                item.lineHeight = m_measure.lineHeight(object.font);
                // The index is taken before push_back, so it equals the item's position in
                // instance.items; place() offsets it into the page.
                if (object.hasTotalPages)
                    instance.waiting.emplace_back(static_cast<int>(instance.items.size()), &object);
                fillText(item, object, scope);
                if (object.stretch) {
                    // Three lines of 4.5 mm need 13.5 + 0.4 = 13.9 mm; an object at y 1 makes the
                    // band at least 14.9 mm tall.
                    const double needed = item.lines.size() * item.lineHeight + 2 * ReportItem::PaddingY;
                    instance.height = std::max(instance.height, object.rect.y() + needed);
                }
                break;
            }
            case ReportObject::Kind::Line:
                item.kind = ReportItem::Kind::Line;
                break;
            case ReportObject::Kind::Rect:
                item.kind = ReportItem::Kind::Rect;
                break;
            case ReportObject::Kind::Image:
                item.kind = ReportItem::Kind::Image;
                item.image = object.image;
                break;
            }
            instance.items.push_back(std::move(item));
        }
        // Every stretching cell takes the row's height, so that the borders of a row line up.
        if (instance.height > band.height) {
            // build pushes one item per object in order, so index i matches objects[i].
            for (size_t i = 0; i < band.objects.size(); ++i) {
                if (band.objects[i].stretch)
                    instance.items[i].rect.setHeight(instance.height - band.objects[i].rect.y());
            }
        }
        return instance;
    }

    void place(const BandInstance& instance)
    {
        ReportPage& page = m_doc.pages.back();
        const int pageIndex = m_doc.pageCount() - 1;
        // Waiting indices are relative to the band; adding first turns them into indices within
        // the page.
        const int first = static_cast<int>(page.items.size());
        for (const ReportItem& item : instance.items) {
            page.items.push_back(item);
            page.items.back().rect.translate(m_left, m_y);
        }
        for (const auto& [index, object] : instance.waiting)
            m_waiting.push_back({pageIndex, first + index, object, instance.scope});
        m_y += instance.height;
    }

    // Starts a new page when the height does not fit below what is already there; a page that holds no
    // data yet takes anything (a band taller than the page would otherwise never be placed).
    void ensureRoom(double height)
    {
        // The 1e-6 tolerance keeps float error from forcing a break when the height fits exactly.
        if (m_y + height <= m_footerTop + 1e-6 || m_y <= m_dataTop + 1e-6)
            return;
        finishPage();
        startPage();
    }

    void startPage()
    {
        m_doc.pages.emplace_back();
        // Set before the headers are built, so Page# in a header shows the new page's number.
        m_pageNumber = m_doc.pageCount();
        if (!m_options.watermark.isEmpty()) {
            ReportItem mark;
            mark.kind = ReportItem::Kind::Watermark;
            mark.rect = QRectF(QPointF(m_doc.margins.left(), m_doc.margins.top()),
                               QPointF(m_doc.pageSize.width() - m_doc.margins.right(),
                                       m_doc.pageSize.height() - m_doc.margins.bottom()));
            mark.lines << m_options.watermark;
            mark.font = ReportFontSpec{ReportFonts::familyFor(QString()), 128, false};
            mark.align = Qt::AlignCenter;
            // Pushed first, so the watermark is painted beneath everything else on the page. It
            // fills the area inside the margins at 128 pt.
            m_doc.pages.back().items.push_back(std::move(mark));
        }
        m_y = m_doc.margins.top();
        if (m_doc.pageCount() == 1) {
            for (const ReportBand* band : m_report.bandsOf(ReportBandKind::ReportTitle))
                place(build(*band, Scope{}));
        }
        for (const ReportBand* band : m_report.bandsOf(ReportBandKind::PageHeader))
            place(build(*band, Scope{}));
        for (const ReportBand* band : m_report.bandsOf(ReportBandKind::ColumnHeader))
            place(build(*band, Scope{}));
        // Where data starts on this page; ensureRoom accepts any height while nothing lies below
        // this.
        m_dataTop = m_y;
    }

    void finishPage()
    {
        // Footers sit at the fixed footer top, however far the page's content reached.
        m_y = m_footerTop;
        for (const ReportBand* band : m_report.bandsOf(ReportBandKind::PageFooter))
            place(build(*band, Scope{}));
    }

    void layDataSet(const QString& name)
    {
        const auto masters = m_report.bandsOf(ReportBandKind::MasterData, name);
        // front() assumes every name from dataSetsInOrder has at least one master data band.
        const ReportDataSet& set = dataSet(name, masters.front()->line);
        const int rows = static_cast<int>(set.rows.size());
        const auto groupHeaders = m_report.bandsOf(ReportBandKind::GroupHeader, name);
        const auto groupFooters = m_report.bandsOf(ReportBandKind::GroupFooter, name);
        const int levels = static_cast<int>(groupHeaders.size());

        for (const ReportBand* band : m_report.bandsOf(ReportBandKind::Header, name)) {
            // Header bands see the set's first row.
            BandInstance header = build(*band, Scope{&set, 0});
            ensureRoom(header.height);
            place(header);
        }

        std::vector<int> groupStart(levels, 0);
        std::vector<QString> groupKey(levels);
        auto closeGroups = [&](int fromLevel, int end) {
            // Closes from the innermost group outwards down to fromLevel. Each footer sees the
            // group's last row and its row range; a level without a matching footer is skipped.
            for (int level = levels - 1; level >= fromLevel; --level) {
                if (level >= static_cast<int>(groupFooters.size()))
                    continue;
                BandInstance footer = build(*groupFooters[level], Scope{&set, end - 1, groupStart[level], end});
                ensureRoom(footer.height);
                place(footer);
            }
        };

        std::vector<BandInstance> pending;
        for (int r = 0; r < rows; ++r) {
            const Scope scope{&set, r};
            // changed ends as the outermost level whose key changed, or levels when none did. Keys
            // (A,x), (A,y), (B,y) give 1 for the second row and 0 for the third.
            int changed = levels;
            for (int level = 0; level < levels; ++level) {
                const ReportBand& band = *groupHeaders[level];
                // Keys are compared as plain text.
                const QString key = formatReportValue(value(band.condition, scope, band.line), ReportFormat::Text);
                // Once an outer level has changed, every inner level restarts as well.
                if (r == 0 || changed < level || key != groupKey[level]) {
                    changed = std::min(changed, level);
                }
                groupKey[level] = key;
            }
            // Footers of the groups that ended come before the headers of the groups that start.
            if (r > 0 && changed < levels)
                closeGroups(changed, r);
            pending.clear();
            double together = 0;
            for (int level = changed; level < levels; ++level) {
                groupStart[level] = r;
                pending.push_back(build(*groupHeaders[level], scope));
                together += pending.back().height;
            }
            for (const ReportBand* band : masters) {
                pending.push_back(build(*band, scope));
                together += pending.back().height;
            }
            // A row never splits, and a group header stays with the group's first row.
            ensureRoom(together);
            for (const BandInstance& instance : pending)
                place(instance);
        }
        // An empty set gets no group headers or footers.
        if (rows > 0)
            closeGroups(0, rows);

        for (const ReportBand* band : m_report.bandsOf(ReportBandKind::Footer, name)) {
            // For an empty set, row 0 is out of range, so its columns read as NULL.
            BandInstance footer = build(*band, Scope{&set, std::max(0, rows - 1)});
            ensureRoom(footer.height);
            place(footer);
        }
    }

    void resolvePageCount()
    {
        // Only the lines are refilled; item rects and band heights stay as laid out with a count
        // of zero.
        m_totalPages = m_doc.pageCount();
        for (const Waiting& w : m_waiting) {
            ReportItem& item = m_doc.pages[w.page].items[w.item];
            // Page# stays the page the item sits on.
            m_pageNumber = w.page + 1;
            fillText(item, *w.object, w.scope);
        }
    }

    struct Waiting
    {
        // Index of the page in m_doc.pages, then index of the item within that page.
        int page;
        int item;
        const ReportObject* object;
        Scope scope;
    };

    const ReportTemplate& m_report;
    const ReportData& m_data;
    const LayoutOptions& m_options;
    ReportDocument m_doc;
    ReportTextMeasure m_measure;
    double m_left = 0;
    double m_footerTop = 0;
    double m_y = 0;
    double m_dataTop = 0;
    int m_pageNumber = 0;
    int m_totalPages = 0;
    QHash<QString, ReportValue> m_totals;
    std::vector<Waiting> m_waiting;
};

} // namespace

// Money shows NULL as empty text, otherwise uses Money's display form. Number groups integers by
// thousands and shows other amounts with two decimals. Date shows valid dates as "dd mmmm yyyy".
// Any value a format cannot take falls back to reportValueText.
QString formatReportValue(const ReportValue& value, ReportFormat format)
{
    switch (format) {
    case ReportFormat::Text:
        break;
    case ReportFormat::Money:
        if (std::holds_alternative<std::monostate>(value))
            return QString();
        if (auto m = moneyOf(value))
            return m->toDisplay();
        break;
    case ReportFormat::Number:
        if (const std::int64_t* i = std::get_if<std::int64_t>(&value))
            return IndonesianFormat::formatThousands(*i);
        if (std::holds_alternative<std::monostate>(value))
            return QString();
        if (auto m = moneyOf(value))
            return IndonesianFormat::formatNumber(*m, 2);
        break;
    case ReportFormat::Date: {
        const QDate date = dateOf(value);
        if (date.isValid())
            return IndonesianFormat::formatDate(date, QStringLiteral("dd mmmm yyyy"));
        break;
    }
    }
    return reportValueText(value);
}

ReportDocument layoutReport(const ReportTemplate& report, const ReportData& data, const LayoutOptions& options)
{
    // A fresh Layouter per call, so caches, totals and page state never carry over between
    // reports.
    return Layouter(report, data, options).run();
}
