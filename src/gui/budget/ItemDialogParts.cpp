/*
 * Makes the small controls both item dialogs share, runs the upper part of an item dialog through
 * `ItemDialogHead`, and builds the lower part. The head keeps its own `ItemHeadValues` in
 * `m_values`: `setValues` fills the controls from it, the pick methods open pick-list windows
 * through `m_pickRunner` and write the chosen row back into `m_values` and the edits, and
 * `values()` lays the current control texts over it. Choosing an activity or account recomputes
 * the sequence number and reruns `applyDescriptionMode`, which sets the mode through `m_rules` and
 * then the description's read-only state, its buttons and the limits frame. Clearing cascades from
 * activity to account to description. `buildItemDialogFoot` only creates and places widgets; the
 * dialog connects them.
 */
#include "gui/budget/ItemDialogParts.h"

#include "budget/ItemEntryLocks.h"

#include "gui/budget/PickListWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace ItemDialogParts {

namespace {

// `NoFocus` keeps the keyboard focus in the edit when a button is clicked and leaves the buttons
// out of the Tab order.
QToolButton* editButton(const QString& objectName, const QString& text, const QString& tip, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setText(text);
    b->setToolTip(tip);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

// Child names derive from the edit's name: "beKode" gives "beKodePick" and "beKodeClear". The edit
// is read-only, so its text changes only through code, such as the pick and clear handlers.
ButtonEdit buttonEdit(const QString& objectName, QWidget* parent)
{
    ButtonEdit b;
    b.row = new QWidget(parent);
    b.edit = new QLineEdit(b.row);
    b.edit->setObjectName(objectName);
    b.edit->setReadOnly(true);
    b.pick = editButton(objectName + QStringLiteral("Pick"), QStringLiteral("..."), QStringLiteral("Pilih"), b.row);
    b.clear =
        editButton(objectName + QStringLiteral("Clear"), QStringLiteral("\u2715"), QStringLiteral("Kosongkan"), b.row);
    auto* layout = new QHBoxLayout(b.row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(b.edit, 1);
    layout->addWidget(b.pick);
    layout->addWidget(b.clear);
    return b;
}

// `NoInsert` keeps typed text as edit text without adding it to the list. Index -1 and empty edit
// text mean no unit is chosen at first.
QComboBox* unitBox(const QString& objectName, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(objectName);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    for (const UnitEntry& u : unitList())
        box->addItem(u.text);
    box->lineEdit()->setMaxLength(25);
    box->setCurrentIndex(-1);
    box->setEditText(QString());
    return box;
}

// Starts at "0", right-aligned like the other number boxes.
QLineEdit* readOnlyNumber(const QString& objectName, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(objectName);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    e->setText(QStringLiteral("0"));
    return e;
}

// The tag is kept as the "Tag" property for the dialog to read. The validator and the
// five-character limit both stop at 99999.
QLineEdit* factorEdit(const QString& objectName, int tag, const QString& placeholder, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(objectName);
    e->setProperty("Tag", tag);
    e->setValidator(new QIntValidator(0, FactorLimit, e));
    e->setMaxLength(5);
    e->setAlignment(Qt::AlignRight);
    e->setPlaceholderText(placeholder);
    return e;
}

// Empty or non-numeric text gives 0 from `toLongLong`. The clamp also caps text set by code, e.g.
// "120000" becomes 99999.
qint64 factorOf(const QLineEdit* edit)
{
    return std::clamp<qint64>(edit->text().toLongLong(), 0, FactorLimit);
}

// The display form for `factorOf`: 0 gives empty text so the placeholder shows, and 7 gives "7".
QString factorText(qint64 value)
{
    return value == 0 ? QString() : QString::number(value);
}

// Only the `Window` role changes; other palette roles keep their values.
void setPanelColour(QWidget* panel, bool highlighted)
{
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, highlighted ? LockedPanelColour : OpenPanelColour);
    panel->setPalette(palette);
}

} // namespace ItemDialogParts

using namespace ItemDialogParts;

// By default a pick window runs modally through `exec()`; `setPickRunner` can replace that. The
// head is a child of the dialog, and the grid is made without a parent, so the dialog must install
// it.
ItemDialogHead::ItemDialogHead(Database& db, unsigned bentukPendidikan, Rules rules, QWidget* dialog)
    : QObject(dialog), m_db(db), m_bentukPendidikan(bentukPendidikan), m_rules(std::move(rules)), m_dialog(dialog),
      m_pickRunner([](PickListWindow& window) { return window.exec(); })
{
    m_layout = new QGridLayout;
    m_layout->setHorizontalSpacing(8);
    m_layout->setVerticalSpacing(4);
    m_kode = buttonEdit(QStringLiteral("beKode"), dialog);
    m_rekening = buttonEdit(QStringLiteral("beRekening"), dialog);
    m_uraian = buttonEdit(QStringLiteral("beUraian"), dialog);
    m_uraian.edit->setMaxLength(250);
    m_layout->addWidget(new QLabel(QStringLiteral("Kode Kegiatan"), dialog), 0, 0);
    // Each button edit spans seven columns from column 1, and column 1 takes the spare width.
    m_layout->addWidget(m_kode.row, 0, 1, 1, 7);
    m_layout->addWidget(new QLabel(QStringLiteral("Kode Rekening"), dialog), 1, 0);
    m_layout->addWidget(m_rekening.row, 1, 1, 1, 7);
    m_layout->addWidget(new QLabel(QStringLiteral("Uraian"), dialog), 2, 0);
    m_layout->addWidget(m_uraian.row, 2, 1, 1, 7);
    m_layout->setColumnStretch(1, 1);

    m_urutan = new QLineEdit(dialog);
    m_urutan->setObjectName(QStringLiteral("edUrutan"));
    m_urutan->setReadOnly(true);
    m_urutan->setFixedWidth(50);
    m_urutan->setAlignment(Qt::AlignCenter);
    m_unit = unitBox(QStringLiteral("cSatuan"), dialog);
    m_unit->setMinimumWidth(170);

    // The limits frame is not put in the grid here; the dialog places it through `limitFrame()`.
    m_limitFrame = new QFrame(dialog);
    m_limitFrame->setObjectName(QStringLiteral("pBatas"));
    m_limitFrame->setFrameShape(QFrame::StyledPanel);
    m_batasBawah = new QLabel(m_limitFrame);
    m_batasBawah->setObjectName(QStringLiteral("lBatasBawah"));
    m_batasBawah->setToolTip(QStringLiteral("Batas bawah harga satuan"));
    m_batasAtas = new QLabel(m_limitFrame);
    m_batasAtas->setObjectName(QStringLiteral("lBatasAtas"));
    m_batasAtas->setToolTip(QStringLiteral("Batas atas harga satuan"));
    auto* limits = new QHBoxLayout(m_limitFrame);
    limits->setContentsMargins(6, 1, 6, 1);
    limits->setSpacing(12);
    limits->addWidget(m_batasBawah);
    limits->addWidget(m_batasAtas);

    connect(m_kode.pick, &QToolButton::clicked, this, &ItemDialogHead::pickActivity);
    connect(m_kode.clear, &QToolButton::clicked, this, &ItemDialogHead::clearActivity);
    connect(m_rekening.pick, &QToolButton::clicked, this, &ItemDialogHead::pickAccount);
    connect(m_rekening.clear, &QToolButton::clicked, this, &ItemDialogHead::clearAccount);
    connect(m_uraian.pick, &QToolButton::clicked, this, &ItemDialogHead::pickDescription);
    connect(m_uraian.clear, &QToolButton::clicked, this, &ItemDialogHead::clearDescription);
}

// Edit texts are looked up in the database only when their codes are set; empty codes give empty
// edits.
void ItemDialogHead::setValues(const ItemHeadValues& values)
{
    m_values = values;
    m_kode.edit->setText(values.id_ref_kode.isEmpty() ? QString()
                                                      : activityEditText(m_db, values.id_ref_kode, values.ref_kode));
    m_rekening.edit->setText(values.ref_rekening.isEmpty() ? QString() : accountEditText(m_db, values.ref_rekening));
    m_uraian.edit->setText(values.description);
    // long code texts are read from their start: the code comes first
    for (QLineEdit* e : {m_kode.edit, m_rekening.edit, m_uraian.edit})
        e->setCursorPosition(0);
    m_urutan->setText(values.urutan);
    m_unit->setEditText(values.satuan);
}

// Fields without a control come from `m_values`. The unit is trimmed, and a locked description
// reports itself disabled.
ItemHeadValues ItemDialogHead::values() const
{
    ItemHeadValues v = m_values;
    v.urutan = m_urutan->text();
    v.description = m_uraian.edit->text();
    v.satuan = m_unit->currentText().trimmed();
    v.descriptionEnabled = m_values.descriptionEnabled && !m_descriptionLocked;
    return v;
}

// The edit text is taken into `m_values` first, so the rules see what is shown now. A staff kind
// always selects the teacher list. Otherwise the mode comes from the account and its goods count,
// e.g. picking a new account while `id_barang` is set first empties the description, the ids and
// the three prices, unless this is the first show.
void ItemDialogHead::applyDescriptionMode(bool firstShow)
{
    ItemHeadValues& v = m_values;
    v.description = m_uraian.edit->text();
    const TTypeRekGTK kind = m_rules.kind(v);
    if (kind != TTypeRekGTK::trNone) {
        v.descriptionMode = DescriptionMode::TeacherList;
    } else {
        if (!firstShow && (!v.id_barang.isEmpty() || !v.ptkID.isEmpty())) {
            // the chosen goods or teacher belong to the codes that were there before; so do their price limits
            v.description.clear();
            v.id_barang.clear();
            v.ptkID.clear();
            v.hargaBarang = v.batasAtas = v.batasBawah = Money();
            m_uraian.edit->clear();
        }
        v.descriptionMode = m_rules.mode(kind, v.ref_rekening, goodsCountOfAccount(m_db, v.ref_rekening));
    }
    updateDescriptionControls();
}

void ItemDialogHead::updateDescriptionControls()
{
    // Every mode but free text fills the description from a list. Then the edit is read-only, and
    // its pick and clear buttons show unless the description is locked. A lock makes even free
    // text read-only.
    const bool fromList = m_values.descriptionMode != DescriptionMode::FreeText;
    m_uraian.edit->setReadOnly(fromList || m_descriptionLocked);
    m_uraian.pick->setVisible(fromList && !m_descriptionLocked);
    m_uraian.clear->setVisible(fromList && !m_descriptionLocked);
    m_uraian.edit->setEnabled(m_values.descriptionEnabled);
    updateLimits();
}

void ItemDialogHead::updateLimits()
{
    // The frame shows only for the goods list. The labels are refreshed even when it is hidden,
    // and the signal fires on every call, changed or not.
    const bool shown = m_values.descriptionMode == DescriptionMode::GoodsList;
    m_limitFrame->setVisible(shown);
    m_batasBawah->setText(QStringLiteral("\u25BC ") + m_values.batasBawah.toDisplay());
    m_batasAtas->setText(QStringLiteral("\u25B2 ") + m_values.batasAtas.toDisplay());
    Q_EMIT limitsShown(shown);
}

// Revision disables the code edits and the number, but the pick and clear buttons follow
// `codesLocked` alone. The final update applies the description lock to its controls.
void ItemDialogHead::setLocks(bool revision, bool codesLocked, bool descriptionLocked, bool unitLocked)
{
    m_codesLocked = codesLocked;
    m_descriptionLocked = descriptionLocked;
    for (ButtonEdit* b : {&m_kode, &m_rekening}) {
        b->edit->setEnabled(!revision);
        b->pick->setVisible(!m_codesLocked);
        b->clear->setVisible(!m_codesLocked);
    }
    m_urutan->setEnabled(!revision);
    m_unit->setEnabled(!unitLocked);
    m_unit->setToolTip(unitLocked ? ItemLockTexts::UnitLocked : QString());
    for (ButtonEdit* b : {&m_kode, &m_rekening})
        b->edit->setToolTip(m_codesLocked ? ItemLockTexts::CodesLocked : QString());
    m_uraian.edit->setToolTip(m_descriptionLocked ? ItemLockTexts::DescriptionLocked : QString());
    updateDescriptionControls();
}

// Both codes are needed; without either, the old number stays in place.
void ItemDialogHead::refillUrutan()
{
    ItemHeadValues& v = m_values;
    if (v.id_ref_kode.isEmpty() || v.ref_rekening.isEmpty())
        return;
    v.urutan = nextUrutan(m_db, v.idAnggaran, v.id_ref_kode, v.ref_rekening);
    m_urutan->setText(v.urutan);
}

// A window counts as chosen only when accepted with a row. Callers still check the row against
// their own list size.
bool ItemDialogHead::runPick(PickListWindow& window)
{
    return m_pickRunner(window) == QDialog::Accepted && window.chosenRow() >= 0;
}

// Rows are read again on every open, and the index is checked against them. The number is
// refilled, then the mode rerun; the focus then moves on to the account.
void ItemDialogHead::pickActivity()
{
    const QList<ActivityChoice> rows = activityChoices(m_db, int(m_bentukPendidikan), m_values.idRefSumberDana,
                                                       m_values.budgetYear, jenisKinerja(m_db));
    TFormInputBelanjaPopup1 window(rows, m_values.budgetYear, m_dialog);
    window.placeUnder(m_kode.edit);
    if (!runPick(window) || window.chosenRow() >= rows.size())
        return;
    const ActivityChoice& chosen = rows[window.chosenRow()];
    m_values.id_ref_kode = chosen.idRefKode;
    m_values.ref_kode = chosen.kode;
    m_kode.edit->setText(chosen.editText());
    m_kode.edit->setCursorPosition(0);
    refillUrutan();
    // `kind()` already sees the new activity code. For `trGuru` the old description and its ids
    // are dropped before the mode runs.
    if (kind() == TTypeRekGTK::trGuru) {
        m_uraian.edit->clear();
        m_values.id_barang.clear();
        m_values.ptkID.clear();
    }
    applyDescriptionMode(false);
    Q_EMIT changed();
    m_rekening.edit->setFocus();
}

// Same path as the activity: number, mode, then `changed`, with the focus moving to the
// description.
void ItemDialogHead::pickAccount()
{
    const QList<AccountChoice> rows = accountChoices(m_db);
    TFormInputBelanjaPopup2 window(rows, m_values.budgetYear, m_dialog);
    window.placeUnder(m_rekening.edit);
    if (!runPick(window) || window.chosenRow() >= rows.size())
        return;
    const AccountChoice& chosen = rows[window.chosenRow()];
    m_values.ref_rekening = chosen.kodeRekening;
    m_rekening.edit->setText(chosen.editText());
    m_rekening.edit->setCursorPosition(0);
    refillUrutan();
    applyDescriptionMode(false);
    Q_EMIT changed();
    m_uraian.edit->setFocus();
}

// The choice functions work on full entry values, so `choice` gets the current head fields. Only
// the fields copied below come back into `m_values`.
void ItemDialogHead::pickDescription()
{
    ItemHeadValues& v = m_values;
    const TTypeRekGTK staffKind = kind();
    // the choice rules work on the monthly values; only the fields of this part are taken back
    ItemEntryValues choice;
    setItemHead(choice, values());
    // Years after 2019 with a staff kind take the teacher list; every other case takes the goods
    // list.
    if (staffKind != TTypeRekGTK::trNone && v.budgetYear > 2019) {
        const QList<TeacherChoice> rows = teacherChoices(m_db, staffKind);
        TFormInputBelanjaPopup4 window(rows, m_dialog);
        window.placeUnder(m_uraian.edit);
        if (runPick(window) && window.chosenRow() < rows.size()) {
            applyTeacherChoice(choice, rows[window.chosenRow()]);
            v.ptkID = choice.ptkID;
            v.id_barang = choice.id_barang;
            m_uraian.edit->setText(choice.description);
        }
    } else {
        // The prices and limits are reset before the goods list opens, so a cancelled pick leaves
        // them at zero.
        v.hargaBarang = v.batasAtas = v.batasBawah = Money();
        updateLimits();
        const QList<GoodsChoice> rows = goodsChoices(m_db, v.ref_rekening);
        TFormInputBelanjaPopup3 window(rows, m_dialog);
        window.placeUnder(m_uraian.edit);
        if (runPick(window) && window.chosenRow() < rows.size()) {
            applyGoodsChoice(choice, rows[window.chosenRow()]);
            v.id_barang = choice.id_barang;
            v.ptkID = choice.ptkID;
            v.hargaBarang = choice.hargaBarang;
            v.batasAtas = choice.batasAtas;
            v.batasBawah = choice.batasBawah;
            m_uraian.edit->setText(choice.description);
            m_unit->setEditText(choice.satuan);
            // Fired only when a goods row is taken, after the unit box has the row's unit.
            Q_EMIT goodsChosen(choice.s[0], choice.unitPrice);
            updateLimits();
        }
    }
    // a leftover of one character is no description
    if (m_uraian.edit->text().trimmed().size() < 2)
        m_uraian.edit->clear();
    v.description = m_uraian.edit->text();
    Q_EMIT changed();
}

// Clearing the activity also clears the account and the description; none of the clear methods
// reruns the mode or emits `changed`.
void ItemDialogHead::clearActivity()
{
    m_values.id_ref_kode.clear();
    m_values.ref_kode.clear();
    m_kode.edit->clear();
    clearAccount();
}

void ItemDialogHead::clearAccount()
{
    m_values.ref_rekening.clear();
    m_rekening.edit->clear();
    clearDescription();
}

void ItemDialogHead::clearDescription()
{
    ItemHeadValues& v = m_values;
    m_uraian.edit->clear();
    v.description.clear();
    v.id_barang.clear();
    v.ptkID.clear();
    v.hargaBarang = v.batasAtas = v.batasBawah = Money();
    updateLimits();
}

// The mode is rerun before any list opens, so the controls match the codes again. Goods and
// Teacher both open `pickDescription`, which itself chooses the list by kind and year.
void ItemDialogHead::followFailure(const ItemCheckFailure& failure)
{
    using OpenList = ItemCheckFailure::OpenList;
    if (failure.rerunDescriptionMode)
        applyDescriptionMode(false);
    switch (failure.openList) {
    case OpenList::None:
        break;
    case OpenList::Activity:
        pickActivity();
        break;
    case OpenList::Account:
        pickAccount();
        break;
    case OpenList::Goods:
    case OpenList::Teacher:
        pickDescription();
        break;
    }
}

// The "Gunakan Sisa" controls, the teacher warning and the used labels start hidden for the dialog
// to show. The dialog is the event filter of `lSisa`, so it must handle those events itself.
ItemDialogParts::ItemDialogFoot ItemDialogParts::buildItemDialogFoot(QDialog* dialog, QVBoxLayout* root)
{
    ItemDialogFoot f;
    f.lGuruHonorer = new QLabel(QStringLiteral("Guru ini tidak tercatat sebagai honorer"), dialog);
    f.lGuruHonorer->setObjectName(QStringLiteral("lGuruHonorer"));
    f.lGuruHonorer->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    f.lGuruHonorer->hide();
    f.ckSisa = new QCheckBox(dialog);
    f.ckSisa->setObjectName(QStringLiteral("ckSisa"));
    f.lSisa = new QLabel(QStringLiteral("Gunakan Sisa"), dialog);
    f.lSisa->setObjectName(QStringLiteral("lSisa"));
    f.lSisa->installEventFilter(dialog);
    f.ckSisa->hide();
    f.lSisa->hide();
    f.lDigunakan = new QLabel(dialog);
    f.lDigunakan->setObjectName(QStringLiteral("lDigunakan"));
    f.lBelumDigunakan = new QLabel(dialog);
    f.lBelumDigunakan->setObjectName(QStringLiteral("lBelumDigunakan"));
    f.lDigunakan->hide();
    f.lBelumDigunakan->hide();
    auto* used = new QVBoxLayout;
    used->setSpacing(0);
    used->addWidget(f.lDigunakan);
    used->addWidget(f.lBelumDigunakan);
    f.lTotal = new QLabel(QStringLiteral("Rp. 0"), dialog);
    f.lTotal->setObjectName(QStringLiteral("lTotal"));
    QFont totalFont = f.lTotal->font();
    totalFont.setBold(true);
    totalFont.setPointSizeF(totalFont.pointSizeF() * 1.4);
    f.lTotal->setFont(totalFont);
    f.lTotal->setMinimumWidth(180);
    f.lTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    f.ok = new QPushButton(QStringLiteral("OK"), dialog);
    f.ok->setObjectName(QStringLiteral("btnOK"));
    f.cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    f.cancel->setObjectName(QStringLiteral("btnCancel"));
    // Enter belongs to the edits (next control); OK is pressed on purpose
    f.ok->setAutoDefault(false);
    f.cancel->setAutoDefault(false);
    f.ok->setMinimumWidth(90);
    f.cancel->setMinimumWidth(90);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    bottom->addWidget(f.ckSisa);
    bottom->addWidget(f.lSisa);
    bottom->addSpacing(12);
    bottom->addWidget(f.lGuruHonorer);
    bottom->addStretch(1);
    bottom->addLayout(used);
    bottom->addSpacing(16);
    bottom->addWidget(new QLabel(QStringLiteral("Total :"), dialog));
    bottom->addWidget(f.lTotal);
    bottom->addSpacing(16);
    bottom->addWidget(f.ok);
    bottom->addWidget(f.cancel);
    // The line goes into `root` before the button row, so it sits above it.
    auto* line = new QFrame(dialog);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    root->addWidget(line);
    root->addLayout(bottom);
    return f;
}
