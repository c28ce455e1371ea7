/*
 * Shows the older dashboard: a header of eight caption and value pairs, a tab bar of fund sources
 * and three charts in tabs. Each show of the window, each refresh and each source-tab change asks
 * BackgroundReader for one OlderDashboard load of the chosen source. The result comes back on the
 * window's thread to showData, which fills the header labels by caption and redraws all three
 * charts. Failures go to showError, which shows at most one message until refresh clears its flag.
 */
#include "gui/dashboard/TFormDashboard.h"

#include "core/DeploymentSettings.h"
#include "core/IndonesianFormat.h"
#include "dashboard/OlderDashboard.h"
#include "db/TDM.h"
#include "db/TLoginInfo.h"
#include "gui/FrameServices.h"
#include "gui/app/Prompter.h"
#include "gui/dashboard/BackgroundReader.h"
#include "gui/dashboard/DashboardCharts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLegend>
#include <QPieSeries>
#include <QPieSlice>
#include <QTabBar>
#include <QTabWidget>
#include <QValueAxis>
#include <QVBoxLayout>

namespace {

// The fund-source tabs and the source each loads.
const struct
{
    const char* caption;
    // The number kept in the tab's data and passed to loadSource and on to OlderDashboard::load.
    int source;
} kSources[] = {
    {"BOS Reguler", 1},  {"BOS Afirmasi / Kinerja", 11},   {"BOS Daerah", 3},
    {"Lainnya", 5},      {"SiLPA BOS Reguler", 33},        {"SiLPA Afirmasi / Kinerja", 34},
};

// These texts are also the keys of m_values, and showData looks labels up by the same literal
// strings, so both places must keep matching spellings.
const char* const kCaptions[] = {"Nama Sekolah", "NPSN",         "Kepala Sekolah", "Bendahara",
                                 "Sisa Angaran", "Penerimaan",   "Jumlah Siswa",   "Tahun Anggaran"};

// A pie whose slices are labelled with their name and, as asked, their share or their amount.
void showPie(QChart* chart, const QList<ChartValue>& values, bool withAmount)
{
    // Clearing first makes each call replace the previous drawing instead of adding a second pie.
    clearChart(chart);
    auto* pie = new QPieSeries(chart);
    // The total sums every value, including those skipped below, so shares are of that whole sum.
    Money total;
    for (const ChartValue& v : values)
        total += v.value;
    for (const ChartValue& v : values) {
        // Zero and negative values get no slice.
        if (v.value <= Money())
            continue;
        QPieSlice* slice = pie->append(v.label, v.value.toDouble());
        // Share to one decimal: values 300 and 100 give a total of 400 and labels of 75.0% and
        // 25.0%.
        const double share = total > Money() ? 100.0 * v.value.toDouble() / total.toDouble() : 0;
        slice->setLabel(withAmount
                            ? QStringLiteral("%1: Rp %2").arg(v.label, IndonesianFormat::formatWholeRupiah(v.value))
                            : QStringLiteral("%1 %2%").arg(v.label).arg(share, 0, 'f', 1));
        slice->setLabelVisible(true);
    }
    chart->addSeries(pie);
}

// Draws one bar per quarter on a category axis, with a value axis in rupiah.
void showQuarters(QChart* chart, const QList<ChartValue>& quarters)
{
    clearChart(chart);
    auto* series = new QBarSeries(chart);
    auto* set = new QBarSet(QStringLiteral("Anggaran Rutin"), series);
    auto* axis = new QBarCategoryAxis(chart);
    Money total;
    for (const ChartValue& q : quarters)
        total += q.value;
    double highest = 0;
    for (const ChartValue& q : quarters) {
        set->append(q.value.toDouble());
        const double share = total > Money() ? 100.0 * q.value.toDouble() / total.toDouble() : 0;
        // Each category carries the quarter's name, its amount and its share, e.g. 250 of a 1000
        // total gives "(25.0%)".
        axis->append(QStringLiteral("%1\nRp %2 (%3%)")
                         .arg(q.label, IndonesianFormat::formatWholeRupiah(q.value))
                         .arg(share, 0, 'f', 1));
        highest = std::max(highest, q.value.toDouble());
    }
    series->append(set);
    chart->addSeries(series);
    axis->setTruncateLabels(false);
    chart->addAxis(axis, Qt::AlignBottom);
    series->attachAxis(axis);
    auto* values = new QValueAxis(chart);
    values->setTitleText(QStringLiteral("Dalam Rupiah"));
    values->setLabelFormat(QStringLiteral("%.0f"));
    // Leaves 10% headroom above the tallest bar; with no quarters or all of them zero, the range
    // 0..1 keeps the axis usable.
    values->setRange(0, highest > 0 ? highest * 1.1 : 1);
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
}

} // namespace

// Takes the year from the login and opens the reader on the main connection's file with the
// deployment key; nothing is read until the window is shown.
TFormDashboard::TFormDashboard(FrameServices& frame, QWidget* parent)
    : FeatureWindow(frame, QStringLiteral("FormDashboard"), parent),
      m_year(frame.loginInfo().tahun_anggaran.toInt()),
      m_reader(std::make_unique<BackgroundReader>(this, frame.dm().Con1.path(), DeploymentSettings::current().dbKey))
{
    setWindowTitle(QStringLiteral("Dashboard"));
    buildUi();
}

TFormDashboard::~TFormDashboard() = default;

int TFormDashboard::pendingQueries() const
{
    return m_reader->pending();
}

QChart* TFormDashboard::chart(ChartTab tab) const
{
    return m_charts.value(tab);
}

void TFormDashboard::buildUi()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    auto* header = new QFrame(this);
    header->setObjectName(QStringLiteral("pHeader"));
    header->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(header);
    // Item i goes to row i % 4 and to the column pair i / 4, e.g. i = 5 ("Penerimaan") lands at
    // row 1, columns 2 and 3.
    for (int i = 0; i < 8; ++i) {
        auto* caption = new QLabel(QString::fromUtf8(kCaptions[i]), header);
        auto* value = new QLabel(header);
        QFont f = value->font();
        f.setBold(true);
        value->setFont(f);
        m_values.insert(QString::fromUtf8(kCaptions[i]), value);
        // two columns of four
        grid->addWidget(caption, i % 4, (i / 4) * 2);
        grid->addWidget(value, i % 4, (i / 4) * 2 + 1);
    }
    // The left value column gets twice the stretch of the right one.
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 1);
    outer->addWidget(header);

    m_sources = new QTabBar(this);
    m_sources->setObjectName(QStringLiteral("tabSumberDana"));
    for (const auto& s : kSources)
        m_sources->setTabData(m_sources->addTab(QString::fromUtf8(s.caption)), s.source);
    connect(m_sources, &QTabBar::currentChanged, this, [this](int index) {
        // A new source always opens on the first chart tab.
        m_chartTabs->setCurrentIndex(0);
        loadSource(m_sources->tabData(index).toInt());
    });
    outer->addWidget(m_sources);

    m_chartTabs = new QTabWidget(this);
    const struct
    {
        const char* tab;
        const char* title;
    } charts[] = {{"Jenis Belanja", "Perbandingan Jenis Belanja"},
                  {"Distribusi Anggaran", "Chart per Triwulan"},
                  {"Perbandingan Buku", "Perbandingan Penganggaran Buku"}};
    for (const auto& c : charts) {
        auto* chart = new QChart;
        chart->setTitle(QString::fromUtf8(c.title));
        chart->legend()->setAlignment(Qt::AlignRight);
        auto* view = new QChartView(chart, m_chartTabs);
        view->setRenderHint(QPainter::Antialiasing);
        // m_charts keeps the order JenisBelanja, Distribusi, Buku, which chart() and showData
        // index by.
        m_charts.append(chart);
        m_chartTabs->addTab(view, QString::fromUtf8(c.tab));
    }
    m_chartTabs->setTabPosition(QTabWidget::South);
    outer->addWidget(m_chartTabs, 1);
}

void TFormDashboard::showEvent(QShowEvent* event)
{
    FeatureWindow::showEvent(event);
    // each activation reads again, for the tab that is chosen (the first when the window opens)
    loadSource(m_sources->tabData(m_sources->currentIndex()).toInt());
}

void TFormDashboard::refresh()
{
    // A refresh starts a new reading, so its failure may show a message again.
    m_errorShown = false;
    loadSource(m_sources->tabData(m_sources->currentIndex()).toInt());
}

void TFormDashboard::loadSource(int source)
{
    // The year is copied so the worker, which runs off the window's thread, touches no member of
    // the window.
    const int year = m_year;
    m_reader->read<OlderDashboardData>(
        [year, source](Database& db) { return OlderDashboard(db, year).load(source); },
        [this, source](const OlderDashboardData& data) { showData(data, source); },
        [this](const QString& error) { showError(error); });
}

void TFormDashboard::showData(const OlderDashboardData& data, int source)
{
    // Reads run one at a time in the order asked, so with several loads queued the last one asked
    // is the last shown.
    m_shownSource = source;
    const auto set = [this](const char* caption, const QString& text) {
        m_values.value(QString::fromUtf8(caption))->setText(text);
    };
    // Without a header record the labels keep their previous texts; only the year is always set.
    if (data.header) {
        const OlderDashboardHeader& h = *data.header;
        set("Nama Sekolah", h.nama);
        set("NPSN", h.npsn);
        set("Kepala Sekolah", h.kepsek);
        set("Bendahara", h.bendahara);
        set("Sisa Angaran", IndonesianFormat::formatWholeRupiah(h.sisaAnggaran));
        set("Penerimaan", IndonesianFormat::formatWholeRupiah(h.jumlah));
        set("Jumlah Siswa", IndonesianFormat::formatThousands(h.jumlahSiswa));
    }
    set("Tahun Anggaran", QString::number(m_year));
    // Shares for the kinds of spending, amounts in rupiah for the books.
    showPie(m_charts.value(JenisBelanja), data.jenisBelanja, false);
    showQuarters(m_charts.value(Distribusi), data.triwulan);
    showPie(m_charts.value(Buku), data.buku, true);
}

void TFormDashboard::showError(const QString& text)
{
    // One message per reading: the reads that follow would only repeat it.
    if (m_errorShown)
        return;
    m_errorShown = true;
    frame().prompter().messageBox(MessageKind::Error, QStringLiteral("Dashboard"),
                                  QStringLiteral("Data dashboard tidak dapat dibaca: %1").arg(text));
}
