/*
 * Runs the spending-plan work-paper window: a header with a budget chooser, a command bar, a
 * read-only tree grid of the plan with a footer of sums, total panels, and a strip of block sums.
 * The constructor builds the widgets, fills the budget list and applies the state. Choosing a
 * budget reads its row (chooseBudget), refills the model and footer (fillPlan), paints the totals
 * and blocks, and enables the commands through the plan's refusal rule (applyState). Each user
 * command runs through guarded, so a std::exception becomes an error box. Writes from the item
 * dialogs go through runAndWrite, which commits only after the write returns and rereads the grid
 * when the write fails. m_quarterly picks between the QuarterPlan path, which is reread whole
 * after each command, and the monthly m_plan path, which can update one edited row in place.
 */
#include "gui/budget/TFormBelanja2021.h"

#include "core/Refusal.h"

#include "budget/ItemEntry.h"
#include "budget/ItemInput.h"
#include "budget/QuarterItemEntry.h"
#include "core/AppPaths.h"
#include "core/IndonesianFormat.h"
#include "core/Ids.h"
#include "db/TDM.h"
#include "db/TLoginInfo.h"
#include "gui/FrameServices.h"
#include "gui/app/CommandIcons.h"
#include "gui/app/Prompter.h"
#include "gui/budget/PlanFooter.h"
#include "gui/budget/PlanModel.h"
#include "gui/budget/TFormDetailError.h"
#include "gui/budget/TFormDialogSearch.h"
#include "gui/budget/TFormInputBelanja.h"
#include "gui/budget/TFormInputBelanja2021.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QSaveFile>
#include <QStackedBarSeries>
#include <QTreeView>
#include <QValueAxis>
#include <QVBoxLayout>

namespace {

// "%.0n": whole rupiah with "." between thousands.
// The hourglass for the length of a command.
class WaitCursor
{
public:
    // Qt keeps override cursors on a stack, so nested guards such as chooseBudget calling fillPlan
    // each push one cursor and pop their own; the pointer returns only when the outer guard ends.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // Copying is barred so each push is undone exactly once, by the one object that made it.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// A widget paints its Window role only when autoFillBackground is on; without it a QLabel or
// QFrame would keep the parent's background and the colour would not show.
void setPanelColour(QWidget* w, const QColor& colour)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, colour);
    w->setPalette(p);
}

// A bar per month, each in a colour of its own.
const QColor kMonthColours[12] = {
    QColor(0x4E, 0x79, 0xA7), QColor(0xF2, 0x8E, 0x2B), QColor(0xE1, 0x57, 0x59), QColor(0x76, 0xB7, 0xB2),
    QColor(0x59, 0xA1, 0x4F), QColor(0xED, 0xC9, 0x48), QColor(0xB0, 0x7A, 0xA1), QColor(0xFF, 0x9D, 0xA7),
    QColor(0x9C, 0x75, 0x5F), QColor(0xBA, 0xB0, 0xAC), QColor(0x3B, 0x6E, 0x8F), QColor(0x8C, 0xD1, 0x7D),
};

// A new item under the selected item's activity and account ("Sisip").
template <typename Values> void takeReference(Values& values, const PlanItem& item)
{
    // A template so that it serves both the monthly ItemEntryValues and the quarterly
    // QuarterItemValues; it sets the reference flag and copies the item's reference code, code and
    // account, so the dialog opens under the same activity and account.
    values.inputWithRef = true;
    values.id_ref_kode = item.idRefKode;
    values.ref_kode = item.idKode;
    values.ref_rekening = item.kodeRekening;
}

// The next sequence number of the item's activity and account, when the dialog did not give one.
template <typename Values> void fillUrutan(Database& db, Values& values)
{
    // An urutan the dialog already filled is kept; only an empty one is asked of nextUrutan for
    // the budget, reference code and account.
    if (values.urutan.isEmpty())
        values.urutan = nextUrutan(db, values.idAnggaran, values.id_ref_kode, values.ref_rekening);
}

// Each key is a suffix of the block labels' object names ("pBlokCaption" + key, "pBlok" + key +
// 'o' or 'r'); position b lines up with c.awal, c.revisi and colour(b) in paintBlocks. The monthly
// captions sit beside the keys, and the quarterly plan has captions of its own.
const QString kBlocks[3] = {QStringLiteral("512"), QStringLiteral("522"), QStringLiteral("525")};
const QStringList kBlockCaptions{QStringLiteral("5.1"), QStringLiteral("5.2.02"), QStringLiteral("5.2.05")};

} // namespace

// The monthly window: component "FormBelanja2021", quarterly off.
TFormBelanja2021::TFormBelanja2021(FrameServices& frame, QWidget* parent)
    : TFormBelanja2021(frame, QStringLiteral("FormBelanja2021"), false, parent)
{
}

// m_runDialog and m_chooseSave are members, and every modal run and save-path question in this
// file goes through them rather than calling exec or QFileDialog directly.
TFormBelanja2021::TFormBelanja2021(FrameServices& frame, const QString& componentName, bool quarterly,
                                   QWidget* parent)
    : FeatureWindow(frame, componentName, parent), m_quarterly(quarterly),
      m_plan(frame.dm().Con1, frame.loginInfo().tahun_anggaran.toInt()),
      m_runDialog([](QDialog& d) { return d.exec(); }),
      m_chooseSave([this](const QString& title, const QString& filter) {
          return QFileDialog::getSaveFileName(this, title, QString(), filter);
      })
{
    setWindowTitle(QStringLiteral("Kertas Kerja"));
    // buildUi must come first: the search object is made on m_grid, and loadBudgets and applyState
    // use the combo, buttons and labels it creates.
    buildUi();
    m_search = std::make_unique<TcxGridViewSearch>(m_grid);
    m_blinkTimer.setInterval(1000);
    // The blink runs through guarded like any command, so an exception in a tick becomes an error
    // box instead of leaving the slot.
    connect(&m_blinkTimer, &QTimer::timeout, this, [this] { guarded([this] { blink(); }); });
    loadBudgets();
    // applyState reflects the budget held at this point; with none chosen the grid stays off and
    // only the disabled commands show.
    applyState();
}

TFormBelanja2021::~TFormBelanja2021()
{
    // Stops the blink so that no tick reaches the button after destruction has begun.
    m_blinkTimer.stop();
}

int TFormBelanja2021::sessionYear() const
{
    // QString::toInt gives 0 for text that is not a number, so a missing year arrives here as 0.
    return frame().loginInfo().tahun_anggaran.toInt();
}

WorkPaperSession TFormBelanja2021::session() const
{
    return WorkPaperSession::of(frame().loginInfo());
}

// Widgets that later code looks up by name are registered here: command buttons in m_buttons and
// labels in m_labels, each under its objectName.
void TFormBelanja2021::buildUi()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->setSpacing(6);

    // Header: coloured by the approval state of the budget row shown.
    m_header = new QFrame(this);
    m_header->setObjectName(QStringLiteral("pHeader"));
    m_header->setFrameShape(QFrame::StyledPanel);
    auto* headerRow = new QHBoxLayout(m_header);
    auto* title = new QLabel(QStringLiteral("Kertas Kerja "), m_header);
    QFont big = title->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    title->setFont(big);
    headerRow->addWidget(title);
    headerRow->addSpacing(24);
    headerRow->addWidget(new QLabel(QStringLiteral("Sumber Dana"), m_header));
    m_budgets = new QComboBox(m_header);
    m_budgets->setObjectName(QStringLiteral("cbAnggaran"));
    m_budgets->setToolTip(QStringLiteral("Pilih Jenis Anggaran"));
    m_budgets->setPlaceholderText(QStringLiteral("Pilih Jenis Anggaran"));
    m_budgets->setMinimumWidth(200);
    m_budgets->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated fires only on a user's choice, so the setCurrentIndex calls in loadBudgets and
    // chooseBudget do not run chooseBudget again.
    connect(m_budgets, &QComboBox::activated, this, [this](int index) { guarded([this, index] { chooseBudget(index); }); });
    headerRow->addWidget(m_budgets);
    headerRow->addStretch(1);
    auto* rejected = new QPushButton(QStringLiteral("Kertas Kerja Anda Ditolak"), m_header);
    rejected->setObjectName(QStringLiteral("RzBitBtn7"));
    rejected->setToolTip(QStringLiteral("Klik untuk melihat revisi kertas kerja"));
    rejected->setIcon(CommandIcons::commandIcon(QStringLiteral("planDitolak")));
    rejected->setMinimumWidth(210);
    // Hidden until applyState sees a rejected budget; it is stored under "RzBitBtn7" so applyState
    // and blink can find it.
    rejected->setVisible(false);
    m_buttons.insert(rejected->objectName(), rejected);
    connect(rejected, &QPushButton::clicked, this, [this] { guarded([this] { ditolakClick(); }); });
    headerRow->addWidget(rejected);
    outer->addWidget(m_header);

    // Command bar.
    // The bar asks for no width of its own: a narrow window drops the captions instead (resizeEvent).
    auto* commandBar = new QWidget(this);
    commandBar->setObjectName(QStringLiteral("pCommands"));
    commandBar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* bar = new QHBoxLayout(commandBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(4);
    // Each command is a row in this table: the object name is its key in m_buttons, and the member
    // pointer is the handler its click runs.
    struct Command
    {
        const char* name;
        const char* caption;
        const char* hint;
        const char* icon;
        void (TFormBelanja2021::*handler)();
    };
    const Command commands[] = {
        {"RzBitBtn1", "Sisip", "Sisipkan data dalam standar dan komponen yang sama", "planSisip",
         &TFormBelanja2021::sisipClick},
        {"RzBitBtn6", "Tambah Baru", "Tambah Data Baru", "planTambah", &TFormBelanja2021::tambahClick},
        {"RzBitBtn2", "Ubah Data", "Ubah data kertas kerja", "planUbah", &TFormBelanja2021::ubahClick},
        {"RzBitBtn3", "Hapus", "Hapus data kertas kerja", "planHapus", &TFormBelanja2021::hapusClick},
        {"RzBitBtn4", "Urut Keatas", "Ubah Posisi urutannya menjadi ke atas", "planUp",
         &TFormBelanja2021::urutKeatasClick},
        {"RzBitBtn5", "Urut Kebawah", "Ubah Posisi urutannya menjadi ke bawah", "planDown",
         &TFormBelanja2021::urutKebawahClick},
        {"RzBitBtn8", "Cari", "Pencarian data kertas kerja", "planCari", &TFormBelanja2021::cariClick},
    };
    for (const Command& c : commands) {
        auto* b = new QToolButton(commandBar);
        b->setIcon(CommandIcons::commandIcon(QLatin1String(c.icon)));
        b->setText(QString::fromUtf8(c.caption));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setObjectName(QLatin1String(c.name));
        b->setToolTip(QString::fromUtf8(c.hint));
        b->setMinimumHeight(30);
        // All start disabled; applyState turns them on once a budget is chosen and its plan does
        // not refuse the commands.
        b->setEnabled(false);
        // The filter lets F3 and the Ctrl shortcuts work while a button has the focus.
        b->installEventFilter(this);
        m_buttons.insert(b->objectName(), b);
        // The member pointer is copied into the lambda because c is only valid during this loop.
        const auto handler = c.handler;
        connect(b, &QPushButton::clicked, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
        bar->addWidget(b);
    }
    bar->addStretch(1);
    outer->addWidget(commandBar);

    // The grid and its footer.
    m_model = new PlanModel(this);
    m_grid = new QTreeView(this);
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    m_grid->setModel(m_model);
    // The grid is read-only with single row selection; selectedItem reads only the current index,
    // so a group row yields no item.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setUniformRowHeights(true);
    m_grid->setAlternatingRowColors(false);
    m_grid->setEnabled(false);
    m_grid->header()->setStretchLastSection(false);
    // HargaSatuan stays hidden; Penggunaan starts hidden and chooseBudget shows it when the
    // budget's showsSpent allows.
    m_grid->setColumnHidden(PlanModel::HargaSatuan, true);
    m_grid->setColumnHidden(PlanModel::Penggunaan, true);
    m_grid->setColumnWidth(PlanModel::Uraian, 420);
    m_grid->setColumnWidth(PlanModel::Urutan, 56);
    m_grid->setColumnWidth(PlanModel::Volume, 64);
    m_grid->setColumnWidth(PlanModel::Satuan, 80);
    m_grid->setColumnWidth(PlanModel::Jumlah, 120);
    m_grid->setColumnWidth(PlanModel::Penggunaan, 120);
    for (int c = PlanModel::FirstMonth; c <= PlanModel::LastMonth; ++c)
        m_grid->setColumnWidth(c, 110);
    // A quarterly plan shows four periods: the model gets four titles, and the period columns from
    // the fifth to the twelfth are hidden.
    if (m_quarterly) {
        m_model->setPeriodNames({QStringLiteral("Triwulan 1"), QStringLiteral("Triwulan 2"),
                                 QStringLiteral("Triwulan 3"), QStringLiteral("Triwulan 4")});
        for (int c = PlanModel::FirstMonth + 4; c <= PlanModel::LastMonth; ++c)
            m_grid->setColumnHidden(c, true);
    }
    m_grid->installEventFilter(this);
    // A double click edits only when "Ubah Data" is enabled, so a locked plan cannot be edited by
    // double-clicking.
    connect(m_grid, &QTreeView::doubleClicked, this, [this](const QModelIndex&) {
        if (m_buttons.value(QStringLiteral("RzBitBtn2"))->isEnabled())
            guarded([this] { ubahClick(); });
    });
    // m_firstSelect records that the user has picked a row; move refuses to reorder until it is
    // set, and chooseBudget clears it for each new budget.
    connect(m_grid, &QTreeView::clicked, this, [this](const QModelIndex&) { m_firstSelect = true; });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // A current row set by code while the grid lacks focus does not count as a pick.
                if (current.isValid() && m_grid->hasFocus())
                    m_firstSelect = true;
            });
    // The grid takes what the panels below leave; the treasurer may drag the border.
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setChildrenCollapsible(false);
    auto* gridPane = new QWidget(splitter);
    auto* gridColumn = new QVBoxLayout(gridPane);
    gridColumn->setContentsMargins(0, 0, 0, 0);
    gridColumn->setSpacing(0);
    // The grid was first parented to the window; it moves into the pane so the splitter's upper
    // half holds the grid and its footer.
    m_grid->setParent(gridPane);
    m_grid->setMinimumHeight(90);
    gridColumn->addWidget(m_grid, 1);
    // The footer is built on m_grid; fillPlan and itemEdited give it one text per model column.
    m_footer = new PlanFooter(m_grid, gridPane);
    gridColumn->addWidget(m_footer);
    auto* lower = new QWidget(splitter);
    auto* lowerColumn = new QVBoxLayout(lower);
    lowerColumn->setContentsMargins(0, 0, 0, 0);
    lowerColumn->setSpacing(4);
    lowerColumn->addWidget(buildTotals());
    lowerColumn->addWidget(buildBlocks());
    splitter->addWidget(gridPane);
    splitter->addWidget(lower);
    // Stretch factors 1 and 0 give any growth of the window to the grid, while the panels below
    // keep their height.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    outer->addWidget(splitter, 1);
    // The combo gets the same key filter, so F3 and the shortcuts work while it has focus.
    m_budgets->installEventFilter(this);
}

// Builds the strip below the grid: three total panels, then either four quarter boxes or a month
// chart. paintTotals fills them, finding each label by its object name in m_labels.
QWidget* TFormBelanja2021::buildTotals()
{
    auto* strip = new QWidget(this);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    // Each panel is a bold, framed, coloured label registered under its name; the names given
    // below are the ones paintTotals looks up.
    const auto panel = [this, strip, row](const char* name, const char* hint, const QColor& colour) {
        auto* label = new QLabel(strip);
        label->setObjectName(QLatin1String(name));
        label->setToolTip(QString::fromUtf8(hint));
        label->setFrameShape(QFrame::StyledPanel);
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumWidth(120);
        label->setWordWrap(true);
        label->setMargin(2);
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
        // three lines: a long budget name wraps once
        label->setMinimumHeight(QFontMetrics(f).height() * 3 + 8);
        setPanelColour(label, colour);
        m_labels.insert(label->objectName(), label);
        row->addWidget(label, 1);
        return label;
    };
    panel("pInfoTotal", "Infomasi total anggaran yang diterima", QColor(0xE3, 0xF2, 0xFC));
    panel("pInfoReal", "Total dana yang sudah dianggarkan", QColor(0xE6, 0xFF, 0xE6));
    panel("pInfoTotalBelum", "Total dana yang belum dianggarkan", QColor(0xFF, 0xF4, 0xE0));
    if (m_quarterly) {
        // four quarter panels: the caption beside what the quarter holds
        for (int q = 1; q <= 4; ++q) {
            auto* box = new QFrame(strip);
            box->setFrameShape(QFrame::StyledPanel);
            auto* line = new QHBoxLayout(box);
            line->setContentsMargins(2, 1, 2, 1);
            auto* caption = new QLabel(box);
            caption->setObjectName(QStringLiteral("pTW%1Caption").arg(q));
            caption->setAlignment(Qt::AlignCenter);
            QFont f = caption->font();
            f.setBold(true);
            caption->setFont(f);
            line->addWidget(caption);
            auto* text = new QLabel(box);
            text->setObjectName(QStringLiteral("pTW%1").arg(q));
            // An Ignored width lets a long quarter text be cut rather than widen the strip.
            text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            line->addWidget(text, 1);
            m_labels.insert(caption->objectName(), caption);
            m_labels.insert(text->objectName(), text);
            row->addWidget(box, 1);
        }
        strip->setMaximumHeight(100);
        return strip;
    }

    // The chart has twelve bar sets, one per month, each holding twelve values, all zero at first.
    // paintTotals fills only value m of set m, so each category stacks a single coloured bar; for
    // example, the set for the third month holds its sum at index 2 and zeros elsewhere.
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->setBackgroundRoundness(0);
    auto* series = new QStackedBarSeries(chart);
    series->setBarWidth(0.8);
    for (int m = 0; m < 12; ++m) {
        // Each set is created with the series as its parent; paintTotals relies on this to find
        // the series again from a set.
        auto* set = new QBarSet(IndonesianFormat::longMonthName(m + 1), series);
        for (int i = 0; i < 12; ++i)
            set->append(0);
        set->setColor(kMonthColours[m]);
        set->setBorderColor(kMonthColours[m]);
        series->append(set);
        // m_monthBars[m] is the set of month m + 1.
        m_monthBars.append(set);
    }
    chart->addSeries(series);
    auto* months = new QBarCategoryAxis(chart);
    for (int m = 1; m <= 12; ++m)
        months->append(IndonesianFormat::shortMonthName(m));
    months->setGridLineVisible(false);
    months->setTruncateLabels(false);
    QFont small = months->labelsFont();
    small.setPointSize(7);
    months->setLabelsFont(small);
    chart->addAxis(months, Qt::AlignBottom);
    series->attachAxis(months);
    // The value axis is invisible but attached, so paintTotals can set the height range of the
    // bars through it.
    auto* values = new QValueAxis(chart);
    values->setGridLineVisible(false);
    values->setLabelsVisible(false);
    values->setVisible(false);
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
    auto* view = new QChartView(chart, strip);
    view->setObjectName(QStringLiteral("chartBulan"));
    view->setRenderHint(QPainter::Antialiasing);
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    view->setMinimumHeight(78);
    view->setMaximumHeight(100);
    view->setMinimumWidth(160);
    row->addWidget(view, 2);
    strip->setMaximumHeight(100);
    return strip;
}

// Builds three block boxes, each with a caption and two sum labels: 'o' for the first amount
// ("Awal") and 'r' for the revised one ("Revisi"). The strip stays hidden until chooseBudget finds
// a budget whose showsBlocks is true.
QWidget* TFormBelanja2021::buildBlocks()
{
    m_blockStrip = new QWidget(this);
    m_blockStrip->setObjectName(QStringLiteral("pInfoBlok"));
    auto* row = new QHBoxLayout(m_blockStrip);
    row->setContentsMargins(0, 0, 0, 0);
    for (int b = 0; b < 3; ++b) {
        auto* box = new QFrame(m_blockStrip);
        box->setFrameShape(QFrame::StyledPanel);
        auto* line = new QHBoxLayout(box);
        line->setContentsMargins(2, 1, 4, 1);
        auto* caption = new QLabel(m_quarterly ? QuarterPlan::BlockCaptions.at(b) : kBlockCaptions.at(b), box);
        caption->setObjectName(QStringLiteral("pBlokCaption") + kBlocks[b]);
        caption->setAlignment(Qt::AlignCenter);
        caption->setMinimumWidth(56);
        QFont f = caption->font();
        f.setBold(true);
        caption->setFont(f);
        m_labels.insert(caption->objectName(), caption);
        line->addWidget(caption);
        auto* sums = new QVBoxLayout;
        sums->setSpacing(0);
        for (const QChar kind : {QLatin1Char('o'), QLatin1Char('r')}) {
            auto* label = new QLabel(box);
            label->setObjectName(QStringLiteral("pBlok") + kBlocks[b] + kind);
            // a narrow window cuts the text rather than the strip
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            m_labels.insert(label->objectName(), label);
            sums->addWidget(label);
        }
        line->addLayout(sums, 1);
        row->addWidget(box, 1);
    }
    m_blockStrip->setVisible(false);
    return m_blockStrip;
}

// Each showing applies the state again, so the header colour, the commands and the blink match the
// budget held.
void TFormBelanja2021::showEvent(QShowEvent* event)
{
    FeatureWindow::showEvent(event);
    applyState();
}

void TFormBelanja2021::resizeEvent(QResizeEvent* event)
{
    FeatureWindow::resizeEvent(event);
    // the description column takes what the fixed columns leave, within reason
    const int rest = m_grid->viewport()->width() - 56 - 64 - 80 - 120;
    m_grid->setColumnWidth(PlanModel::Uraian, std::clamp(rest / 2, 260, 520));
    // a narrow window keeps every command on the bar by dropping the captions (the hints stay)
    const Qt::ToolButtonStyle style = width() < 980 ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon;
    for (QAbstractButton* b : std::as_const(m_buttons))
        if (auto* tool = qobject_cast<QToolButton*>(b))
            tool->setToolButtonStyle(style);
}

// Widens the total column and the period columns so each footer text fits in the footer's font,
// plus 14 pixels; a column is never narrowed. The loop skips Penggunaan and HargaSatuan, which
// have no footer text.
void TFormBelanja2021::fitAmountColumns()
{
    QFont bold = m_footer->font();
    const QFontMetrics metrics(bold);
    const QStringList& texts = m_footer->texts();
    for (int c = PlanModel::Jumlah; c < texts.size(); ++c) {
        if (c != PlanModel::Jumlah && (c < PlanModel::FirstMonth || c > PlanModel::LastMonth))
            continue;
        const int needed = metrics.horizontalAdvance(texts.at(c)) + 14;
        if (m_grid->columnWidth(c) < needed)
            m_grid->setColumnWidth(c, needed);
    }
}

// Only std::exception is caught and shown; anything else leaves the slot.
void TFormBelanja2021::guarded(const std::function<void()>& command)
{
    try {
        command();
    } catch (const std::exception& e) {
        showError(QString::fromUtf8(e.what()));
    }
}

void TFormBelanja2021::showError(const QString& text)
{
    frame().prompter().messageBox(MessageKind::Error, QStringLiteral("Kertas Kerja"), text);
}

// Refills the combo and keeps the budget that was shown when its id is still listed. findData
// returns -1 for a missing id, which leaves no row chosen and shows the placeholder.
void TFormBelanja2021::loadBudgets()
{
    const QString current = m_budget ? m_budget->id : QString();
    m_budgets->clear();
    QList<PlanBudget> list;
    try {
        list = readBudgets();
    } catch (const std::exception& e) {
        // an empty list leaves the window usable; say why it is empty
        frame().updateStatusBar(QString::fromUtf8(e.what()));
    }
    for (const PlanBudget& b : list)
        m_budgets->addItem(b.nama, b.id);
    m_budgets->setCurrentIndex(m_budgets->findData(current));
}

QuarterPlan TFormBelanja2021::quarterPlan()
{
    // A new QuarterPlan is built on each call from the connection, the session year and the school
    // id, so it keeps no state between calls.
    return QuarterPlan(frame().dm().Con1, sessionYear(), frame().loginInfo().sekolah_id);
}

QList<PlanBudget> TFormBelanja2021::readBudgets()
{
    return m_quarterly ? quarterPlan().budgets() : m_plan.budgets();
}

std::optional<PlanBudget> TFormBelanja2021::readBudget(const QString& id)
{
    return m_quarterly ? quarterPlan().budget(id) : m_plan.budget(id);
}

// Rereads the budget list and the chosen budget, then selects the item that was current again.
// When the budget is gone, the grid is emptied and the state is applied with no budget.
void TFormBelanja2021::refresh()
{
    guarded([this] {
        const QString focus = selectedItem() ? selectedItem()->idRapbs : QString();
        loadBudgets();
        if (m_budgets->currentIndex() >= 0)
            chooseBudget(m_budgets->currentIndex());
        else {
            m_budget.reset();
            m_model->setItems({});
            applyState();
        }
        if (!focus.isEmpty())
            selectItem(focus);
    });
}

// Makes the budget at index the one shown: reads its row, sets the block strip and spent column by
// it, refills the grid, applies the state and paints the blocks. An index out of range does
// nothing. A budget that cannot be read shows an error and returns before the grid is refilled.
void TFormBelanja2021::chooseBudget(int index)
{
    if (index < 0 || index >= m_budgets->count())
        return;
    WaitCursor wait;
    m_budgets->setCurrentIndex(index);
    m_budget = readBudget(m_budgets->itemData(index).toString());
    if (!m_budget) {
        showError(QStringLiteral("Anggaran tidak ditemukan."));
        return;
    }
    // The block strip's visibility and the spent column depend on the budget read just now, so
    // they are set before the grid is filled.
    m_blockStrip->setVisible(m_budget->showsBlocks());
    m_grid->setColumnHidden(PlanModel::Penggunaan, !m_budget->showsSpent());
    m_firstSelect = false;
    fillPlan(QString());
    applyState();
    showBlocks();
    m_grid->setFocus();
}

// Precondition: m_budget holds a value, since both paths dereference it. Rebuilds the model for
// the budget, expands it, writes the footer from the model's sums, widens the amount columns,
// paints the totals, then selects focusItem when it is given.
void TFormBelanja2021::fillPlan(const QString& focusItem)
{
    WaitCursor wait;
    // Painting is held off while the model is rebuilt and every group expanded, so the grid
    // redraws once.
    m_grid->setUpdatesEnabled(false);
    m_grid->clearSelection();
    if (m_quarterly) {
        QuarterPlan plan = quarterPlan();
        const QList<PlanItem> items = plan.items(*m_budget);
        // Quarterly totals are copied into m_totals: the ceiling, the planned sum, and the four
        // quarters into months[0..3], so paintTotals and the footer treat quarters as the first
        // four periods.
        m_quarterTotals = plan.totals(*m_budget);
        m_totals = PlanTotals();
        m_totals.ceiling = m_quarterTotals.ceiling;
        m_totals.planned = m_quarterTotals.planned;
        for (int q = 0; q < 4; ++q)
            m_totals.months[q] = m_quarterTotals.quarters[q];
        // The colour rule captures a copy of the budget, so it keeps working when m_budget is
        // later replaced.
        const PlanBudget budget = *m_budget;
        m_model->setItemColours([budget](const PlanItem& item) {
            const RowColours c = quarterRowColours(item, budget);
            return std::pair<QColor, QColor>(QColor(c.background), QColor(c.foreground));
        });
        m_model->setItems(items);
    } else {
        // Reference colouring is off for an approved budget; m_plan.items also fills m_totals
        // through the pointer.
        m_model->setColoured(m_budget->state != ApprovalState::Approved);
        m_model->setItems(m_plan.items(*m_budget, &m_totals));
    }
    m_grid->expandAll();
    m_grid->setUpdatesEnabled(true);
    // One footer text per model column, empty except the label, the grand total and the 4 or 12
    // period sums. The sums come from the model and not from m_totals.
    QStringList footer;
    for (int c = 0; c < PlanModel::ColumnCount; ++c)
        footer.append(QString());
    footer[PlanModel::Uraian] = QStringLiteral("Total");
    footer[PlanModel::Jumlah] = QStringLiteral("Rp. ") + IndonesianFormat::formatWholeRupiah(m_model->total());
    for (int m = 1; m <= (m_quarterly ? 4 : 12); ++m)
        footer[PlanModel::FirstMonth + m - 1] =
            QStringLiteral("Rp. ") + IndonesianFormat::formatWholeRupiah(m_model->monthTotal(m));
    m_footer->setTexts(footer);
    fitAmountColumns();
    paintTotals();
    if (!focusItem.isEmpty())
        selectItem(focusItem);
}

// Writes the ceiling, planned and remaining sums from m_totals. It then fills either the quarter
// boxes from quarterPanels or the month chart.
void TFormBelanja2021::paintTotals()
{
    m_labels.value(QStringLiteral("pInfoTotal"))
        ->setText(QStringLiteral("Total Anggaran %1 :\n Rp. %2")
                      .arg(m_budget->nama, IndonesianFormat::formatWholeRupiah(m_totals.ceiling)));
    m_labels.value(QStringLiteral("pInfoTotalBelum"))
        ->setText(QStringLiteral("Belum : Rp. %1").arg(IndonesianFormat::formatWholeRupiah(m_totals.remaining())));
    m_labels.value(QStringLiteral("pInfoReal"))
        ->setText(QStringLiteral("Dianggarkan :\n Rp. %1").arg(IndonesianFormat::formatWholeRupiah(m_totals.planned)));
    if (m_quarterly) {
        const std::array<QuarterPanel, 4> panels = quarterPanels(*m_budget, m_quarterTotals, sessionYear());
        for (int q = 0; q < 4; ++q) {
            m_labels.value(QStringLiteral("pTW%1Caption").arg(q + 1))->setText(panels[q].caption);
            QLabel* text = m_labels.value(QStringLiteral("pTW%1").arg(q + 1));
            text->setText(panels[q].text);
            QFont f = font();
            // A panel's point size of 0 or less keeps the window's font size; overShare turns the
            // quarter text red, and otherwise it gets the window's text colour back.
            if (panels[q].pointSize > 0)
                f.setPointSize(panels[q].pointSize);
            text->setFont(f);
            QPalette p = text->palette();
            p.setColor(QPalette::WindowText, panels[q].overShare ? QColor(Qt::red) : palette().color(QPalette::WindowText));
            text->setPalette(p);
        }
        return;
    }
    // Value m goes into set m at category m, and the hidden axis is set to 105% of the highest
    // month. For example, a highest month of 2.000.000 gives a range from 0 to 2.100.000; when
    // every month is zero the range is 0 to 1, so the range is never empty.
    double highest = 0;
    for (int m = 0; m < 12; ++m) {
        const double value = m_totals.months.at(m).toDouble();
        m_monthBars.at(m)->replace(m, value);
        highest = std::max(highest, value);
    }
    // The series is found as the parent of the first set, which buildTotals made it; the cast
    // fails in a quarterly window, where m_monthBars is empty, but that path returned above.
    if (auto* series = qobject_cast<QStackedBarSeries*>(m_monthBars.first()->parent())) {
        for (QAbstractAxis* a : series->attachedAxes())
            if (auto* values = qobject_cast<QValueAxis*>(a))
                values->setRange(0, highest > 0 ? highest * 1.05 : 1);
    }
}

// Reads the block sums only for a budget that shows them; otherwise m_blocks and its labels stay
// as they were.
void TFormBelanja2021::showBlocks()
{
    if (!m_budget->showsBlocks())
        return;
    m_blocks = m_quarterly ? quarterPlan().blocks(*m_budget) : m_plan.blocks(*m_budget);
    paintBlocks();
}

void TFormBelanja2021::paintBlocks()
{
    const BlockComparison& c = m_blocks;
    for (int b = 0; b < 3; ++b) {
        m_labels.value(QStringLiteral("pBlok") + kBlocks[b] + QLatin1Char('o'))
            ->setText(QStringLiteral("Awal  : Rp. %1").arg(IndonesianFormat::formatWholeRupiah(c.awal.at(b))));
        m_labels.value(QStringLiteral("pBlok") + kBlocks[b] + QLatin1Char('r'))
            ->setText(QStringLiteral("Revisi : Rp. %1").arg(IndonesianFormat::formatWholeRupiah(c.revisi.at(b))));
        // Each caption's background is the colour the comparison gives for block b.
        setPanelColour(m_labels.value(QStringLiteral("pBlokCaption") + kBlocks[b]), QColor(c.colour(b)));
    }
}

// Colours the header by the approval state (Unknown when there is no budget) and enables the grid
// and the search whenever a budget is chosen. The six edit commands are enabled only when
// planCommandsRefusal has nothing against the budget. The rejected button and its blink follow a
// Rejected state.
void TFormBelanja2021::applyState()
{
    const ApprovalState state = m_budget ? m_budget->state : ApprovalState::Unknown;
    setPanelColour(m_header, QColor(approvalColour(state)));
    const bool chosen = m_budget.has_value();
    // the plan's rule: the item writes, delete and reorder refuse what it switches off here
    const bool editable = chosen && !planCommandsRefusal(*m_budget);
    m_grid->setEnabled(chosen);
    for (const char* name : {"RzBitBtn1", "RzBitBtn6", "RzBitBtn2", "RzBitBtn3", "RzBitBtn4", "RzBitBtn5"})
        m_buttons.value(QLatin1String(name))->setEnabled(editable);
    m_buttons.value(QStringLiteral("RzBitBtn8"))->setEnabled(chosen);
    QAbstractButton* rejected = m_buttons.value(QStringLiteral("RzBitBtn7"));
    const bool isRejected = state == ApprovalState::Rejected;
    rejected->setVisible(isRejected);
    // m_blinkRed starts false and blink flips it at once, so the button shows the red text
    // straight away; the timer then alternates the text each second. A timer already running is
    // left alone, so repeated calls do not restart the cycle.
    if (isRejected && !m_blinkTimer.isActive()) {
        m_blinkRed = false;
        blink();
        m_blinkTimer.start();
    } else if (!isRejected)
        m_blinkTimer.stop();
}

// Swaps the rejected button between the red warning text and the blue revision hint on each tick.
void TFormBelanja2021::blink()
{
    QAbstractButton* b = m_buttons.value(QStringLiteral("RzBitBtn7"));
    m_blinkRed = !m_blinkRed;
    b->setText(m_blinkRed ? QStringLiteral("Kertas Kerja Anda Ditolak!") : QStringLiteral("Info Revisi Klik Disini!"));
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, m_blinkRed ? QColor(Qt::red) : QColor(Qt::blue));
    b->setPalette(p);
}

const PlanItem* TFormBelanja2021::selectedItem() const
{
    return m_model->itemAt(m_grid->currentIndex());
}

// Returns false and leaves the selection unchanged when the item is not in the model. On success
// it sets m_firstSelect, so the rows can be moved at once without another click.
bool TFormBelanja2021::selectItem(const QString& idRapbs)
{
    const QModelIndex index = m_model->indexOfItem(idRapbs);
    if (!index.isValid())
        return false;
    m_grid->setCurrentIndex(index);
    m_grid->scrollTo(index);
    m_firstSelect = true;
    return true;
}

void TFormBelanja2021::sisipClick()
{
    // The button state is checked again because the Ctrl shortcuts call these handlers directly.
    if (m_buttons.value(QStringLiteral("RzBitBtn1"))->isEnabled())
        newItem(true);
}

void TFormBelanja2021::tambahClick()
{
    if (m_buttons.value(QStringLiteral("RzBitBtn6"))->isEnabled())
        newItem(false);
}

// Opens the item dialog for a new item and writes it under an id made before the dialog opens, so
// a successful write can select it. Sisip copies the selected item's references only when an item
// row is current; with a group row or no row, it adds a plain new item.
void TFormBelanja2021::newItem(bool withReference)
{
    if (m_quarterly) {
        newQuarterItem(withReference);
        return;
    }
    ItemEntryValues values = newItemValues(*m_budget, sessionYear());
    const PlanItem* selected = selectedItem();
    // The previous item is remembered so a failed write rereads the grid with that row still
    // selected.
    const QString focus = selected ? selected->idRapbs : QString();
    if (withReference && selected)
        takeReference(values, *selected);
    TFormInputBelanja2021 dialog(frame().dm().Con1, frame().loginInfo().bentuk_pendidikan, this);
    dialog.setValues(values);
    const QString id = UniqueId();
    const bool written = runAndWrite(
        dialog,
        [&] {
            ItemEntryValues entered = dialog.values();
            fillUrutan(frame().dm().Con1, entered);
            ItemEntryService(frame().dm().Con1, session()).writeNewItem(id, entered);
        },
        [&] { fillPlan(focus); });
    if (!written)
        return;
    // After a successful write the whole plan and its block sums are read again with the new item
    // selected.
    fillPlan(id);
    showBlocks();
}

// Returns true only when the dialog was accepted and both the write and the commit returned. A
// refusal shows a warning: with an empty title its text is the main line, and otherwise the title
// is the main line and the text its detail. Any other exception rereads the grid and shows an
// error.
bool TFormBelanja2021::runAndWrite(QDialog& dialog, const std::function<void()>& write,
                                   const std::function<void()>& refreshOnFailure)
{
    if (m_runDialog(dialog) != QDialog::Accepted)
        return false;
    WaitCursor wait;
    try {
        write();
        // The commit follows the write, so a write that throws is never committed here.
        frame().dm().CommitCon();
    } catch (const RefusedError& e) {
        // the plan's locks said no under the write lock (the file changed since the dialog opened): nothing written
        refreshOnFailure();
        const Refusal& r = e.refusal();
        frame().prompter().dialogApp(tdWarning, r.caption, r.title.isEmpty() ? r.text : r.title, QStringLiteral("OK"),
                                     QString(), 1, r.title.isEmpty() ? QString() : r.text);
        return false;
    } catch (const std::exception& e) {
        // the write is all or nothing: the grid shows the file as it is, then says why
        refreshOnFailure();
        showError(QStringLiteral("Rincian belum tersimpan: %1").arg(QString::fromUtf8(e.what())));
        return false;
    }
    return true;
}

// An item gone from the file shows an error and rereads the whole plan without a focus.
void TFormBelanja2021::itemNotFound()
{
    showError(QStringLiteral("Rincian tidak ditemukan, data dimuat ulang."));
    afterCommand(QString());
}

// Edits the selected item. With no item current, including a group row, it asks the user to pick a
// record. The quarterly path has its own dialog and service. The monthly path loads the item's
// values, runs the dialog and writes the edit, and after success updates the grid through
// itemEdited.
void TFormBelanja2021::ubahClick()
{
    if (!m_buttons.value(QStringLiteral("RzBitBtn2"))->isEnabled())
        return;
    const PlanItem* selected = selectedItem();
    if (!selected) {
        frame().prompter().dialogApp(tdInfo, QStringLiteral("Informasi"), QStringLiteral("Silahkan pilih record"),
                                     QStringLiteral("OK"));
        return;
    }
    const QString id = selected->idRapbs;
    if (m_quarterly) {
        editQuarterItem(id);
        return;
    }
    ItemEntryService service(frame().dm().Con1, session());
    std::optional<ItemEntryValues> values = service.loadItem(id);
    if (!values) {
        itemNotFound();
        return;
    }
    TFormInputBelanja2021 dialog(frame().dm().Con1, frame().loginInfo().bentuk_pendidikan, this);
    dialog.setValues(*values);
    if (runAndWrite(
            dialog, [&] { service.writeEditedItem(id, dialog.values()); }, [&] { fillPlan(id); }))
        itemEdited(id);
}

// Updates one edited item in place when it is shown, can be read again and keeps its groups.
// Otherwise it falls back to a full reread of the plan and the blocks.
void TFormBelanja2021::itemEdited(const QString& idRapbs)
{
    const PlanItem* shown = m_model->itemAt(m_model->indexOfItem(idRapbs));
    const std::optional<PlanItem> changed = m_plan.item(*m_budget, idRapbs);
    if (shown && changed) {
        // One item changed: only its row and its groups' sums are read again, and the totals move by its
        // difference (the same sums a full read gives: its month rows are all the totals hold of it).
        const PlanItem before = *shown;
        if (m_model->updateItem(*changed)) {
            // The totals move by the item's difference, and a missing month counts as zero. For
            // example, a jumlah changed from 1.000.000 to 1.200.000 raises planned by 200.000.
            m_totals.planned += changed->jumlah - before.jumlah;
            for (int m = 0; m < 12; ++m)
                m_totals.months[m] += changed->months[m].value_or(Money()) - before.months[m].value_or(Money());
            // Only the total and the twelve month texts are rewritten; the label and the other
            // columns keep their texts.
            QStringList footer = m_footer->texts();
            footer[PlanModel::Jumlah] = QStringLiteral("Rp. ") + IndonesianFormat::formatWholeRupiah(m_model->total());
            for (int m = 1; m <= 12; ++m)
                footer[PlanModel::FirstMonth + m - 1] =
                    QStringLiteral("Rp. ") + IndonesianFormat::formatWholeRupiah(m_model->monthTotal(m));
            m_footer->setTexts(footer);
            fitAmountColumns();
            paintTotals();
            if (m_budget->showsBlocks()) {
                SpendingPlan::moveBlocks(m_blocks, before, *changed);
                paintBlocks();
            }
            selectItem(idRapbs);
            return;
        }
    }
    fillPlan(idRapbs);
    showBlocks();
}

// Deletes the selected item after the plan's delete rule allows it and the user confirms, then
// rereads with the row above selected. When the row above is a group, no item is selected
// afterwards.
void TFormBelanja2021::hapusClick()
{
    if (!m_buttons.value(QStringLiteral("RzBitBtn3"))->isEnabled())
        return;
    const PlanItem* selected = selectedItem();
    if (!selected)
        return;
    const PlanItem item = *selected;
    // The plan's rule is asked before the question, so a locked item is refused before the user is
    // asked to confirm.
    if (const std::optional<Refusal> refusal = m_plan.commandRefusal(PlanCommand::Delete, item.idRapbs)) {
        frame().prompter().dialogApp(tdError, refusal->caption,
                                     refusal->title.isEmpty() ? refusal->text : refusal->title, QStringLiteral("OK"),
                                     QStringLiteral("Cancel"));
        return;
    }
    const WorkPaperMessage question = SpendingPlan::deleteQuestion(item.uraianText);
    if (!frame().prompter().dialogApp(tdWarning, question.caption, question.title, QStringLiteral("Ya"),
                                      QStringLiteral("Tidak"), 2))
        return;
    // the focus goes to the row above, as the treasurer works up the list
    const QModelIndex at = m_model->indexOfItem(item.idRapbs);
    const QModelIndex above = m_grid->indexAbove(at);
    const PlanItem* neighbour = m_model->itemAt(above);
    const QString focus = neighbour ? neighbour->idRapbs : QString();
    // A refusal returned by the delete itself shows its message and rereads without a focus.
    const WorkPaperOutcome result = m_plan.deleteItem(item.idRapbs);
    frame().dm().CommitCon();
    if (result.result == WorkPaperOutcome::Result::Refused) {
        const WorkPaperMessage& m = result.message;
        frame().prompter().dialogApp(tdError, m.caption, m.title.isEmpty() ? m.text : m.title, QStringLiteral("OK"));
        afterCommand(QString());
        return;
    }
    afterCommand(focus);
}

// Rereads after a command and selects focusItem. In a quarterly window it chooses the budget
// again, so its state and blocks are read as well.
void TFormBelanja2021::afterCommand(const QString& focusItem)
{
    if (m_quarterly) {
        // the older window reads its whole budget row again after every command
        chooseBudget(m_budgets->currentIndex());
        selectItem(focusItem);
        return;
    }
    fillPlan(focusItem);
    showBlocks();
}

// Builds the quarterly dialog's values from the chosen budget, its revision number and its
// remaining room. With Sisip, the selected item's references are added. A failed write rereads
// with the old row selected; a successful one rereads with the new item selected.
void TFormBelanja2021::newQuarterItem(bool withReference)
{
    QuarterItemEntryService service(frame().dm().Con1, session());
    QuarterItemValues values;
    values.budgetYear = sessionYear();
    values.idAnggaran = m_budget->id;
    values.idRefSumberDana = m_budget->source;
    values.idRevisi = m_budget->isRevisi;
    values.isRevisi = m_budget->isRevisi > 99;
    values.room = service.budgetRoom(m_budget->id);
    const PlanItem* selected = selectedItem();
    const QString focus = selected ? selected->idRapbs : QString();
    if (withReference && selected)
        takeReference(values, *selected);
    TFormInputBelanja dialog(frame().dm().Con1, frame().loginInfo().bentuk_pendidikan, this);
    dialog.setValues(values);
    const QString id = UniqueId();
    const bool written = runAndWrite(
        dialog,
        [&] {
            QuarterItemValues entered = dialog.values();
            fillUrutan(frame().dm().Con1, entered);
            service.writeNewItem(id, entered);
        },
        [&] { afterCommand(focus); });
    if (written)
        afterCommand(id);
}

void TFormBelanja2021::editQuarterItem(const QString& idRapbs)
{
    // A missing item rereads the plan; otherwise the same reread with the item selected follows
    // both a failed write and a successful one.
    QuarterItemEntryService service(frame().dm().Con1, session());
    const std::optional<QuarterItemValues> values = service.loadItem(idRapbs);
    if (!values) {
        itemNotFound();
        return;
    }
    TFormInputBelanja dialog(frame().dm().Con1, frame().loginInfo().bentuk_pendidikan, this);
    dialog.setValues(*values);
    const auto reread = [&] { afterCommand(idRapbs); };
    if (runAndWrite(dialog, [&] { service.writeEditedItem(idRapbs, dialog.values()); }, reread))
        reread();
}

void TFormBelanja2021::urutKeatasClick()
{
    move(true);
}

void TFormBelanja2021::urutKebawahClick()
{
    move(false);
}

// Moves the selected item one place up or down. Nothing is moved until the user has picked a row
// (m_firstSelect); without a pick or with a group row, the focus goes to the grid. A refusal shows
// its message, an outcome that reports nothing done leaves the grid as it is, and otherwise the
// plan is read again with the item selected.
void TFormBelanja2021::move(bool up)
{
    if (!m_buttons.value(up ? QStringLiteral("RzBitBtn4") : QStringLiteral("RzBitBtn5"))->isEnabled())
        return;
    const PlanItem* selected = selectedItem();
    if (!m_firstSelect || !selected) {
        m_grid->setFocus();
        return;
    }
    const QString id = selected->idRapbs;
    const WorkPaperOutcome result = up ? m_plan.moveUp(id) : m_plan.moveDown(id);
    frame().dm().CommitCon();
    if (result.result == WorkPaperOutcome::Result::Refused) {
        const WorkPaperMessage& m = result.message;
        frame().prompter().dialogApp(tdError, m.caption, m.title.isEmpty() ? m.text : m.title, QStringLiteral("OK"));
        return;
    }
    if (!result.done())
        return;
    afterCommand(id);
}

// Opens the search dialog with the current search text. On acceptance it starts a search of the
// description column from the beginning, and any row found counts as a pick for move.
void TFormBelanja2021::cariClick()
{
    if (!m_buttons.value(QStringLiteral("RzBitBtn8"))->isEnabled())
        return;
    TFormDialogSearch dialog(this);
    dialog.RzEdit1->setText(m_search->searchString());
    if (m_runDialog(dialog) != QDialog::Accepted)
        return;
    m_grid->setFocus();
    m_search->ResetPosition();
    m_search->Search(PlanModel::Uraian, dialog.RzEdit1->text());
    m_firstSelect = true;
}

// F3 calls Search on the description column without a new text and marks the pick; it does nothing
// before a budget is chosen.
void TFormBelanja2021::findNext()
{
    if (!m_budget)
        return;
    m_grid->setFocus();
    m_search->Search(PlanModel::Uraian);
    m_firstSelect = true;
}

// Shows the rejection reason. On acceptance it asks the plan to correct the rejection and commits,
// then saves the reason, read again, as an RTF file. With no path chosen, the file goes into the
// install folder under a name derived from today's date; a chosen path without ".rtf" gets it
// appended. When the correction is done, the budget is chosen again so the header and the commands
// follow its new row.
void TFormBelanja2021::ditolakClick()
{
    if (!m_budget)
        return;
    const QString id = m_budget->id;
    TFormDetailError dialog(m_plan.rejectionReason(id), this);
    if (m_runDialog(dialog) != QDialog::Accepted)
        return;
    const WorkPaperOutcome result = m_plan.correctRejected(id);
    frame().dm().CommitCon();
    const QByteArray rtf = SpendingPlan::correctionRtf(m_plan.rejectionReason(id));
    QString path = m_chooseSave(QStringLiteral("Simpan File Koreksi Kertas Kerja"), QStringLiteral("RTF file (*.rtf)"));
    if (path.isEmpty())
        path = QDir(AppPaths::installFolder()).filePath(SpendingPlan::correctionFileName(QDate::currentDate()));
    else if (!path.endsWith(QLatin1String(".rtf"), Qt::CaseInsensitive))
        path += QStringLiteral(".rtf");
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(rtf) != rtf.size() || !file.commit())
        showError(QStringLiteral("File koreksi tidak dapat disimpan di %1: %2").arg(QDir::toNativeSeparators(path),
                                                                                    file.errorString()));
    else
        frame().updateStatusBar(QStringLiteral("Alasan penolakan disimpan di %1").arg(QDir::toNativeSeparators(path)));
    if (result.done())
        chooseBudget(m_budgets->currentIndex());
}

// F3 and Ctrl with only A, I, N, E or F act on key release; their presses are swallowed so the
// focused widget does not act first. Ctrl with Shift or another modifier, other keys and other
// events pass on to FeatureWindow.
bool TFormBelanja2021::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyRelease && event->type() != QEvent::KeyPress)
        return FeatureWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F3) {
        if (event->type() == QEvent::KeyRelease)
            guarded([this] { findNext(); });
        return event->type() == QEvent::KeyPress;
    }
    if (key->modifiers() != Qt::ControlModifier)
        return FeatureWindow::eventFilter(watched, event);
    const int k = key->key();
    const bool ours = k == Qt::Key_A || k == Qt::Key_I || k == Qt::Key_N || k == Qt::Key_E || k == Qt::Key_F;
    if (!ours)
        return FeatureWindow::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress)
        return true; // the grid's own Ctrl+A and friends would act first
    guarded([this, k] {
        switch (k) {
        case Qt::Key_A:
            m_budgets->setFocus();
            // The popup opens only when it is not already open, so a repeated Ctrl+A does not
            // reopen it.
            if (!m_budgets->view()->isVisible())
                m_budgets->showPopup();
            break;
        case Qt::Key_I:
            sisipClick();
            break;
        case Qt::Key_N:
            tambahClick();
            break;
        case Qt::Key_E:
            ubahClick();
            break;
        case Qt::Key_F:
            cariClick();
            break;
        default:
            break;
        }
    });
    return true;
}
