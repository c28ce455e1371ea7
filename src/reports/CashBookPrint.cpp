/*
 * Prints the cash books in two stages. fillReportTable clears rpt_bku and refills it from kas_umum
 * for the chosen budgets, limited to the date window of one period. request then builds the
 * runner's parameters, column types and Draft watermark. run ties these together: it resolves the
 * kind, returns early when the kind's template file is missing, fills, and hands the request to
 * ReportRunner. Any exception thrown along the way becomes the runner's failure message. The fill
 * commits only after all three inserts and the re-sort have run.
 */
#include "reports/CashBookPrint.h"

#include "cashbook/BkuPrintChoice.h"
#include "core/TolipError.h"
#include "db/Database.h"
#include "db/Statement.h"
#include "db/Transaction.h"
#include "db/YearUpgrade.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

// These fifteen columns serve as the insert's target list in every fill. The movements fill also
// uses them, each prefixed with "k.", as its select list.
const QString Columns = QStringLiteral(
    "tanggal_transaksi, id_rapbs_periode, id_anggaran, kode_rekening, uraian, no_bukti, is_ppn, is_pph_21, "
    "is_pph_22, is_pph_23, is_pph_4, is_sspd, id_ref_bku, saldo, create_date");

// The rows of the chosen budgets inside the half-open range of the month.
const QString Range = QStringLiteral(
    "k.soft_delete=0 and k.id_anggaran in (:a1,:a2,:a3,:a4,:a5,:a6) and k.tanggal_transaksi >= :start and "
    "k.tanggal_transaksi < :end");

// One row per code and text over all chosen budgets; the SiLPA code reports as the regular one.
QString groupedFill(const QString& codes, const QString& mapped, const char* createDate)
{
    // The select positions follow Columns. The date and receipt number take the minimum and the
    // budget id the maximum. Account, period and the six tax flags are null. The code becomes the
    // mapped value, saldo sums with nulls counted as 0, and create_date uses min or max as the
    // caller chooses. Example: codes 8 and 28 with the same uraian and saldo 100 and 50 become one
    // row with code 8 and saldo 150.
    return QStringLiteral("insert into rpt_bku (%1) select min(k.tanggal_transaksi), null, max(k.id_anggaran), null, "
                          "k.uraian, min(k.no_bukti), null, null, null, null, null, null, %2, "
                          "sum(ifnull(k.saldo, 0)), %3(k.create_date) from kas_umum k where %4 and "
                          "k.id_ref_bku in (%5) group by %2, k.uraian")
        .arg(Columns, mapped, QLatin1String(createDate), Range, codes);
}

void bindBudgets(Statement& st, const QStringList& budgets)
{
    // Always binds all six placeholders; slots past the end of the list get a default QString from
    // value().
    for (int i = 0; i < CashBookPrint::MaxBudgets; ++i)
        st.bind(QStringLiteral(":a%1").arg(i + 1).toUtf8().constData(), budgets.value(i));
}

} // namespace

const QList<CashBookKind>& cashBookKinds()
{
    // Built once, as a function-local static. findCashBookKind hands out pointers into this list,
    // and they stay valid for the rest of the program.
    static const QList<CashBookKind> kinds = {
        {QStringLiteral("Buku Kas Umum"), QStringLiteral("bku"), QStringLiteral("Cetak Buku Kas Umum")},
        {QStringLiteral("Buku Kas Pembantu Tunai"), QStringLiteral("bku-tunai"),
         QStringLiteral("Cetak Buku Kas Pembantu Tunai")},
        {QStringLiteral("Buku Kas Pembantu Bank"), QStringLiteral("bku-bank"),
         QStringLiteral("Cetak Buku Kas Pembantu Bank")},
        {QStringLiteral("Buku Pembantu Pajak"), QStringLiteral("bku-pajak"),
         QStringLiteral("Cetak Buku Pembantu Pajak (K6)")},
    };
    return kinds;
}

const CashBookKind* findCashBookKind(const QString& kindOrStem)
{
    for (const CashBookKind& k : cashBookKinds()) {
        if (k.kind == kindOrStem || k.stem == kindOrStem)
            return &k;
    }
    return nullptr;
}

CashBookPrint::CashBookPrint(Database& db, int budgetYear, QString dataFolder)
    : m_db(db), m_year(budgetYear), m_folder(std::move(dataFolder))
{
}

QString CashBookPrint::baseName(const CashBookKind& kind, int year)
{
    // For example, stem "bku" gives "bku-2021" for 2021 but plain "bku" for 2019.
    return year > 2019 ? kind.stem + QLatin1Char('-') + QString::number(year) : kind.stem;
}

void CashBookPrint::fillReportTable(const QStringList& budgets, int idPeriode)
{
    // Checked before the transaction opens, so a list that is too long leaves rpt_bku untouched.
    if (budgets.size() > MaxBudgets)
        throw TolipError(QStringLiteral("at most %1 budgets can be printed together").arg(MaxBudgets));
    Transaction t(m_db);
    m_db.exec(QStringLiteral("delete from rpt_bku"));

    QString start, end;
    {
        // The window runs from the earliest activation date to the day after the latest finish
        // date, which gives the half-open range that Range expects. Example: activation 2021-03-01
        // and finish 2021-03-31 give start 2021-03-01 and end 2021-04-01.
        Statement st(m_db, QStringLiteral("select date(min(tanggal_aktivasi)), date(max(tanggal_finish), '+1 day') "
                                          "from aktivasi_bku k where k.soft_delete=0 and k.id_periode=:p and "
                                          "k.id_anggaran in (:a1,:a2,:a3,:a4,:a5,:a6)"));
        st.bind(":p", idPeriode);
        bindBudgets(st, budgets);
        if (st.step()) {
            start = st.text(0);
            end = st.text(1);
        }
    }
    // The fills run only when both dates came back non-empty; otherwise the table stays cleared
    // and is only re-sorted.
    if (!start.isEmpty() && !end.isEmpty()) {
        // The regular movement codes are copied row by row. The regex turns each bare column name
        // into "k." plus the name, for example "tanggal_transaksi" becomes "k.tanggal_transaksi".
        // Rows are ordered by creation time, with rowid as the tie-break.
        const QString movements =
            QStringLiteral("insert into rpt_bku (%1) select %2 from kas_umum k where %3 and k.id_ref_bku in "
                           "(2,3,4,5,10,11,12,13,14,15,23,24,25,30,31,32,33,34,35) order by k.create_date, k.rowid")
                .arg(Columns,
                     QString(Columns).replace(QRegularExpression(QStringLiteral(R"(\b(\w+)\b)")),
                                              QStringLiteral("k.\\1")),
                     Range);
        // Inserted in this order: the grouped codes 8/9/28/29 stamped with their earliest creation
        // time, then the movements, then the grouped codes 6/7/26/27 stamped with their latest
        // creation time.
        const QString fills[] = {
            groupedFill(QStringLiteral("8,9,28,29"),
                        QStringLiteral("case when k.id_ref_bku in (8,28) then 8 else 9 end"), "min"),
            movements,
            groupedFill(QStringLiteral("6,7,26,27"),
                        QStringLiteral("case when k.id_ref_bku in (6,26) then 6 else 7 end"), "max"),
        };
        for (const QString& sql : fills) {
            Statement st(m_db, sql);
            bindBudgets(st, budgets);
            st.bind(":start", start).bind(":end", end);
            st.execute();
        }
    }
    ResortTable(m_db, QStringLiteral("rpt_bku"));
    t.commit();
}

ReportRequest CashBookPrint::request(const QStringList& budgets, int idPeriode, const CashBookKind& kind) const
{
    ReportRequest r;
    r.baseName = baseName(kind, m_year);
    r.title = kind.title;
    r.year = m_year;
    // A month counts as final only when every chosen budget has closed it.
    r.watermark = true;
    for (const PrintMonth& m : printMonths(m_db, m_year, budgets, true)) {
        if (m.idPeriode == idPeriode)
            r.watermark = m.status == QLatin1String("Draft");
    }
    std::vector<ReportParam> params;
    // There are always six budget parameters, matching the six placeholders of the fill.
    for (int i = 0; i < MaxBudgets; ++i)
        params.push_back(ReportParam::named(QStringLiteral(":id_anggaran%1").arg(i + 1), budgets.value(i)));
    params.push_back(ReportParam::named(QStringLiteral(":id_periode"), idPeriode));
    for (ReportQuery& q : r.queries) {
        q.params = params;
        // Each query names only the parameters it needs.
        q.skipMissing = true;
    }
    // Queries 1 and 2 receive their own money and date columns; query 0 keeps only the parameters.
    r.queries[1].moneyColumns = {QStringLiteral("debit"), QStringLiteral("credit"), QStringLiteral("balance")};
    r.queries[2].dateColumns = {QStringLiteral("tanggal_aktivasi"), QStringLiteral("tanggal_finish")};
    r.queries[2].moneyColumns = {QStringLiteral("saldo_awal_bank"),  QStringLiteral("saldo_awal_tunai"),
                                 QStringLiteral("saldo_akhir_bank"), QStringLiteral("saldo_akhir_tunai"),
                                 QStringLiteral("sisa_bank"),        QStringLiteral("sisa_tunai")};
    return r;
}

ReportRunResult CashBookPrint::run(const QStringList& budgets, int idPeriode, const QString& kindText)
{
    ReportRunResult result;
    // The error caption is set up front. Only the success path returns the runner's own result
    // instead.
    result.caption = ReportRunner::ErrorCaption;
    try {
        const CashBookKind* kind = findCashBookKind(kindText);
        if (!kind)
            throw TolipError(QStringLiteral("Jenis laporan \"%1\" tidak dikenal").arg(kindText));
        ReportRunner runner(m_db, m_folder);
        // A missing template returns before rpt_bku is touched.
        if (!QFileInfo::exists(runner.templatePath(baseName(*kind, m_year)))) {
            result.message = ReportRunner::MissingFileMessage;
            return result;
        }
        fillReportTable(budgets, idPeriode);
        return runner.run(request(budgets, idPeriode, *kind));
    } catch (const std::exception& e) {
        result.message = ReportRunner::failureText(QString::fromUtf8(e.what()));
    } catch (...) {
        result.message = ReportRunner::failureText(QStringLiteral("unknown error"));
    }
    return result;
}
