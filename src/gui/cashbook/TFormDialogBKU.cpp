/*
 * Builds the print dialog around a BkuPrintChoice, which holds the selection rules, and a
 * PrintMonthModel that feeds the month combo box. Each budget checkbox and the draft box send
 * their clicks into m_choice, write back the state the choice kept with signals blocked, and then
 * call refreshMonths. refreshMonths reloads the months the choice offers and keeps the earlier
 * month selected when it is still listed. updatePrint enables Print only while chosenMonth yields
 * a month. The caller reads chosenBudgets, chosenMonth and the report kind after the dialog is
 * accepted.
 */
#include "gui/cashbook/TFormDialogBKU.h"

#include "gui/cashbook/PrintMonthModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeView>
#include <QVBoxLayout>

TFormDialogBKU::TFormDialogBKU(Database& db, int budgetYear, QWidget* parent)
    : QDialog(parent), m_choice(db, budgetYear), m_model(new PrintMonthModel(this))
{
    setObjectName(QStringLiteral("FormDialogBKU"));
    setWindowTitle(QStringLiteral("Dialog Print BKU"));
    auto* outer = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Print Buku KAS Umum dan Pembantu"), this);
    heading->setObjectName(QStringLiteral("lbHeading"));
    QFont font = heading->font();
    font.setPointSize(font.pointSize() + 3);
    font.setBold(true);
    heading->setFont(font);
    outer->addWidget(heading);

    auto* sources = new QGroupBox(QStringLiteral("Sumber Dana"), this);
    auto* grid = new QGridLayout(sources);
    int i = 0;
    for (const PrintBudgetBox& b : m_choice.boxes()) {
        auto* box = new QCheckBox(b.caption, sources);
        box->setObjectName(QStringLiteral("cbSumberDana%1").arg(b.tag));
        box->setProperty("tag", b.tag);
        box->setEnabled(b.enabled);
        // Boxes fill column by column, three rows high: the fourth box (i = 3) goes to row 0,
        // column 1.
        grid->addWidget(box, i % 3, i / 3);
        m_boxes << box;
        const int tag = b.tag;
        // The tag is captured by value so each handler addresses its own budget; box() finds the
        // checkbox again from the same tag when the state is written back.
        connect(box, &QCheckBox::clicked, this, [this, tag](bool checked) { setBoxChecked(tag, checked); });
        ++i;
    }
    outer->addWidget(sources);

    cbDraft = new QCheckBox(QStringLiteral("Draft"), this);
    cbDraft->setObjectName(QStringLiteral("cbDraft"));
    connect(cbDraft, &QCheckBox::clicked, this, [this](bool checked) { setDraft(checked); });

    cbBulan = new QComboBox(this);
    cbBulan->setObjectName(QStringLiteral("cbBulan"));
    auto* view = new QTreeView(cbBulan);
    view->setRootIsDecorated(false);
    view->setAllColumnsShowFocus(true);
    view->header()->setStretchLastSection(true);
    cbBulan->setView(view);
    cbBulan->setModel(m_model);
    cbBulan->setMinimumWidth(240);
    // Any change of month re-evaluates whether Print is allowed.
    connect(cbBulan, &QComboBox::currentIndexChanged, this, [this](int) { updatePrint(); });

    cbJenis = new QComboBox(this);
    cbJenis->setObjectName(QStringLiteral("cbJenis"));
    cbJenis->addItems(printReportKinds());

    auto* form = new QFormLayout;
    form->addRow(QString(), cbDraft);
    form->addRow(QStringLiteral("Bulan"), cbBulan);
    form->addRow(QStringLiteral("Jenis Report"), cbJenis);
    outer->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnPrint = new QPushButton(QIcon(QStringLiteral(":/icons/report-money.svg")), QStringLiteral("Print"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Batal"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnCancel);
    outer->addLayout(buttons);
    connect(btnPrint, &QPushButton::clicked, this, [this] {
        // The month is checked again here, so the dialog is never accepted without a month that
        // chosenMonth can return.
        if (chosenMonth())
            accept();
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(460);
    // Fills the month list and sets the Print button's first state before the dialog is shown.
    refreshMonths();
}

TFormDialogBKU::~TFormDialogBKU() = default;

// Linear search on the "tag" property set in the constructor; a tag with no box gives null.
QCheckBox* TFormDialogBKU::box(int tag) const
{
    for (QCheckBox* b : m_boxes)
        if (b->property("tag").toInt() == tag)
            return b;
    return nullptr;
}

std::optional<PrintMonth> TFormDialogBKU::chosenMonth() const
{
    const int row = cbBulan->currentIndex();
    // A disabled selector, no selection (-1) or a row beyond the model's list all yield no month.
    if (!cbBulan->isEnabled() || row < 0 || row >= m_model->months().size())
        return std::nullopt;
    return m_model->months()[row];
}

int TFormDialogBKU::chosenReport() const
{
    return cbJenis->currentIndex();
}

QString TFormDialogBKU::chosenReportName() const
{
    return cbJenis->currentText();
}

void TFormDialogBKU::setBoxChecked(int tag, bool checked)
{
    m_choice.setChecked(tag, checked);
    if (QCheckBox* b = box(tag)) {
        // The box shows what m_choice actually kept, which can differ from the click; the
        // write-back is blocked so it emits no signal.
        const QSignalBlocker block(b);
        b->setChecked(m_choice.isChecked(tag));
    }
    refreshMonths();
}

void TFormDialogBKU::setDraft(bool draft)
{
    m_choice.setDraft(draft);
    {
        const QSignalBlocker block(cbDraft);
        // Callable from code as well as from the box, so the box is synced to the argument without
        // emitting.
        cbDraft->setChecked(draft);
    }
    refreshMonths();
}

void TFormDialogBKU::chooseMonth(int idPeriode)
{
    // Changing the index fires currentIndexChanged, which refreshes the Print button.
    cbBulan->setCurrentIndex(m_model->rowOf(idPeriode));
}

void TFormDialogBKU::chooseReport(int index)
{
    cbJenis->setCurrentIndex(index);
}

void TFormDialogBKU::refreshMonths()
{
    // The month chosen before stays chosen while it is still offered.
    const std::optional<PrintMonth> before = chosenMonth();
    {
        // Signals stay blocked while the list is replaced, so updatePrint runs once at the end
        // instead of on intermediate indexes.
        const QSignalBlocker block(cbBulan);
        // When the choice disables the selector the list is emptied, so no stale month stays
        // selectable.
        m_model->setMonths(m_choice.monthSelectorEnabled() ? m_choice.months() : QList<PrintMonth>());
        // before was read from the old list; its period id is looked up again in the new one.
        cbBulan->setCurrentIndex(before ? m_model->rowOf(before->idPeriode) : -1);
    }
    cbBulan->setEnabled(m_choice.monthSelectorEnabled());
    updatePrint();
}

void TFormDialogBKU::updatePrint()
{
    btnPrint->setEnabled(chosenMonth().has_value());
}
