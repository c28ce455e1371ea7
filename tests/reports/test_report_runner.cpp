/*
 * Runs ReportRunner over a scratch 2023 school-year database and a data folder of report/
 * templates and query/ SQL files, and checks what each request returns. The fixture writes
 * template kecil with its three query files and builds requests whose first query carries the
 * parameters. It then checks the administrator messages and the "Error Print" caption on missing
 * files, and the choice of the newest earlier year's files when a year has none. It also checks
 * binding by name and position, typing of money and date columns, and refusal of queries that
 * would write. The free tests cover the PrintCommands table, from command name and year to base
 * name, title and dialog, and printRequest, which turns a dialog's PrintChoice into query
 * parameters. The last test covers QAnggaran listing budgets for the selector.
 */
#include "Builders.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "reports/PrintCommands.h"
#include "reports/ReportRunner.h"
#include "reports/engine/ReportLayout.h"

#include <QUuid>

namespace {

// The texts of a page's text items, in painting order.
QStringList textsOf(const ReportDocument& doc, int page)
{
    QStringList texts;
    for (const ReportItem& item : doc.pages.at(page).items) {
        if (item.kind == ReportItem::Kind::Text)
            texts << item.lines.join(QLatin1Char(' '));
    }
    return texts;
}

// A template that shows one value of each data set, so that a layout proves the data reached the report.
const char* const SmallTemplate = R"(<?xml version="1.0" encoding="UTF-8"?>
<report name="kecil" unit="mm">
  <page size="A4"/>
  <band kind="reportTitle" height="6"><text w="100" h="6">[frxDsReport1."nama"] [tahun]</text></band>
  <band kind="masterData" dataset="frxDsReport2" height="6"><text w="100" h="6" format="money">[frxDsReport2."jumlah"]</text></band>
</report>
)";

// Each test gets Con1 opened on a fresh 2023 school-year file, plus an empty data folder to write
// report files into.
class ReportRunnerTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        // This file's mst_sekolah row is named SD Negeri 1 Contoh; the queries below read it and
        // the write-refusal test counts it.
        dm.openCon1(makeSchoolYearFile(scratch(QStringLiteral("y")), 2023));
        folder = scratch(QStringLiteral("data"));
    }

    void put(const QString& relative, const QByteArray& text) { writeTextFile(folder + relative, text); }

    // Template and the three queries of report "kecil"; q2 and q3 unless given read nothing in particular.
    void report(const QByteArray& q1, const QByteArray& q2 = "select 1000 as jumlah",
                const QByteArray& q3 = "select 1 as x")
    {
        // The runner finds report/<name>.fr3 and query/<name>-q1.sql to -q3.sql. Each call
        // rewrites all four files, so every table case starts from its own queries.
        put(QStringLiteral("report/kecil.fr3"), SmallTemplate);
        put(QStringLiteral("query/kecil-q1.sql"), q1);
        put(QStringLiteral("query/kecil-q2.sql"), q2);
        put(QStringLiteral("query/kecil-q3.sql"), q3);
    }

    // A new runner is built for every call, over Con1 and the data folder.
    ReportRunResult run(const ReportRequest& request) { return ReportRunner(dm.Con1, folder).run(request); }

    // params go to the first query only.
    static ReportRequest request(std::vector<ReportParam> params = {}, bool skip = false)
    {
        ReportRequest r;
        r.baseName = QStringLiteral("kecil");
        r.title = QStringLiteral("Cetak Kecil");
        r.year = 2023;
        // Only queries[0] gets the parameters and the skipMissing flag; the other two queries run
        // with none.
        r.queries[0].params = std::move(params);
        r.queries[0].skipMissing = skip;
        return r;
    }

    TDM dm;
    QString folder;
};

TEST_F(ReportRunnerTest, MissingTemplateIsTheAdministratorMessage)
{
    // Nothing has been written to the folder, so even the template is missing. The runner answers
    // with the generic administrator message rather than naming a file.
    const ReportRunResult r = run(request());
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.message,
              QStringLiteral("File laporan atau query tidak ditemukan, silahkan hubungi Administrator ... !!!"));
    EXPECT_EQ(r.caption, QStringLiteral("Error Print"));
}

TEST_F(ReportRunnerTest, MissingSecondQueryNamesTheFileAndGivesNoReport)
{
    report("select nama from mst_sekolah");
    // The template and q1 exist, so removing q2 makes the message name that one file.
    QFile::remove(folder + QStringLiteral("query/kecil-q2.sql"));
    const ReportRunResult r = run(request());
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.caption, QStringLiteral("Error Print"));
    EXPECT_EQ(r.message,
              QStringLiteral("File query kecil-q2.sql tidak ditemukan\n\nSilahkan hubungi Administrator ... !!!"));
}

// The runner resolves a year-suffixed name to the newest year at or below the asked one that has
// files. kecil-2027 uses 2026 and kecil-2025 uses 2024. kecil-2023 has nothing at or below it, and
// a bare "kecil" has no year to step back from. lain-2024 must resolve to lain-2023, never to a
// kecil file.
TEST_F(ReportRunnerTest, AYearWithoutItsOwnFilesPrintsWithTheNewestEarlierYears)
{
    // 2024 and 2026 have files, 2025 and 2027 do not; an unrelated stem never stands in.
    for (const char* year : {"2024", "2026"}) {
        const QString base = QStringLiteral("kecil-%1").arg(QLatin1String(year));
        put(QStringLiteral("report/%1.fr3").arg(base), SmallTemplate);
        put(QStringLiteral("query/%1-q1.sql").arg(base), QByteArray("select '") + year + "' as nama");
        put(QStringLiteral("query/%1-q2.sql").arg(base), "select 1000 as jumlah");
        put(QStringLiteral("query/%1-q3.sql").arg(base), "select 1 as x");
    }
    put(QStringLiteral("report/lain-2023.fr3"), SmallTemplate);
    const struct
    {
        const char* asked;
        const char* used;
    } cases[] = {
        {"kecil-2027", "kecil-2026"}, {"kecil-2026", "kecil-2026"}, {"kecil-2025", "kecil-2024"},
        {"kecil-2024", "kecil-2024"}, {"kecil-2023", nullptr},      {"lain-2024", "lain-2023"},
        {"kecil", nullptr},
    };
    for (const auto& c : cases) {
        ReportRequest r = request();
        r.baseName = QLatin1String(c.asked);
        const ReportRunner runner(dm.Con1, folder);
        // resolveBaseName is checked on its own for every case. When nothing earlier exists it
        // returns the asked name unchanged, as for kecil-2023 and kecil.
        EXPECT_EQ(runner.resolveBaseName(r.baseName), QLatin1String(c.used ? c.used : c.asked)) << c.asked;
        // lain-2023 has only a template. That is enough for resolveBaseName to pick it, but there
        // are no queries to run.
        if (QLatin1String(c.asked).startsWith(QLatin1String("lain")))
            continue;
        const ReportRunResult result = runner.run(r);
        ASSERT_EQ(result.ok(), c.used != nullptr) << c.asked;
        if (!result.ok()) {
            // A name that resolves to no files fails with MissingFileMessage, the same text a
            // missing template gives.
            EXPECT_EQ(result.message, ReportRunner::MissingFileMessage);
            continue;
        }
        EXPECT_EQ(result.report->baseName, QLatin1String(c.used));
        // q1 selects the year string as nama, so the first cell equals the last four characters of
        // the used name. This shows that the chosen year's query ran, not just its template.
        EXPECT_EQ(std::get<QString>(result.report->data.dataSet(QStringLiteral("frxDsReport1"))->rows.at(0).at(0)),
                  QLatin1String(c.used).right(4));
    }
}

// Named parameters bind by name and positional ones by number. A parameter the query does not have
// is refused with an error unless skipMissing is set, in which case it is ignored. Example: "?2 ||
// ?1" with 1 = a and 2 = b gives "ba".
TEST_F(ReportRunnerTest, ParametersByNameAndPosition)
{
    const struct
    {
        const char* what;
        QByteArray sql;
        std::vector<ReportParam> params;
        bool skip;
        const char* expected; // the value of column v, or the start of the error
    } cases[] = {
        {"named",
         "select :a || '-' || :b as v",
         {ReportParam::named(":a", "x"), ReportParam::named(":b", 7)},
         false,
         "x-7"},
        {"named, absent one skipped",
         "select :a as v",
         {ReportParam::named(":a", "x"), ReportParam::named(":b", 7)},
         true,
         "x"},
        {"named, absent one refused",
         "select :a as v",
         {ReportParam::named(":a", "x"), ReportParam::named(":b", 7)},
         false,
         "no parameter :b"},
        {"by position", "select ?2 || ?1 as v", {ReportParam::at(1, "a"), ReportParam::at(2, "b")}, false, "ba"},
        {"position past the query's",
         "select ?1 as v",
         {ReportParam::at(1, "a"), ReportParam::at(2, "b")},
         false,
         "Query kecil-q1.sql tidak memiliki parameter ke-2"},
        {"position past the query's skipped",
         "select ?1 as v",
         {ReportParam::at(1, "a"), ReportParam::at(2, "b")},
         true,
         "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        report(c.sql);
        const ReportRunResult r = run(request(c.params, c.skip));
        // A successful run has exactly one row. Its first cell, rendered by reportValueText, holds
        // the value of v.
        if (r.ok()) {
            const ReportDataSet* set = r.report->data.dataSet(QStringLiteral("frxDsReport1"));
            ASSERT_TRUE(set && set->rows.size() == 1);
            EXPECT_EQ(reportValueText(set->rows[0][0]), QString::fromUtf8(c.expected));
        } else {
            // Errors are compared by their start, because the runner appends the administrator
            // line, which is checked next.
            EXPECT_TRUE(r.message.startsWith(QString::fromUtf8(c.expected))) << r.message.toStdString();
            EXPECT_TRUE(r.message.endsWith(QStringLiteral("\n\nSilahkan hubungi Administrator ... !!!")));
        }
    }
}

// Only the columns listed as money or date are converted. Every other column keeps the type SQLite
// stored, and NULL stays empty in both kinds.
TEST_F(ReportRunnerTest, TypeRulesMakeMoneyAndDatesOtherColumnsKeepTheirStorageClass)
{
    report("select nama from mst_sekolah",
           "select '1234.5' as jumlah, '2023-03-16 00:00:00' as tanggal, null as kosong_uang, 3 as n, 2.5 as r, "
           "'teks' as t, null as z");
    ReportRequest req = request();
    // Column names match without regard to case, so JUMLAH picks up the query's jumlah.
    req.queries[1].moneyColumns = {QStringLiteral("JUMLAH"), QStringLiteral("kosong_uang")};
    req.queries[1].dateColumns = {QStringLiteral("tanggal")};
    req.watermark = true;
    const ReportRunResult r = run(req);
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    const std::vector<ReportValue>& row = r.report->data.dataSet(QStringLiteral("frxDsReport2"))->rows.at(0);
    // '1234.5' read as money becomes raw 12345000, four decimal places, matching the output tests
    // where raw 12345670 is 1234.567.
    EXPECT_EQ(std::get<Money>(row[0]), Money::fromRaw(12345000));
    EXPECT_EQ(std::get<QDate>(row[1]), QDate(2023, 3, 16));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(row[2])); // NULL stays empty, not 0
    EXPECT_EQ(std::get<std::int64_t>(row[3]), 3);
    EXPECT_EQ(std::get<double>(row[4]), 2.5);
    EXPECT_EQ(std::get<QString>(row[5]), QStringLiteral("teks"));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(row[6]));

    // tahun is set from the request's year, not from any query.
    const ReportValue* tahun = r.report->data.variable(QStringLiteral("tahun"));
    ASSERT_TRUE(tahun);
    EXPECT_EQ(reportValueText(*tahun), QStringLiteral("2023"));
    EXPECT_EQ(r.report->title, QStringLiteral("Cetak Kecil"));
    // watermark = true on the request becomes the text Draft on the report.
    EXPECT_EQ(r.report->watermark, QStringLiteral("Draft"));
    const ReportDocument doc = r.report->layout();
    EXPECT_TRUE(textsOf(doc, 0).contains(QStringLiteral("SD Negeri 1 Contoh 2023")));
    // The template's money format shows 1234.5 as 1.235: rounded to whole units, with a dot
    // between thousands.
    EXPECT_TRUE(textsOf(doc, 0).contains(QStringLiteral("1.235")));
}

TEST_F(ReportRunnerTest, AQueryFileThatWouldWriteIsRefused)
{
    const QByteArray writers[] = {
        "delete from mst_sekolah",
        "-- looks harmless\nupdate mst_sekolah set nama = 'x'",
        "insert into rpt_bku select * from rpt_bku",
        "with x as (select 1) delete from mst_sekolah",
        "attach database 'other.db' as o",
        "pragma writable_schema = 1",
        "drop table mst_sekolah",
    };
    for (const QByteArray& sql : writers) {
        SCOPED_TRACE(sql.toStdString());
        report("select 1 as a", sql);
        const ReportRunResult r = run(request());
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.message.startsWith(QStringLiteral("Query kecil-q2.sql tidak hanya membaca data")))
            << r.message.toStdString();
    }
    // The school row still has its name, so none of the refused statements changed the table.
    Statement st(dm.Con1, QStringLiteral("select count(*) from mst_sekolah where nama = 'SD Negeri 1 Contoh'"));
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.integer(0), 1);

    // Comments before a reading statement are fine.
    report("/* kop */ -- sekolah\nselect nama from mst_sekolah");
    // The same first query with comments ahead of the select runs and succeeds.
    EXPECT_TRUE(run(request()).ok());
}

// A null baseName means the command does not exist in that year. Earlier years use names without a
// year suffix. Some stems change with the year, as rka-unitkerja-2-2 becomes rka-unit-22-2022, and
// a title can change too, as actPrintDUMATahap shows between 2019 and 2020.
TEST(PrintCommands, BaseNamesAndTitlesByYear)
{
    const struct
    {
        const char* command;
        int year;
        const char* baseName; // nullptr: the year has no such command
        const char* title;
    } cases[] = {
        {"actPrintAPBS", 2020, "apbs-all", "Cetak Rincian DUMA"},
        {"actPrintAPBS", 2021, "apbs-all-2021", "Cetak Rincian DUMA"},
        {"actPrintRAPBS", 2019, "rapbs-all", "Cetak Rincian Kertas Kerja"},
        {"actPrintRAPBS", 2023, "rapbs-all-2023", "Cetak Rincian Kertas Kerja"},
        {"actPrintKKBulan", 2020, nullptr, nullptr},
        {"actPrintKKBulan", 2021, "rapbs-bulan-2021", "Cetak Rincian Kertas Kerja"},
        {"actPrintDUMABulan", 2023, "apbs-bulan-2023", "Cetak Rincian Kertas Kerja"},
        {"actPrintRKA", 2019, "rka-unit", "Cetak Lembar Kertas Kerja"},
        {"actPrintRKA", 2020, "rka-unit-2020", "Cetak Lembar Kertas Kerja"},
        {"actPrintRKA2", 2019, "rka-unitkerja-2-2", "Cetak Lembar Kertas Kerja Unit 2.2"},
        {"actPrintRKA2", 2022, "rka-unit-22-2022", "Cetak Lembar Kertas Kerja Unit 2.2"},
        {"actPrintRKA21", 2018, "rka-unitkerja-2-2-1", "Cetak Lembar Kertas Kerja Unit 2.2.1"},
        {"actPrintRKA21", 2023, "rka-unit-221-2023", "Cetak Lembar Kertas Kerja Unit 2.2.1"},
        {"actPrintRKATahap", 2019, nullptr, nullptr},
        {"actPrintRKATahap", 2020, "rka-unit-tahap-2020", "Cetak Lembar Kertas Kerja"},
        {"actPrintDPA", 2019, "dpa-unit", "Cetak Lembar DUMA"},
        {"actPrintDPA2", 2023, "dpa-unit-22-2023", "Cetak Lembar DUMA 2.2"},
        {"actPrintDPA21", 2019, "dpa-unitkerja-2-2-1", "Cetak Lembar DUMA 2.2.1"},
        {"actPrintDPATahap", 2021, "dpa-unit-tahap-2021", "Cetak Lembar DUMA Tahap"},
        {"actPrintTriwulan", 2019, "rapbs-tri", "Cetak Rincian Kertas Kerja Triwulan"},
        {"actPrintKertasKerjaTahap", 2020, "rapbs-tahap-2020", "Cetak Rincian Kertas Kerja Triwulan"},
        {"actPrintTriwulanFinal", 2023, "apbs-tri-2023", "Cetak Rincian DUMA Triwulan"},
        {"actPrintDUMATahap", 2019, "apbs-tahap", "Cetak Rincian DUMA Kerja Tahap"},
        {"actPrintDUMATahap", 2020, "apbs-tahap-2020", "Cetak Rincian DUMA Tahap"},
        {"actPrintBHP", 2020, "bhp", "Cetak Barang Habis Pakai"},
        {"actPrintBHP", 2021, "bhp-2021", "Cetak Barang Habis Pakai"},
        {"actPrintBHM", 2022, "bhm-2022", "Cetak Barang Modal"},
        {"actPrintRincianObject", 2019, "rincian-object", "Cetak Rincian Objek Belanja"},
        {"actPrintSPTJM", 2022, "sptjm-2022", "Cetak Surat Pertanggung Jawaban Mutlak"},
        {"actPrintSPTJM", 2023, "sptjm-2023", "Cetak Surat Pertanggung Jawaban Mutlak"},
        {"actPrintRealisasi", 2020, "realisasi", "Cetak Realisasi Anggaran"},
        {"actPrintRealisasi", 2023, "realisasi-2023", "Cetak Realisasi Anggaran"},
        {"actPrintBKUK7a", 2019, "rpd-k7-a", "Cetak Laporan Penggunaan"},
        {"actPrintBKUK7a", 2023, "rpd-k7-2023", "Cetak Laporan Penggunaan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + std::to_string(c.year));
        // printCommand returns an empty optional for a command the year does not have, as
        // actPrintKKBulan in 2020.
        const std::optional<PrintCommand> command = printCommand(QString::fromLatin1(c.command), c.year);
        if (!c.baseName) {
            EXPECT_FALSE(command.has_value());
            continue;
        }
        ASSERT_TRUE(command.has_value());
        EXPECT_EQ(command->baseName, QString::fromLatin1(c.baseName));
        EXPECT_EQ(command->title, QString::fromLatin1(c.title));
    }

    // The dialogs change with the year for the two commands that moved to the kind-of-period dialog.
    EXPECT_EQ(printCommand(QStringLiteral("actPrintSPTJM"), 2022)->dialog, PrintDialogKind::BudgetAndPeriod);
    // For SPTJM in 2022 the dialog uses period code 14.
    EXPECT_EQ(printCommand(QStringLiteral("actPrintSPTJM"), 2022)->periodCode, 14);
    EXPECT_EQ(printCommand(QStringLiteral("actPrintRealisasi"), 2022)->dialog, PrintDialogKind::PeriodOnly);
    EXPECT_EQ(printCommand(QStringLiteral("actPrintRealisasi"), 2023)->dialogTitle,
              QStringLiteral("Print Laporan Realisasi"));
}

TEST(PrintCommands, RequestsCarryTheDialogsChoice)
{
    PrintChoice choice;
    // Four fund-source slots, the second and fourth left empty.
    choice.budgets = {QStringLiteral("REG"), QString(), QStringLiteral("LAIN"), QString()};
    choice.idAnggaran = QStringLiteral("BUDGET");
    choice.sekolahId = QStringLiteral("SEKOLAH");
    choice.idPeriode = QStringLiteral("x");
    choice.periodStatus = QStringLiteral("Draft");

    // Fund sources: four by position; an empty choice a fresh GUID, the same in the three queries.
    const ReportRequest apbs = printRequest(*printCommand(QStringLiteral("actPrintAPBS"), 2023), choice, 2023);
    ASSERT_EQ(apbs.queries[0].params.size(), 4u);
    EXPECT_EQ(apbs.queries[0].params[0].value.toString(), QStringLiteral("REG"));
    // The GUID is written without braces. queries[2] gets the same value in slot 1, while the
    // other empty slot, 3, gets a GUID of its own.
    const QString guid = apbs.queries[0].params[1].value.toString();
    EXPECT_FALSE(QUuid::fromString(guid).isNull());
    EXPECT_FALSE(guid.startsWith(QLatin1Char('{')));
    EXPECT_EQ(apbs.queries[2].params[1].value.toString(), guid);
    EXPECT_NE(apbs.queries[0].params[3].value.toString(), guid);
    EXPECT_EQ(apbs.queries[2].dateColumns, QStringList({"tanggal_pengesahan", "tanggal_pengajuan"}));
    // APBS carries no watermark even though the choice's status is Draft; the BKUK7a request below
    // does get one.
    EXPECT_FALSE(apbs.watermark);

    // Work-paper sheets: the school first before 2020.
    const ReportRequest rka2019 = printRequest(*printCommand(QStringLiteral("actPrintRKA"), 2019), choice, 2019);
    ASSERT_EQ(rka2019.queries[1].params.size(), 2u);
    EXPECT_EQ(rka2019.queries[1].params[0].value.toString(), QStringLiteral("SEKOLAH"));
    // The second parameter of the 2019 request is bound by position 2, after the school.
    EXPECT_EQ(rka2019.queries[1].params[1].position, 2);
    const ReportRequest rka = printRequest(*printCommand(QStringLiteral("actPrintRKA"), 2023), choice, 2023);
    ASSERT_EQ(rka.queries[1].params.size(), 1u);
    EXPECT_EQ(rka.queries[1].params[0].value.toString(), QStringLiteral("BUDGET"));
    // For 2023 the third query types tahap3 as money.
    EXPECT_TRUE(rka.queries[2].moneyColumns.contains(QStringLiteral("tahap3")));

    // Kind-of-period dialogs: a period that is not a number reads as 1; "Draft" gives the watermark.
    const ReportRequest k7 = printRequest(*printCommand(QStringLiteral("actPrintBKUK7a"), 2023), choice, 2023);
    EXPECT_EQ(k7.queries[0].params[1].name, QStringLiteral(":id_periode"));
    // The period x is not a number, so :id_periode is bound as 1.
    EXPECT_EQ(k7.queries[0].params[1].value.toInt(), 1);
    EXPECT_FALSE(k7.queries[0].skipMissing);
    EXPECT_TRUE(k7.watermark);
    EXPECT_EQ(k7.queries[2].moneyColumns, QStringList({"saldo_bos", "penerimaan", "penggunaan"}));

    // Period lists: the budget only when the query has it.
    choice.periodStatus = QStringLiteral("Final");
    // With status Final there is no watermark, and BHP's second query skips parameters it does not
    // have.
    const ReportRequest bhp = printRequest(*printCommand(QStringLiteral("actPrintBHP"), 2023), choice, 2023);
    EXPECT_TRUE(bhp.queries[1].skipMissing);
    EXPECT_FALSE(bhp.watermark);
}

TEST_F(ReportRunnerTest, BudgetSelectorListsLiveBudgetsWithTheirNames)
{
    // REG1 is a revision that was never submitted, and GONE is deleted; REG0 and DAERAH are
    // submitted.
    BudgetRow().id("REG0").source(1).submittedOn("2023-01-02").insert(dm.Con1);
    BudgetRow().id("REG1").source(1).revision(1).insert(dm.Con1); // not submitted
    BudgetRow().id("DAERAH").source(3).submittedOn("2023-01-02").insert(dm.Con1);
    BudgetRow().id("GONE").source(1).revision(2).submittedOn("2023-01-02").deleted().insert(dm.Con1);

    // Joins the listed budget ids with spaces, so both the order and the membership are checked in
    // one comparison.
    const auto ids = [](const QList<QAnggaranRow>& rows) {
        QStringList l;
        for (const QAnggaranRow& r : rows)
            l << r.idAnggaran;
        return l.join(QLatin1Char(' '));
    };
    // Passing true also lists unsubmitted budgets. The deleted budget is absent from both lists,
    // and the order is REG1, REG0, DAERAH.
    EXPECT_EQ(ids(QAnggaran(dm.Con1, 2023, true)), QStringLiteral("REG1 REG0 DAERAH"));
    const QList<QAnggaranRow> submitted = QAnggaran(dm.Con1, 2023, false);
    EXPECT_EQ(ids(submitted), QStringLiteral("REG0 DAERAH"));
    // The display name starts with BOSP for this school's bentuk_pendidikan_id.
    EXPECT_TRUE(submitted[0].nama.startsWith(QStringLiteral("BOSP"))) << submitted[0].nama.toStdString();

    // Early-childhood schools print BOP.
    dm.Con1.exec(QStringLiteral("update mst_sekolah set bentuk_pendidikan_id = 1"));
    // Setting bentuk_pendidikan_id to 1 switches the name's prefix to "BOP ", here for 2022.
    EXPECT_TRUE(QAnggaran(dm.Con1, 2022, false)[0].nama.startsWith(QStringLiteral("BOP ")))
        << QAnggaran(dm.Con1, 2022, false)[0].nama.toStdString();
}

} // namespace
