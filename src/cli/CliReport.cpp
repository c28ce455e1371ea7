// report commands: the print commands' reports made headless, written as PDF (and XLSX).
#include "cli/CliContext.h"

#include "core/AppFolders.h"
#include "db/Statement.h"
#include "reports/CashBookPrint.h"
#include "reports/PrintCommands.h"
#include "reports/ReportRunner.h"
#include "reports/engine/ReportLayout.h"
#include "reports/engine/ReportPainter.h"
#include "reports/engine/ReportXlsx.h"

#include <nlohmann/json.hpp>

namespace {

using nlohmann::ordered_json;

const char* dialogText(PrintDialogKind kind)
{
    // CashBook, like any value not listed, falls through to the final "cash book" text.
    switch (kind) {
    case PrintDialogKind::FundSourceApproved:
        return "fund-source budgets, approved";
    case PrintDialogKind::FundSourceAll:
        return "fund-source budgets";
    case PrintDialogKind::BudgetAndMonth:
        return "budget and month";
    case PrintDialogKind::BudgetSelectorAll:
        return "budget selector";
    case PrintDialogKind::BudgetSelectorSubmitted:
        return "budget selector, submitted";
    case PrintDialogKind::BudgetAndPeriod:
        return "budget and period";
    case PrintDialogKind::PeriodOnly:
        return "period";
    case PrintDialogKind::BudgetPeriodKind:
        return "budget, kind of period and period";
    case PrintDialogKind::CashBook:
        break;
    }
    return "cash book";
}

ordered_json paramsJson(const PrintCommand& c, int year)
{
    // Describes the parameters each rule passes to the report. Before 2020 the Rka reports also
    // take the school id as their first position.
    switch (c.params) {
    case PrintParamRule::FundSources:
        return {"1: BOS Reguler", "2: BOS Daerah", "3: Lainnya", "4: SiLPA"};
    case PrintParamRule::Rka:
        if (year < 2020)
            return {"1: sekolah_id", "2: budget"};
        return {"1: budget"};
    case PrintParamRule::Triwulan:
        return {"1: budget"};
    case PrintParamRule::PeriodCode:
        return {":id_anggaran (when present)", ":id_periode"};
    case PrintParamRule::BudgetMonth:
    case PrintParamRule::PeriodKind:
        return {":id_anggaran", ":id_periode"};
    case PrintParamRule::CashBook:
        break;
    }
    return {":id_anggaran1 .. :id_anggaran6", ":id_periode"};
}

int reportList(CliContext& c)
{
    ordered_json list = ordered_json::array();
    // Each of the year's print commands becomes one entry; the cash book is expanded into its
    // kinds, each with its own report name for the year.
    for (const PrintCommand& command : printCommands(c.year)) {
        ordered_json j;
        j["name"] = command.name.toStdString();
        j["caption"] = command.caption.toStdString();
        j["dialog"] = dialogText(command.dialog);
        // period_code and dialog_title are written only when set, so entries without them omit the
        // keys.
        if (command.periodCode != 0)
            j["period_code"] = command.periodCode;
        if (!command.dialogTitle.isEmpty())
            j["dialog_title"] = command.dialogTitle.toStdString();
        if (command.dialog == PrintDialogKind::CashBook) {
            ordered_json kinds = ordered_json::array();
            for (const CashBookKind& k : cashBookKinds()) {
                ordered_json kj;
                kj["kind"] = k.kind.toStdString();
                kj["report"] = CashBookPrint::baseName(k, c.year).toStdString();
                kj["title"] = k.title.toStdString();
                kinds.push_back(kj);
            }
            j["kinds"] = kinds;
        } else {
            j["report"] = command.baseName.toStdString();
            j["title"] = command.title.toStdString();
        }
        j["parameters"] = paramsJson(command, c.year);
        j["draft_watermark"] = command.periodWatermark;
        list.push_back(j);
    }
    CliContext::out() << QString::fromStdString(list.dump(2)) << '\n';
    return 0;
}

// --month 1..12 names a month (81..92); any other number is the period id itself.
QString periodOption(const CliContext& c)
{
    // Example: "3" gives "83" and "12" gives "92", while "101" or an empty option is returned
    // unchanged.
    const QString text = c.option("month");
    bool ok = false;
    const int m = text.toInt(&ok);
    if (ok && m >= 1 && m <= 12)
        return QString::number(80 + m);
    return text;
}

// Every "--param k=v": a number k is a position, any other k a name (":" added when missing).
std::vector<ReportParam> extraParams(const CliContext& c)
{
    std::vector<ReportParam> params;
    // Stopping one short of the end means a final --param with no value after it is ignored.
    for (int i = 0; i + 1 < c.args.size(); ++i) {
        if (c.args[i] != QLatin1String("--param"))
            continue;
        const QString pair = c.args[i + 1];
        const int eq = pair.indexOf(QLatin1Char('='));
        // Rejects both a missing "=" and an empty name such as "=5".
        if (eq <= 0)
            throw UsageError{QStringLiteral("--param needs NAME=VALUE: %1").arg(pair)};
        const QString key = pair.left(eq);
        const QString value = pair.mid(eq + 1);
        bool isNumber = false;
        const int position = key.toInt(&isNumber);
        // Example: "1=abc" sets position 1, while "id_anggaran=X" and ":id_anggaran=X" both set
        // ":id_anggaran".
        if (isNumber)
            params.push_back(ReportParam::at(position, value));
        else
            params.push_back(
                ReportParam::named(key.startsWith(QLatin1Char(':')) ? key : QLatin1Char(':') + key, value));
    }
    return params;
}

int writeReport(CliContext& c, const ReportRunResult& result)
{
    // A failed run prints the runner's message and writes no file.
    if (!result.ok()) {
        CliContext::err() << result.message << '\n';
        return 1;
    }
    const QString pdf = c.requiredOption("pdf");
    const QString xlsx = c.option("xlsx");
    ReportDocument doc;
    try {
        // Layout comes before the PDF and the optional XLSX, so a template error is caught before
        // any output is reported.
        doc = result.report->layout();
        exportPdf(doc, pdf);
        if (!xlsx.isEmpty())
            exportXlsx(result.report->data, xlsx);
    } catch (const std::exception& e) {
        // A template that does not fit its data shows up only when laid out: told like the runner's errors.
        CliContext::err() << ReportRunner::failureText(QString::fromUtf8(e.what())) << '\n';
        return 1;
    }
    ordered_json j;
    j["report"] = result.report->baseName.toStdString();
    j["title"] = result.report->title.toStdString();
    // The page count comes from the laid-out document, not from the data.
    j["pages"] = doc.pageCount();
    j["file"] = pdf.toStdString();
    if (!xlsx.isEmpty())
        j["xlsx"] = xlsx.toStdString();
    j["watermark"] = result.report->watermark.toStdString();
    CliContext::out() << QString::fromStdString(j.dump(2)) << '\n';
    return 0;
}

int reportBku(CliContext& c)
{
    static const QStringList kinds = {QStringLiteral("umum"), QStringLiteral("tunai"), QStringLiteral("bank"),
                                      QStringLiteral("pajak")};
    const QString kind = c.requiredOption("kind");
    // The position in this list selects the same position in cashBookKinds().
    const int index = kinds.indexOf(kind);
    if (index < 0)
        throw UsageError{QStringLiteral("--kind must be umum, tunai, bank or pajak: %1").arg(kind)};
    // Empty parts are skipped, so "a,,b" gives two budgets. The count must fit
    // CashBookPrint::MaxBudgets.
    const QStringList budgets = c.requiredOption("budgets").split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (budgets.isEmpty() || budgets.size() > CashBookPrint::MaxBudgets)
        throw UsageError{QStringLiteral("--budgets needs 1 to %1 budgets").arg(CashBookPrint::MaxBudgets)};
    const int month = c.requiredIntOption("month");
    if (month < 1 || month > 12)
        throw UsageError{QStringLiteral("--month must be 1 to 12: %1").arg(month)};
    // --pdf is checked before the year file is opened, so a missing option fails early;
    // writeReport reads it again.
    c.requiredOption("pdf");
    c.openYear();
    CashBookPrint print(c.dm.Con1, c.year);
    // The month becomes a period id the same way periodOption does: 80 plus the month.
    return writeReport(c, print.run(budgets, 80 + month, cashBookKinds().at(index).kind));
}

int reportNamed(CliContext& c, const QString& name)
{
    // A name the runner refuses is reported as a usage error before the year file is opened.
    if (const QString refusal = ReportRunner::nameRefusal(name); !refusal.isEmpty())
        throw UsageError{refusal};
    c.requiredOption("pdf");
    c.openYear();
    ReportRequest request;
    if (const std::optional<PrintCommand> command = printCommand(name, c.year)) {
        if (command->dialog == PrintDialogKind::CashBook)
            throw UsageError{QStringLiteral("the cash book prints with: report bku --budgets ID,... --month M "
                                            "--kind umum|tunai|bank|pajak --pdf FILE")};
        PrintChoice choice;
        // An absent --budget splits into one empty entry, so idAnggaran becomes empty rather than
        // missing.
        choice.budgets = c.option("budget").split(QLatin1Char(','));
        choice.idAnggaran = choice.budgets.value(0);
        choice.idPeriode = periodOption(c);
        // The school id is taken from the first row of mst_sekolah that is not soft-deleted;
        // without one it stays empty.
        Statement school(c.dm.Con1, QStringLiteral("select sekolah_id from mst_sekolah where soft_delete=0 limit 1"));
        if (school.step())
            choice.sekolahId = school.text(0);
        request = printRequest(*command, choice, c.year);
    } else {
        // A report by its file name: the parameters come from --budget, --month and --param only.
        request.baseName = name;
        request.title = name;
        request.year = c.year;
        std::vector<ReportParam> params;
        if (!c.option("budget").isEmpty())
            params.push_back(ReportParam::named(QStringLiteral(":id_anggaran"), c.option("budget")));
        if (!c.option("month").isEmpty())
            params.push_back(ReportParam::named(QStringLiteral(":id_periode"), periodOption(c).toInt()));
        for (ReportQuery& q : request.queries) {
            q.params = params;
            q.skipMissing = true;
        }
    }
    const std::vector<ReportParam> extra = extraParams(c);
    // The --param values are appended after each query's own parameters.
    for (ReportQuery& q : request.queries)
        q.params.insert(q.params.end(), extra.begin(), extra.end());
    // --draft can only turn the watermark on; without it the request keeps its own setting.
    if (c.flag("draft"))
        request.watermark = true;
    return writeReport(c, ReportRunner(c.dm.Con1).run(request));
}

} // namespace

int cmdReport(CliContext& c)
{
    // The data folder's report/ and query/ come from the installation the first time, as at the program's start.
    AppFolders::prepareUserFolders();
    // This runs before any subcommand, list included, so the folders are prepared even when no
    // report is written.
    AppFolders::refreshFromDownloads();
    const QString sub = c.arg(1, "report name, bku or list");
    if (sub == QLatin1String("list"))
        return reportList(c);
    if (sub == QLatin1String("bku"))
        return reportBku(c);
    return reportNamed(c, sub);
}
