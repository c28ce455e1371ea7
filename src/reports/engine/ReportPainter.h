#pragma once

#include "reports/engine/ReportDocument.h"

#include <QImage>
#include <QString>

class QPainter;
class QPrinter;

// One painting path for screen, paper and PDF. The painter's device coordinates are taken as the page's,
// origin at the page's top-left corner; pixelsPerMm 0 takes the device's own resolution.
void paintPage(QPainter& painter, const ReportDocument& document, int page, double pixelsPerMm = 0);

// A page as a picture at the given resolution (a preview's page, a test's look).
QImage renderPage(const ReportDocument& document, int page, double dpi);

// Both throw TolipError when the file or the printer cannot be written.
void exportPdf(const ReportDocument& document, const QString& path);
// Prints the printer's page range (every page when none is set), full page, in the document's page size.
void printDocument(const ReportDocument& document, QPrinter& printer);
