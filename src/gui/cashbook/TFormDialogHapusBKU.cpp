/*
 * Builds the deletion-request dialog from twelve month checkboxes, one per period starting at
 * DeletionMonthChoice::FirstPeriod, and a free-text reason. Every click goes to m_choice.toggle,
 * and showChoice then redraws all twelve boxes from the choice. The rule for which months are
 * enabled and checked therefore lives in DeletionMonthChoice alone. OK validates the chosen months
 * and the reason through deletionRequestError and shows any error instead of accepting.
 */
#include "gui/cashbook/TFormDialogHapusBKU.h"

#include "core/IndonesianFormat.h"
#include "gui/app/Prompter.h"
#include "gui/cashbook/DialogButtons.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

TFormDialogHapusBKU::TFormDialogHapusBKU(int lastActivated, QWidget* parent) : QDialog(parent), m_choice(lastActivated)
{
    setObjectName(QStringLiteral("FormDialogHapusBKU"));
    setWindowTitle(QStringLiteral("Dialog Hapus BKU"));
    auto* outer = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Pengajuan Hapus BKU"), this);
    heading->setObjectName(QStringLiteral("lbHeading"));
    QFont font = heading->font();
    font.setPointSize(font.pointSize() + 3);
    font.setBold(true);
    heading->setFont(font);
    outer->addWidget(heading);
    auto* note = new QLabel(QStringLiteral("Harap hubungi dinas setelah mengajukan HAPUS BKU"), this);
    note->setObjectName(QStringLiteral("lbNote"));
    note->setStyleSheet(QStringLiteral("color: #b00020;"));
    outer->addWidget(note);

    auto* monthsBox = new QGroupBox(QStringLiteral("Bulan"), this);
    auto* grid = new QGridLayout(monthsBox);
    for (int i = 0; i < 12; ++i) {
        // Box i stands for period FirstPeriod + i and month i + 1; monthBox reverses this mapping.
        const int period = DeletionMonthChoice::FirstPeriod + i;
        auto* box = new QCheckBox(IndonesianFormat::longMonthName(i + 1), monthsBox);
        box->setObjectName(QStringLiteral("cbBulan%1").arg(i + 1));
        box->setProperty("tag", period);
        m_boxes[i] = box;
        // Two columns of six: January to June on the left, July to December on the right (i = 6
        // goes to row 0, column 1).
        grid->addWidget(box, i % 6, i / 6);
        connect(box, &QCheckBox::clicked, this, [this, period](bool checked) { toggle(period, checked); });
    }
    outer->addWidget(monthsBox);

    outer->addWidget(new QLabel(QStringLiteral("Alasan penghapusan"), this));
    mAlasan = new QPlainTextEdit(this);
    mAlasan->setObjectName(QStringLiteral("mAlasan"));
    outer->addWidget(mAlasan, 1);

    const DialogButtons buttons = addDialogButtons(this, outer, false);
    btnOK = buttons.ok;
    btnCancel = buttons.cancel;
    connect(btnOK, &QPushButton::clicked, this, &TFormDialogHapusBKU::okClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(440, 420);
    // Applies the enabled and checked state derived from lastActivated before the dialog is shown.
    showChoice();
}

QCheckBox* TFormDialogHapusBKU::monthBox(int idPeriode) const
{
    const int i = idPeriode - DeletionMonthChoice::FirstPeriod;
    // A period outside the twelve boxes gives null instead of indexing past the array.
    return i >= 0 && i < 12 ? m_boxes[i] : nullptr;
}

QString TFormDialogHapusBKU::reason() const
{
    return mAlasan->toPlainText();
}

void TFormDialogHapusBKU::setReason(const QString& text)
{
    mAlasan->setPlainText(text);
}

void TFormDialogHapusBKU::toggle(int idPeriode, bool checked)
{
    m_choice.toggle(idPeriode, checked);
    showChoice();
}

void TFormDialogHapusBKU::showChoice()
{
    for (int i = 0; i < 12; ++i) {
        const int period = DeletionMonthChoice::FirstPeriod + i;
        // One toggle can change other months as well, so every box is rewritten, each with its
        // signals blocked so the redraw emits nothing.
        const QSignalBlocker block(m_boxes[i]);
        m_boxes[i]->setEnabled(m_choice.isEnabled(period));
        m_boxes[i]->setChecked(m_choice.isChecked(period));
    }
}

void TFormDialogHapusBKU::okClick()
{
    // An empty string means the request is acceptable; any other text is the message to show.
    const QString error = deletionRequestError(months(), reason());
    if (!error.isEmpty()) {
        // The dialog returns without accepting, so the user can correct the months or the reason.
        prompter().dialogApp(tdError, QStringLiteral("Pengajuan Hapus BKU"), error, QStringLiteral("OK"),
                             QStringLiteral("Cancel"));
        return;
    }
    accept();
}
