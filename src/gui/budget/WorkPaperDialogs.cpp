/*
 * Builds the small modal dialogs of the work-paper window and a modeless progress dialog, each
 * exposing its widgets as public members for the caller to fill and read. Amounts go through
 * NumericEdit, whose text shows dot-grouped whole rupiah and reads back as Money. Every modal
 * dialog ends with the same OK/Cancel row, wired to accept and reject.
 */
#include "gui/budget/WorkPaperDialogs.h"

#include "gui/app/Prompter.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Groups the digits in threes with dots, counting from the right: 1234567 has 7 digits, so dots go
// in at 4 and then 1, giving "1.234.567". Three digits or fewer get no dot, and a negative number
// is shown in parentheses, as "(1.234.567)".
QString grouped(qint64 whole)
{
    QString digits = QString::number(whole < 0 ? -whole : whole);
    for (int i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char('.'));
    return whole < 0 ? QStringLiteral("(%1)").arg(digits) : digits;
}

// The buttons are owned by the dialog, get fixed texts, and close it through accept or reject.
QDialogButtonBox* okCancel(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

NumericEdit::NumericEdit(const QString& objectName, QWidget* parent) : QWidget(parent), m_edit(new QLineEdit(this))
{
    setObjectName(objectName);
    m_edit->setObjectName(objectName + QStringLiteral("Edit"));
    m_edit->setAlignment(Qt::AlignRight);
    // Only digits and dots, up to 22 characters, can be typed, so a minus sign or parentheses
    // never come from the keyboard.
    m_edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]{0,22}")), m_edit));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_edit);
    // The grouping is written again after every edit, so that what shows is what counts.
    QObject::connect(m_edit, &QLineEdit::editingFinished, this, [this] { setValue(value()); });
}

Money NumericEdit::value() const
{
    // The dots are dropped before parsing, so "1.234.567" reads as 1234567 rupiah; an empty text
    // reads as a default Money.
    QString digits = m_edit->text();
    digits.remove(QLatin1Char('.'));
    return digits.isEmpty() ? Money() : Money::fromRupiah(digits.toLongLong());
}

void NumericEdit::setValue(const Money& value)
{
    // The value is rounded half up to whole rupiah before grouping, so no fraction is ever shown.
    m_edit->setText(grouped(value.rounded(Money::Rounding::HalfUpRupiah).wholeRupiah()));
}

void NumericEdit::setReadOnly(bool readOnly)
{
    // Read-only also disables the line edit, so it can neither be edited nor take focus.
    m_edit->setReadOnly(readOnly);
    m_edit->setEnabled(!readOnly);
}

TFormDialogHarga::TFormDialogHarga(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormDialogHarga"));
    setWindowTitle(QStringLiteral("Input Harga"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    RzNumericEdit1 = new NumericEdit(QStringLiteral("RzNumericEdit1"), this);
    ckCopy = new QCheckBox(QStringLiteral("Copy dari Anggaran Tahun Sebelumnya ?"), this);
    ckCopy->setObjectName(QStringLiteral("ckCopy"));
    // Copying from the previous year's budget starts ticked.
    ckCopy->setChecked(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(RzNumericEdit1);
    layout->addWidget(ckCopy);
    layout->addWidget(okCancel(this));
    setMinimumWidth(360);
}

TFormDialogHargaSiLPA::TFormDialogHargaSiLPA(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormDialogHargaSiLPA"));
    setWindowTitle(QStringLiteral("Input Harga"));
    Label2 = new QLabel(QStringLiteral("Sisa Anggaran Tahun Sebelumnya (SiLPA)"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    RzNumericEdit2 = new NumericEdit(QStringLiteral("RzNumericEdit2"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label2);
    layout->addWidget(RzNumericEdit2);
    layout->addWidget(okCancel(this));
    setMinimumWidth(360);
}

TFormPerubahanSiswa::TFormPerubahanSiswa(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormPerubahanSiswa"));
    setWindowTitle(QStringLiteral("Perubahan Siswa"));
    Label1 = new QLabel(QStringLiteral("Perubahan Jumlah Siswa"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    RzNumericEdit1 = new NumericEdit(QStringLiteral("RzNumericEdit1"), this);
    // As built, the student count is only shown and the amount edit stays hidden.
    RzNumericEdit1->setReadOnly(true);
    RzNumericEdit2 = new NumericEdit(QStringLiteral("RzNumericEdit2"), this);
    RzNumericEdit2->hide();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(RzNumericEdit1);
    layout->addWidget(RzNumericEdit2);
    layout->addWidget(okCancel(this));
    setMinimumWidth(360);
}

TFormDialogAfkin::TFormDialogAfkin(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormDialogAfkin"));
    setWindowTitle(QStringLiteral("Sumber Dana SiLPA Afirmasi atau Kinerja"));
    // Both radio buttons have the group box as parent, so Qt makes them exclude each other;
    // neither starts checked.
    auto* group = new QGroupBox(QStringLiteral("Sumber Dana SiLPA "), this);
    Afirmasi = new QRadioButton(QStringLiteral("SiLPA Afirmasi"), group);
    Kinerja = new QRadioButton(QStringLiteral("SiLPA Kinerja"), group);
    Afirmasi->setObjectName(QStringLiteral("rdAfirmasi"));
    Kinerja->setObjectName(QStringLiteral("rdKinerja"));
    auto* inner = new QVBoxLayout(group);
    inner->addWidget(Afirmasi);
    inner->addWidget(Kinerja);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(okCancel(this));
    setMinimumWidth(360);
}

int TFormDialogAfkin::chosenSource() const
{
    // Maps the checked button to its source number, or to 0 while none is checked.
    return Afirmasi->isChecked() ? 34 : Kinerja->isChecked() ? 35 : 0;
}

void TFormDialogAfkin::accept()
{
    // OK with no choice shows an error and returns without closing; Cancel still closes, since
    // reject is not overridden.
    if (chosenSource() == 0) {
        prompter().messageBox(MessageKind::Error, QStringLiteral("Error Pilihan"),
                              QStringLiteral("Belum ada yang dipilih"));
        return;
    }
    QDialog::accept();
}

TFormDialogHapus::TFormDialogHapus(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormDialogHapus"));
    setWindowTitle(QStringLiteral("Hapus Anggaran"));
    rdAll = new QRadioButton(QStringLiteral("Hapus Seluruh Anggaran"), this);
    rdAll->setObjectName(QStringLiteral("rdAll"));
    rdPart = new QRadioButton(QStringLiteral("Hapus Perubahan"), this);
    rdPart->setObjectName(QStringLiteral("rdPart"));
    // The two radio buttons share the dialog as parent, so they exclude each other; deleting only
    // the revision is preselected.
    rdPart->setChecked(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(rdAll);
    layout->addWidget(rdPart);
    layout->addWidget(okCancel(this));
    setMinimumWidth(320);
}

TFormProgress::TFormProgress(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormProgress"));
    setWindowTitle(QStringLiteral("Proses"));
    RzProgressBar1 = new QProgressBar(this);
    RzProgressBar1->setObjectName(QStringLiteral("RzProgressBar1"));
    // The bar counts in percent, from 0 to 100.
    RzProgressBar1->setRange(0, 100);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(RzProgressBar1);
    setMinimumWidth(360);
    // Being modeless, the dialog leaves the rest of the application usable while it is shown.
    setModal(false);
}
