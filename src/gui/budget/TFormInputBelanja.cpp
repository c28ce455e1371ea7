/*
 * Edits one spending item of a quarterly budget. It shows the shared head (codes, description,
 * number, unit, limits), four quarter panels with a price and four unit/factor pairs each, the
 * read-only factor sums and volume, and the shared foot with totals and the remainder option.
 * setValues keeps the caller's values twice: once as working values and once as the loaded state
 * whose locks are applied. Controls are filled with refreshes held back; after that, every edit
 * recomputes the totals from collect(). OK runs the item checks, which may ask questions, then the
 * lock refusal; only then does values() hold the accepted item.
 */
#include "gui/budget/TFormInputBelanja.h"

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
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace {

using namespace ItemDialogParts;

// Fills the two placeholders in order, so ("enV%1Tr%2", 2, 3) gives "enV2Tr3".
QString factorName(const char* base, int factor, int quarter)
{
    return QString::fromLatin1(base).arg(factor).arg(quarter);
}

} // namespace

// The dialog's state and control pointers, owned through m_ui; the widgets themselves are children
// of the dialog.
struct TFormInputBelanja::Ui
{
    Database* db = nullptr;
    unsigned bentukPendidikan = 0;
    // What the caller set and the choices made since; the controls hold the rest (see collect()).
    QuarterItemValues values;
    QuarterItemValues stored; // as the caller gave them: the plan's locks are those of this item
    // Set while fillControls writes the controls, so the textChanged and toggled handlers that
    // reach refreshTotals do nothing until every control holds the new item.
    bool filling = false;
    bool useSisaLock = false; // a released remainder: the quarters stay as they are

    ItemDialogHead* head = nullptr; // codes, description, number, unit and limits
    std::array<QLineEdit*, 4> enV{};
    QLineEdit* edVolume = nullptr;

    // One quarter's panel. The check enables inner, which holds the price, the four factor unit
    // combos s and the four factor edits v; total shows the quarter's sum.
    struct Quarter
    {
        QFrame* panel = nullptr;
        QCheckBox* check = nullptr;
        QWidget* inner = nullptr;
        NumericEdit* price = nullptr;
        std::array<QComboBox*, 4> s{};
        std::array<QLineEdit*, 4> v{};
        QLabel* total = nullptr;
    };
    std::array<Quarter, 4> quarters;

    QLabel* lTotal = nullptr;
    QLabel* lDigunakan = nullptr;
    QLabel* lBelumDigunakan = nullptr;
    QLabel* lGuruHonorer = nullptr;
    QCheckBox* ckSisa = nullptr;
    QLabel* lSisa = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};

// Builds, fills from a default QuarterItemValues and refreshes, so the sums and labels agree even
// before setValues is called.
TFormInputBelanja::TFormInputBelanja(Database& db, unsigned bentukPendidikan, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui>())
{
    m_ui->db = &db;
    m_ui->bentukPendidikan = bentukPendidikan;
    setObjectName(QStringLiteral("FormInputBelanja"));
    setWindowTitle(QStringLiteral("Input / Edit Rincian Kertas Kerja"));
    buildUi();
    fillControls();
    refreshTotals();
}

TFormInputBelanja::~TFormInputBelanja() = default;

void TFormInputBelanja::buildUi()
{
    Ui& ui = *m_ui;
    auto* root = new QVBoxLayout(this);
    root->setSpacing(8);
    // wide enough for most activity texts, small enough for a 1366 x 768 screen
    setMinimumWidth(1040);

    // codes, description, number, unit and the limits of the chosen goods
    ItemDialogHead::Rules rules;
    // The head's kind is derived from the reference code, fund source and budget year of its
    // current values each time the rule is asked.
    rules.kind = [](const ItemHeadValues& v) { return quarterTypeRekGTK(v.ref_kode, v.idRefSumberDana, v.budgetYear); };
    rules.mode = quarterDescriptionMode;
    ui.head = new ItemDialogHead(*ui.db, ui.bentukPendidikan, rules, this);
    QGridLayout* head = ui.head->layout();
    auto* numberRow = new QHBoxLayout;
    numberRow->setSpacing(8);
    numberRow->addWidget(ui.head->urutanEdit());
    numberRow->addSpacing(16);
    numberRow->addWidget(new QLabel(QStringLiteral("Satuan"), this));
    numberRow->addWidget(ui.head->unitCombo());
    numberRow->addSpacing(16);
    numberRow->addWidget(ui.head->limitFrame());
    numberRow->addStretch(1);
    head->addWidget(new QLabel(QStringLiteral("No. Urut"), this), 3, 0);
    head->addLayout(numberRow, 3, 1, 1, 7);
    root->addLayout(head);

    // the four quarters, two to a row, each with its price, factor units and factors
    auto* quarterGrid = new QGridLayout;
    quarterGrid->setSpacing(6);
    for (int q = 0; q < 4; ++q) {
        // quarter is 1-based for names, tags and labels, while q indexes ui.quarters from 0.
        const int quarter = q + 1;
        Ui::Quarter& p = ui.quarters[q];
        p.panel = new QFrame(this);
        p.panel->setObjectName(numberedName("pTr%1", quarter));
        p.panel->setProperty("Tag", 1000 + quarter);
        p.panel->setFrameShape(QFrame::StyledPanel);
        p.panel->setAutoFillBackground(true);
        p.check = new QCheckBox(quarterName(quarter), p.panel);
        p.check->setObjectName(numberedName("cTr%1", quarter));
        p.check->setProperty("Tag", 1000 + quarter);
        QFont bold = p.check->font();
        bold.setBold(true);
        p.check->setFont(bold);
        p.total = new QLabel(QStringLiteral("Rp. 0"), p.panel);
        p.total->setObjectName(numberedName("lTotalTr%1", quarter));
        p.total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        p.total->setFont(bold);

        p.inner = new QWidget(p.panel);
        p.inner->setObjectName(numberedName("piTr%1", quarter));
        // inner starts disabled; fillControls and quarterToggled then make it follow the quarter's
        // check.
        p.inner->setEnabled(false);
        auto* inner = new QGridLayout(p.inner);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setHorizontalSpacing(4);
        inner->setVerticalSpacing(3);
        p.price = new NumericEdit(numberedName("enSatuanTr%1", quarter), p.inner);
        inner->addWidget(new QLabel(QStringLiteral("Harga Satuan"), p.inner), 0, 0);
        inner->addWidget(p.price, 0, 1, 1, 2);
        inner->addWidget(new QLabel(QStringLiteral("Satuan"), p.inner), 1, 0);
        inner->addWidget(new QLabel(QStringLiteral("Volume"), p.inner), 2, 0);
        for (int k = 0; k < 4; ++k) {
            QComboBox* unit = unitBox(factorName("edS%1Tr%2", k + 1, quarter), p.inner);
            // the unit texts are long; the boxes share the panel's width instead of widening it
            unit->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            unit->setMinimumContentsLength(8);
            inner->addWidget(unit, 1, 1 + k);
            p.s[k] = unit;
            QLineEdit* e = ItemDialogParts::factorEdit(factorName("enV%1Tr%2", k + 1, quarter),
                                                       2100 + 100 * k + quarter, numberedName("V%1", k + 1), p.inner);
            inner->addWidget(e, 2, 1 + k);
            inner->setColumnStretch(1 + k, 1);
            p.v[k] = e;
            // Each factor edit recomputes all sums, so the quarter totals, factor sums and volume
            // follow every keystroke.
            connect(e, &QLineEdit::textChanged, this, [this] { refreshTotals(); });
        }
        connect(p.price->edit(), &QLineEdit::textChanged, this, [this, q] {
            // the price edit takes digits only; above its limit it stays at the limit
            NumericEdit* price = m_ui->quarters[q].price;
            if (price->value() > UnitPriceLimit)
                price->setValue(UnitPriceLimit);
            refreshTotals();
        });

        auto* top = new QHBoxLayout;
        top->addWidget(p.check);
        top->addStretch(1);
        top->addWidget(p.total);
        auto* panel = new QVBoxLayout(p.panel);
        panel->setContentsMargins(8, 4, 8, 6);
        panel->setSpacing(4);
        panel->addLayout(top);
        panel->addWidget(p.inner);
        // Two quarters to a row: q = 2 (quarter 3) goes to row 1, column 0, and q = 3 to row 1,
        // column 1.
        quarterGrid->addWidget(p.panel, q / 2, q % 2);
        connect(p.check, &QCheckBox::toggled, this,
                [this, quarter](bool checked) { quarterToggled(quarter, checked); });
    }
    quarterGrid->setColumnStretch(0, 1);
    quarterGrid->setColumnStretch(1, 1);
    root->addLayout(quarterGrid);

    // the sums of the factors over the checked quarters and the item volume
    auto* sums = new QHBoxLayout;
    sums->setSpacing(6);
    sums->addWidget(new QLabel(QStringLiteral("Jumlah"), this));
    for (int k = 0; k < 4; ++k) {
        sums->addSpacing(k == 0 ? 0 : 8);
        sums->addWidget(new QLabel(numberedName("V%1", k + 1), this));
        ui.enV[k] = readOnlyNumber(numberedName("enV%1", k + 1), this);
        ui.enV[k]->setFixedWidth(80);
        sums->addWidget(ui.enV[k]);
    }
    sums->addSpacing(24);
    sums->addWidget(new QLabel(QStringLiteral("Volume Total"), this));
    ui.edVolume = readOnlyNumber(QStringLiteral("edVolume"), this);
    ui.edVolume->setFixedWidth(100);
    sums->addWidget(ui.edVolume);
    sums->addStretch(1);
    root->addLayout(sums);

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

    connect(ui.head, &ItemDialogHead::changed, this, &TFormInputBelanja::refreshTotals);
    connect(ui.head, &ItemDialogHead::goodsChosen, this, &TFormInputBelanja::goodsChosen);
    // clicked, not toggled, so only the user's click or the label's click() runs the questions;
    // setChecked in applyLocks and in the refusal paths does not re-enter this slot.
    connect(ui.ckSisa, &QCheckBox::clicked, this, &TFormInputBelanja::gunakanSisaClicked);
    connect(ui.ok, &QPushButton::clicked, this, &TFormInputBelanja::accept);
    connect(ui.cancel, &QPushButton::clicked, this, &TFormInputBelanja::reject);
}

void TFormInputBelanja::setValues(const QuarterItemValues& values)
{
    // values and stored both start as the caller's item. stored is written only here, so the locks
    // and the refusal in accept always compare against the item as loaded.
    m_ui->values = values;
    m_ui->stored = values;
    fillControls();
    m_ui->head->applyDescriptionMode(true);
    // a new item under the selected item's codes takes the next number of those codes
    if (values.inputWithRef && !values.isEdit)
        m_ui->head->refillUrutan();
    // applyLocks comes after fillControls because it reads collect() and the filled controls;
    // refreshTotals runs last, so the labels reflect the locked state.
    applyLocks();
    refreshTotals();
    if (values.inputWithRef)
        m_ui->head->descriptionEdit()->setFocus();
}

QuarterItemValues TFormInputBelanja::values() const
{
    // Returns the controls' current state rather than a stored copy. After an accepted dialog,
    // both agree because accept stores collect() into values.
    return collect();
}

void TFormInputBelanja::setPickRunner(PickRunner runner)
{
    m_ui->head->setPickRunner(std::move(runner));
}

// Writes ui.values into every control while filling is set, so none of the resulting signals
// recompute totals halfway.
void TFormInputBelanja::fillControls()
{
    Ui& ui = *m_ui;
    const QuarterItemValues& v = ui.values;
    ui.filling = true;
    ui.head->setValues(itemHeadOf(v));
    for (int q = 0; q < 4; ++q) {
        const ItemQuarter& quarter = v.quarters[q];
        Ui::Quarter& p = ui.quarters[q];
        p.check->setChecked(quarter.checked);
        p.price->setValue(quarter.unitPrice);
        for (int k = 0; k < 4; ++k) {
            p.s[k]->setEditText(quarter.s[k]);
            p.v[k]->setText(factorText(quarter.v[k]));
        }
        // setChecked emits no toggled when the check already had that state, so inner's enabled
        // state is set here explicitly as well.
        p.inner->setEnabled(quarter.checked);
        setPanelColour(p.panel, quarter.highlighted);
    }
    // The honorary-teacher label shows only when the caller flagged isPTKDelete.
    ui.lGuruHonorer->setVisible(v.isPTKDelete);
    ui.filling = false;
}

QuarterItemValues TFormInputBelanja::collect() const
{
    const Ui& ui = *m_ui;
    // Starting from ui.values carries over the fields no control holds (ids, flags, remainder
    // price); the head and quarter controls are then laid over them.
    QuarterItemValues v = ui.values;
    setItemHead(v, ui.head->values());
    for (int q = 0; q < 4; ++q) {
        ItemQuarter& quarter = v.quarters[q];
        const Ui::Quarter& p = ui.quarters[q];
        quarter.checked = p.check->isChecked();
        quarter.unitPrice = p.price->value();
        for (int k = 0; k < 4; ++k) {
            // Unit texts are trimmed, so a unit typed with surrounding spaces is collected without
            // them.
            quarter.s[k] = p.s[k]->currentText().trimmed();
            quarter.v[k] = factorOf(p.v[k]);
        }
        // panelEnabled stays as the caller gave it, except that under the remainder lock it is
        // false for every quarter.
        quarter.panelEnabled = ui.values.quarters[q].panelEnabled && !ui.useSisaLock;
    }
    return v;
}

void TFormInputBelanja::refreshTotals()
{
    Ui& ui = *m_ui;
    // While filling, the controls are half written, so totals computed from them would be wrong.
    if (ui.filling)
        return;
    // All labels come from one quarterItemTotals pass over the collected item; the factor sums and
    // volume are shown in thousands format.
    const QuarterItemTotals t = quarterItemTotals(collect());
    for (int k = 0; k < 4; ++k)
        ui.enV[k]->setText(IndonesianFormat::formatThousands(t.headerV[k]));
    ui.edVolume->setText(IndonesianFormat::formatThousands(t.tempVol));
    for (int q = 0; q < 4; ++q)
        ui.quarters[q].total->setText(t.quarterLabels[q]);
    ui.lTotal->setText(t.totalLabel);
    ui.lDigunakan->setText(t.digunakanLabel);
    ui.lBelumDigunakan->setText(t.belumDigunakanLabel);
}

void TFormInputBelanja::quarterToggled(int quarter, bool checked)
{
    // quarter is 1-based, so quarter 2 enables ui.quarters[1].
    m_ui->quarters[quarter - 1].inner->setEnabled(checked);
    refreshTotals();
}

void TFormInputBelanja::applyLocks()
{
    Ui& ui = *m_ui;
    const QuarterItemValues& v = ui.values;
    const QuarterItemTotals t = quarterItemTotals(collect());
    // offered uses collect() from before useSisaLock is updated below, so it sees the quarters'
    // panelEnabled as they stood before this call.
    const bool offered = quarterGunakanSisaOffered(v, t);
    // the plan's locks on the item as loaded; the item's write refuses the same
    const ItemLocks locks = itemLocks(itemLockView(ui.stored));
    // From here on, collect() reports every quarter's panelEnabled as false when the locks cover
    // all periods.
    ui.useSisaLock = locks.allPeriods;
    // The head's lock flag is true only when the loaded item is an edit of a revision; the code,
    // description and unit locks come from the plan.
    ui.head->setLocks(ui.stored.isEdit && ui.stored.isRevisi, locks.codes, locks.description, locks.unit);
    for (Ui::Quarter& p : ui.quarters) {
        // The price is read-only when the plan locks it or when the caller disabled prices; the
        // tooltip names only the plan lock.
        p.price->setReadOnly(locks.price || !v.priceEnabled);
        p.price->setToolTip(locks.price ? ItemLockTexts::PriceLocked : QString());
    }

    // The used and unused amounts show only when editing an item of a revision, that is with
    // idRevisi above zero.
    const bool editing = v.isEdit && v.idRevisi > 0;
    ui.lDigunakan->setVisible(editing);
    ui.lBelumDigunakan->setVisible(editing);
    ui.ckSisa->setVisible(offered);
    ui.lSisa->setVisible(offered);
    ui.ckSisa->setChecked(v.isUseSisa);
    // Once the remainder is in use, the box shows checked and disabled, so it cannot be released
    // again from this dialog.
    ui.ckSisa->setEnabled(!v.isUseSisa);
    ui.lSisa->setEnabled(!v.isUseSisa);
    for (int q = 0; q < 4; ++q) {
        Ui::Quarter& p = ui.quarters[q];
        // periodLocked disables the whole panel, while uncheckLocked only fixes the check and
        // leaves a checked quarter's fields editable.
        p.panel->setEnabled(!locks.periodLocked[q]);
        p.check->setEnabled(!locks.uncheckLocked[q]);
        p.panel->setToolTip(locks.periodTips[q]);
        p.check->setToolTip(locks.periodTips[q]);
    }
}

void TFormInputBelanja::goodsChosen(const QString& unit, const Money& price)
{
    // every quarter starts from the goods' unit and price; each may change its own afterwards
    for (Ui::Quarter& p : m_ui->quarters) {
        for (QComboBox* box : p.s)
            box->setEditText(unit);
        p.price->setValue(price);
    }
}

void TFormInputBelanja::gunakanSisaClicked(bool checked)
{
    Ui& ui = *m_ui;
    // Checking asks twice: a refusal ends the attempt with a message, and otherwise "Tidak" to the
    // warning ends it. Either way the box is unchecked and values are left unchanged. Unchecking
    // skips both questions.
    if (checked) {
        if (const std::optional<ItemCheckFailure> refusal = gunakanSisaRefusal(collect())) {
            prompter().dialogApp(tdError, refusal->caption, refusal->title, QStringLiteral("OK"), QString(), 1,
                                 refusal->text);
            ui.ckSisa->setChecked(false);
            return;
        }
        if (!prompter().dialogApp(tdWarning, GunakanSisaQuestion::Caption, GunakanSisaQuestion::Title,
                                  QStringLiteral("Ya"), QStringLiteral("Tidak"), 2, GunakanSisaQuestion::Text)) {
            ui.ckSisa->setChecked(false);
            return;
        }
    }
    QuarterItemValues v = collect();
    setQuarterGunakanSisa(v, checked);
    // Only the two remainder fields go back into values; the other edits stay in the controls
    // until collect() reads them.
    ui.values.isUseSisa = v.isUseSisa;
    ui.values.tempHargaGunakanSisa = v.tempHargaGunakanSisa;
    refreshTotals();
}

void TFormInputBelanja::accept()
{
    // These flags record questions already answered "Ya", so checkQuarterItem skips them on the
    // next pass and each question is asked at most once per OK.
    bool volumeOverTotalAccepted = false;
    bool fundWarningAccepted = false;
    for (;;) {
        const QList<ItemCheckFailure> failures =
            checkQuarterItem(collect(), volumeOverTotalAccepted, fundWarningAccepted);
        if (failures.isEmpty())
            break;
        const ItemCheckFailure& first = failures.first();
        // Only a leading question is asked. "Tidak" leaves the dialog open, while "Ya" sets its
        // flag and reruns the checks. For example, "Ya" to the ceiling question sets
        // fundWarningAccepted; the next pass may then stop at the volume question.
        if (first.question) {
            if (!prompter().dialogApp(tdWarning, first.caption, first.title, QStringLiteral("Ya"),
                                      QStringLiteral("Tidak"), 2, first.text))
                return;
            // a "Ya" answers that question only; the checks after it still run
            if (first.check == static_cast<int>(QuarterCheck::Ceiling))
                fundWarningAccepted = true;
            else
                volumeOverTotalAccepted = true;
            continue;
        }
        // Without a leading question, every failure is shown in turn and each moves the focus, so
        // the last failure's control keeps it.
        for (const ItemCheckFailure& f : failures) {
            prompter().dialogApp(f.kind == ItemCheckFailure::Kind::Error ? tdError : tdWarning, f.caption, f.title,
                                 QStringLiteral("OK"), QString(), 1, f.text);
            followFailure(f);
        }
        return;
    }
    // what the item's write would refuse is refused here with the same text
    if (const std::optional<Refusal> refusal = itemChangeRefusal(itemLockView(m_ui->stored), itemLockView(collect()))) {
        // With an empty title, the refusal text serves as the title and no detail line is shown.
        prompter().dialogApp(tdWarning, refusal->caption, refusal->title.isEmpty() ? refusal->text : refusal->title,
                             QStringLiteral("OK"), QString(), 1, refusal->title.isEmpty() ? QString() : refusal->text);
        return;
    }
    // Stored before QDialog::accept, so values() and ui.values agree once the dialog closes.
    m_ui->values = collect();
    QDialog::accept();
}

void TFormInputBelanja::followFailure(const ItemCheckFailure& failure)
{
    using Focus = ItemCheckFailure::Focus;
    Ui& ui = *m_ui;
    // the failures of a quarter name it; "Triwulan belum dipilih" points at the first
    const int quarter = failure.month >= 1 && failure.month <= 4 ? failure.month : 1;
    switch (failure.focus) {
    case Focus::None:
        break;
    case Focus::Description:
        ui.head->descriptionEdit()->setFocus();
        break;
    case Focus::UnitPrice:
        ui.quarters[quarter - 1].price->edit()->setFocus();
        break;
    case Focus::HeaderV1:
        ui.enV[0]->setFocus();
        break;
    case Focus::Unit:
        ui.head->unitCombo()->setFocus();
        break;
    case Focus::MonthV1:
        ui.quarters[quarter - 1].v[0]->setFocus();
        break;
    }
    // The head is told of every failure too, after this method has set the focus.
    ui.head->followFailure(failure);
}

void TFormInputBelanja::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter moves to the next control unless a button has the focus; only then does it reach
    // QDialog, so typing Enter in a field never presses the default button.
    if (enter && !qobject_cast<QPushButton*>(focusWidget())) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TFormInputBelanja::eventFilter(QObject* watched, QEvent* event)
{
    // the label of the remainder box toggles it, as a click on the box would
    if (watched == m_ui->lSisa && event->type() == QEvent::MouseButtonRelease) {
        if (m_ui->ckSisa->isEnabled() && m_ui->ckSisa->isVisible())
            m_ui->ckSisa->click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

QWidget* TFormInputBelanja::quarterPanel(int quarter) const
{
    // quarter is 1-based; std::array::at throws std::out_of_range outside 1 to 4.
    return m_ui->quarters.at(quarter - 1).panel;
}

QCheckBox* TFormInputBelanja::quarterCheck(int quarter) const
{
    return m_ui->quarters.at(quarter - 1).check;
}

NumericEdit* TFormInputBelanja::priceEdit(int quarter) const
{
    return m_ui->quarters.at(quarter - 1).price;
}

QComboBox* TFormInputBelanja::factorUnitCombo(int quarter, int factor) const
{
    // Both numbers are 1-based; factorUnitCombo(2, 4) is the last unit combo of quarter 2.
    return m_ui->quarters.at(quarter - 1).s.at(factor - 1);
}

QLineEdit* TFormInputBelanja::factorEdit(int quarter, int factor) const
{
    return m_ui->quarters.at(quarter - 1).v.at(factor - 1);
}

QLabel* TFormInputBelanja::quarterTotalLabel(int quarter) const
{
    return m_ui->quarters.at(quarter - 1).total;
}

QComboBox* TFormInputBelanja::unitCombo() const
{
    return m_ui->head->unitCombo();
}

QLineEdit* TFormInputBelanja::descriptionEdit() const
{
    return m_ui->head->descriptionEdit();
}
