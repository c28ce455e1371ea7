#include "gui/budget/TFormInputBelanja2021.h"

#include "core/IndonesianFormat.h"
#include "gui/app/Prompter.h"
#include "gui/budget/PickListWindow.h"
#include "gui/budget/WorkPaperDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// Month panels with nothing left to change; 12763647 as the colour value of the settings (BGR).
const QColor LockedMonthColour(0xFF, 0xC1, 0xC2);
const QColor OpenMonthColour(Qt::white);
constexpr int FactorLimit = 99999;
const Money UnitPriceLimit = Money::fromRupiah(1000000000);
constexpr int PriceWidth = 140;
constexpr int PriceWidthWithLimits = 88;

QString name(const char* base, int number)
{
    return QString::fromLatin1(base).arg(number);
}

QToolButton* editButton(const QString& objectName, const QString& text, const QString& tip, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setText(text);
    b->setToolTip(tip);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// A read-only edit with its pick and clear buttons in one row.
struct ButtonEdit
{
    QWidget* row = nullptr;
    QLineEdit* edit = nullptr;
    QToolButton* pick = nullptr;
    QToolButton* clear = nullptr;
};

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

QLineEdit* readOnlyNumber(const QString& objectName, QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(objectName);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    e->setText(QStringLiteral("0"));
    return e;
}

qint64 factorOf(const QLineEdit* edit)
{
    return std::clamp<qint64>(edit->text().toLongLong(), 0, FactorLimit);
}

QString factorText(qint64 value)
{
    return value == 0 ? QString() : QString::number(value);
}

} // namespace

struct TFormInputBelanja2021::Ui
{
    Database* db = nullptr;
    unsigned bentukPendidikan = 0;
    // What the caller set and the choices made since; the controls hold the rest (see collect()).
    ItemEntryValues values;
    PickRunner pickRunner;
    bool filling = false;
    bool codesLocked = false;
    bool descriptionLocked = false;
    bool useSisaLock = false; // a released remainder: the months stay as they are

    ButtonEdit kode, rekening, uraian;
    QLineEdit* edUrutan = nullptr;
    QComboBox* cSatuan = nullptr;
    std::array<QComboBox*, 4> edS{};
    NumericEdit* enSatuan = nullptr;
    QFrame* limitFrame = nullptr;
    QLabel* lBatasBawah = nullptr;
    QLabel* lBatasAtas = nullptr;
    std::array<QLineEdit*, 4> enV{};
    QLineEdit* edVolume = nullptr;

    struct Month
    {
        QFrame* panel = nullptr;
        QCheckBox* check = nullptr;
        QWidget* inner = nullptr;
        std::array<QLineEdit*, 4> v{};
        QLabel* total = nullptr;
    };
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

TFormInputBelanja2021::TFormInputBelanja2021(Database& db, unsigned bentukPendidikan, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui>())
{
    m_ui->db = &db;
    m_ui->bentukPendidikan = bentukPendidikan;
    m_ui->pickRunner = [](PickListWindow& window) { return window.exec(); };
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
    auto* head = new QGridLayout;
    head->setHorizontalSpacing(8);
    head->setVerticalSpacing(4);
    ui.kode = buttonEdit(QStringLiteral("beKode"), this);
    ui.rekening = buttonEdit(QStringLiteral("beRekening"), this);
    ui.uraian = buttonEdit(QStringLiteral("beUraian"), this);
    ui.uraian.edit->setMaxLength(250);
    head->addWidget(new QLabel(QStringLiteral("Kode Kegiatan"), this), 0, 0);
    head->addWidget(ui.kode.row, 0, 1, 1, 7);
    head->addWidget(new QLabel(QStringLiteral("Kode Rekening"), this), 1, 0);
    head->addWidget(ui.rekening.row, 1, 1, 1, 7);
    head->addWidget(new QLabel(QStringLiteral("Uraian"), this), 2, 0);
    head->addWidget(ui.uraian.row, 2, 1, 1, 7);

    ui.edUrutan = new QLineEdit(this);
    ui.edUrutan->setObjectName(QStringLiteral("edUrutan"));
    ui.edUrutan->setReadOnly(true);
    ui.edUrutan->setFixedWidth(50);
    ui.edUrutan->setAlignment(Qt::AlignCenter);
    ui.cSatuan = unitBox(QStringLiteral("cSatuan"), this);
    ui.cSatuan->setMinimumWidth(170);
    ui.enSatuan = new NumericEdit(QStringLiteral("enSatuan"), this);
    ui.enSatuan->setFixedWidth(PriceWidth);
    ui.limitFrame = new QFrame(this);
    ui.limitFrame->setObjectName(QStringLiteral("pBatas"));
    ui.limitFrame->setFrameShape(QFrame::StyledPanel);
    ui.lBatasBawah = new QLabel(ui.limitFrame);
    ui.lBatasBawah->setObjectName(QStringLiteral("lBatasBawah"));
    ui.lBatasBawah->setToolTip(QStringLiteral("Batas bawah harga satuan"));
    ui.lBatasAtas = new QLabel(ui.limitFrame);
    ui.lBatasAtas->setObjectName(QStringLiteral("lBatasAtas"));
    ui.lBatasAtas->setToolTip(QStringLiteral("Batas atas harga satuan"));
    auto* limits = new QHBoxLayout(ui.limitFrame);
    limits->setContentsMargins(6, 1, 6, 1);
    limits->setSpacing(12);
    limits->addWidget(ui.lBatasBawah);
    limits->addWidget(ui.lBatasAtas);

    auto* numberRow = new QHBoxLayout;
    numberRow->setSpacing(8);
    numberRow->addWidget(ui.edUrutan);
    numberRow->addSpacing(16);
    numberRow->addWidget(new QLabel(QStringLiteral("Satuan"), this));
    numberRow->addWidget(ui.cSatuan);
    numberRow->addSpacing(16);
    numberRow->addWidget(new QLabel(QStringLiteral("Harga Satuan"), this));
    numberRow->addWidget(ui.enSatuan);
    numberRow->addWidget(ui.limitFrame);
    numberRow->addStretch(1);
    head->addWidget(new QLabel(QStringLiteral("No. Urut"), this), 3, 0);
    head->addLayout(numberRow, 3, 1, 1, 7);
    head->setColumnStretch(1, 1);
    root->addLayout(head);

    // factor units and the sums of the factors over the checked months
    auto* volumeBox = new QGroupBox(QStringLiteral("Volume"), this);
    auto* volume = new QGridLayout(volumeBox);
    volume->setHorizontalSpacing(8);
    volume->setVerticalSpacing(4);
    volume->addWidget(new QLabel(QStringLiteral("Satuan"), volumeBox), 1, 0);
    volume->addWidget(new QLabel(QStringLiteral("Jumlah"), volumeBox), 2, 0);
    for (int k = 0; k < 4; ++k) {
        auto* title = new QLabel(name("V%1", k + 1), volumeBox);
        title->setAlignment(Qt::AlignCenter);
        volume->addWidget(title, 0, 1 + k);
        ui.edS[k] = unitBox(name("edS%1", k + 1), volumeBox);
        volume->addWidget(ui.edS[k], 1, 1 + k);
        ui.enV[k] = readOnlyNumber(name("enV%1", k + 1), volumeBox);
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
        p.panel->setObjectName(name("pB%1", month));
        p.panel->setProperty("Tag", 1000 + month);
        p.panel->setFrameShape(QFrame::StyledPanel);
        p.panel->setAutoFillBackground(true);
        p.check = new QCheckBox(IndonesianFormat::longMonthName(month), p.panel);
        p.check->setObjectName(name("cB%1", month));
        p.check->setProperty("Tag", 1000 + month);
        QFont bold = p.check->font();
        bold.setBold(true);
        p.check->setFont(bold);
        p.total = new QLabel(QStringLiteral("Rp. 0"), p.panel);
        p.total->setObjectName(name("lTotalB%1", month));
        p.total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        p.inner = new QWidget(p.panel);
        p.inner->setObjectName(name("piB%1", month));
        p.inner->setEnabled(false);
        auto* factors = new QHBoxLayout(p.inner);
        factors->setContentsMargins(0, 0, 0, 0);
        factors->setSpacing(4);
        for (int k = 0; k < 4; ++k) {
            auto* e = new QLineEdit(p.inner);
            e->setObjectName(QStringLiteral("enV%1B%2").arg(k + 1).arg(month));
            e->setProperty("Tag", 2100 + 100 * k + month);
            e->setValidator(new QIntValidator(0, FactorLimit, e));
            e->setMaxLength(5);
            e->setAlignment(Qt::AlignRight);
            e->setPlaceholderText(name("V%1", k + 1));
            e->setMinimumWidth(48);
            factors->addWidget(e);
            p.v[k] = e;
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
        monthGrid->addWidget(p.panel, m / 4, m % 4);
        connect(p.check, &QCheckBox::toggled, this, [this, month](bool checked) { monthToggled(month, checked); });
    }
    for (int c = 0; c < 4; ++c)
        monthGrid->setColumnStretch(c, 1);
    root->addLayout(monthGrid);

    // realisation, remainder, total and the buttons
    ui.lGuruHonorer = new QLabel(QStringLiteral("Guru ini tidak tercatat sebagai honorer"), this);
    ui.lGuruHonorer->setObjectName(QStringLiteral("lGuruHonorer"));
    ui.lGuruHonorer->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    ui.lGuruHonorer->hide();
    ui.ckSisa = new QCheckBox(this);
    ui.ckSisa->setObjectName(QStringLiteral("ckSisa"));
    ui.lSisa = new QLabel(QStringLiteral("Gunakan Sisa"), this);
    ui.lSisa->setObjectName(QStringLiteral("lSisa"));
    ui.lSisa->installEventFilter(this);
    ui.ckSisa->hide();
    ui.lSisa->hide();
    ui.lDigunakan = new QLabel(this);
    ui.lDigunakan->setObjectName(QStringLiteral("lDigunakan"));
    ui.lBelumDigunakan = new QLabel(this);
    ui.lBelumDigunakan->setObjectName(QStringLiteral("lBelumDigunakan"));
    ui.lDigunakan->hide();
    ui.lBelumDigunakan->hide();
    auto* used = new QVBoxLayout;
    used->setSpacing(0);
    used->addWidget(ui.lDigunakan);
    used->addWidget(ui.lBelumDigunakan);
    ui.lTotal = new QLabel(QStringLiteral("Rp. 0"), this);
    ui.lTotal->setObjectName(QStringLiteral("lTotal"));
    QFont totalFont = ui.lTotal->font();
    totalFont.setBold(true);
    totalFont.setPointSizeF(totalFont.pointSizeF() * 1.4);
    ui.lTotal->setFont(totalFont);
    ui.lTotal->setMinimumWidth(180);
    ui.lTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui.ok = new QPushButton(QStringLiteral("OK"), this);
    ui.ok->setObjectName(QStringLiteral("btnOK"));
    ui.cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ui.cancel->setObjectName(QStringLiteral("btnCancel"));
    // Enter belongs to the edits (next control); OK is pressed on purpose
    ui.ok->setAutoDefault(false);
    ui.cancel->setAutoDefault(false);
    ui.ok->setMinimumWidth(90);
    ui.cancel->setMinimumWidth(90);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    bottom->addWidget(ui.ckSisa);
    bottom->addWidget(ui.lSisa);
    bottom->addSpacing(12);
    bottom->addWidget(ui.lGuruHonorer);
    bottom->addStretch(1);
    bottom->addLayout(used);
    bottom->addSpacing(16);
    bottom->addWidget(new QLabel(QStringLiteral("Total :"), this));
    bottom->addWidget(ui.lTotal);
    bottom->addSpacing(16);
    bottom->addWidget(ui.ok);
    bottom->addWidget(ui.cancel);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    root->addWidget(line);
    root->addLayout(bottom);

    connect(ui.kode.pick, &QToolButton::clicked, this, &TFormInputBelanja2021::pickActivity);
    connect(ui.kode.clear, &QToolButton::clicked, this, &TFormInputBelanja2021::clearActivity);
    connect(ui.rekening.pick, &QToolButton::clicked, this, &TFormInputBelanja2021::pickAccount);
    connect(ui.rekening.clear, &QToolButton::clicked, this, &TFormInputBelanja2021::clearAccount);
    connect(ui.uraian.pick, &QToolButton::clicked, this, &TFormInputBelanja2021::pickDescription);
    connect(ui.uraian.clear, &QToolButton::clicked, this, &TFormInputBelanja2021::clearDescription);
    connect(ui.enSatuan->edit(), &QLineEdit::textChanged, this, [this] {
        // the price edit takes digits only; above its limit it stays at the limit
        if (m_ui->enSatuan->value() > UnitPriceLimit)
            m_ui->enSatuan->setValue(UnitPriceLimit);
        refreshTotals();
    });
    connect(ui.ckSisa, &QCheckBox::clicked, this, &TFormInputBelanja2021::gunakanSisaClicked);
    connect(ui.ok, &QPushButton::clicked, this, &TFormInputBelanja2021::accept);
    connect(ui.cancel, &QPushButton::clicked, this, &TFormInputBelanja2021::reject);
}

void TFormInputBelanja2021::setValues(const ItemEntryValues& values)
{
    m_ui->values = values;
    fillControls();
    applyDescriptionMode(true);
    // a new item under the selected item's codes takes the next number of those codes
    if (values.inputWithRef && !values.isEdit)
        refillUrutan();
    applyLocks();
    refreshTotals();
    if (values.inputWithRef)
        m_ui->uraian.edit->setFocus();
}

ItemEntryValues TFormInputBelanja2021::values() const
{
    return collect();
}

void TFormInputBelanja2021::setPickRunner(PickRunner runner)
{
    m_ui->pickRunner = std::move(runner);
}

void TFormInputBelanja2021::fillControls()
{
    Ui& ui = *m_ui;
    const ItemEntryValues& v = ui.values;
    ui.filling = true;
    ui.kode.edit->setText(v.id_ref_kode.isEmpty() ? QString() : activityEditText(*ui.db, v.id_ref_kode, v.ref_kode));
    ui.rekening.edit->setText(v.ref_rekening.isEmpty() ? QString() : accountEditText(*ui.db, v.ref_rekening));
    ui.uraian.edit->setText(v.description);
    // long code texts are read from their start: the code comes first
    for (QLineEdit* e : {ui.kode.edit, ui.rekening.edit, ui.uraian.edit})
        e->setCursorPosition(0);
    ui.edUrutan->setText(v.urutan);
    ui.cSatuan->setEditText(v.satuan);
    for (int k = 0; k < 4; ++k)
        ui.edS[k]->setEditText(v.s[k]);
    ui.enSatuan->setValue(v.unitPrice);
    for (int m = 0; m < 12; ++m) {
        const ItemMonth& month = v.months[m];
        Ui::Month& p = ui.months[m];
        p.check->setChecked(month.checked);
        for (int k = 0; k < 4; ++k)
            p.v[k]->setText(factorText(month.v[k]));
        p.inner->setEnabled(month.checked);
        QPalette palette = p.panel->palette();
        palette.setColor(QPalette::Window, month.highlighted ? LockedMonthColour : OpenMonthColour);
        p.panel->setPalette(palette);
    }
    ui.lGuruHonorer->setVisible(v.isPTKDelete);
    ui.filling = false;
}

ItemEntryValues TFormInputBelanja2021::collect() const
{
    const Ui& ui = *m_ui;
    ItemEntryValues v = ui.values;
    v.urutan = ui.edUrutan->text();
    v.description = ui.uraian.edit->text();
    v.satuan = ui.cSatuan->currentText().trimmed();
    for (int k = 0; k < 4; ++k)
        v.s[k] = ui.edS[k]->currentText().trimmed();
    v.unitPrice = ui.enSatuan->value();
    v.descriptionEnabled = ui.values.descriptionEnabled && !ui.descriptionLocked;
    for (int m = 0; m < 12; ++m) {
        ItemMonth& month = v.months[m];
        const Ui::Month& p = ui.months[m];
        month.checked = p.check->isChecked();
        for (int k = 0; k < 4; ++k)
            month.v[k] = factorOf(p.v[k]);
        month.panelEnabled = ui.values.months[m].panelEnabled && !ui.useSisaLock;
    }
    return v;
}

void TFormInputBelanja2021::refreshTotals()
{
    Ui& ui = *m_ui;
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

void TFormInputBelanja2021::monthToggled(int month, bool checked)
{
    m_ui->months[month - 1].inner->setEnabled(checked);
    refreshTotals();
}

void TFormInputBelanja2021::applyDescriptionMode(bool firstShow)
{
    Ui& ui = *m_ui;
    ItemEntryValues& v = ui.values;
    v.description = ui.uraian.edit->text();
    const TTypeRekGTK kind = v.kind();
    if (kind != TTypeRekGTK::trNone) {
        v.descriptionMode = DescriptionMode::TeacherList;
    } else {
        if (!firstShow && (!v.id_barang.isEmpty() || !v.ptkID.isEmpty())) {
            // the chosen goods or teacher belong to the codes that were there before; so do their price limits
            v.description.clear();
            v.id_barang.clear();
            v.ptkID.clear();
            v.hargaBarang = v.batasAtas = v.batasBawah = Money();
            ui.uraian.edit->clear();
        }
        v.descriptionMode = descriptionMode(kind, v.ref_rekening, goodsCountOfAccount(*ui.db, v.ref_rekening));
    }
    updateDescriptionControls();
}

void TFormInputBelanja2021::updateDescriptionControls()
{
    Ui& ui = *m_ui;
    const bool fromList = ui.values.descriptionMode != DescriptionMode::FreeText;
    ui.uraian.edit->setReadOnly(fromList || ui.descriptionLocked);
    ui.uraian.pick->setVisible(fromList && !ui.descriptionLocked);
    ui.uraian.clear->setVisible(fromList && !ui.descriptionLocked);
    ui.uraian.edit->setEnabled(ui.values.descriptionEnabled);
    updateLimits();
}

void TFormInputBelanja2021::updateLimits()
{
    Ui& ui = *m_ui;
    const bool shown = ui.values.descriptionMode == DescriptionMode::GoodsList;
    ui.limitFrame->setVisible(shown);
    ui.enSatuan->setFixedWidth(shown ? PriceWidthWithLimits : PriceWidth);
    ui.lBatasBawah->setText(QStringLiteral("\u25BC ") + ui.values.batasBawah.toDisplay());
    ui.lBatasAtas->setText(QStringLiteral("\u25B2 ") + ui.values.batasAtas.toDisplay());
}

void TFormInputBelanja2021::applyLocks()
{
    Ui& ui = *m_ui;
    const ItemEntryValues& v = ui.values;
    const ItemTotals t = itemTotals(collect());
    const bool offered = gunakanSisaOffered(v, t);
    const bool realised = fullyRealised(v, t);
    const bool readOnly = offered || realised;
    ui.codesLocked = v.isRevisi || readOnly;
    ui.descriptionLocked = v.isRevisi || readOnly;
    ui.useSisaLock = v.isUseSisa;

    for (ButtonEdit* b : {&ui.kode, &ui.rekening}) {
        b->edit->setEnabled(!v.isRevisi);
        b->pick->setVisible(!ui.codesLocked);
        b->clear->setVisible(!ui.codesLocked);
    }
    ui.edUrutan->setEnabled(!v.isRevisi);
    ui.cSatuan->setEnabled(!readOnly);
    ui.enSatuan->setReadOnly(!v.priceEnabled);
    updateDescriptionControls();

    const bool editing = v.isEdit && v.idRevisi > 0;
    ui.lDigunakan->setVisible(editing);
    ui.lBelumDigunakan->setVisible(editing);
    ui.ckSisa->setVisible(offered);
    ui.lSisa->setVisible(offered);
    ui.ckSisa->setChecked(v.isUseSisa);
    ui.ckSisa->setEnabled(!v.isUseSisa);
    ui.lSisa->setEnabled(!v.isUseSisa);
    for (int m = 0; m < 12; ++m)
        ui.months[m].panel->setEnabled(v.months[m].panelEnabled && !ui.useSisaLock);
}

void TFormInputBelanja2021::refillUrutan()
{
    ItemEntryValues& v = m_ui->values;
    if (v.id_ref_kode.isEmpty() || v.ref_rekening.isEmpty())
        return;
    v.urutan = nextUrutan(*m_ui->db, v.idAnggaran, v.id_ref_kode, v.ref_rekening);
    m_ui->edUrutan->setText(v.urutan);
}

bool TFormInputBelanja2021::runPick(PickListWindow& window)
{
    return m_ui->pickRunner(window) == QDialog::Accepted && window.chosenRow() >= 0;
}

void TFormInputBelanja2021::pickActivity()
{
    Ui& ui = *m_ui;
    const QList<ActivityChoice> rows = activityChoices(*ui.db, int(ui.bentukPendidikan), ui.values.idRefSumberDana,
                                                       ui.values.budgetYear, jenisKinerja(*ui.db));
    TFormInputBelanjaPopup1 window(rows, ui.values.budgetYear, this);
    window.placeUnder(ui.kode.edit);
    if (!runPick(window) || window.chosenRow() >= rows.size())
        return;
    const ActivityChoice& chosen = rows[window.chosenRow()];
    ui.values.id_ref_kode = chosen.idRefKode;
    ui.values.ref_kode = chosen.kode;
    ui.kode.edit->setText(chosen.editText());
    ui.kode.edit->setCursorPosition(0);
    refillUrutan();
    if (ui.values.kind() == TTypeRekGTK::trGuru) {
        ui.uraian.edit->clear();
        ui.values.id_barang.clear();
        ui.values.ptkID.clear();
    }
    applyDescriptionMode(false);
    refreshTotals();
    ui.rekening.edit->setFocus();
}

void TFormInputBelanja2021::pickAccount()
{
    Ui& ui = *m_ui;
    const QList<AccountChoice> rows = accountChoices(*ui.db);
    TFormInputBelanjaPopup2 window(rows, ui.values.budgetYear, this);
    window.placeUnder(ui.rekening.edit);
    if (!runPick(window) || window.chosenRow() >= rows.size())
        return;
    const AccountChoice& chosen = rows[window.chosenRow()];
    ui.values.ref_rekening = chosen.kodeRekening;
    ui.rekening.edit->setText(chosen.editText());
    ui.rekening.edit->setCursorPosition(0);
    refillUrutan();
    applyDescriptionMode(false);
    refreshTotals();
    ui.uraian.edit->setFocus();
}

void TFormInputBelanja2021::pickDescription()
{
    Ui& ui = *m_ui;
    ItemEntryValues& v = ui.values;
    const TTypeRekGTK kind = v.kind();
    if (kind != TTypeRekGTK::trNone && v.budgetYear > 2019) {
        const QList<TeacherChoice> rows = teacherChoices(*ui.db, kind);
        TFormInputBelanjaPopup4 window(rows, this);
        window.placeUnder(ui.uraian.edit);
        if (runPick(window) && window.chosenRow() < rows.size()) {
            applyTeacherChoice(v, rows[window.chosenRow()]);
            ui.uraian.edit->setText(v.description);
        }
    } else {
        v.hargaBarang = v.batasAtas = v.batasBawah = Money();
        updateLimits();
        const QList<GoodsChoice> rows = goodsChoices(*ui.db, v.ref_rekening);
        TFormInputBelanjaPopup3 window(rows, this);
        window.placeUnder(ui.uraian.edit);
        if (runPick(window) && window.chosenRow() < rows.size()) {
            applyGoodsChoice(v, rows[window.chosenRow()]);
            ui.uraian.edit->setText(v.description);
            ui.cSatuan->setEditText(v.satuan);
            for (int i = 0; i < 4; ++i)
                ui.edS[i]->setEditText(v.s[i]);
            ui.enSatuan->setValue(v.unitPrice);
            updateLimits();
        }
    }
    // a leftover of one character is no description
    if (ui.uraian.edit->text().trimmed().size() < 2)
        ui.uraian.edit->clear();
    v.description = ui.uraian.edit->text();
    refreshTotals();
}

void TFormInputBelanja2021::clearActivity()
{
    m_ui->values.id_ref_kode.clear();
    m_ui->values.ref_kode.clear();
    m_ui->kode.edit->clear();
    clearAccount();
}

void TFormInputBelanja2021::clearAccount()
{
    m_ui->values.ref_rekening.clear();
    m_ui->rekening.edit->clear();
    clearDescription();
}

void TFormInputBelanja2021::clearDescription()
{
    ItemEntryValues& v = m_ui->values;
    m_ui->uraian.edit->clear();
    v.description.clear();
    v.id_barang.clear();
    v.ptkID.clear();
    v.hargaBarang = v.batasAtas = v.batasBawah = Money();
    updateLimits();
}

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
    ui.values.isUseSisa = v.isUseSisa;
    ui.values.tempHargaGunakanSisa = v.tempHargaGunakanSisa;
    refreshTotals();
}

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
        for (const ItemCheckFailure& f : failures) {
            prompter().dialogApp(f.kind == ItemCheckFailure::Kind::Error ? tdError : tdWarning, f.caption, f.title,
                                 QStringLiteral("OK"), QString(), 1, f.text);
            followFailure(f);
        }
        return;
    }
    m_ui->values = collect();
    QDialog::accept();
}

void TFormInputBelanja2021::followFailure(const ItemCheckFailure& failure)
{
    using Focus = ItemCheckFailure::Focus;
    using OpenList = ItemCheckFailure::OpenList;
    Ui& ui = *m_ui;
    switch (failure.focus) {
    case Focus::None:
        break;
    case Focus::Description:
        ui.uraian.edit->setFocus();
        break;
    case Focus::UnitPrice:
        ui.enSatuan->edit()->setFocus();
        break;
    case Focus::HeaderV1:
        ui.enV[0]->setFocus();
        break;
    case Focus::Unit:
        ui.cSatuan->setFocus();
        break;
    case Focus::MonthV1:
        if (failure.month >= 1 && failure.month <= 12)
            ui.months[failure.month - 1].v[0]->setFocus();
        break;
    }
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

void TFormInputBelanja2021::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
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
        if (m_ui->ckSisa->isEnabled() && m_ui->ckSisa->isVisible())
            m_ui->ckSisa->click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

QWidget* TFormInputBelanja2021::monthPanel(int month) const
{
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
    return m_ui->cSatuan;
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
    return m_ui->uraian.edit;
}
