/*
 * Shows a rejection reason read-only in a modal dialog that the caller runs. "Koreksi Kertas
 * Kerja" accepts it and "Cancel" rejects it, so the caller learns the choice from the dialog's
 * result.
 */
#include "gui/budget/TFormDetailError.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

TFormDetailError::TFormDetailError(const QString& reason, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormDetailError"));
    setWindowTitle(QStringLiteral("Informasi Alasan Kertas Kerja Ditolak"));
    setModal(true);
    resize(560, 360);
    auto* layout = new QVBoxLayout(this);
    m_memo = new QTextEdit(this);
    m_memo->setObjectName(QStringLiteral("Memo1"));
    m_memo->setReadOnly(true);
    m_memo->setPlainText(reason);
    layout->addWidget(m_memo);
    auto* buttons = new QDialogButtonBox(this);
    // AcceptRole sends this button's click through the box's accepted signal to accept(), so only
    // this button ends the dialog as Accepted.
    m_koreksi = buttons->addButton(QStringLiteral("Koreksi Kertas Kerja"), QDialogButtonBox::AcceptRole);
    m_koreksi->setObjectName(QStringLiteral("btnKoreksi"));
    m_koreksi->setToolTip(QStringLiteral("Klik tombol koreksi untuk mengaktifkan pengesahan"));
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    // As the default button, Cancel is the one Enter presses, so Enter alone never starts a
    // correction.
    cancel->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}
