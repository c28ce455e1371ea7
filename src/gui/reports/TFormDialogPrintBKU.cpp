/*
 * Builds the budget-and-period print dialog. The budget list is filled once from PrintDialogLists,
 * and every budget change or Draft click reloads the periods through reloadPeriods. OK accepts
 * only when a period is chosen and, unless the code is Realisation, a budget too. choice then
 * reads both back from the widgets and the period model.
 */
#include "gui/reports/TFormDialogPrintBKU.h"

#include "gui/cashbook/DialogButtons.h"
#include "gui/cashbook/DialogGuard.h"
#include "gui/cashbook/PrintMonthModel.h"
#include "gui/reports/PrintDialogWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

TFormDialogPrintBKU::TFormDialogPrintBKU(Database& db, int reportCode, const QString& reportName, QWidget* parent)
    : QDialog(parent), m_lists(db), m_code(reportCode), m_model(new PrintMonthModel(this))
{
    setObjectName(QStringLiteral("FormDialogPrintBKU"));
    setWindowTitle(QStringLiteral("Print ") + reportName);
    auto* outer = new QVBoxLayout(this);

    cbAnggaran = new QComboBox(this);
    cbAnggaran->setObjectName(QStringLiteral("cbAnggaran"));
    cbAnggaran->setMinimumWidth(260);
    fillBudgets(cbAnggaran, m_lists.currentBudgets());
    // The first budget is selected before the signals are connected, so the first load of periods
    // comes from the explicit reloadPeriods call at the end of the constructor.
    if (cbAnggaran->count() > 0)
        cbAnggaran->setCurrentIndex(0);

    cbPeriode = makePeriodLookup(this, m_model);
    cbPeriode->setObjectName(QStringLiteral("cbPeriode"));

    cbDraft = new QCheckBox(QStringLiteral("Draft"), this);
    cbDraft->setObjectName(QStringLiteral("cbDraft"));
    // Draft starts checked, and its state is passed to bkuPeriods on every reload.
    cbDraft->setChecked(true);

    // The half-year reports decide drafts themselves; the realisation covers every budget at once.
    if (m_code == BkuReportCode::Sptjm || m_code == BkuReportCode::Realisation)
        cbDraft->setEnabled(false);
    if (m_code == BkuReportCode::Realisation)
        cbAnggaran->setEnabled(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Anggaran"), cbAnggaran);
    form->addRow(QStringLiteral("Periode"), cbPeriode);
    form->addRow(QString(), cbDraft);
    outer->addLayout(form);

    const DialogButtons buttons = addDialogButtons(this, outer);
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
    // With no budgets, currentIndex is -1 and OK warns; Realisation does not need a budget, so it
    // passes with an empty budget list once a period exists.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        const bool budgetNeeded = m_code != BkuReportCode::Realisation;
        if ((budgetNeeded && cbAnggaran->currentIndex() < 0) || !chosenPeriod()) {
            warnEmptyPrintChoice();
            return;
        }
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Each reload runs inside dialogGuard, which is given the dialog's title.
    connect(cbAnggaran, &QComboBox::currentIndexChanged, this,
            [this](int) { dialogGuard(windowTitle(), [this] { reloadPeriods(); }); });
    connect(cbDraft, &QCheckBox::clicked, this,
            [this](bool) { dialogGuard(windowTitle(), [this] { reloadPeriods(); }); });
    reloadPeriods();
}

TFormDialogPrintBKU::~TFormDialogPrintBKU() = default;

void TFormDialogPrintBKU::reloadPeriods()
{
    // Blocking cbPeriode keeps the model reset and index change from emitting signals; the first
    // period is then selected, or -1 when there are none.
    const QSignalBlocker block(cbPeriode);
    m_model->setMonths(m_lists.bkuPeriods(m_code, cbAnggaran->currentData().toString(), cbDraft->isChecked()));
    cbPeriode->setCurrentIndex(m_model->rowCount() > 0 ? 0 : -1);
}

std::optional<PrintPeriod> TFormDialogPrintBKU::chosenPeriod() const
{
    const int row = cbPeriode->currentIndex();
    // A stale or -1 index gives nullopt, so OK warns instead of reading outside months().
    if (row < 0 || row >= m_model->months().size())
        return std::nullopt;
    return m_model->months()[row];
}

PeriodPrintChoice TFormDialogPrintBKU::choice() const
{
    PeriodPrintChoice c;
    // For Realisation idAnggaran stays empty; with no period, only the budget is set.
    if (m_code != BkuReportCode::Realisation)
        c.idAnggaran = cbAnggaran->currentData().toString();
    if (const std::optional<PrintPeriod> p = chosenPeriod()) {
        c.idPeriode = p->idPeriode;
        c.status = p->status;
        c.tanggalStart = p->firstDay;
        c.tanggalEnd = p->lastDay;
    }
    return c;
}
