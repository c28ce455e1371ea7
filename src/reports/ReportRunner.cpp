/*
 * Prepares a report for layout. The request's base name is checked and resolved to its year's
 * template or to an earlier year's template. The .fr3 template and three SQL files are then loaded
 * from the data folder. Each query goes through readDataSet, which refuses anything but a read,
 * binds the request's parameters and turns its columns into money, date or stored values; the
 * three results become the data sets frxDsReport1..3 beside the variable "tahun". run catches
 * every exception and returns it as a message under the "Error Print" caption; only success clears
 * both and fills the report.
 */
#include "reports/ReportRunner.h"

#include "core/AppPaths.h"
#include "core/TolipError.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "reports/engine/ReportLayout.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

// Caption of every failed run; it is cleared only when the run succeeds.
const QString ReportRunner::ErrorCaption = QStringLiteral("Error Print");
const QString ReportRunner::MissingFileMessage =
    QStringLiteral("File laporan atau query tidak ditemukan, silahkan hubungi Administrator ... !!!");
const QString ReportRunner::ContactAdmin = QStringLiteral("Silahkan hubungi Administrator ... !!!");

namespace {

// The first word of the SQL after leading blanks and comments, lower case.
QString firstKeyword(const QString& sql)
{
    static const QRegularExpression lead(QStringLiteral(R"(\A(?:\s+|--[^\n]*(?:\n|\z)|/\*.*?\*/)*)"),
                                         QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = lead.match(sql);
    const QString rest = sql.mid(m.capturedLength());
    static const QRegularExpression word(QStringLiteral(R"(\A[A-Za-z]+)"));
    return word.match(rest).captured(0).toLower();
}

ReportValue storedValue(const Statement& st, int column)
{
    // The variant's type decides the value: no type gives an empty value, integers widen to 64
    // bits, blobs are read as UTF-8 text and any other type as text.
    const QVariant v = st.value(column);
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return std::monostate{};
    case QMetaType::LongLong:
        return static_cast<std::int64_t>(v.toLongLong());
    case QMetaType::Double:
        return v.toDouble();
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

ReportValue dateValue(const Statement& st, int column)
{
    if (st.isNull(column))
        return std::monostate{};
    const QString text = st.text(column);
    // Only the first ten characters are parsed, so "2024-03-05 10:00:00" becomes 5 March 2024.
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    if (!date.isValid())
        return text; // printed as it stands rather than lost
    return date;
}

} // namespace

ReportDocument PreparedReport::layout() const
{
    LayoutOptions options;
    options.watermark = watermark;
    return layoutReport(report, data, options);
}

ReportRunner::ReportRunner(Database& db, QString dataFolder) : m_db(db), m_folder(std::move(dataFolder))
{
    // An empty folder falls back to the application's data folder; the trailing slash lets the
    // path builders append "report/" and "query/" directly.
    if (m_folder.isEmpty())
        m_folder = AppPaths::dataFolder();
    if (!m_folder.endsWith(QLatin1Char('/')))
        m_folder += QLatin1Char('/');
}

QString ReportRunner::templatePath(const QString& baseName) const
{
    // E.g. folder "/data/" and base "bku-2024" give "/data/report/bku-2024.fr3".
    return m_folder + QStringLiteral("report/") + baseName + QStringLiteral(".fr3");
}

QString ReportRunner::queryPath(const QString& baseName, int query) const
{
    // E.g. query 2 of "bku-2024" is read from "/data/query/bku-2024-q2.sql".
    return m_folder + QStringLiteral("query/") + baseName + QStringLiteral("-q%1.sql").arg(query);
}

QString ReportRunner::resolveBaseName(const QString& baseName) const
{
    if (QFileInfo::exists(templatePath(baseName)))
        return baseName;
    // "bku-2027" without its own files: the newest earlier year's "bku-2026", ... A year's reports are written
    // when its rules change, so a later year prints with the last ones written.
    static const QRegularExpression yearSuffix(QStringLiteral(R"(\A(.+-)(\d{4})\z)"));
    const QRegularExpressionMatch m = yearSuffix.match(baseName);
    if (!m.hasMatch())
        return baseName;
    // E.g. "bku-2027" with only bku-2025 present tries bku-2026 and then returns bku-2025. If no
    // template exists down to AppPaths::FirstYear, the name is returned unchanged and run reports
    // the missing file.
    for (int year = m.captured(2).toInt() - 1; year >= AppPaths::FirstYear; --year) {
        const QString candidate = m.captured(1) + QString::number(year);
        if (QFileInfo::exists(templatePath(candidate)))
            return candidate;
    }
    return baseName;
}

ReportDataSet ReportRunner::readDataSet(Database& db, const QString& name, const QString& sql, const ReportQuery& query,
                                        const QString& nameForErrors)
{
    Statement st(db, sql);
    // Query files are downloaded: they may read, never change the year file (ATTACH and PRAGMA pass
    // sqlite3_stmt_readonly, hence the keyword check as well).
    const QString keyword = firstKeyword(sql);
    // A statement must pass both the engine's read-only test and start with select, with or
    // values.
    if (!st.isReadOnly() ||
        (keyword != QLatin1String("select") && keyword != QLatin1String("with") && keyword != QLatin1String("values")))
        throw TolipError(QStringLiteral("Query %1 tidak hanya membaca data dan tidak dijalankan").arg(nameForErrors));

    for (const ReportParam& p : query.params) {
        int index = p.position;
        // A named parameter takes its index from the statement; when that lookup throws DbError,
        // skipMissing turns it into a skip instead of a failure.
        if (!p.name.isEmpty()) {
            try {
                index = st.parameterIndex(p.name.toUtf8().constData());
            } catch (const DbError&) {
                if (query.skipMissing)
                    continue;
                throw;
            }
        } else if (index < 1 || index > st.parameterCount()) {
            if (query.skipMissing)
                continue;
            throw TolipError(QStringLiteral("Query %1 tidak memiliki parameter ke-%2").arg(nameForErrors).arg(index));
        }
        st.bindVariant(index, p.value);
    }

    ReportDataSet set;
    set.name = name;
    const int columns = st.columnCount();
    std::vector<int> kinds(static_cast<size_t>(columns), 0); // 0 stored, 1 money, 2 date
    for (int c = 0; c < columns; ++c) {
        const QString column = st.columnName(c);
        set.columns << column;
        // Names match without regard to case; a column named in both lists is read as money,
        // because money is tested first.
        if (query.moneyColumns.contains(column, Qt::CaseInsensitive))
            kinds[static_cast<size_t>(c)] = 1;
        else if (query.dateColumns.contains(column, Qt::CaseInsensitive))
            kinds[static_cast<size_t>(c)] = 2;
    }
    while (st.step()) {
        std::vector<ReportValue> row;
        row.reserve(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            switch (kinds[static_cast<size_t>(c)]) {
            case 1:
                // A null money cell stays an empty value.
                if (st.isNull(c))
                    row.emplace_back(std::monostate{});
                else
                    row.emplace_back(st.money(c));
                break;
            case 2:
                row.push_back(dateValue(st, c));
                break;
            default:
                row.push_back(storedValue(st, c));
            }
        }
        set.rows.push_back(std::move(row));
    }
    return set;
}

QString ReportRunner::nameRefusal(const QString& baseName)
{
    // The first character must be a letter, digit or underscore, which rules out a leading dot,
    // dash or slash. Together with the ".." ban and the 120-character cap, "../x" and "a/b" are
    // refused while "bku-2024" passes; accepted names return empty text.
    static const QRegularExpression allowed(QStringLiteral(R"(\A[A-Za-z0-9_][A-Za-z0-9_.-]*\z)"));
    if (allowed.match(baseName).hasMatch() && !baseName.contains(QLatin1String("..")) && baseName.size() <= 120)
        return QString();
    return QStringLiteral("Nama laporan \"%1\" tidak dapat dipakai: nama laporan hanya berisi huruf, angka, \"-\", "
                          "\"_\" dan \".\", tanpa folder dan tanpa \"..\"")
        .arg(baseName.left(120));
}

ReportRunResult ReportRunner::run(const ReportRequest& request) const
{
    ReportRunResult result;
    result.caption = ErrorCaption;
    // The template and the queries are read from the data folder's report/ and query/ only.
    if (const QString refusal = nameRefusal(request.baseName); !refusal.isEmpty()) {
        result.message = refusal;
        return result;
    }
    const QString baseName = resolveBaseName(request.baseName);
    const QString path = templatePath(baseName);
    if (!QFileInfo::exists(path)) {
        result.message = MissingFileMessage;
        return result;
    }
    try {
        PreparedReport prepared;
        prepared.baseName = baseName;
        prepared.title = request.title;
        // The request's flag becomes the printed text "Draft".
        prepared.watermark = request.watermark ? QStringLiteral("Draft") : QString();
        prepared.report = ReportTemplate::load(path);
        prepared.data.setVariable(QStringLiteral("tahun"), static_cast<std::int64_t>(request.year));
        // All three query files are required: a missing one aborts the run with its file name in
        // the message. request.queries counts from 0, so query file q uses entry q - 1.
        for (int q = 1; q <= 3; ++q) {
            const QString file = queryPath(baseName, q);
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly))
                throw TolipError(QStringLiteral("File query %1 tidak ditemukan").arg(QFileInfo(file).fileName()));
            const QString sql = QString::fromUtf8(f.readAll());
            prepared.data.addDataSet(readDataSet(m_db, QStringLiteral("frxDsReport%1").arg(q), sql,
                                                 request.queries[static_cast<size_t>(q - 1)],
                                                 QFileInfo(file).fileName()));
        }
        result.report = std::move(prepared);
        result.message.clear();
        // Only a completed preparation clears the error caption and message.
        result.caption.clear();
    } catch (const std::exception& e) {
        result.message = failureText(QString::fromUtf8(e.what()));
    } catch (...) {
        result.message = failureText(QStringLiteral("unknown error"));
    }
    return result;
}

QString ReportRunner::failureText(const QString& error)
{
    // The cause, a blank line, then the request to contact the administrator.
    return error + QStringLiteral("\n\n") + ContactAdmin;
}
