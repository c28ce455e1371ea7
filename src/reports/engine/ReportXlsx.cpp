/*
 * Writes each data set of a report to its own worksheet through libxlsxwriter. Row 0 holds the
 * column names in bold and each data row sits one row lower, with the cell's type choosing the
 * write call and number format. The four formats are made once per workbook and shared by every
 * sheet. A Closer guard closes the workbook on every exit, so a throw from any write still frees
 * it. On success the guard is disarmed and the close is done by hand so that its error can be
 * reported.
 */
#include "reports/engine/ReportXlsx.h"

#include "core/TolipError.h"

#include <xlsxwriter.h>

#include <memory>

namespace {

// Builds libxlsxwriter's date-time from Qt parts, folding milliseconds into fractional seconds
// (12:30:05.250 gives 5.25 seconds). A date given alone gets midnight.
lxw_datetime toLxw(const QDate& date, const QTime& time = QTime(0, 0))
{
    return lxw_datetime{date.year(), date.month(),  date.day(),
                        time.hour(), time.minute(), time.second() + time.msec() / 1000.0};
}

// Turns any libxlsxwriter error code into a TolipError with the path and the library's own text
// for that code, so every write below is checked the same way.
void check(lxw_error error, const QString& path)
{
    if (error != LXW_NO_ERROR)
        throw TolipError(
            QStringLiteral("cannot write the workbook %1: %2").arg(path, QString::fromUtf8(lxw_strerror(error))));
}

} // namespace

void exportXlsx(const ReportData& data, const QString& path)
{
    const QByteArray file = path.toLocal8Bit();
    lxw_workbook* workbook = workbook_new(file.constData());
    if (!workbook)
        throw TolipError(QStringLiteral("cannot create the workbook %1").arg(path));
    // The workbook is written on close; closing also frees it, on every path out of here.
    struct Closer
    {
        lxw_workbook* workbook;
        ~Closer()
        {
            if (workbook)
                workbook_close(workbook);
        }
    } closer{workbook};

    lxw_format* bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_format* money = workbook_add_format(workbook);
    format_set_num_format(money, "#,##0");
    lxw_format* date = workbook_add_format(workbook);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_format* dateTime = workbook_add_format(workbook);
    format_set_num_format(dateTime, "dd/mm/yyyy hh:mm:ss");

    for (const ReportDataSet& set : data.dataSets()) {
        // Sheet names are cut to 31 characters, the limit of the format. A name the library
        // refuses, such as one equal to an earlier sheet's after the cut, gives a null sheet and
        // the error below.
        const QByteArray sheetName = set.name.left(31).toUtf8();
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, sheetName.constData());
        if (!sheet)
            throw TolipError(QStringLiteral("cannot add the sheet %1 to %2").arg(set.name, path));
        for (int c = 0; c < set.columns.size(); ++c)
            check(worksheet_write_string(sheet, 0, c, set.columns[c].toUtf8().constData(), bold), path);
        for (size_t r = 0; r < set.rows.size(); ++r) {
            // Data rows start at row 1, below the header row.
            const lxw_row_t row = static_cast<lxw_row_t>(r + 1);
            const auto& cells = set.rows[r];
            for (size_t c = 0; c < cells.size(); ++c) {
                const lxw_col_t col = static_cast<lxw_col_t>(c);
                const ReportValue& v = cells[c];
                lxw_error error = LXW_NO_ERROR;
                // The variant's type chooses the call. An alternative not listed here, or an
                // invalid date or date-time, leaves error at LXW_NO_ERROR and the cell blank.
                if (const QString* s = std::get_if<QString>(&v)) {
                    error = worksheet_write_string(sheet, row, col, s->toUtf8().constData(), nullptr);
                } else if (const std::int64_t* i = std::get_if<std::int64_t>(&v)) {
                    error = worksheet_write_number(sheet, row, col, static_cast<double>(*i), nullptr);
                } else if (const Money* m = std::get_if<Money>(&v)) {
                    // A spreadsheet number is a double; amounts of reports fit it exactly to the rupiah.
                    error = worksheet_write_number(sheet, row, col, m->toDouble(), money);
                } else if (const double* d = std::get_if<double>(&v)) {
                    error = worksheet_write_number(sheet, row, col, *d, nullptr);
                } else if (const QDate* day = std::get_if<QDate>(&v)) {
                    if (day->isValid()) {
                        lxw_datetime when = toLxw(*day);
                        error = worksheet_write_datetime(sheet, row, col, &when, date);
                    }
                } else if (const QDateTime* moment = std::get_if<QDateTime>(&v)) {
                    if (moment->isValid()) {
                        lxw_datetime when = toLxw(moment->date(), moment->time());
                        error = worksheet_write_datetime(sheet, row, col, &when, dateTime);
                    }
                }
                check(error, path);
            }
        }
    }
    // Disarming the guard before closing by hand keeps the destructor from closing the same
    // workbook a second time.
    closer.workbook = nullptr;
    check(workbook_close(workbook), path);
}
