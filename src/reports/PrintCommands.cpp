/*
 * Describes every print action for a budget year. Each entry holds the action name, caption,
 * selection dialog, report file name, title, parameter rule and the money and date columns of its
 * three queries. Several entries appear, or change their file names and rules, at the 2020, 2021
 * and 2023 cut-overs. printCommand looks an entry up by name, ignoring case, and printRequest
 * turns an entry plus the user's choice into a ReportRequest. QAnggaran lists the budgets that the
 * selection dialogs offer, with display names built from the fund source, the revision flag and
 * the year.
 */
#include "reports/PrintCommands.h"

#include "core/BudgetName.h"
#include "db/Database.h"
#include "db/Statement.h"

#include <QUuid>

namespace {

// Declared ahead of its definition so the helpers below can call it; periodCode defaults to 0 for
// commands without one.
PrintCommand make(const QString& name, const QString& caption, PrintDialogKind dialog, int periodCode = 0);

// Turns Latin-1 literals into a QStringList, for use in the column lists.
QStringList cols(std::initializer_list<const char*> names)
{
    QStringList list;
    for (const char* n : names)
        list << QString::fromLatin1(n);
    return list;
}

const QStringList& approvalDates()
{
    // A single shared list, used by the three kinds of commands that format approval dates.
    static const QStringList d = cols({"tanggal_pengesahan", "tanggal_pengajuan"});
    return d;
}

// Before the cut-over year the plain name, from it on name + "-" + year.
QString byYear(int year, int firstYearWithSuffix, const QString& older, const QString& stem)
{
    // The callers pass the same stem for both names, so only the suffix depends on the year.
    // Example: byYear(2021, 2021, "bhp", "bhp") gives "bhp-2021", while 2020 gives "bhp".
    return year < firstYearWithSuffix ? older : stem + QLatin1Char('-') + QString::number(year);
}

PrintCommand fundSource(const char* name, const char* caption, PrintDialogKind dialog, const char* stem,
                        const char* title, int year)
{
    // Fund-source reports take the year suffix from 2021 on. Queries 0 and 1 format "jumlah" as
    // money, and query 2 formats the approval dates.
    PrintCommand c = make(QString::fromLatin1(name), QString::fromLatin1(caption), dialog);
    c.baseName = byYear(year, 2021, QString::fromLatin1(stem), QString::fromLatin1(stem));
    c.title = QString::fromLatin1(title);
    c.params = PrintParamRule::FundSources;
    c.moneyColumns[0] = cols({"jumlah"});
    c.moneyColumns[1] = cols({"jumlah"});
    c.dateColumns[2] = approvalDates();
    return c;
}

PrintCommand monthly(const char* name, const char* caption, const char* stem, int year)
{
    PrintCommand c = make(QString::fromLatin1(name), QString::fromLatin1(caption), PrintDialogKind::BudgetAndMonth);
    // Monthly reports always carry the year, for example "rapbs-bulan-2021".
    c.baseName = QString::fromLatin1(stem) + QLatin1Char('-') + QString::number(year);
    c.title = QStringLiteral("Cetak Rincian Kertas Kerja");
    c.params = PrintParamRule::BudgetMonth;
    c.dateColumns[2] = approvalDates();
    return c;
}

PrintCommand rka(const char* name, const char* caption, PrintDialogKind dialog, const QString& baseName,
                 const char* title)
{
    PrintCommand c = make(QString::fromLatin1(name), QString::fromLatin1(caption), dialog);
    c.baseName = baseName;
    c.title = QString::fromLatin1(title);
    c.params = PrintParamRule::Rka;
    // In the sheet reports, query 0 formats the approval dates, while queries 1 and 2 format
    // amounts.
    c.dateColumns[0] = approvalDates();
    c.moneyColumns[1] = cols({"jumlah"});
    c.moneyColumns[2] = cols({"jumlah", "belanja1", "belanja2", "belanja3", "triwulan1", "triwulan2", "triwulan3",
                              "triwulan4", "tahap1", "tahap2", "tahap3"});
    return c;
}

PrintCommand triwulan(const char* name, const char* caption, const char* stem, const QString& title, int year)
{
    PrintCommand c = make(QString::fromLatin1(name), QString::fromLatin1(caption), PrintDialogKind::BudgetSelectorAll);
    // Quarter and stage reports switch to the year suffix one year earlier than the others, from
    // 2020.
    c.baseName = byYear(year, 2020, QString::fromLatin1(stem), QString::fromLatin1(stem));
    c.title = title;
    c.params = PrintParamRule::Triwulan;
    c.moneyColumns[0] =
        cols({"jumlah", "tahap1", "tahap2", "tahap3", "triwulan1", "triwulan2", "triwulan3", "triwulan4"});
    c.moneyColumns[1] = cols({"jumlah"});
    c.dateColumns[2] = approvalDates();
    return c;
}

PrintCommand periodCode(const char* name, const char* caption, PrintDialogKind dialog, int code, const char* stem,
                        const char* title, int year)
{
    // The period code is stored on the command. periodWatermark lets a Draft period mark the
    // print.
    PrintCommand c = make(QString::fromLatin1(name), QString::fromLatin1(caption), dialog, code);
    c.baseName = byYear(year, 2021, QString::fromLatin1(stem), QString::fromLatin1(stem));
    c.title = QString::fromLatin1(title);
    c.params = PrintParamRule::PeriodCode;
    c.periodWatermark = true;
    return c;
}

PrintCommand periodKind(const char* name, const char* caption, const char* dialogTitle, const QString& baseName,
                        const char* title)
{
    // Period-kind commands carry their own dialog title, which the other kinds leave unset.
    PrintCommand c = make(QString::fromLatin1(name), QString::fromLatin1(caption), PrintDialogKind::BudgetPeriodKind);
    c.dialogTitle = QString::fromLatin1(dialogTitle);
    c.baseName = baseName;
    c.title = QString::fromLatin1(title);
    c.params = PrintParamRule::PeriodKind;
    c.periodWatermark = true;
    return c;
}

PrintCommand make(const QString& name, const QString& caption, PrintDialogKind dialog, int periodCode)
{
    PrintCommand c;
    c.name = name;
    c.caption = caption;
    c.dialog = dialog;
    c.periodCode = periodCode;
    return c;
}

QString newGuidText()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

QList<PrintCommand> printCommands(int year)
{
    const QString y = QString::number(year);
    // From 2020 the name is the stem with the year appended. Example: unit("rka-unit",
    // "rka-unit-") gives "rka-unit-2021" for 2021 but "rka-unit" for 2019.
    const bool suffixed = year >= 2020;
    const auto unit = [&](const char* older, const char* stem) {
        return suffixed ? QString::fromLatin1(stem) + y : QString::fromLatin1(older);
    };
    QList<PrintCommand> list;
    list << fundSource("actPrintAPBS", "Rincian DUMA", PrintDialogKind::FundSourceApproved, "apbs-all",
                       "Cetak Rincian DUMA", year);
    PrintCommand rapbs = fundSource("actPrintRAPBS", "Rincian Kertas Kerja", PrintDialogKind::FundSourceAll,
                                    "rapbs-all", "Cetak Rincian Kertas Kerja", year);
    // Appends twenty columns to query 0's "jumlah", only for the work-paper detail and not for the
    // DUMA one.
    rapbs.moneyColumns[0] << cols({"rop_1",       "rbm_1",       "rop_3",       "rbm_3",      "rop_5",
                                   "rbm_5",       "rop_33",      "rbm_33",      "rop_11",     "rbm_11",
                                   "pusat_blok1", "pusat_blok2", "pusat_blok3", "prop_blok1", "prop_blok2",
                                   "prop_blok3",  "kab_blok1",   "kab_blok2",   "kab_blok3",  "komite"});
    list << rapbs;
    // The two monthly details exist only from 2021.
    if (year > 2020) {
        list << monthly("actPrintKKBulan", "Rincian Kertas Kerja Bulan", "rapbs-bulan", year);
        list << monthly("actPrintDUMABulan", "Rincian DUMA Bulan", "apbs-bulan", year);
    }
    const auto all = PrintDialogKind::BudgetSelectorAll;
    const auto submitted = PrintDialogKind::BudgetSelectorSubmitted;
    list << rka("actPrintRKA", "Lembar Kertas Kerja", all, unit("rka-unit", "rka-unit-"), "Cetak Lembar Kertas Kerja");
    list << rka("actPrintRKA2", "Lembar Kertas Kerja Unit 2.2", all, unit("rka-unitkerja-2-2", "rka-unit-22-"),
                "Cetak Lembar Kertas Kerja Unit 2.2");
    list << rka("actPrintRKA21", "Lembar Kertas Kerja Unit 2.2.1", all, unit("rka-unitkerja-2-2-1", "rka-unit-221-"),
                "Cetak Lembar Kertas Kerja Unit 2.2.1");
    // The stage sheet is added only from 2020; before that the year has no stage variants of the
    // sheets.
    if (year > 2019)
        list << rka("actPrintRKATahap", "Lembar Kertas Kerja Tahap", all, QStringLiteral("rka-unit-tahap-") + y,
                    "Cetak Lembar Kertas Kerja");
    list << rka("actPrintDPA", "Lembar DUMA", submitted, unit("dpa-unit", "dpa-unit-"), "Cetak Lembar DUMA");
    list << rka("actPrintDPA2", "Lembar DUMA Unit 2.2", submitted, unit("dpa-unitkerja-2-2", "dpa-unit-22-"),
                "Cetak Lembar DUMA 2.2");
    list << rka("actPrintDPA21", "Lembar DUMA Unit 2.2.1", submitted, unit("dpa-unitkerja-2-2-1", "dpa-unit-221-"),
                "Cetak Lembar DUMA 2.2.1");
    if (year > 2019)
        list << rka("actPrintDPATahap", "Lembar DUMA Tahap", submitted, QStringLiteral("dpa-unit-tahap-") + y,
                    "Cetak Lembar DUMA Tahap");
    list << triwulan("actPrintTriwulan", "Rincian Kertas Kerja Triwulan", "rapbs-tri",
                     QStringLiteral("Cetak Rincian Kertas Kerja Triwulan"), year);
    list << triwulan("actPrintKertasKerjaTahap", "Rincian Kertas Kerja Tahap", "rapbs-tahap",
                     QStringLiteral("Cetak Rincian Kertas Kerja Triwulan"), year);
    list << triwulan("actPrintTriwulanFinal", "Rincian DUMA Triwulan", "apbs-tri",
                     QStringLiteral("Cetak Rincian DUMA Triwulan"), year);
    list << triwulan("actPrintDUMATahap", "Rincian DUMA Tahap", "apbs-tahap",
                     year < 2020 ? QStringLiteral("Cetak Rincian DUMA Kerja Tahap")
                                 : QStringLiteral("Cetak Rincian DUMA Tahap"),
                     year);
    const auto period = PrintDialogKind::BudgetAndPeriod;
    list << periodCode("actPrintBHP", "Barang Habis Pakai", period, 11, "bhp", "Cetak Barang Habis Pakai", year);
    list << periodCode("actPrintBHM", "Barang Modal", period, 12, "bhm", "Cetak Barang Modal", year);
    list << periodCode("actPrintRincianObject", "Rincian Objek", period, 13, "rincian-object",
                       "Cetak Rincian Objek Belanja", year);
    // Before 2023, SPTJM and Realisasi are period-code commands with codes 14 and 15. From 2023
    // they keep the same action names but become period-kind commands with "-" plus the year in
    // their file names.
    if (year < 2023) {
        list << periodCode("actPrintSPTJM", "SPTJM", period, 14, "sptjm", "Cetak Surat Pertanggung Jawaban Mutlak",
                           year);
        list << periodCode("actPrintRealisasi", "Realisasi Anggaran", PrintDialogKind::PeriodOnly, 15, "realisasi",
                           "Cetak Realisasi Anggaran", year);
    } else {
        list << periodKind("actPrintSPTJM", "SPTJM", "Print SPTJM", QStringLiteral("sptjm-") + y,
                           "Cetak Surat Pertanggung Jawaban Mutlak");
        list << periodKind("actPrintRealisasi", "Realisasi Anggaran", "Print Laporan Realisasi",
                           QStringLiteral("realisasi-") + y, "Cetak Realisasi Anggaran");
    }
    // The usage report uses unit(), so it is "rpd-k7-a" before 2020 and "rpd-k7-" plus the year
    // afterwards; query 2 formats its three amounts as money.
    PrintCommand k7 = periodKind("actPrintBKUK7a", "Penggunaan", "Print Realisasi Anggaran",
                                 unit("rpd-k7-a", "rpd-k7-"), "Cetak Laporan Penggunaan");
    k7.moneyColumns[2] = cols({"saldo_bos", "penerimaan", "penggunaan"});
    list << k7;
    // The doubled ampersand shows as a single "&" in a Qt action text. This command sets neither a
    // file name nor a title, and its rule adds no parameters.
    PrintCommand bku =
        make(QStringLiteral("actPrintBKU"), QStringLiteral("BKU && Pembantu"), PrintDialogKind::CashBook);
    bku.params = PrintParamRule::CashBook;
    bku.periodWatermark = true;
    list << bku;
    return list;
}

std::optional<PrintCommand> printCommand(const QString& name, int year)
{
    // Rebuilds the whole list on every call and returns the first entry whose name matches,
    // ignoring case; nullopt when none does.
    for (const PrintCommand& c : printCommands(year)) {
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return std::nullopt;
}

ReportRequest printRequest(const PrintCommand& command, const PrintChoice& choice, int year)
{
    ReportRequest r;
    r.baseName = command.baseName;
    r.title = command.title;
    r.year = year;
    // Only commands with periodWatermark get the mark, and only when the chosen period's status is
    // exactly "Draft".
    r.watermark = command.periodWatermark && choice.periodStatus == QLatin1String("Draft");
    std::vector<ReportParam> params;
    bool skip = false;
    switch (command.params) {
    case PrintParamRule::FundSources:
        // Always four positional parameters, one for each fund-source slot of the choice.
        for (int i = 0; i < 4; ++i) {
            const QString id = choice.budgets.value(i);
            // A GUID that no budget has keeps the query's joins empty for a fund source not chosen; drawn
            // once, so the three queries agree.
            params.push_back(ReportParam::at(i + 1, id.isEmpty() ? newGuidText() : id));
        }
        break;
    case PrintParamRule::BudgetMonth:
        params = {ReportParam::named(QStringLiteral(":id_anggaran"), choice.idAnggaran),
                  ReportParam::named(QStringLiteral(":id_periode"), choice.idPeriode.toInt())};
        break;
    case PrintParamRule::Rka:
        // From 2020 the budget id is the only positional parameter; earlier years pass the school
        // id first and the budget id second.
        if (year >= 2020)
            params = {ReportParam::at(1, choice.idAnggaran)};
        else
            params = {ReportParam::at(1, choice.sekolahId), ReportParam::at(2, choice.idAnggaran)};
        break;
    case PrintParamRule::Triwulan:
        params = {ReportParam::at(1, choice.idAnggaran)};
        break;
    case PrintParamRule::PeriodCode:
        // The only rule that lets queries skip parameters they do not name.
        skip = true;
        params = {ReportParam::named(QStringLiteral(":id_anggaran"), choice.idAnggaran),
                  ReportParam::named(QStringLiteral(":id_periode"), choice.idPeriode.toInt())};
        break;
    case PrintParamRule::PeriodKind: {
        bool ok = false;
        // Surrounding spaces are ignored, and a text that does not parse gives period 1. Example:
        // " 3 " gives 3, and "x" gives 1.
        const int period = choice.idPeriode.trimmed().toInt(&ok);
        params = {ReportParam::named(QStringLiteral(":id_anggaran"), choice.idAnggaran),
                  ReportParam::named(QStringLiteral(":id_periode"), ok ? period : 1)};
        break;
    }
    case PrintParamRule::CashBook:
        break;
    }
    // All three queries share one parameter list and one skip flag; each takes its own money and
    // date columns from the command.
    for (size_t q = 0; q < 3; ++q) {
        r.queries[q].params = params;
        r.queries[q].skipMissing = skip;
        r.queries[q].moneyColumns = command.moneyColumns[q];
        r.queries[q].dateColumns = command.dateColumns[q];
    }
    return r;
}

QList<QAnggaranRow> QAnggaran(Database& db, int year, bool draft)
{
    // Stays 99 when no school row exists or the value is null, so the renaming below is skipped.
    int bentuk = 99;
    {
        Statement st(db, QStringLiteral("select bentuk_pendidikan_id from mst_sekolah where soft_delete=0 limit 1"));
        if (st.step() && !st.isNull(0))
            bentuk = st.integer(0);
    }
    Statement st(db,
                 QStringLiteral("select a.id_anggaran, a.id_ref_sumber_dana, a.is_revisi, r.nama_sumber_dana "
                                "from anggaran a join ref_sumber_dana r on r.id_ref_sumber_dana = a.id_ref_sumber_dana "
                                "where a.soft_delete=0 and (?1 = 1 or a.tanggal_pengajuan is not null) "
                                "order by a.id_ref_sumber_dana, a.is_revisi desc"));
    st.bind(1, draft ? 1 : 0);
    QList<QAnggaranRow> rows;
    while (st.step()) {
        QAnggaranRow row;
        row.idAnggaran = st.text(0);
        row.idRefSumberDana = st.integer(1);
        row.isRevisi = st.integer(2);
        QString source = st.text(3);
        // Early-childhood schools get BOP, not BOS (before the later years' "BOSP" renaming could apply).
        if (bentuk < 5)
            source.replace(QLatin1String("BOS"), QLatin1String("BOP"));
        // The shown name comes from the possibly renamed source, the revision flag and the year.
        row.nama = planBudgetName(source, row.isRevisi, year);
        rows << row;
    }
    return rows;
}
