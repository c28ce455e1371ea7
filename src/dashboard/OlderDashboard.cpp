/*
 * Loads the dashboard of older years for one fund source: a header from one fixed query over the
 * school, its region and its persons in charge, and chart and table data from SQL files in a query
 * folder, named by file number and session year. prepareFile reads a file, prepares it and binds
 * the source. fileQuery copies a whole result as column names and QVariant rows, while chartValues
 * finds a label column and a value column by name and reads them as text and Money. Any failure
 * while preparing or stepping a file is thrown again as a TolipError that names the file's path.
 */
#include "dashboard/OlderDashboard.h"

#include "core/AppPaths.h"
#include "core/TolipError.h"
#include "db/Database.h"
#include "db/Statement.h"

#include <QFile>

namespace {

// The amount of the newest active revision of a fund source.
const QString NewestActiveAmount = QStringLiteral(
    "(select x.jumlah from anggaran x where x.id_ref_sumber_dana = %1 and x.soft_delete=0 and x.is_aktif=1 "
    "order by x.is_revisi desc, x.id_anggaran limit 1)");

// Names are compared without regard to case and the first matching column wins; a missing column
// throws before any row is stepped, naming both the file and the column.
int columnIndex(const Statement& st, const char* name, const QString& file)
{
    for (int i = 0; i < st.columnCount(); ++i)
        if (st.columnName(i).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return i;
    throw TolipError(QStringLiteral("%1: kolom %2 tidak ada").arg(file, QLatin1String(name)));
}

} // namespace

// The folder and the file name are joined by plain concatenation, so a folder that is given must
// end with a separator.
OlderDashboard::OlderDashboard(Database& db, int sessionYear, QString queryFolder)
    : m_db(db), m_year(sessionYear), m_folder(std::move(queryFolder))
{
    if (m_folder.isEmpty())
        m_folder = AppPaths::dataFolder() + QStringLiteral("query/");
}

// For example number 3 with session year 2020 gives "<folder>dash-q3-2020.sql", so each session
// year reads its own set of files.
QString OlderDashboard::queryFilePath(int number) const
{
    return m_folder + QStringLiteral("dash-q%1-%2.sql").arg(number).arg(m_year);
}

std::optional<OlderDashboardHeader> OlderDashboard::header(int source)
{
    // The persons in charge of the year are those of the period that begins in January; without one the school
    // row's own names.
    Statement st(m_db,
                 QStringLiteral("select s.npsn, s.nama, ifnull(w1.nama,''), ifnull(w2.nama,''), "
                                "ifnull(w3.nama,''), coalesce(p.ks, s.kepsek, ''), coalesce(p.bendahara, s.tu, ''), "
                                "ifnull(s.jumlah_siswa, 0), %1, %2 "
                                "from mst_sekolah s "
                                "left join mst_wilayah w1 on w1.kode_wilayah = s.kode_wilayah "
                                "left join mst_wilayah w2 on w2.kode_wilayah = w1.mst_kode_wilayah "
                                "left join mst_wilayah w3 on w3.kode_wilayah = w2.mst_kode_wilayah "
                                "left join sekolah_penjab p on p.id_penjab = (select y.id_penjab from "
                                "  sekolah_penjab y where y.sekolah_id = s.sekolah_id and y.soft_delete=0 "
                                "  and substr(y.tanggal_mulai, 6, 2) = '01' "
                                "  order by y.tanggal_mulai desc, y.create_date desc limit 1) "
                                "order by s.rowid limit 1")
                     .arg(NewestActiveAmount.arg(QStringLiteral("?1")), NewestActiveAmount.arg(33)));
    // Only the first amount subquery carries the parameter ?1; the second has the source 33
    // written into its text, so one bind serves both.
    st.bind(1, source);
    // Without any mst_sekolah row the header is empty, but load still goes on to run the chart
    // files.
    if (!st.step())
        return std::nullopt;
    OlderDashboardHeader h;
    h.npsn = st.text(0);
    h.nama = st.text(1);
    h.kecamatan = st.text(2);
    h.kabupaten = st.text(3);
    h.provinsi = st.text(4);
    h.kepsek = st.text(5);
    h.bendahara = st.text(6);
    h.jumlahSiswa = st.int64(7);
    // Columns 8 and 9 come from subqueries that take the first active, live revision, ordered by
    // is_revisi descending and then by id_anggaran.
    h.jumlah = st.money(8);
    h.sisaAnggaran = st.money(9);
    return h;
}

std::unique_ptr<Statement> OlderDashboard::prepareFile(int number, int source)
{
    const QString path = queryFilePath(number);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TolipError(QStringLiteral("berkas query %1 tidak dapat dibaca: %2").arg(path, file.errorString()));
    // Surrounding white space is trimmed before the text is prepared.
    const QString sql = QString::fromUtf8(file.readAll()).trimmed();
    // The file is installation data; only the fund source goes in, as a bound value.
    std::unique_ptr<Statement> st;
    try {
        st = std::make_unique<Statement>(m_db, sql);
        // Only a file that declares parameters gets the source, so a file without any gives the
        // same result for every source.
        if (st->parameterCount() > 0)
            st->bind(1, source);
    } catch (const std::exception& e) {
        // Errors from preparing or binding are rethrown with the path as context.
        throw TolipError::withContext(path, e);
    }
    return st;
}

QueryTable OlderDashboard::fileQuery(int number, int source)
{
    const std::unique_ptr<Statement> st = prepareFile(number, source);
    QueryTable t;
    try {
        // The column names are read from the prepared statement before the first step.
        for (int i = 0; i < st->columnCount(); ++i)
            t.columns << st->columnName(i);
        while (st->step()) {
            QVariantList row;
            // Values are kept as QVariant without conversion, in column order.
            for (int i = 0; i < st->columnCount(); ++i)
                row << st->value(i);
            t.rows << row;
        }
    } catch (const std::exception& e) {
        throw TolipError::withContext(queryFilePath(number), e);
    }
    return t;
}

QList<ChartValue> OlderDashboard::chartValues(int number, int source, const char* labelColumn, const char* valueColumn)
{
    const std::unique_ptr<Statement> st = prepareFile(number, source);
    // The path is recomputed here only to name the file in error messages.
    const QString path = queryFilePath(number);
    const int label = columnIndex(*st, labelColumn, path);
    const int value = columnIndex(*st, valueColumn, path);
    QList<ChartValue> values;
    try {
        while (st->step())
            values.append({st->text(label), st->money(value)});
    } catch (const std::exception& e) {
        throw TolipError::withContext(path, e);
    }
    return values;
}

// The header is read first and files 1, 2, 3 and 5 follow in that order; a throw from any of them
// ends the whole load.
OlderDashboardData OlderDashboard::load(int source)
{
    OlderDashboardData d;
    d.header = header(source);
    d.buku = chartValues(1, source, "jenis", "total");
    d.jenisBelanja = chartValues(2, source, "jenis_belanja", "jumlah");
    d.triwulan = chartValues(3, source, "triwulan", "jumlah");
    d.q5 = fileQuery(5, source);
    return d;
}
