/*
 * Edits one spending item of a budget year by month: twelve month panels with four factor edits
 * each, one unit price, four factor units and read-only sums. ItemDialogHead holds the codes,
 * description, number, unit and limits, and buildItemDialogFoot supplies the realisation,
 * remainder and total labels and the buttons. Ui keeps the caller's values, and collect() lays the
 * controls' contents over them; every edit runs refreshTotals, which rebuilds all labels from
 * itemTotals(collect()). setValues fills the controls and then applies the plan's locks. accept
 * runs checkItem and then itemChangeRefusal, and stores the collected values only when both pass.
 */
#include "gui/budget/TFormInputBelanja2021.h"

#include "budget/ItemEntryLocks.h"
#include "core/IndonesianFormat.h"
#include "gui/app/Prompter.h"
#include "gui/budget/ItemDialogParts.h"
#include "gui/budget/PickListWindow.h"
#include "gui/budget/WorkPaperDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace {

using namespace ItemDialogParts;

// Fixed width of the price edit while the limit frame is hidden.
constexpr int PriceWidth = 140;
// Narrower width used while ItemDialogHead reports its limits as shown, so the limit frame fits on
// the same row.
constexpr int PriceWidthWithLimits = 88;

} // namespace

// Private state of the dialog: the values it works on and pointers to its controls, all parented
// to the dialog.
struct TFormInputBelanja2021::Ui
{
    Database* db = nullptr;
    unsigned bentukPendidikan = 0;
    // What the caller set and the choices made since; the controls hold the rest (see collect()).
    ItemEntryValues values;
    // Set only in setValues and never changed after. applyLocks and accept read it, so locks and
    // refusals compare against the item as loaded even after the remainder choice changes values.
    ItemEntryValues stored; // as the caller gave them: the plan's locks are those of this item
    // True while fillControls writes the controls. The textChanged and toggled signals this raises
    // reach refreshTotals, which must not read half-filled controls.
    bool filling = false;
    // Copied from locks.allPeriods in applyLocks. While set, collect() reports panelEnabled false
    // for every month.
    bool useSisaLock = false; // a released remainder: the months stay as they are

    ItemDialogHead* head = nullptr; // codes, description, number, unit and limits
    // Factor unit combos; index k is factor k + 1.
    std::array<QComboBox*, 4> edS{};
    NumericEdit* enSatuan = nullptr;
    // Read-only sums of each factor over the checked months, written by refreshTotals.
    std::array<QLineEdit*, 4> enV{};
    QLineEdit* edVolume = nullptr;

    // One month's panel. inner holds the four factor edits and is enabled only while check is
    // checked.
    struct Month
    {
        QFrame* panel = nullptr;
        QCheckBox* check = nullptr;
        QWidget* inner = nullptr;
        std::array<QLineEdit*, 4> v{};
        QLabel* total = nullptr;
    };
    // Index m is month m + 1.
    std::array<Month, 12> months;

    QLabel* lTotal = nullptr;
    QLabel* lDigunakan = nullptr;
    QLabel* lBelumDigunakan = nullptr;
    QLabel* lGuruHonorer = nullptr;
    QCheckBox* ckSisa = nullptr;
    QLabel* lSisa = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};

// setValues is expected afterwards. Here the controls are filled from default values so the labels
// start consistent.
TFormInputBelanja2021::TFormInputBelanja2021(Database& db, unsigned bentukPendidikan, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui>())
{
    m_ui->db = &db;
    m_ui->bentukPendidikan = bentukPendidikan;
    setObjectName(QStringLiteral("FormInputBelanja2021"));
    setWindowTitle(QStringLiteral("Input / Edit Rincian Kertas Kerja"));
    buildUi();
    fillControls();
    refreshTotals();
}

TFormInputBelanja2021::~TFormInputBelanja2021() = default;

void TFormInputBelanja2021::buildUi()
{
    Ui& ui = *m_ui;
    auto* root = new QVBoxLayout(this);
    root->setSpacing(8);
    // wide enough for most activity texts, small enough for a 1366 x 768 screen
    setMinimumWidth(1040);

    // codes, description, number, unit and price
    ItemDialogHead::Rules rules;
    // The item kind for the head comes from the reference code and the funding source through
    // getTypeRekGTK.
    rules.kind = [](const ItemHeadValues& v) { return getTypeRekGTK(v.ref_kode, v.idRefSumberDana); };
    rules.mode = descriptionMode;
    ui.head = new ItemDialogHead(*ui.db, ui.bentukPendidikan, rules, this);
    // The head's own grid is reused, and the number, unit and price row is added to it as row 3,
    // spanning columns 1 to 7.
    QGridLayout* head = ui.head->layout();
    ui.enSatuan = new NumericEdit(QStringLiteral("enSatuan"), this);
    ui.enSatuan->setFixedWidth(PriceWidth);

    auto* numberRow = new QHBoxLayout;
    numberRow->setSpacing(8);
    numberRow->addWidget(ui.head->urutanEdit());
    numberRow->addSpacing(16);
    numberRow->addWidget(new QLabel(QStringLiteral("Satuan"), this));
    numberRow->addWidget(ui.head->unitCombo());
    numberRow->addSpacing(16);
    numberRow->addWidget(new QLabel(QStringLiteral("Harga Satuan"), this));
    numberRow->addWidget(ui.enSatuan);
    numberRow->addWidget(ui.head->limitFrame());
    numberRow->addStretch(1);
    head->addWidget(new QLabel(QStringLiteral("No. Urut"), this), 3, 0);
    head->addLayout(numberRow, 3, 1, 1, 7);
    root->addLayout(head);

    // factor units and the sums of the factors over the checked months
    auto* volumeBox = new QGroupBox(QStringLiteral("Volume"), this);
    auto* volume = new QGridLayout(volumeBox);
    volume->setHorizontalSpacing(8);
    volume->setVerticalSpacing(4);
    volume->addWidget(new QLabel(QStringLiteral("Satuan"), volumeBox), 1, 0);
    volume->addWidget(new QLabel(QStringLiteral("Jumlah"), volumeBox), 2, 0);
    // Column 0 holds the row captions, factor k goes in column 1 + k, and the total volume goes in
    // column 5.
    for (int k = 0; k < 4; ++k) {
        auto* title = new QLabel(numberedName("V%1", k + 1), volumeBox);
        title->setAlignment(Qt::AlignCenter);
        volume->addWidget(title, 0, 1 + k);
        ui.edS[k] = unitBox(numberedName("edS%1", k + 1), volumeBox);
        volume->addWidget(ui.edS[k], 1, 1 + k);
        ui.enV[k] = readOnlyNumber(numberedName("enV%1", k + 1), volumeBox);
        volume->addWidget(ui.enV[k], 2, 1 + k);
        volume->setColumnStretch(1 + k, 1);
    }
    auto* volumeTitle = new QLabel(QStringLiteral("Volume Total"), volumeBox);
    volumeTitle->setAlignment(Qt::AlignCenter);
    volume->addWidget(volumeTitle, 0, 5);
    ui.edVolume = readOnlyNumber(QStringLiteral("edVolume"), volumeBox);
    volume->addWidget(ui.edVolume, 2, 5);
    volume->setColumnStretch(5, 1);
    root->addWidget(volumeBox);

    // the twelve months, four to a row
    auto* monthGrid = new QGridLayout;
    monthGrid->setSpacing(6);
    for (int m = 0; m < 12; ++m) {
        const int month = m + 1;
        Ui::Month& p = ui.months[m];
        p.panel = new QFrame(this);
        p.panel->setObjectName(numberedName("pB%1", month));
        // The tag is 1000 plus the month, e.g. May gives 1005. The check box gets the same tag.
        p.panel->setProperty("Tag", 1000 + month);
        p.panel->setFrameShape(QFrame::StyledPanel);
        p.panel->setAutoFillBackground(true);
        p.check = new QCheckBox(IndonesianFormat::longMonthName(month), p.panel);
        p.check->setObjectName(numberedName("cB%1", month));
        p.check->setProperty("Tag", 1000 + month);
        QFont bold = p.check->font();
        bold.setBold(true);
        p.check->setFont(bold);
        p.total = new QLabel(QStringLiteral("Rp. 0"), p.panel);
        p.total->setObjectName(numberedName("lTotalB%1", month));
        p.total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        p.inner = new QWidget(p.panel);
        p.inner->setObjectName(numberedName("piB%1", month));
        // Starts disabled; fillControls and monthToggled enable it when the month is checked.
        p.inner->setEnabled(false);
        auto* factors = new QHBoxLayout(p.inner);
        factors->setContentsMargins(0, 0, 0, 0);
        factors->setSpacing(4);
        for (int k = 0; k < 4; ++k) {
            // Name and tag encode factor and month: factor 3 of March is named enV3B3 with tag
            // 2100 + 200 + 3 = 2303.
            QLineEdit* e = ItemDialogParts::factorEdit(QStringLiteral("enV%1B%2").arg(k + 1).arg(month),
                                                       2100 + 100 * k + month, numberedName("V%1", k + 1), p.inner);
            e->setMinimumWidth(48);
            factors->addWidget(e);
            p.v[k] = e;
            // Any factor change refreshes all totals, since month sums, factor sums and the grand
            // total all depend on it.
            connect(e, &QLineEdit::textChanged, this, [this] { refreshTotals(); });
        }
        auto* top = new QHBoxLayout;
        top->addWidget(p.check);
        top->addStretch(1);
        top->addWidget(p.total);
        auto* panel = new QVBoxLayout(p.panel);
        panel->setContentsMargins(8, 4, 8, 6);
        panel->setSpacing(3);
        panel->addLayout(top);
        panel->addWidget(p.inner);
        // Four panels to a row: month 6 (m = 5) sits at row 1, column 1.
        monthGrid->addWidget(p.panel, m / 4, m % 4);
        // The lambda captures the 1-based month number that monthToggled expects.
        connect(p.check, &QCheckBox::toggled, this, [this, month](bool checked) { monthToggled(month, checked); });
    }
    for (int c = 0; c < 4; ++c)
        monthGrid->setColumnStretch(c, 1);
    root->addLayout(monthGrid);

    // realisation, remainder, total and the buttons
    const ItemDialogFoot foot = buildItemDialogFoot(this, root);
    ui.lGuruHonorer = foot.lGuruHonorer;
    ui.ckSisa = foot.ckSisa;
    ui.lSisa = foot.lSisa;
    ui.lDigunakan = foot.lDigunakan;
    ui.lBelumDigunakan = foot.lBelumDigunakan;
    ui.lTotal = foot.lTotal;
    ui.ok = foot.ok;
    ui.cancel = foot.cancel;

    connect(ui.head, &ItemDialogHead::changed, this, &TFormInputBelanja2021::refreshTotals);
    connect(ui.head, &ItemDialogHead::goodsChosen, this, &TFormInputBelanja2021::goodsChosen);
    connect(ui.head, &ItemDialogHead::limitsShown, this, [this](bool shown) {
        // the limits take the room of the wider price edit
        m_ui->enSatuan->setFixedWidth(shown ? PriceWidthWithLimits : PriceWidth);
    });
    // setValue inside this handler fires textChanged again. The nested call finds the value at the
    // limit, so it only runs refreshTotals once more.
    connect(ui.enSatuan->edit(), &QLineEdit::textChanged, this, [this] {
        // the price edit takes digits only; above its limit it stays at the limit
        if (m_ui->enSatuan->value() > UnitPriceLimit)
            m_ui->enSatuan->setValue(UnitPriceLimit);
        refreshTotals();
    });
    // clicked rather than toggled, so the setChecked calls in applyLocks and gunakanSisaClicked do
    // not re-enter the handler.
    connect(ui.ckSisa, &QCheckBox::clicked, this, &TFormInputBelanja2021::gunakanSisaClicked);
    connect(ui.ok, &QPushButton::clicked, this, &TFormInputBelanja2021::accept);
    connect(ui.cancel, &QPushButton::clicked, this, &TFormInputBelanja2021::reject);
}

// Order matters: the controls must hold the values before applyLocks reads collect(), and
// refreshTotals comes last so the labels reflect the locked state.
void TFormInputBelanja2021::setValues(const ItemEntryValues& values)
{
    m_ui->values = values;
    m_ui->stored = values;
    fillControls();
    m_ui->head->applyDescriptionMode(true);
    // a new item under the selected item's codes takes the next number of those codes
    if (values.inputWithRef && !values.isEdit)
        m_ui->head->refillUrutan();
    applyLocks();
    refreshTotals();
    if (values.inputWithRef)
        m_ui->head->descriptionEdit()->setFocus();
}

// After a successful accept, m_ui->values already equals what collect() returns.
ItemEntryValues TFormInputBelanja2021::values() const
{
    return collect();
}

void TFormInputBelanja2021::setPickRunner(PickRunner runner)
{
    m_ui->head->setPickRunner(std::move(runner));
}

// Writes every control from ui.values under the filling flag; it does not touch locks or
// visibility of the remainder controls.
void TFormInputBelanja2021::fillControls()
{
    Ui& ui = *m_ui;
    const ItemEntryValues& v = ui.values;
    ui.filling = true;
    ui.head->setValues(itemHeadOf(v));
    for (int k = 0; k < 4; ++k)
        ui.edS[k]->setEditText(v.s[k]);
    ui.enSatuan->setValue(v.unitPrice);
    for (int m = 0; m < 12; ++m) {
        const ItemMonth& month = v.months[m];
        Ui::Month& p = ui.months[m];
        p.check->setChecked(month.checked);
        for (int k = 0; k < 4; ++k)
            p.v[k]->setText(factorText(month.v[k]));
        // Set explicitly because setChecked emits toggled only when the state changes, so an
        // unchanged check would leave inner in its old state.
        p.inner->setEnabled(month.checked);
        setPanelColour(p.panel, month.highlighted);
    }
    ui.lGuruHonorer->setVisible(v.isPTKDelete);
    ui.filling = false;
}

ItemEntryValues TFormInputBelanja2021::collect() const
{
    const Ui& ui = *m_ui;
    // Starts from the stored values so fields without a control, such as isEdit, idRevisi and the
    // remainder fields, carry over unchanged.
    ItemEntryValues v = ui.values;
    setItemHead(v, ui.head->values());
    for (int k = 0; k < 4; ++k)
        v.s[k] = ui.edS[k]->currentText().trimmed();
    v.unitPrice = ui.enSatuan->value();
    for (int m = 0; m < 12; ++m) {
        ItemMonth& month = v.months[m];
        const Ui::Month& p = ui.months[m];
        month.checked = p.check->isChecked();
        for (int k = 0; k < 4; ++k)
            month.v[k] = factorOf(p.v[k]);
        // A month's panel stays enabled only if the caller enabled it and no all-periods lock is
        // active.
        month.panelEnabled = ui.values.months[m].panelEnabled && !ui.useSisaLock;
    }
    return v;
}

void TFormInputBelanja2021::refreshTotals()
{
    Ui& ui = *m_ui;
    // Skipped during fillControls; its callers run it once the filling is done.
    if (ui.filling)
        return;
    const ItemEntryValues v = collect();
    const ItemTotals t = itemTotals(v);
    for (int k = 0; k < 4; ++k)
        ui.enV[k]->setText(IndonesianFormat::formatThousands(t.headerV[k]));
    ui.edVolume->setText(IndonesianFormat::formatThousands(t.tempVol));
    for (int m = 0; m < 12; ++m)
        ui.months[m].total->setText(t.monthLabels[m]);
    ui.lTotal->setText(t.totalLabel);
    ui.lDigunakan->setText(t.digunakanLabel);
    ui.lBelumDigunakan->setText(t.belumDigunakanLabel);
}

// month is 1 to 12, as captured in buildUi.
void TFormInputBelanja2021::monthToggled(int month, bool checked)
{
    m_ui->months[month - 1].inner->setEnabled(checked);
    refreshTotals();
}

void TFormInputBelanja2021::applyLocks()
{
    Ui& ui = *m_ui;
    const ItemEntryValues& v = ui.values;
    const ItemTotals t = itemTotals(collect());
    // Whether the remainder option is offered depends on the caller's values and on the totals of
    // what the controls hold now.
    const bool offered = gunakanSisaOffered(v, t);
    // the plan's locks on the item as loaded; the item's write refuses the same
    const ItemLocks locks = itemLocks(itemLockView(ui.stored));
    ui.useSisaLock = locks.allPeriods;
    // The head applies its locks only for an edit of a revision item; the code, description and
    // unit flags come from the plan's locks.
    ui.head->setLocks(ui.stored.isEdit && ui.stored.isRevisi, locks.codes, locks.description, locks.unit);
    // Read-only when the plan locks the price or the caller disabled price entry. The tooltip
    // names only the lock.
    ui.enSatuan->setReadOnly(locks.price || !v.priceEnabled);
    ui.enSatuan->setToolTip(locks.price ? ItemLockTexts::PriceLocked : QString());

    // Realisation labels appear only when editing an item under a revision number above zero.
    const bool editing = v.isEdit && v.idRevisi > 0;
    ui.lDigunakan->setVisible(editing);
    ui.lBelumDigunakan->setVisible(editing);
    ui.ckSisa->setVisible(offered);
    ui.lSisa->setVisible(offered);
    ui.ckSisa->setChecked(v.isUseSisa);
    // Once the remainder is in use, the box and its label stay disabled, so the choice cannot be
    // undone here.
    ui.ckSisa->setEnabled(!v.isUseSisa);
    ui.lSisa->setEnabled(!v.isUseSisa);
    for (int m = 0; m < 12; ++m) {
        Ui::Month& p = ui.months[m];
        // A locked month disables the whole panel. uncheckLocked disables only the check box,
        // leaving the factors editable.
        p.panel->setEnabled(!locks.periodLocked[m]);
        p.check->setEnabled(!locks.uncheckLocked[m]);
        p.panel->setToolTip(locks.periodTips[m]);
        p.check->setToolTip(locks.periodTips[m]);
    }
}

// A picked good sets all four factor units to its unit and sets the unit price. The price clamp in
// buildUi still applies to that price.
void TFormInputBelanja2021::goodsChosen(const QString& unit, const Money& price)
{
    for (QComboBox* box : m_ui->edS)
        box->setEditText(unit);
    m_ui->enSatuan->setValue(price);
}

// Checking asks for confirmation first, and "Tidak" unchecks the box without changing values.
// Unchecking goes straight to setGunakanSisa.
void TFormInputBelanja2021::gunakanSisaClicked(bool checked)
{
    Ui& ui = *m_ui;
    if (checked && !prompter().dialogApp(tdWarning, GunakanSisaQuestion::Caption, GunakanSisaQuestion::Title,
                                         QStringLiteral("Ya"), QStringLiteral("Tidak"), 2, GunakanSisaQuestion::Text)) {
        ui.ckSisa->setChecked(false);
        return;
    }
    ItemEntryValues v = collect();
    setGunakanSisa(v, checked);
    // Only the two remainder fields are copied back; everything else collected stays in the
    // controls and is read again by collect().
    ui.values.isUseSisa = v.isUseSisa;
    ui.values.tempHargaGunakanSisa = v.tempHargaGunakanSisa;
    refreshTotals();
}

// volumeOverTotalAccepted starts false. When the first failure is a question and the user answers
// "Ya", the checks run again with it set, so the same question is not asked again; "Tidak" keeps
// the dialog open.
void TFormInputBelanja2021::accept()
{
    bool volumeOverTotalAccepted = false;
    for (;;) {
        const QList<ItemCheckFailure> failures = checkItem(collect(), volumeOverTotalAccepted);
        if (failures.isEmpty())
            break;
        const ItemCheckFailure& first = failures.first();
        if (first.question) {
            if (!prompter().dialogApp(tdWarning, first.caption, first.title, QStringLiteral("Ya"),
                                      QStringLiteral("Tidak"), 2, first.text))
                return;
            volumeOverTotalAccepted = true;
            continue;
        }
        // Otherwise every failure is shown in order, each followed by its focus move, so the last
        // one shown decides where the focus ends. The dialog stays open.
        for (const ItemCheckFailure& f : failures) {
            prompter().dialogApp(f.kind == ItemCheckFailure::Kind::Error ? tdError : tdWarning, f.caption, f.title,
                                 QStringLiteral("OK"), QString(), 1, f.text);
            followFailure(f);
        }
        return;
    }
    // what the item's write would refuse is refused here with the same text
    if (const std::optional<Refusal> refusal = itemChangeRefusal(itemLockView(m_ui->stored), itemLockView(collect()))) {
        // A refusal without a title shows its text as the title and no body text.
        prompter().dialogApp(tdWarning, refusal->caption, refusal->title.isEmpty() ? refusal->text : refusal->title,
                             QStringLiteral("OK"), QString(), 1, refusal->title.isEmpty() ? QString() : refusal->text);
        return;
    }
    // Stored before closing so values() and the caller see exactly what passed the checks.
    m_ui->values = collect();
    QDialog::accept();
}

// Focuses the control the failure names and then lets the head handle it as well. A month outside
// 1 to 12 moves no focus.
void TFormInputBelanja2021::followFailure(const ItemCheckFailure& failure)
{
    using Focus = ItemCheckFailure::Focus;
    Ui& ui = *m_ui;
    switch (failure.focus) {
    case Focus::None:
        break;
    case Focus::Description:
        ui.head->descriptionEdit()->setFocus();
        break;
    case Focus::UnitPrice:
        ui.enSatuan->edit()->setFocus();
        break;
    case Focus::HeaderV1:
        ui.enV[0]->setFocus();
        break;
    case Focus::Unit:
        ui.head->unitCombo()->setFocus();
        break;
    case Focus::MonthV1:
        if (failure.month >= 1 && failure.month <= 12)
            ui.months[failure.month - 1].v[0]->setFocus();
        break;
    }
    ui.head->followFailure(failure);
}

void TFormInputBelanja2021::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on a button still reaches QDialog, so buttons react to it; anywhere else the focus
    // moves on and the dialog stays open.
    if (enter && !qobject_cast<QPushButton*>(focusWidget())) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFormInputBelanja2021::eventFilter(QObject* watched, QEvent* event)
{
    // the label of the remainder box toggles it, as a click on the box would
    if (watched == m_ui->lSisa && event->type() == QEvent::MouseButtonRelease) {
        // The release is consumed even when the box is hidden or disabled, so the label never
        // passes it on.
        if (m_ui->ckSisa->isEnabled() && m_ui->ckSisa->isVisible())
            m_ui->ckSisa->click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

QWidget* TFormInputBelanja2021::monthPanel(int month) const
{
    // Accessors take 1-based numbers; at() throws std::out_of_range for month 0 or 13 and factor 0
    // or 5.
    return m_ui->months.at(month - 1).panel;
}

QCheckBox* TFormInputBelanja2021::monthCheck(int month) const
{
    return m_ui->months.at(month - 1).check;
}

QLineEdit* TFormInputBelanja2021::factorEdit(int month, int factor) const
{
    return m_ui->months.at(month - 1).v.at(factor - 1);
}

QLabel* TFormInputBelanja2021::monthTotalLabel(int month) const
{
    return m_ui->months.at(month - 1).total;
}

QComboBox* TFormInputBelanja2021::unitCombo() const
{
    return m_ui->head->unitCombo();
}

QComboBox* TFormInputBelanja2021::factorUnitCombo(int factor) const
{
    return m_ui->edS.at(factor - 1);
}

NumericEdit* TFormInputBelanja2021::priceEdit() const
{
    return m_ui->enSatuan;
}

QLineEdit* TFormInputBelanja2021::descriptionEdit() const
{
    return m_ui->head->descriptionEdit();
}
