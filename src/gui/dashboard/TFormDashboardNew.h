#pragma once

#include "gui/FeatureWindow.h"

#include <QHash>

#include <functional>
#include <memory>

class BackgroundReader;
class Dashboard;
class QChart;
class QLabel;
class QStandardItemModel;
class QTabWidget;
class QTableView;

// "Dashboard Satuan Pendidikan": the school, the newest budget of each fund source with its approval state,
// the charts of the chosen budget's fund source, and the realisation summary, dearest and most frequent goods
// and latest entries. The window shows at once; its queries run in order on a connection of their own, off
// the window's thread, and each part fills as its data arrive. Nothing here writes.
class TFormDashboardNew : public FeatureWindow
{
    Q_OBJECT

public:
    enum ChartTab { Capaian, Perbandingan, Distribusi };
    enum LowerTab { Rangkuman, Termahal, Terbanyak, RealisasiTerakhir };

    explicit TFormDashboardNew(FrameServices& frame, QWidget* parent = nullptr);
    ~TFormDashboardNew() override;

    // Reads everything again.
    void refresh() override;

    // Queries still running or waiting.
    int pendingQueries() const;
    QTableView* budgetGrid() const { return m_budgetGrid; }
    QTabWidget* chartTabs() const { return m_chartTabs; }
    QTabWidget* lowerTabs() const { return m_lowerTabs; }
    QLabel* headerLabel(const QString& name) const { return m_labels.value(name); }
    QChart* chart(ChartTab tab) const;
    QStandardItemModel* lowerModel(LowerTab tab) const;
    // How often a lower tab's data were read since the window opened.
    int loadsOf(LowerTab tab) const { return m_loads.value(tab); }
    // The fund source whose charts are shown (0 before the budget list arrived).
    int chartSource() const { return m_chartSource; }

Q_SIGNALS:
    // The school header and the first chart are on screen.
    void firstChartShown();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildUi();
    QWidget* buildHeader();
    void load();
    // Runs read on the dashboard's connection off the window's thread, then show with its result here.
    template <typename Result>
    void query(std::function<Result(Dashboard&)> read, std::function<void(const Result&)> show);
    void budgetChosen();
    void refreshChart();
    void lowerTabShown(int index);
    void fitColumns(int tab);
    void loadSummary();
    void noteFirstChart();
    void showError(const QString& text);

    int m_year = 0;
    std::unique_ptr<BackgroundReader> m_reader;
    int m_chartSource = 0;
    bool m_headerShown = false;
    bool m_firstChartShown = false;
    bool m_errorShown = false;
    QHash<int, int> m_loads;

    QHash<QString, QLabel*> m_labels;
    QTableView* m_budgetGrid = nullptr;
    QStandardItemModel* m_budgetModel = nullptr;
    QTabWidget* m_chartTabs = nullptr;
    QTabWidget* m_lowerTabs = nullptr;
    QList<QStandardItemModel*> m_lowerModels;
    QList<QChart*> m_charts;
};
