/*
 * Turns a print command name into a report window. run looks up the command for the session's
 * budget year, shows the dialog its kind asks for, and gathers the answer into a PrintChoice. It
 * then builds runFor, which runs the report for a given budget id. The first run becomes a
 * ReportPreview through previewOf. The report window gets runFor as well, so its budget selector
 * can run the report again. execDialog and showReport are set in the constructor and can be
 * replaced before run is called. showReportRequest takes the same path for one ready request with
 * no dialog.
 */
#include "gui/reports/PrintCommandRunner.h"

#include "core/TolipError.h"
#include "db/TDM.h"
#include "db/TLoginInfo.h"
#include "gui/FrameServices.h"
#include "gui/app/Prompter.h"
#include "gui/cashbook/TFormDialogBKU.h"
#include "gui/reports/TFormDialogPrintBKU.h"
#include "gui/reports/TFormDialogPrintDUMA.h"
#include "gui/reports/TFormDialogPrintDUMAMonth.h"
#include "gui/reports/TFormDialogPrintRealisasi.h"
#include "gui/reports/TfrmReport.h"
#include "reports/CashBookPrint.h"
#include "reports/PrintCommands.h"
#include "reports/ReportRunner.h"

#include <QDialog>

namespace {

// The kinds of period the realisation-type dialog keeps for a command and year.
QStringList keptKinds(const QString& command, int year)
{
    // For actPrintBKUK7a, a year below 2020 (such as 2019) keeps Triwulan and Bulan, and 2020
    // onward keeps Semester, Tahap and Bulan; every other command keeps Tahap and Bulan.
    if (command == QLatin1String("actPrintBKUK7a"))
        return year < 2020 ? QStringList{QStringLiteral("Triwulan"), QStringLiteral("Bulan")}
                           : QStringList{QStringLiteral("Semester"), QStringLiteral("Tahap"), QStringLiteral("Bulan")};
    return {QStringLiteral("Tahap"), QStringLiteral("Bulan")};
}

// A report run turned into what the window shows; a failure comes back as a TolipError with the runner's text.
ReportPreview previewOf(const ReportRunResult& r, const ReportRunner& runner)
{
    // A failed run is thrown with the runner's message before r.report is touched, so report is
    // only read when ok() holds.
    if (!r.ok())
        throw TolipError(r.message);
    ReportPreview p;
    try {
        // Any std::exception from building the layout becomes a TolipError worded by
        // ReportRunner::failureText, so callers only catch TolipError.
        p.document = r.report->layout();
    } catch (const std::exception& e) {
        throw TolipError(ReportRunner::failureText(QString::fromUtf8(e.what())));
    }
    p.data = r.report->data;
    p.templatePath = runner.templatePath(r.report->baseName);
    return p;
}

} // namespace

PrintCommandRunner::PrintCommandRunner(FrameServices& frame, QWidget* parent) : m_frame(frame), m_parent(parent)
{
    // By default only an Accepted dialog counts as a choice, and the report window opens maximised
    // and modal.
    execDialog = [](QDialog& d) { return d.exec() == QDialog::Accepted; };
    showReport = [](TfrmReport& w) {
        w.setWindowState(w.windowState() | Qt::WindowMaximized);
        w.exec();
    };
}

void PrintCommandRunner::run(const QString& commandName)
{
    const TLoginInfo& session = m_frame.loginInfo();
    const int year = session.tahun_anggaran.toInt();
    Database& db = m_frame.dm().Con1;
    const std::optional<PrintCommand> found = printCommand(commandName, year);
    // A command unknown for this year returns quietly, with no dialog and no message.
    if (!found)
        return;
    const PrintCommand command = *found;
    const ReportRunner runner(db);

    // What the dialog chose, as the runner takes it; the report window's budget selector changes the budget.
    PrintChoice choice;
    choice.sekolahId = session.sekolah_id;
    QList<QPair<QString, QString>> selector;
    std::function<ReportRunResult(const QString& budget)> runFor;

    // Each case either returns when its dialog is not accepted or fills choice; only CashBook sets
    // runFor here, and only the BudgetSelector kinds fill selector.
    switch (command.dialog) {
    case PrintDialogKind::FundSourceApproved:
    case PrintDialogKind::FundSourceAll: {
        TFormDialogPrintDUMA dialog(db, command.dialog == PrintDialogKind::FundSourceAll, m_parent);
        if (!execDialog(dialog))
            return;
        const DumaPrintChoice c = dialog.choice();
        // The chosen budgets go in as one list, in the order BOS reguler, BOS daerah, lainnya,
        // SiLPA BOS reguler.
        choice.budgets = {c.bosReguler, c.bosDaerah, c.lainnya, c.silpaBosReguler};
        break;
    }
    case PrintDialogKind::BudgetAndMonth: {
        // The work paper's month lists every budget; the approved plan's only those submitted.
        TFormDialogPrintDUMAMonth dialog(db, command.name == QLatin1String("actPrintKKBulan"), m_parent);
        if (!execDialog(dialog))
            return;
        const DumaMonthPrintChoice c = dialog.choice();
        choice.idAnggaran = c.idAnggaran;
        choice.idPeriode = QString::number(c.idPeriode);
        break;
    }
    case PrintDialogKind::BudgetSelectorAll:
    case PrintDialogKind::BudgetSelectorSubmitted: {
        // The last argument is true only for BudgetSelectorAll; each row gives the selector an
        // (id, name) pair.
        for (const QAnggaranRow& b : QAnggaran(db, year, command.dialog == PrintDialogKind::BudgetSelectorAll))
            selector << qMakePair(b.idAnggaran, b.nama);
        // No budget: an empty selector and an empty report, not an error.
        choice.idAnggaran = selector.isEmpty() ? QString() : selector.first().first;
        break;
    }
    case PrintDialogKind::BudgetAndPeriod:
    case PrintDialogKind::PeriodOnly: {
        TFormDialogPrintBKU dialog(db, command.periodCode, command.caption, m_parent);
        if (!execDialog(dialog))
            return;
        const PeriodPrintChoice c = dialog.choice();
        choice.idAnggaran = c.idAnggaran;
        choice.idPeriode = QString::number(c.idPeriode);
        choice.periodStatus = c.status;
        break;
    }
    case PrintDialogKind::BudgetPeriodKind: {
        TFormDialogPrintRealisasi dialog(db, command.dialogTitle, m_parent);
        dialog.keepKinds(keptKinds(command.name, year));
        if (!execDialog(dialog))
            return;
        const PeriodPrintChoice c = dialog.choice();
        choice.idAnggaran = c.idAnggaran;
        choice.idPeriode = QString::number(c.idPeriode);
        choice.periodStatus = c.status;
        break;
    }
    case PrintDialogKind::CashBook: {
        TFormDialogBKU dialog(db, year, m_parent);
        if (!execDialog(dialog))
            return;
        const QStringList budgets = dialog.chosenBudgets();
        const std::optional<PrintMonth> month = dialog.chosenMonth();
        const QString kind = dialog.chosenReportName();
        // With no month chosen, even an accepted dialog prints nothing.
        if (!month)
            return;
        // The cash-book run ignores its budget argument; budgets, month and kind are captured by
        // value.
        runFor = [&db, year, budgets, idPeriode = month->idPeriode, kind](const QString&) {
            return CashBookPrint(db, year).run(budgets, idPeriode, kind);
        };
        break;
    }
    }
    if (!runFor)
        runFor = [&db, &runner, command, choice, year](const QString& budget) {
            PrintChoice c = choice;
            if (!budget.isEmpty())
                c.idAnggaran = budget;
            return runner.run(printRequest(command, c, year));
        };

    // The first run uses the dialog's budget, the first selector budget, or an empty one.
    const ReportRunResult first = runFor(choice.idAnggaran);
    ReportPreview preview;
    try {
        preview = previewOf(first, runner);
    } catch (const TolipError& e) {
        m_frame.prompter().messageBox(MessageKind::Error, ReportRunner::ErrorCaption, e.message());
        return;
    }
    // first.report is read only here, after previewOf has already thrown for a failed run.
    const QString title = first.report->title;
    TfrmReport window(
        title, std::move(preview),
        [runFor, &runner](const QString& budget) { return previewOf(runFor(budget), runner); }, m_parent);
    window.setBudgets(selector);
    showReport(window);
}

// Unlike run, the window is shown directly rather than through showReport, and every reload runs
// the same request whatever budget it is given.
void showReportRequest(FrameServices& frame, QWidget* parent, const ReportRequest& request)
{
    Database& db = frame.dm().Con1;
    const ReportRunner runner(db);
    ReportPreview preview;
    try {
        preview = previewOf(runner.run(request), runner);
    } catch (const TolipError& e) {
        frame.prompter().messageBox(MessageKind::Error, ReportRunner::ErrorCaption, e.message());
        return;
    }
    TfrmReport window(
        request.title, std::move(preview),
        [&runner, request](const QString&) { return previewOf(runner.run(request), runner); }, parent);
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
    window.exec();
}
