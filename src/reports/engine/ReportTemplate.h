#pragma once

#include "core/TolipError.h"

#include <QByteArray>
#include <QImage>
#include <QMarginsF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

// A template that cannot be used: the text names the file, the line and the cause,
// e.g. "rka-unit-2023.fr3, line 12: unknown band kind \"foo\"".
class ReportTemplateError : public TolipError
{
public:
    using TolipError::TolipError;
};

// One piece of an object's text: plain text or one bracketed expression.
struct ReportExpression
{
    enum class Kind {
        Literal,    // text as it stands
        Column,     // [frxDsReport1."kolom"]
        Variable,   // [tahun]
        PageNumber, // [Page#]
        TotalPages, // [TotalPages#]
        Sum,        // [SUM(frxDsReport2."jumlah")]
        Count,      // [COUNT(frxDsReport2)]
    };
    Kind kind = Kind::Literal;
    QString text;    // literal text, or the variable's name
    QString dataSet; // Column, Sum, Count
    QString column;  // Column, Sum
};

enum class ReportFormat { Text, Money, Date, Number };

enum class ReportBandKind {
    ReportTitle,
    PageHeader,
    ColumnHeader,
    Header, // before a data set's rows
    GroupHeader,
    MasterData,
    GroupFooter,
    Footer, // after a data set's rows
    Summary,
    PageFooter,
};

// Borders of a text object, as flags.
enum ReportBorder { BorderLeft = 1, BorderTop = 2, BorderRight = 4, BorderBottom = 8 };

struct ReportFontSpec
{
    QString family;  // always one of the bundled families, whatever the template names
    double size = 9; // points
    bool bold = false;
    bool operator==(const ReportFontSpec&) const = default;
};

// An object of a band; positions in mm relative to the band's top-left corner.
struct ReportObject
{
    enum class Kind { Text, Line, Rect, Image };
    Kind kind = Kind::Text;
    int line = 0; // in the template, for messages
    QRectF rect;  // Line: from the top-left to the bottom-right corner (x1,y1 → x2,y2)
    // Text
    std::vector<ReportExpression> parts;
    bool hasTotalPages = false;
    ReportFontSpec font;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    bool wrap = false;
    bool stretch = false;
    ReportFormat format = ReportFormat::Text;
    int borders = 0;
    double borderWidth = 0.2; // also the pen of lines and rects
    // Image
    QImage image;
};

struct ReportBand
{
    ReportBandKind kind = ReportBandKind::MasterData;
    int line = 0;
    QString dataSet;            // bound data set of Header, GroupHeader, MasterData, GroupFooter, Footer
    ReportExpression condition; // GroupHeader: the value whose change starts a group
    double height = 0;
    std::vector<ReportObject> objects;
};

struct ReportPageSetup
{
    QSizeF size{210, 297}; // mm, already turned for landscape
    QMarginsF margins{10, 10, 10, 10};
};

// A parsed report template (our own XML, files named <base>.fr3). See docs/report-templates.md.
class ReportTemplate
{
public:
    // The data set names a template may use.
    static const QStringList& dataSetNames();

    // Both throw ReportTemplateError. Images are read relative to folder; a path that leaves it is refused.
    static ReportTemplate load(const QString& path);
    static ReportTemplate parse(const QByteArray& xml, const QString& nameForErrors, const QString& folder = QString());

    const QString& name() const { return m_name; }
    const QString& fileName() const { return m_fileName; }
    const ReportPageSetup& page() const { return m_page; }
    const std::vector<ReportBand>& bands() const { return m_bands; }
    // The bands of one kind in template order (bound to dataSet when given).
    std::vector<const ReportBand*> bandsOf(ReportBandKind kind, const QString& dataSet = QString()) const;
    // The data sets that have a masterData band, in template order.
    QStringList dataSetsInOrder() const;

    // Parses the text of an object ("Halaman [Page#] dari [TotalPages#]"); throws ReportTemplateError
    // with fileName and line.
    static std::vector<ReportExpression> parseText(const QString& text, const QString& fileName, int line);

private:
    QString m_name;
    QString m_fileName;
    ReportPageSetup m_page;
    std::vector<ReportBand> m_bands;
};
