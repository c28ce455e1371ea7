/*
 * Shows a prepared ReportPreview one rendered page at a time in a scroll area, with a toolbar for
 * zoom, paging, printing, export and opening the template. Every new preview enters through
 * display(), which stores it, clamps the page, watches its template file and renders. The optional
 * Prepare callback runs again when the user picks another budget or when the watched template
 * changes; template changes arrive through a 300 ms single-shot timer. File dialogs, the printer
 * dialog and the editor launch go through replaceable function members.
 */
#include "gui/reports/TfrmReport.h"

#include "core/TolipError.h"
#include "gui/cashbook/DialogGuard.h"
#include "reports/engine/ReportPainter.h"
#include "reports/engine/ReportXlsx.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString ErrorCaption = QStringLiteral("Error Print");
// Page sizes are in millimetres; dividing by this turns them into inches for the dots-per-inch
// arithmetic.
constexpr double MmPerInch = 25.4;
// Room around the page in the fitting zoom modes.
constexpr int PageMargin = 16;

} // namespace

TfrmReport::TfrmReport(const QString& title, ReportPreview preview, Prepare prepare, QWidget* parent)
    : QDialog(parent), m_prepare(std::move(prepare))
{
    setObjectName(QStringLiteral("frmReport"));
    setWindowTitle(title);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setMinimumSize(640, 480);

    auto* toolbar = new QToolBar(this);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Each handler runs inside dialogGuard with the action text, ampersand mnemonics removed, as
    // its caption. The action is also kept in m_actions so that action() can find it by text.
    const auto add = [this, toolbar](const QString& text, const std::function<void()>& run) {
        QAction* a = toolbar->addAction(text);
        connect(a, &QAction::triggered, this,
                [text, run] { dialogGuard(QString(text).remove(QLatin1Char('&')), run); });
        m_actions << a;
        return a;
    };
    add(QStringLiteral("Show 100%"), [this] { setZoom(Zoom::Actual); });
    add(QStringLiteral("Show Page Width"), [this] { setZoom(Zoom::PageWidth); });
    add(QStringLiteral("Show Full Page"), [this] { setZoom(Zoom::FullPage); });
    toolbar->addSeparator();
    add(QStringLiteral("&Print"), [this] { print(); });
    toolbar->addSeparator();
    m_previous = add(QStringLiteral("Previous Page"), [this] { previousPage(); });
    m_next = add(QStringLiteral("Next Page"), [this] { nextPage(); });
    m_pageLabel = new QLabel(this);
    m_pageLabel->setContentsMargins(8, 0, 8, 0);
    toolbar->addWidget(m_pageLabel);
    toolbar->addSeparator();
    add(QStringLiteral("Edit Design"), [this] { editDesign(); });
    add(QStringLiteral("Export To P&DF"), [this] { exportPdf(); });
    add(QStringLiteral("Export To XLSX"), [this] { exportXlsx(); });
    // Both paging actions start disabled; the display() call at the end of the constructor sets
    // them from the real page count.
    m_previous->setEnabled(false);
    m_next->setEnabled(false);

    m_budgetLabel = new QLabel(QStringLiteral("Anggaran :"), this);
    m_budgets = new QComboBox(this);
    m_budgets->setMinimumWidth(320);
    // Only index changes the user makes prepare a report again; see m_statusPrepare.
    connect(m_budgets, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_statusPrepare)
            dialogGuard(ErrorCaption, [this, index] { chooseBudget(index); });
    });
    auto* selector = new QHBoxLayout;
    selector->addWidget(m_budgetLabel);
    selector->addWidget(m_budgets);
    selector->addStretch();
    m_budgetLabel->hide();
    m_budgets->hide();

    m_pageView = new QLabel;
    m_pageView->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_pageView);
    m_scroll->setWidgetResizable(true);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // The viewport's resize events reach eventFilter, which refits the page in the fitting zoom
    // modes.
    m_scroll->viewport()->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    auto* selectorHost = new QWidget(this);
    selectorHost->setLayout(selector);
    selector->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(selectorHost);
    layout->addWidget(m_scroll, 1);

    // By default the suggested name, a full path in Documents, is the dialog's starting file.
    chooseSaveFile = [this](const QString& caption, const QString& filter, const QString& suggestedName) {
        return QFileDialog::getSaveFileName(this, caption, suggestedName, filter);
    };
    choosePrinter = [this](QPrinter& printer) {
        QPrintDialog dialog(&printer, this);
        return dialog.exec() == QDialog::Accepted;
    };
    openInEditor = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };

    // Editors save by writing a new file in the template's place: the change is taken once it has settled.
    m_reloadDelay = new QTimer(this);
    // Each fileChanged restarts the timer, so a burst of notifications gives a single reload 300
    // ms after the last one.
    m_reloadDelay->setSingleShot(true);
    m_reloadDelay->setInterval(300);
    connect(m_reloadDelay, &QTimer::timeout, this, [this] {
        dialogGuard(ErrorCaption, [this] { reloadTemplate(); });
        // A template the editor replaced, or one that failed to load, is still watched for the next save.
        dialogGuard(ErrorCaption, [this] { watchTemplate(); });
    });

    // Starts on page 0 of the preview passed in; this also begins watching its template.
    display(std::move(preview), 0);
}

TfrmReport::~TfrmReport() = default;

void TfrmReport::setBudgets(const QList<QPair<QString, QString>>& budgets)
{
    // clear() and setCurrentIndex emit currentIndexChanged, and the flag makes the handler ignore
    // them because the first budget is already prepared.
    m_statusPrepare = true;
    m_budgets->clear();
    for (const auto& [id, name] : budgets)
        m_budgets->addItem(name, id);
    // An empty list gets -1, which keeps currentBudget() empty.
    m_budgets->setCurrentIndex(budgets.isEmpty() ? -1 : 0);
    m_statusPrepare = false;
    const bool shown = !budgets.isEmpty();
    m_budgetLabel->setVisible(shown);
    m_budgets->setVisible(shown);
}

QString TfrmReport::currentBudget() const
{
    return m_budgets->currentIndex() < 0 ? QString() : m_budgets->currentData().toString();
}

void TfrmReport::chooseBudget(int index)
{
    // Out-of-range indices, including -1 from a cleared combo, do nothing.
    if (index < 0 || index >= m_budgets->count())
        return;
    // When this is called from code, the combo is moved to match without a second pass through its
    // signal handler.
    if (m_budgets->currentIndex() != index) {
        m_statusPrepare = true;
        m_budgets->setCurrentIndex(index);
        m_statusPrepare = false;
    }
    // Without a Prepare callback only the selector moves. With one, the new budget's report is
    // shown from its first page.
    if (m_prepare)
        display(m_prepare(currentBudget()), 0);
}

void TfrmReport::reloadTemplate()
{
    if (!m_prepare)
        return;
    // Keeps the current page, which display() clamps. For example, page index 4 of a report that
    // now has 3 pages becomes index 2.
    display(m_prepare(currentBudget()), m_page);
}

void TfrmReport::display(ReportPreview preview, int page)
{
    m_preview = std::move(preview);
    // std::max keeps the upper bound at 0 for an empty report, so the bound passed to clamp is
    // never below 0.
    m_page = std::clamp(page, 0, std::max(0, pageCount() - 1));
    watchTemplate();
    showPage();
}

void TfrmReport::watchTemplate()
{
    if (m_preview.templatePath.isEmpty() || !QFileInfo::exists(m_preview.templatePath))
        return;
    // The watcher is made on first use and is owned by the dialog.
    if (!m_watcher) {
        m_watcher = new QFileSystemWatcher(this);
        connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { m_reloadDelay->start(); });
    }
    // Only one path is watched at a time: the current preview's template.
    if (!m_watcher->files().isEmpty())
        m_watcher->removePaths(m_watcher->files());
    m_watcher->addPath(m_preview.templatePath);
}

double TfrmReport::dpiForZoom() const
{
    const QSizeF mm = m_preview.document.pageSize;
    const double screenDpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    // At 100% the page renders at screen DPI. A page without a size also falls back to this.
    if (m_zoom == Zoom::Actual || mm.width() <= 0 || mm.height() <= 0)
        return screenDpi;
    // Example: a 210 mm wide page in a 700 px wide viewport leaves 668 px, so byWidth = 668 / (210
    // / 25.4) ≈ 80.8 dpi.
    const QSize room = m_scroll->viewport()->size() - QSize(2 * PageMargin, 2 * PageMargin);
    const double byWidth = std::max(1, room.width()) / (mm.width() / MmPerInch);
    if (m_zoom == Zoom::PageWidth)
        return byWidth;
    const double byHeight = std::max(1, room.height()) / (mm.height() / MmPerInch);
    // Full page takes the smaller of the two values, so the page fits both ways.
    return std::min(byWidth, byHeight);
}

void TfrmReport::showPage()
{
    if (pageCount() == 0) {
        m_shown = QImage();
        m_pageView->setPixmap(QPixmap());
        m_pageView->setText(QStringLiteral("Laporan tidak memiliki halaman."));
    } else {
        // m_shown keeps the rendered image for shownPage().
        m_shown = renderPage(m_preview.document, m_page, dpiForZoom());
        m_pageView->setPixmap(QPixmap::fromImage(m_shown));
    }
    updateActions();
}

void TfrmReport::updateActions()
{
    m_previous->setEnabled(m_page > 0);
    // With zero pages pageCount() - 1 is -1, so Next stays disabled.
    m_next->setEnabled(m_page < pageCount() - 1);
    m_pageLabel->setText(pageCount() ? QStringLiteral("Halaman %1 dari %2").arg(m_page + 1).arg(pageCount())
                                     : QString());
}

void TfrmReport::setZoom(Zoom zoom)
{
    m_zoom = zoom;
    showPage();
}

void TfrmReport::nextPage()
{
    if (m_page < pageCount() - 1) {
        ++m_page;
        showPage();
        // A new page is shown from its top.
        m_scroll->verticalScrollBar()->setValue(0);
    }
}

void TfrmReport::previousPage()
{
    if (m_page > 0) {
        --m_page;
        showPage();
        m_scroll->verticalScrollBar()->setValue(0);
    }
}

QString TfrmReport::suggestedName(const QString& suffix) const
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString base = m_preview.document.name.isEmpty() ? QStringLiteral("laporan") : m_preview.document.name;
    return QDir(documents).filePath(base + suffix);
}

void TfrmReport::print()
{
    // setFromTo offers the whole page range in the dialog; max(1, …) keeps the range valid for an
    // empty report.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(windowTitle());
    printer.setFromTo(1, std::max(1, pageCount()));
    // An unset choosePrinter or a cancelled dialog prints nothing.
    if (choosePrinter && choosePrinter(printer))
        printDocument(m_preview.document, printer);
}

void TfrmReport::exportPdf()
{
    const QString path = chooseSaveFile(QStringLiteral("Export To PDF"), QStringLiteral("PDF (*.pdf)"),
                                        suggestedName(QStringLiteral(".pdf")));
    // An empty path means the user cancelled. The leading :: calls the free export function, not
    // this member of the same name.
    if (!path.isEmpty())
        ::exportPdf(m_preview.document, path);
}

void TfrmReport::exportXlsx()
{
    const QString path = chooseSaveFile(QStringLiteral("Export To XLSX"), QStringLiteral("Excel (*.xlsx)"),
                                        suggestedName(QStringLiteral(".xlsx")));
    // The spreadsheet is written from the preview's data sets, not from the laid-out pages.
    if (!path.isEmpty())
        ::exportXlsx(m_preview.data, path);
}

void TfrmReport::editDesign()
{
    // Both failures throw TolipError to the caller; from the toolbar, that caller is the action's
    // dialogGuard.
    if (m_preview.templatePath.isEmpty() || !QFileInfo::exists(m_preview.templatePath))
        throw TolipError(
            QStringLiteral("File laporan tidak ditemukan: %1").arg(QDir::toNativeSeparators(m_preview.templatePath)));
    if (!openInEditor(m_preview.templatePath))
        throw TolipError(QStringLiteral("File laporan tidak dapat dibuka: %1")
                             .arg(QDir::toNativeSeparators(m_preview.templatePath)));
}

QAction* TfrmReport::action(const QString& text) const
{
    // Matches the full action text with ampersands included, for example "&Print".
    for (QAction* a : m_actions)
        if (a->text() == text)
            return a;
    return nullptr;
}

bool TfrmReport::eventFilter(QObject* watched, QEvent* event)
{
    // The fitting zooms follow the page area's own size, which the layout sets after the window's.
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize && m_zoom != Zoom::Actual &&
        pageCount() > 0) {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        // Refits only when the size really changed, so repeated resize events with the same size
        // render nothing.
        if (size != m_fittedTo) {
            m_fittedTo = size;
            dialogGuard(ErrorCaption, [this] { showPage(); });
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmReport::keyPressEvent(QKeyEvent* event)
{
    dialogGuard(ErrorCaption, [this, event] {
        // Page Down and Page Up page like the toolbar; other keys keep QDialog's handling.
        switch (event->key()) {
        case Qt::Key_PageDown:
            nextPage();
            return;
        case Qt::Key_PageUp:
            previousPage();
            return;
        default:
            QDialog::keyPressEvent(event); // Esc closes
        }
    });
}
