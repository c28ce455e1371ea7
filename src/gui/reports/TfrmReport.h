#pragma once

#include "reports/engine/ReportData.h"
#include "reports/engine/ReportDocument.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <QPair>
#include <QSize>
#include <QString>

#include <functional>

class QAction;
class QComboBox;
class QFileSystemWatcher;
class QLabel;
class QPrinter;
class QScrollArea;
class QTimer;
class QWidget;

// What the report window shows: the laid-out pages and what they were made from.
struct ReportPreview
{
    ReportDocument document;
    ReportData data;      // the three data sets, for the spreadsheet export
    QString templatePath; // "Edit Design" opens it
};

// The report window: the prepared report's pages with zoom, page navigation, print and export. The report is
// prepared before the window is made (a report that fails shows no window); the window prepares it again for
// another budget of its selector, or when its template was edited.
class TfrmReport : public QDialog
{
    Q_OBJECT
public:
    // Prepares the report for a budget (empty when the report has no budget selector); throws on failure.
    using Prepare = std::function<ReportPreview(const QString& idAnggaran)>;
    enum class Zoom { Actual, PageWidth, FullPage };

    TfrmReport(const QString& title, ReportPreview preview, Prepare prepare = {}, QWidget* parent = nullptr);
    ~TfrmReport() override;

    // The budget selector ("Anggaran :"): (id, name) pairs, the first already prepared. Without budgets it is
    // hidden.
    void setBudgets(const QList<QPair<QString, QString>>& budgets);
    // As the user does it.
    void chooseBudget(int index);
    void setZoom(Zoom zoom);
    void nextPage();
    void previousPage();
    void print();
    void exportPdf();
    void exportXlsx();
    void editDesign();
    // The template changed on disk: prepared again and shown, on the same page where it still exists.
    void reloadTemplate();

    int currentPage() const { return m_page; }
    int pageCount() const { return m_preview.document.pageCount(); }
    Zoom zoom() const { return m_zoom; }
    const ReportPreview& preview() const { return m_preview; }
    QString currentBudget() const;
    QAction* action(const QString& text) const;
    QComboBox* budgetSelector() const { return m_budgets; }
    // The page as it is shown (for tests and screenshots).
    const QImage& shownPage() const { return m_shown; }

    // Where the window asks the world; tests replace them.
    std::function<QString(const QString& caption, const QString& filter, const QString& suggestedName)> chooseSaveFile;
    std::function<bool(QPrinter&)> choosePrinter;
    std::function<bool(const QString& path)> openInEditor;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void display(ReportPreview preview, int page);
    void showPage();
    void updateActions();
    double dpiForZoom() const;
    void watchTemplate();
    QString suggestedName(const QString& suffix) const;

    ReportPreview m_preview;
    Prepare m_prepare;
    int m_page = 0;
    Zoom m_zoom = Zoom::PageWidth;
    bool m_statusPrepare = false; // filling the selector: its change prepares nothing
    QImage m_shown;
    QSize m_fittedTo; // the page area's size the shown page was fitted to

    QComboBox* m_budgets = nullptr;
    QLabel* m_budgetLabel = nullptr;
    QLabel* m_pageLabel = nullptr;
    QLabel* m_pageView = nullptr;
    QScrollArea* m_scroll = nullptr;
    QList<QAction*> m_actions;
    QAction* m_previous = nullptr;
    QAction* m_next = nullptr;
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer* m_reloadDelay = nullptr;
};
