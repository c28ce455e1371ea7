#pragma once

#include "reports/engine/ReportData.h"
#include "reports/engine/ReportDocument.h"
#include "reports/engine/ReportTemplate.h"

#include <functional>

struct LayoutOptions
{
    // When not empty ("Draft"), printed large and pale behind everything on every page.
    QString watermark;
};

// Lays the template's bands out over pages with the data's rows. Throws ReportTemplateError (naming the
// template's file and line) for a data set or column the data lacks, or a variable not given.
// Needs a QGuiApplication (fonts).
ReportDocument layoutReport(const ReportTemplate& report, const ReportData& data, const LayoutOptions& options = {});

// Formats one value as the templates' format attribute asks: money "1.234.567" (no decimals, "-" in front
// when negative), date "13 Desember 2026", number with grouped thousands, text as it stands.
QString formatReportValue(const ReportValue& value, ReportFormat format);
