#include "gui/app/HelpWindow.h"

#include "core/AppPaths.h"
#include "gui/app/AppPictures.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QPointer<HelpWindow> g_instance;

bool hasAnchor(const QTextDocument* document, const QString& name)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().anchorNames().contains(name))
                return true;
        }
    }
    return false;
}

} // namespace

HelpWindow::HelpWindow() : QWidget(nullptr, Qt::Window), m_browser(new QTextBrowser(this))
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Bantuan TOLIP"));
    setWindowIcon(AppPictures::appIcon());
    setAttribute(Qt::WA_DeleteOnClose);
    // An open help window must not keep the program running after the main window closes.
    setAttribute(Qt::WA_QuitOnClose, false);

    m_browser->setObjectName(QStringLiteral("browser"));
    m_browser->setOpenExternalLinks(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    resize(900, 700);
}

HelpWindow* HelpWindow::showHelp(const QString& helpFile, const QString& context)
{
    if (!g_instance)
        g_instance = new HelpWindow;
    HelpWindow* window = g_instance;
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
    // Loaded after showing: the browser scrolls to an anchor only once it has its size.
    window->load(helpFile, context);
    return window;
}

HelpWindow* HelpWindow::instance()
{
    return g_instance;
}

QString HelpWindow::defaultHelpFile()
{
    return AppPaths::installFolder() + QStringLiteral("help/DUMA.html");
}

void HelpWindow::load(const QString& helpFile, const QString& context)
{
    const QFileInfo info(helpFile);
    m_helpFile = info.absoluteFilePath();
    if (!info.isFile()) {
        m_browser->setPlainText(QStringLiteral("File bantuan tidak ditemukan: ") +
                                QDir::toNativeSeparators(m_helpFile));
        m_showingFile = false;
        return;
    }
    // The same page again keeps its place, unless the message replaced it meanwhile.
    const QUrl url = QUrl::fromLocalFile(m_helpFile);
    if (m_browser->source().adjusted(QUrl::RemoveFragment) != url)
        m_browser->setSource(url);
    else if (!m_showingFile)
        m_browser->reload();
    m_showingFile = true;
    // The browser would jump to the top for an unknown anchor; an unknown context keeps the place instead.
    if (!context.isEmpty() && hasAnchor(m_browser->document(), context))
        m_browser->scrollToAnchor(context);
}
