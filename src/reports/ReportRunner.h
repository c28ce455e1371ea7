#pragma once

#include "reports/engine/ReportData.h"
#include "reports/engine/ReportDocument.h"
#include "reports/engine/ReportTemplate.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <optional>
#include <vector>

class Database;

// One value for a query's parameter: by name (":id_anggaran") or, when name is empty, by position (1..n).
struct ReportParam
{
    QString name;
    int position = 0;
    QVariant value; // bound with its own storage class; a null QVariant binds NULL

    static ReportParam named(const QString& name, const QVariant& value) { return {name, 0, value}; }
    static ReportParam at(int position, const QVariant& value) { return {QString(), position, value}; }
};

// What one of the three queries gets: its parameters and how its columns are typed.
struct ReportQuery
{
    std::vector<ReportParam> params;
    // A parameter the file does not contain (a name it lacks, a position past its count) is left out instead of
    // failing the report.
    bool skipMissing = false;
    QStringList moneyColumns; // read as currency amounts (Money)
    QStringList dateColumns;  // read as dates (QDate)
};

// A report to prepare: base name N gives report/N.fr3 and query/N-q1.sql .. N-q3.sql of the data folder.
struct ReportRequest
{
    QString baseName;
    QString title; // the preview window's caption
    std::array<ReportQuery, 3> queries;
    bool watermark = false; // prints "Draft" behind every page
    int year = 0;           // the variable "tahun"
};

// A report ready for the preview window: template and data, laid out on demand.
struct PreparedReport
{
    QString baseName; // the files used: the request's, or an earlier year's (ReportRunner::resolveBaseName)
    QString title;
    QString watermark; // "Draft" or empty
    ReportTemplate report;
    ReportData data;

    // Lays the pages out (needs a QGuiApplication); throws ReportTemplateError.
    ReportDocument layout() const;
};

// Either the prepared report or what to tell the user (shown with the prompter under caption).
struct ReportRunResult
{
    std::optional<PreparedReport> report;
    QString message;
    QString caption;

    bool ok() const { return report.has_value(); }
};

// The common sequence of every printed document, headless: check the template, load it, run the three
// query files with their parameters and type rules, and collect the data sets "frxDsReport1" .. "frxDsReport3".
class ReportRunner
{
public:
    static const QString ErrorCaption;       // "Error Print"
    static const QString MissingFileMessage; // the template does not exist
    static const QString ContactAdmin;       // the last line of every other error

    // dataFolder with a trailing "/"; empty means AppPaths::dataFolder().
    explicit ReportRunner(Database& db, QString dataFolder = QString());

    ReportRunResult run(const ReportRequest& request) const;
    // The message of a failure after the template was found (also for the layout, which the preview does later):
    // the error's text, a blank line, and ContactAdmin.
    static QString failureText(const QString& error);

    // A report's base name is a name, not a path: letters, digits, "-", "_" and "." only, no "..", not starting
    // with "."; empty when baseName is one, else the message that refuses it.
    static QString nameRefusal(const QString& baseName);

    QString templatePath(const QString& baseName) const;
    // The base name whose files a request uses: its own, or for a name ending in a year ("sptjm-2027") that has
    // no template, the same name with the newest earlier year that has one.
    QString resolveBaseName(const QString& baseName) const;
    QString queryPath(const QString& baseName, int query) const; // query 1..3

    // Reads a query's rows into a data set. The SQL must only read; throws TolipError otherwise.
    static ReportDataSet readDataSet(Database& db, const QString& name, const QString& sql, const ReportQuery& query,
                                     const QString& nameForErrors);

private:
    Database& m_db;
    QString m_folder;
};
