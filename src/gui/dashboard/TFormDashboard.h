#pragma once

#include "gui/FeatureWindow.h"

#include <QHash>

#include <memory>

class BackgroundReader;
class QChart;
class QLabel;
class QTabBar;
class QTabWidget;
struct OlderDashboardData;

// The dashboard of budget years up to 2020: the school header, a tab per fund source and three charts from
// the query files of the year (dash-q1/q2/q3/q5-<year>.sql). Read off the window's thread like the current one.
class TFormDashboard : public FeatureWindow
{
    Q_OBJECT

public:
    enum ChartTab { JenisBelanja, Distribusi, Buku };

    explicit TFormDashboard(FrameServices& frame, QWidget* parent = nullptr);
    ~TFormDashboard() override;

    void refresh() override;

    // Loads the fund source's data (the header's amounts and the three charts).
    void loadSource(int source);
    int pendingQueries() const;
    int shownSource() const { return m_shownSource; }
    QTabBar* sourceTabs() const { return m_sources; }
    QTabWidget* chartTabs() const { return m_chartTabs; }
    QLabel* headerValue(const QString& caption) const { return m_values.value(caption); }
    QChart* chart(ChartTab tab) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildUi();
    void showData(const OlderDashboardData& data, int source);
    void showError(const QString& text);

    int m_year = 0;
    int m_shownSource = 0;
    bool m_errorShown = false;
    std::unique_ptr<BackgroundReader> m_reader;
    QHash<QString, QLabel*> m_values;
    QTabBar* m_sources = nullptr;
    QTabWidget* m_chartTabs = nullptr;
    QList<QChart*> m_charts;
};
