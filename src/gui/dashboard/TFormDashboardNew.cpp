/*
 * Shows the current dashboard: a header with the school's details and a grid of budgets per fund
 * source, then three charts in tabs above four lists in tabs, split vertically. All reading goes
 * through query, which builds a Dashboard for the login year on BackgroundReader's own connection.
 * Results come back on the window's thread in the order they were asked. Choosing a budget row
 * sets m_chartSource and redraws only the chart tab that is showing. The summary list is read each
 * time its tab is shown, the other lists once, and firstChartShown is emitted once the header and
 * the first chart (or an empty budget list) are in.
 */
#include "gui/dashboard/TFormDashboardNew.h"

#include "core/DeploymentSettings.h"
#include "core/IndonesianFormat.h"
#include "dashboard/Dashboard.h"
#include "db/Database.h"
#include "db/TDM.h"
#include "db/TLoginInfo.h"
#include "gui/FrameServices.h"
#include "gui/app/Prompter.h"
#include "gui/dashboard/BackgroundReader.h"
#include "gui/dashboard/DashboardCharts.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QPieSeries>
#include <QPieSlice>
#include <QSplineSeries>
#include <QSplitter>
#include <QStackedBarSeries>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QToolTip>
#include <QValueAxis>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace {

// Charts draw in millions of rupiah to one decimal, so that their marks stay short; tooltips give the exact
// amount.
double millions(const Money& m)
{
    // Divides by 1e5 to get tenths of a million, rounds, then divides by 10: 12,345,678 gives
    // 123.45678, rounds to 123, and becomes 12.3.
    return std::round(m.toDouble() / 1e5) / 10;
}

QStandardItem* textItem(const QString& text)
{
    auto* item = new QStandardItem(text);
    // Every item the lists and the budget grid show is read-only.
    item->setEditable(false);
    return item;
}

QStandardItem* amountItem(const Money& m)
{
    QStandardItem* item = textItem(IndonesianFormat::formatWholeRupiah(m));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The plain form of the amount is kept in Qt::UserRole beside the formatted display text.
    item->setData(m.toPlainText(), Qt::UserRole);
    return item;
}

QStandardItem* countItem(qint64 n)
{
    QStandardItem* item = textItem(IndonesianFormat::formatThousands(n));
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

// A read-only, single-row-selecting table without row numbers, its rows the font's height plus 6
// pixels.
QTableView* tableOn(QStandardItemModel* model, QWidget* parent)
{
    auto* view = new QTableView(parent);
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setAlternatingRowColors(true);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    view->horizontalHeader()->setHighlightSections(false);
    return view;
}

// Twelve categories, month 1 at index 0, which the chart series use as their x positions.
QBarCategoryAxis* monthAxis(QChart* chart)
{
    auto* axis = new QBarCategoryAxis(chart);
    for (int m = 1; m <= 12; ++m)
        axis->append(IndonesianFormat::shortMonthName(m));
    axis->setTruncateLabels(false);
    return axis;
}

QValueAxis* millionsAxis(QChart* chart, double highest)
{
    auto* axis = new QValueAxis(chart);
    axis->setTitleText(QStringLiteral("Juta Rupiah"));
    axis->setLabelFormat(QStringLiteral("%.0f"));
    // 10% headroom over the highest value, then rounded to tidy ticks; no data gives 0..1.
    axis->setRange(0, highest > 0 ? highest * 1.1 : 1);
    axis->applyNiceNumbers();
    axis->setTruncateLabels(false);
    return axis;
}

// Draws the monthly plan and realisation as two spline series in millions, with the exact amounts
// in the hover tooltips.
void showAchievement(QChart* chart, const std::array<AchievementPoint, 12>& points)
{
    clearChart(chart);
    auto* plan = new QSplineSeries(chart);
    plan->setName(QStringLiteral("Perencanaan"));
    auto* spent = new QSplineSeries(chart);
    spent->setName(QStringLiteral("Realisasi"));
    double highest = 0;
    for (int m = 0; m < 12; ++m) {
        plan->append(m, millions(points[m].perencanaan));
        spent->append(m, millions(points[m].realisasi));
        // The highest value over both series, in millions, sets the value axis.
        highest = std::max({highest, millions(points[m].perencanaan), millions(points[m].realisasi)});
    }
    for (QSplineSeries* s : {plan, spent}) {
        s->setPointsVisible(true);
        s->setPointLabelsVisible(true);
        // The point labels show the y value, that is the rounded millions.
        s->setPointLabelsFormat(QStringLiteral("@yPoint"));
        s->setPointLabelsClipping(false);
        QPen pen(s == plan ? QColor(0x1d, 0x4f, 0x91) : QColor(0xb0, 0x3a, 0x2e));
        pen.setWidth(3);
        s->setPen(pen);
        // points is captured by copy, so the tooltip does not depend on the caller's array. The
        // series is told apart by its name, so renaming "Realisasi" above must be matched here.
        QObject::connect(s, &QXYSeries::hovered, s, [s, points](const QPointF& point, bool state) {
            if (!state)
                return;
            // The hovered x is rounded to the nearest month and clamped to 0..11, e.g. 3.4 gives
            // index 3.
            const int m = std::clamp(int(std::lround(point.x())), 0, 11);
            const Money& amount = s->name() == QLatin1String("Realisasi") ? points[m].realisasi : points[m].perencanaan;
            QToolTip::showText(QCursor::pos(),
                               QStringLiteral("%1 s.d. %2: Rp %3")
                                   .arg(s->name(), points[m].bulan, IndonesianFormat::formatWholeRupiah(amount)));
        });
        chart->addSeries(s);
    }
    plan->setPointLabelsColor(QColor(0x1d, 0x4f, 0x91));
    spent->setPointLabelsColor(QColor(0xb0, 0x3a, 0x2e));
    // the points sit on the months' categories 0 .. 11
    QBarCategoryAxis* months = monthAxis(chart);
    chart->addAxis(months, Qt::AlignBottom);
    QValueAxis* values = millionsAxis(chart, highest);
    chart->addAxis(values, Qt::AlignLeft);
    for (QSplineSeries* s : {plan, spent}) {
        s->attachAxis(months);
        s->attachAxis(values);
    }
}

// Draws a pie of kinds of spending; slice sizes are in millions, but shares come from the exact
// amounts.
void showKinds(QChart* chart, const QList<ExpenditureKind>& kinds)
{
    clearChart(chart);
    auto* pie = new QPieSeries(chart);
    Money total;
    for (const ExpenditureKind& k : kinds)
        total += k.belanja;
    for (const ExpenditureKind& k : kinds) {
        // Zero and negative amounts get no slice, though they were counted in the total.
        if (k.belanja <= Money())
            continue;
        // A kind with an empty name is shown as "Lainnya".
        const QString name = k.jenis.isEmpty() ? QStringLiteral("Lainnya") : k.jenis;
        QPieSlice* slice = pie->append(name, millions(k.belanja));
        const double share = total > Money() ? 100.0 * k.belanja.toDouble() / total.toDouble() : 0;
        slice->setLabel(QStringLiteral("%1 %2%").arg(name).arg(share, 0, 'f', 1));
        slice->setLabelVisible(true);
        const Money amount = k.belanja;
        // Hovering pulls the slice out and shows its exact amount; leaving puts it back.
        QObject::connect(slice, &QPieSlice::hovered, slice, [slice, name, amount](bool state) {
            slice->setExploded(state);
            if (state)
                QToolTip::showText(QCursor::pos(),
                                   QStringLiteral("%1: Rp %2").arg(name, IndonesianFormat::formatWholeRupiah(amount)));
        });
    }
    chart->addSeries(pie);
}

// Draws stacked monthly bars of operational (perencanaan51) and capital (perencanaan52) plans in
// millions.
void showDistribution(QChart* chart, const std::array<DistributionMonth, 12>& months)
{
    clearChart(chart);
    auto* series = new QStackedBarSeries(chart);
    auto* operational = new QBarSet(QStringLiteral("Belanja Operasional"), series);
    auto* capital = new QBarSet(QStringLiteral("Belanja Modal"), series);
    operational->setColor(QColor(0x4E, 0x79, 0xA7));
    capital->setColor(QColor(0xF2, 0x8E, 0x2B));
    double highest = 0;
    for (const DistributionMonth& m : months) {
        operational->append(millions(m.perencanaan51));
        capital->append(millions(m.perencanaan52));
        // The axis must cover the stack, so highest is the sum of both sets: 4.2 + 1.3 gives 5.5
        // for that month.
        highest = std::max(highest, millions(m.perencanaan51) + millions(m.perencanaan52));
    }
    series->append(operational);
    series->append(capital);
    // index is the month's bar, 0..11, and the set is told apart by its label, so renaming
    // "Belanja Modal" must be matched here.
    QObject::connect(series, &QStackedBarSeries::hovered, series, [months](bool state, int index, QBarSet* set) {
        if (!state || index < 0 || index > 11)
            return;
        const bool modal = set->label() == QLatin1String("Belanja Modal");
        const Money& amount = modal ? months[index].perencanaan52 : months[index].perencanaan51;
        QToolTip::showText(QCursor::pos(),
                           QStringLiteral("%1 %2: Rp %3")
                               .arg(set->label(), months[index].bulan, IndonesianFormat::formatWholeRupiah(amount)));
    });
    chart->addSeries(series);
    QBarCategoryAxis* axis = monthAxis(chart);
    chart->addAxis(axis, Qt::AlignBottom);
    series->attachAxis(axis);
    QValueAxis* values = millionsAxis(chart, highest);
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
}

} // namespace

// Unlike the older dashboard, this one starts reading at construction rather than when it is
// shown.
TFormDashboardNew::TFormDashboardNew(FrameServices& frame, QWidget* parent)
    : FeatureWindow(frame, QStringLiteral("FormDashboardNew"), parent),
      m_year(frame.loginInfo().tahun_anggaran.toInt()),
      m_reader(std::make_unique<BackgroundReader>(this, frame.dm().Con1.path(), DeploymentSettings::current().dbKey))
{
    setWindowTitle(QStringLiteral("Dashboard Satuan Pendidikan"));
    buildUi();
    load();
}

TFormDashboardNew::~TFormDashboardNew() = default;

int TFormDashboardNew::pendingQueries() const
{
    return m_reader->pending();
}

template <typename Result>
void TFormDashboardNew::query(std::function<Result(Dashboard&)> read, std::function<void(const Result&)> show)
{
    // The year is copied so the worker, running off the window's thread, reads no member of the
    // window.
    const int year = m_year;
    m_reader->read<Result>(
        [year, read = std::move(read)](Database& db) {
            // A Dashboard is built for each read, on the reader's one connection.
            Dashboard dashboard(db, year);
            return read(dashboard);
        },
        std::move(show), [this](const QString& error) { showError(error); });
}

void TFormDashboardNew::showError(const QString& text)
{
    // one message per reading: the queries that follow would only repeat it
    if (m_errorShown)
        return;
    m_errorShown = true;
    frame().prompter().messageBox(MessageKind::Error, QStringLiteral("Dashboard"),
                                  QStringLiteral("Data dashboard tidak dapat dibaca: %1").arg(text));
}

void TFormDashboardNew::buildUi()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->setSpacing(6);
    outer->addWidget(buildHeader());

    auto* splitter = new QSplitter(Qt::Vertical, this);
    // Neither pane can be dragged shut.
    splitter->setChildrenCollapsible(false);

    m_chartTabs = new QTabWidget(splitter);
    m_chartTabs->setObjectName(QStringLiteral("RzPageControl2"));
    for (const QString& title :
         {QStringLiteral("Capaian Anggaran"), QStringLiteral("Perbandingan Anggaran"), QStringLiteral("Distribusi Bulan")}) {
        auto* chart = new QChart;
        chart->setTitle(title);
        // Only the pie chart's legend sits on the right; the line and bar charts keep theirs
        // below.
        chart->legend()->setAlignment(title == QLatin1String("Perbandingan Anggaran") ? Qt::AlignRight : Qt::AlignBottom);
        chart->setMargins(QMargins(4, 4, 4, 4));
        auto* view = new QChartView(chart, m_chartTabs);
        view->setRenderHint(QPainter::Antialiasing);
        view->setMinimumHeight(80);
        m_charts.append(chart);
        m_chartTabs->addTab(view, title);
    }
    // Changing the chart tab reads that chart again for the current source; results are not
    // cached.
    connect(m_chartTabs, &QTabWidget::currentChanged, this, [this] { refreshChart(); });

    m_lowerTabs = new QTabWidget(splitter);
    m_lowerTabs->setObjectName(QStringLiteral("RzPageControl1"));
    const QList<QStringList> columns = {
        {QStringLiteral("Sumber Dana"), QStringLiteral("Bulan Aktif"), QStringLiteral("Total Transaksi"),
         QStringLiteral("Sisa Bank"), QStringLiteral("Sisa Tunai")},
        {QStringLiteral("Kode"), QStringLiteral("Kegiatan"), QStringLiteral("Nama Barang"), QStringLiteral("Harga")},
        {QStringLiteral("Nama Barang"), QStringLiteral("Jumlah Kegiatan"), QStringLiteral("Volume"),
         QStringLiteral("Satuan Barang")},
        {QStringLiteral("Sumber Dana"), QStringLiteral("Tanggal Transaksi"), QStringLiteral("Kode"),
         QStringLiteral("Kegiatan"), QStringLiteral("Rekening Belanja"), QStringLiteral("No Bukti"),
         QStringLiteral("Uraian"), QStringLiteral("Total Transaksi"), QStringLiteral("Volume Transaksi")},
    };
    const QStringList titles = {QStringLiteral("Rangkuman Realisasi"), QStringLiteral("Barang Termahal"),
                                QStringLiteral("Barang Terbanyak"), QStringLiteral("Realisasi Terakhir")};
    for (int t = 0; t < titles.size(); ++t) {
        // One model per list tab, its columns from the list at the same index. lowerModel and
        // lowerTabShown use the tab index as a LowerTab value, so titles and columns must stay in
        // that enum's order. The connect comes after the tabs are added, so building the tabs
        // starts no read.
        auto* model = new QStandardItemModel(0, int(columns[t].size()), this);
        model->setHorizontalHeaderLabels(columns[t]);
        m_lowerModels.append(model);
        QTableView* view = tableOn(model, m_lowerTabs);
        view->setObjectName(QStringLiteral("DBGridEh%1").arg(t + 2));
        view->horizontalHeader()->setStretchLastSection(true);
        m_lowerTabs->addTab(view, titles[t]);
    }
    connect(m_lowerTabs, &QTabWidget::currentChanged, this, [this](int index) { lowerTabShown(index); });
    splitter->addWidget(m_chartTabs);
    splitter->addWidget(m_lowerTabs);
    splitter->setStretchFactor(0, 5);
    splitter->setStretchFactor(1, 2);
    m_lowerTabs->setMinimumHeight(60);
    // the charts take most of the height; the lists show their first rows
    splitter->setSizes({5000, 2000});
    outer->addWidget(splitter, 1);
}

QWidget* TFormDashboardNew::buildHeader()
{
    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("RzPanel1"));
    header->setFrameShape(QFrame::StyledPanel);
    header->setAutoFillBackground(true);
    QPalette p = header->palette();
    p.setColor(QPalette::Window, QColor(0xF4, 0xF9, 0xFF));
    header->setPalette(p);
    auto* row = new QHBoxLayout(header);

    auto* school = new QVBoxLayout;
    school->setSpacing(2);
    // Each label is registered by its object name, and load finds it again by that same name.
    const auto label = [this, header, school](const char* name, int pointDelta, bool bold) {
        auto* l = new QLabel(header);
        l->setObjectName(QLatin1String(name));
        QFont f = l->font();
        f.setPointSize(f.pointSize() + pointDelta);
        f.setBold(bold);
        l->setFont(f);
        l->setWordWrap(true);
        m_labels.insert(l->objectName(), l);
        school->addWidget(l);
        return l;
    };
    // Placeholder until the school read returns.
    label("lNama", 5, true)->setText(QStringLiteral("Memuat data sekolah ..."));
    label("lNpsn", 1, false);
    label("lAlamat", 0, false);
    label("lKepsek", 0, false);
    label("lBendahara", 0, false);
    label("lSiswa", 0, false);
    school->addStretch(1);
    row->addLayout(school, 2);

    auto* budgets = new QVBoxLayout;
    budgets->setSpacing(2);
    auto* heading = new QLabel(QStringLiteral("Perencanaan"), header);
    heading->setObjectName(QStringLiteral("RzPanel2"));
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    budgets->addWidget(heading);
    m_budgetModel = new QStandardItemModel(0, 3, this);
    m_budgetModel->setHorizontalHeaderLabels(
        {QStringLiteral("Sumber Dana"), QStringLiteral("Anggaran"), QStringLiteral("Status")});
    m_budgetGrid = tableOn(m_budgetModel, header);
    m_budgetGrid->setObjectName(QStringLiteral("DBGridEh1"));
    m_budgetGrid->horizontalHeader()->setStretchLastSection(true);
    m_budgetGrid->setMinimumHeight(70);
    // Changing the current row, including the selection load makes, chooses that budget's source
    // for the charts.
    connect(m_budgetGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { budgetChosen(); });
    budgets->addWidget(m_budgetGrid, 1);
    row->addLayout(budgets, 3);
    header->setMaximumHeight(170);
    return header;
}

void TFormDashboardNew::resizeEvent(QResizeEvent* event)
{
    FeatureWindow::resizeEvent(event);
    // The source name takes two fifths of the grid's width and at least 160 pixels, the amount a
    // fixed 130, and the status the rest.
    m_budgetGrid->setColumnWidth(0, std::max(160, m_budgetGrid->width() * 2 / 5));
    m_budgetGrid->setColumnWidth(1, 130);
}

QChart* TFormDashboardNew::chart(ChartTab tab) const
{
    return m_charts.value(tab);
}

QStandardItemModel* TFormDashboardNew::lowerModel(LowerTab tab) const
{
    return m_lowerModels.value(tab);
}

void TFormDashboardNew::refresh()
{
    m_errorShown = false;
    // Clearing the counts lets lowerTabShown read those lists again the next time their tab is
    // chosen; the summary needs no count because it is read every time.
    for (int t = Termahal; t <= RealisasiTerakhir; ++t)
        m_loads.remove(t);
    load();
}

void TFormDashboardNew::load()
{
    // The school read is queued before the budgets, and reads run in order, so the header is
    // filled before the budget grid.
    query<std::optional<DashboardSchool>>([](Dashboard& d) { return d.school(); },
                                          [this](const std::optional<DashboardSchool>& s) {
                                              const auto set = [this](const char* name, const QString& text) {
                                                  m_labels.value(QLatin1String(name))->setText(text);
                                              };
                                              // Without a school record only the name label says
                                              // so; the other labels keep their texts.
                                              if (!s) {
                                                  set("lNama", QStringLiteral("Data sekolah belum ada"));
                                              } else {
                                                  set("lNama", s->nama);
                                                  set("lNpsn", QStringLiteral("NPSN : ") + s->npsn);
                                                  set("lAlamat", s->alamat);
                                                  set("lKepsek", QStringLiteral("KepSek : ") + s->kepsek);
                                                  set("lBendahara", QStringLiteral("Bendahara : ") + s->bendahara);
                                                  set("lSiswa", QStringLiteral("Jumlah Siswa : ") +
                                                                    IndonesianFormat::formatThousands(s->jumlahSiswa));
                                                  m_labels.value(QStringLiteral("lKepsek"))
                                                      ->setToolTip(QStringLiteral("NIP : ") + s->nipKepsek);
                                                  m_labels.value(QStringLiteral("lBendahara"))
                                                      ->setToolTip(QStringLiteral("NIP : ") + s->nipBendahara);
                                              }
                                              // The header is in; noteFirstChart then checks
                                              // whether the first chart is in too.
                                              m_headerShown = true;
                                              noteFirstChart();
                                          });
    query<QList<DashboardBudget>>([](Dashboard& d) { return d.budgets(); },
                                  [this](const QList<DashboardBudget>& list) {
                                      // Rows are replaced wholesale. Each name item keeps its
                                      // source number in Qt::UserRole for budgetChosen.
                                      m_budgetModel->removeRows(0, m_budgetModel->rowCount());
                                      for (const DashboardBudget& b : list) {
                                          QStandardItem* name = textItem(b.nama);
                                          name->setData(b.source, Qt::UserRole);
                                          QStandardItem* status = textItem(b.status);
                                          // A rejected budget's status is shown in red.
                                          if (b.status.startsWith(QLatin1String("Pengesahan ditolak")))
                                              status->setForeground(QColor(0xCC, 0x00, 0x05));
                                          m_budgetModel->appendRow({name, amountItem(b.jumlah), status});
                                      }
                                      // Choosing row 0 runs budgetChosen at once, which queues the
                                      // chart read before loadSummary below queues the summary, so
                                      // the reader runs the chart first.
                                      if (m_budgetModel->rowCount() > 0)
                                          m_budgetGrid->setCurrentIndex(m_budgetModel->index(0, 0));
                                      else
                                          noteFirstChart(); // nothing to chart: the empty chart is the first
                                      // the summary reads whole cash books: after the first chart
                                      if (m_lowerTabs->currentIndex() == Rangkuman)
                                          loadSummary();
                                  });
}

void TFormDashboardNew::budgetChosen()
{
    const QModelIndex current = m_budgetGrid->currentIndex();
    if (!current.isValid())
        return;
    // The source number stored with the row's name item in column 0.
    m_chartSource = m_budgetModel->index(current.row(), 0).data(Qt::UserRole).toInt();
    refreshChart();
}

void TFormDashboardNew::refreshChart()
{
    const int source = m_chartSource;
    // Zero means no budget has been chosen, so there is nothing to read.
    if (source == 0)
        return;
    // The target chart is the one showing when the read is asked; if the user switches tabs
    // meanwhile, the result is still drawn into that chart.
    QChart* target = m_charts.value(m_chartTabs->currentIndex());
    switch (m_chartTabs->currentIndex()) {
    case Capaian:
        query<std::array<AchievementPoint, 12>>([source](Dashboard& d) { return d.achievement(source); },
                                                [this, target, source](const std::array<AchievementPoint, 12>& p) {
                                                    if (source != m_chartSource)
                                                        return; // another budget was chosen meanwhile
                                                    showAchievement(target, p);
                                                    // Only the achievement chart counts towards
                                                    // firstChartShown.
                                                    noteFirstChart();
                                                });
        break;
    case Perbandingan:
        query<QList<ExpenditureKind>>([source](Dashboard& d) { return d.expenditureKinds(source); },
                                      [this, target, source](const QList<ExpenditureKind>& kinds) {
                                          // A result for a source that is no longer chosen is
                                          // dropped.
                                          if (source == m_chartSource)
                                              showKinds(target, kinds);
                                      });
        break;
    case Distribusi:
        query<std::array<DistributionMonth, 12>>([source](Dashboard& d) { return d.distribution(source); },
                                                 [this, target, source](const std::array<DistributionMonth, 12>& m) {
                                                     if (source == m_chartSource)
                                                         showDistribution(target, m);
                                                 });
        break;
    default:
        break;
    }
}

void TFormDashboardNew::noteFirstChart()
{
    // Emitted at most once per window, and never before the header is filled.
    if (m_firstChartShown || !m_headerShown)
        return;
    // With budgets, it waits until the achievement chart has series; with no budgets, the header
    // alone is enough.
    if (m_budgetModel->rowCount() > 0 && m_charts.value(Capaian)->series().isEmpty())
        return;
    m_firstChartShown = true;
    Q_EMIT firstChartShown();
}

void TFormDashboardNew::loadSummary()
{
    ++m_loads[Rangkuman];
    query<QList<RealisationRow>>([](Dashboard& d) { return d.realisationSummary(); },
                                 [this](const QList<RealisationRow>& rows) {
                                     QStandardItemModel* model = m_lowerModels.value(Rangkuman);
                                     // Rows are replaced wholesale, so repeated reads never pile
                                     // up.
                                     model->removeRows(0, model->rowCount());
                                     for (const RealisationRow& r : rows)
                                         model->appendRow({textItem(r.nama), textItem(r.bulanPeriode),
                                                           amountItem(r.totalTransaksi), amountItem(r.sisaBank),
                                                           amountItem(r.sisaTunai)});
                                     fitColumns(Rangkuman);
                                 });
}

void TFormDashboardNew::fitColumns(int tab)
{
    // Each list tab's page is the table view made in buildUi; any other widget is left alone.
    auto* view = qobject_cast<QTableView*>(m_lowerTabs->widget(tab));
    if (!view)
        return;
    // Columns are first fitted to their contents, then capped below.
    view->resizeColumnsToContents();
    // the longest texts (activity names, descriptions) stay within reason
    for (int c = 0; c < view->model()->columnCount(); ++c)
        view->setColumnWidth(c, std::min(view->columnWidth(c), 360));
}

void TFormDashboardNew::lowerTabShown(int index)
{
    if (index == Rangkuman) {
        loadSummary(); // the summary is read each time it is shown
        return;
    }
    // the other tabs read once while the window stays open
    if (m_loads.value(index) > 0)
        return;
    // The read is counted before it is queued, so showing the tab again before the result arrives
    // does not queue a second read. A read that fails is still counted; refresh clears the count.
    ++m_loads[index];
    // The model is fetched now and captured by pointer; it is a child of the window, and the
    // reader waits for its running job when the window goes.
    QStandardItemModel* model = m_lowerModels.value(index);
    switch (index) {
    case Termahal:
        query<QList<ExpensiveItem>>([](Dashboard& d) { return d.expensiveItems(); },
                                    [this, model](const QList<ExpensiveItem>& rows) {
                                        model->removeRows(0, model->rowCount());
                                        for (const ExpensiveItem& r : rows)
                                            model->appendRow({textItem(r.kode), textItem(r.kegiatan),
                                                              textItem(r.namaBarang), amountItem(r.harga)});
                                        // Columns are fitted after the rows are in, so the widths
                                        // follow the new data.
                                        fitColumns(Termahal);
                                    });
        break;
    case Terbanyak:
        query<QList<FrequentItem>>([](Dashboard& d) { return d.frequentItems(); },
                                   [this, model](const QList<FrequentItem>& rows) {
                                       model->removeRows(0, model->rowCount());
                                       for (const FrequentItem& r : rows)
                                           model->appendRow({textItem(r.namaBarang), countItem(r.jumlahKegiatan),
                                                             countItem(r.volume), textItem(r.satuan)});
                                       fitColumns(Terbanyak);
                                   });
        break;
    case RealisasiTerakhir:
        query<QList<LatestEntry>>(
            [](Dashboard& d) { return d.latestEntries(); },
            [this, model](const QList<LatestEntry>& rows) {
                model->removeRows(0, model->rowCount());
                for (const LatestEntry& r : rows)
                    model->appendRow({textItem(r.sumberDana),
                                      textItem(IndonesianFormat::formatDate(r.tanggal, QStringLiteral("dd mmmm yyyy"))),
                                      textItem(r.kode), textItem(r.kegiatan), textItem(r.rekening), textItem(r.noBukti),
                                      textItem(r.uraian), amountItem(r.saldo), countItem(r.volume)});
                fitColumns(RealisasiTerakhir);
            });
        break;
    default:
        break;
    }
}
