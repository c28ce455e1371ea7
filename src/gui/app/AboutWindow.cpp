/*
 * Builds a modal dialog with a header that sets the 64-pixel program icon beside the name,
 * subtitle and version. Below it are the given HTML in a read-only browser and a Tutup button that
 * accepts. The object names set here are the child names the header lists.
 */
#include "gui/app/AboutWindow.h"

#include "gui/app/AppPictures.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

AboutWindow::AboutWindow(const QString& html, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormAbout"));
    setWindowTitle(QStringLiteral("Tentang Aplikasi"));
    setModal(true);
    setWindowIcon(AppPictures::appIcon());

    auto* logo = new QLabel(this);
    logo->setPixmap(AppPictures::appIcon().pixmap(64, 64));
    auto* product = new QLabel(QStringLiteral("TOLIP"), this);
    product->setObjectName(QStringLiteral("product"));
    QFont productFont = product->font();
    // The name is drawn bold, at 1.8 times the label's default size.
    productFont.setPointSizeF(productFont.pointSizeF() * 1.8);
    productFont.setBold(true);
    product->setFont(productFont);
    auto* subtitle = new QLabel(QStringLiteral("Tata Kelola Keuangan Sekolah"), this);
    // TOLIP_VERSION_TEXT must expand to a string literal, which is joined to the prefix at compile
    // time.
    auto* version = new QLabel(QStringLiteral("Versi " TOLIP_VERSION_TEXT), this);
    version->setObjectName(QStringLiteral("version"));

    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(product);
    names->addWidget(subtitle);
    names->addWidget(version);
    auto* header = new QHBoxLayout;
    // Pinned to the top, so the icon stays level with the name when the text column is taller.
    header->addWidget(logo, 0, Qt::AlignTop);
    header->addSpacing(8);
    header->addLayout(names, 1);

    auto* browser = new QTextBrowser(this);
    browser->setObjectName(QStringLiteral("browser"));
    browser->setReadOnly(true);
    // Links go to the system browser; the text itself never navigates away.
    browser->setOpenExternalLinks(true);
    browser->setHtml(html);

    auto* close = new QPushButton(QStringLiteral("Tutup"), this);
    close->setObjectName(QStringLiteral("close"));
    // The default button, so Enter closes the dialog.
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(browser, 1);
    layout->addLayout(buttons);
    resize(480, 400);
}
