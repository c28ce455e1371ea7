/*
 * Builds a dialog in which the budget, the kind of period and the Draft box together decide which
 * periods the period lookup offers. Budgets are read once from PrintDialogLists::currentBudgets
 * into a two-column model. Periods are loaded into a PrintMonthModel by reloadPeriods, once at
 * construction and again whenever any of those three inputs changes. OK needs both a budget and a
 * period; choice() then copies the chosen period's id, status and first and last day beside the
 * budget id.
 */
#include "gui/reports/TFormDialogPrintRealisasi.h"

#include "gui/cashbook/DialogButtons.h"
#include "gui/cashbook/DialogGuard.h"
#include "gui/cashbook/PrintMonthModel.h"
#include "gui/reports/PrintDialogWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

TFormDialogPrintRealisasi::TFormDialogPrintRealisasi(Database& db, const QString& caption, QWidget* parent)
    : QDialog(parent), m_lists(db), m_budgets(new QStandardItemModel(this)), m_periods(new PrintMonthModel(this))
{
    setObjectName(QStringLiteral("FormDialogPrintRealisasi"));
    setWindowTitle(caption);
    auto* outer = new QVBoxLayout(this);

    // The budget lookup shows each budget's amount beside its name.
    m_budgets->setHorizontalHeaderLabels({QStringLiteral("Anggaran"), QStringLiteral("Jumlah")});
    for (const PrintBudget& b : m_lists.currentBudgets()) {
        auto* name = new QStandardItem(b.nama);
        // The budget id travels on the name column under Qt::UserRole, and chosenBudget reads it
        // back from column 0.
        name->setData(b.idAnggaran, Qt::UserRole);
        auto* amount = new QStandardItem(b.jumlah.toDisplay());
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_budgets->appendRow({name, amount});
    }
    cbAnggaran = new QComboBox(this);
    cbAnggaran->setObjectName(QStringLiteral("cbAnggaran"));
    // A tree view as the popup shows both model columns. The closed combo shows only its model
    // column, which is column 0 by default.
    auto* view = new QTreeView(cbAnggaran);
    view->setRootIsDecorated(false);
    view->setAllColumnsShowFocus(true);
    view->header()->setStretchLastSection(true);
    cbAnggaran->setView(view);
    cbAnggaran->setModel(m_budgets);
    cbAnggaran->setMinimumWidth(300);
    cbAnggaran->setCurrentIndex(m_budgets->rowCount() > 0 ? 0 : -1);

    cbJenisPeriode = new QComboBox(this);
    cbJenisPeriode->setObjectName(QStringLiteral("cbJenisPeriode"));
    for (const PrintOption& k : PrintDialogLists::periodKinds())
        cbJenisPeriode->addItem(k.text, k.value);
    cbJenisPeriode->setCurrentIndex(0);

    cbPeriode = makePeriodLookup(this, m_periods);
    cbPeriode->setObjectName(QStringLiteral("cbPeriode"));

    cbDraft = new QCheckBox(QStringLiteral("Draft"), this);
    cbDraft->setObjectName(QStringLiteral("cbDraft"));
    // Because of this, the first reloadPeriods call below already runs with draft on.
    cbDraft->setChecked(true);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Anggaran"), cbAnggaran);
    form->addRow(QStringLiteral("Jenis Periode"), cbJenisPeriode);
    form->addRow(QStringLiteral("Periode"), cbPeriode);
    form->addRow(QString(), cbDraft);
    outer->addLayout(form);

    const DialogButtons buttons = addDialogButtons(this, outer);
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
    connect(btnOK, &QPushButton::clicked, this, [this] {
        if (chosenBudget().isEmpty() || !chosenPeriod()) {
            warnEmptyPrintChoice();
            return;
        }
        accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Any change of budget, kind or Draft box reloads the periods. QCheckBox::clicked fires only
    // for user clicks, not for setChecked.
    const auto reload = [this] { dialogGuard(windowTitle(), [this] { reloadPeriods(); }); };
    connect(cbAnggaran, &QComboBox::currentIndexChanged, this, reload);
    connect(cbJenisPeriode, &QComboBox::currentIndexChanged, this, reload);
    connect(cbDraft, &QCheckBox::clicked, this, reload);
    // This call is made directly rather than through dialogGuard, so an exception here leaves the
    // constructor.
    reloadPeriods();
}

TFormDialogPrintRealisasi::~TFormDialogPrintRealisasi() = default;

void TFormDialogPrintRealisasi::keepKinds(const QStringList& kinds)
{
    {
        // The blocker stops each removal and the index reset from triggering a reload of their
        // own. A single reloadPeriods follows once the list is final.
        const QSignalBlocker block(cbJenisPeriode);
        // Walking backwards keeps the indices of items not yet visited valid while items are
        // removed.
        for (int i = cbJenisPeriode->count() - 1; i >= 0; --i)
            if (!kinds.contains(cbJenisPeriode->itemText(i)))
                cbJenisPeriode->removeItem(i);
        cbJenisPeriode->setCurrentIndex(cbJenisPeriode->count() > 0 ? 0 : -1);
    }
    reloadPeriods();
}

int TFormDialogPrintRealisasi::periodKind() const
{
    bool ok = false;
    const int kind = cbJenisPeriode->currentData().toInt(&ok);
    // Falls back to PeriodKind::HalfYear when no item is current or its data does not convert to
    // an integer.
    return ok ? kind : PeriodKind::HalfYear;
}

QString TFormDialogPrintRealisasi::chosenBudget() const
{
    const int row = cbAnggaran->currentIndex();
    // Row -1 gives an empty id, which the OK handler rejects.
    return row < 0 ? QString() : m_budgets->item(row, 0)->data(Qt::UserRole).toString();
}

void TFormDialogPrintRealisasi::reloadPeriods()
{
    // Blocked so that rebuilding the model and setting the index emit no change signals from the
    // period lookup.
    const QSignalBlocker block(cbPeriode);
    m_periods->setMonths(m_lists.realisasiPeriods(chosenBudget(), cbDraft->isChecked(), periodKind()));
    // With no periods the lookup has no selection, so chosenPeriod returns nothing and OK warns.
    cbPeriode->setCurrentIndex(m_periods->rowCount() > 0 ? 0 : -1);
}

std::optional<PrintPeriod> TFormDialogPrintRealisasi::chosenPeriod() const
{
    const int row = cbPeriode->currentIndex();
    // The upper bound check keeps the combo index from reaching past the model's list.
    if (row < 0 || row >= m_periods->months().size())
        return std::nullopt;
    return m_periods->months()[row];
}

PeriodPrintChoice TFormDialogPrintRealisasi::choice() const
{
    PeriodPrintChoice c;
    c.idAnggaran = chosenBudget();
    // Without a period, the period fields of c keep their default values.
    if (const std::optional<PrintPeriod> p = chosenPeriod()) {
        c.idPeriode = p->idPeriode;
        c.status = p->status;
        c.tanggalStart = p->firstDay;
        c.tanggalEnd = p->lastDay;
    }
    return c;
}
