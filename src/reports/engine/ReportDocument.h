#pragma once

#include "reports/engine/ReportTemplate.h"

#include <QImage>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <vector>

// One positioned thing on a laid-out page; every length in mm from the page's top-left corner.
struct ReportItem
{
    enum class Kind { Watermark, Text, Line, Rect, Image };

    // Space between a text cell's borders and its text.
    static constexpr double PaddingX = 0.5;
    static constexpr double PaddingY = 0.2;

    Kind kind = Kind::Text;
    QRectF rect;       // Line: from the top-left to the bottom-right corner
    QStringList lines; // Text and Watermark: already wrapped
    double lineHeight = 0;
    ReportFontSpec font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    int borders = 0;   // ReportBorder flags
    bool clip = false; // a line is wider than the cell: painting keeps it inside
    double penWidth = 0.2;
    QImage image;
};

struct ReportPage
{
    std::vector<ReportItem> items; // in painting order: the watermark first
};

// A report laid out into pages, ready to paint on screen, paper or PDF.
struct ReportDocument
{
    QString name;
    QSizeF pageSize; // mm
    QMarginsF margins;
    std::vector<ReportPage> pages;

    int pageCount() const { return static_cast<int>(pages.size()); }
};

// A stable text form of the pages for comparisons: the page size, then each item with its kind, its rect
// rounded to 0.1 mm and its text.
QString pagesAsText(const ReportDocument& document);
