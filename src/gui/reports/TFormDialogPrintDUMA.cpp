/*
 * Builds a dialog with one labelled budget combo for each fund-source row that
 * PrintDialogLists::dumaRows returns, and reads the selected budget ids back through choice(). The
 * widgets are made in row order, so the labels and combos lists and the four named combo pointers
 * all follow that order. choice() reads the four named combos in turn.
 */
#include "gui/reports/TFormDialogPrintDUMA.h"

#include "gui/cashbook/DialogButtons.h"
#include "gui/reports/PrintDialogWidgets.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Reads the item data that fillBudgets stored rather than the shown text. A combo with no current
// item yields an invalid variant and so an empty string.
QString chosen(const QComboBox* combo)
{
    return combo->currentData().toString();
}

} // namespace

TFormDialogPrintDUMA::TFormDialogPrintDUMA(Database& db, bool withUnapproved, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormDialogPrintDUMA"));
    setWindowTitle(QStringLiteral("Dialog Print"));
    auto* outer = new QVBoxLayout(this);
    lbPilihan = new QLabel(QStringLiteral("Pilihan Sumber Dana"), this);
    lbPilihan->setObjectName(QStringLiteral("lbPilihan"));
    QFont font = lbPilihan->font();
    font.setBold(true);
    lbPilihan->setFont(font);
    outer->addWidget(lbPilihan);

    m_form = new QFormLayout;
    outer->addLayout(m_form);
    const QList<DumaSourceRow> rows = PrintDialogLists(db).dumaRows(withUnapproved);
    const char* const names[] = {"BOSReguler", "BOSDaerah", "Lainnya", "SiLPABOSReguler"};
    // names is indexed by row position, so row i's label and combo take the i-th name, for example
    // lbBOSDaerah and cbBOSDaerah for row 1.
    for (int i = 0; i < rows.size(); ++i) {
        auto* label = new QLabel(rows[i].caption, this);
        label->setObjectName(QStringLiteral("lb") + QLatin1String(names[i]));
        auto* combo = new QComboBox(this);
        combo->setObjectName(QStringLiteral("cb") + QLatin1String(names[i]));
        combo->setMinimumWidth(260);
        fillBudgets(combo, rows[i].budgets);
        // Selecting the first budget means an untouched dialog still yields a choice. An empty
        // combo stays at index -1.
        if (combo->count() > 0)
            combo->setCurrentIndex(0);
        m_form->addRow(label, combo);
        // An empty row goes; the rows below move up.
        m_form->setRowVisible(i, combo->count() > 0);
        labels << label;
        combos << combo;
    }
    cbBOSReguler = combos.value(0);
    cbBOSDaerah = combos.value(1);
    cbLainnya = combos.value(2);
    cbSiLPABOSReguler = combos.value(3);

    const DialogButtons buttons = addDialogButtons(this, outer);
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog shrinks to the rows it keeps.
    adjustSize();
}

DumaPrintChoice TFormDialogPrintDUMA::choice() const
{
    return {chosen(cbBOSReguler), chosen(cbBOSDaerah), chosen(cbLainnya), chosen(cbSiLPABOSReguler)};
}
