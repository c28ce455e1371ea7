/*
 * Builds a modal update notice in one of two forms and opens the download address on request. When
 * `newer` is false it shows only a title with the installed version and a close button that
 * accepts. Otherwise it shows the new and installed versions, the read-only notes, a hidden error
 * label and the download and later buttons. Download goes through a shared, replaceable opener,
 * falling back to `QDesktopServices`. On success the dialog is accepted; on failure it stays open
 * and shows the error.
 */
#include "gui/app/UpdateWizard.h"

#include "gui/app/AppPictures.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One opener is shared by every dialog and created on first use. It stays empty until
// `setUrlOpener` gives one, and while empty, `download()` uses the system handler.
UpdateWizard::UrlOpener& urlOpener()
{
    static UpdateWizard::UrlOpener opener;
    return opener;
}

// Each button is appended after the row's leading stretch, so buttons sit at the right in call
// order.
QPushButton* addButton(QHBoxLayout* row, const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    row->addWidget(button);
    return button;
}

} // namespace

// The address is parsed once from the trimmed text; `fromUserInput` may add a scheme to bare
// input, and `isDownloadUrl` then judges the result.
UpdateWizard::UpdateWizard(const QString& currentVersion, const QString& newVersion, const QString& url,
                             const QString& notes, bool newer, QWidget* parent)
    : QDialog(parent), m_url(QUrl::fromUserInput(url.trimmed()))
{
    setObjectName(QStringLiteral("UpdateWizard"));
    setWindowTitle(QStringLiteral("Update Terbaru"));
    setModal(true);
    setWindowIcon(AppPictures::appIcon());

    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("title"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    title->setFont(titleFont);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);

    // The up-to-date form returns early, so `m_error` stays null. That is harmless only because
    // `download()` is connected in the other form alone.
    if (!newer) {
        title->setText(QStringLiteral("Aplikasi sudah versi terbaru") + QStringLiteral(" (") + currentVersion +
                       QLatin1Char(')'));
        QPushButton* close = addButton(buttons, QStringLiteral("Tutup"), QStringLiteral("close"), this);
        close->setDefault(true);
        connect(close, &QPushButton::clicked, this, &QDialog::accept);
        layout->addLayout(buttons);
        return;
    }

    title->setText(QStringLiteral("Versi baru tersedia: ") + newVersion);
    auto* installed = new QLabel(QStringLiteral("Versi yang terpasang: ") + currentVersion, this);
    installed->setObjectName(QStringLiteral("installed"));
    installed->setTextFormat(Qt::PlainText);
    auto* notesBox = new QPlainTextEdit(notes, this);
    notesBox->setObjectName(QStringLiteral("notes"));
    notesBox->setReadOnly(true);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #b00020;"));
    m_error->hide();
    layout->addWidget(installed);
    layout->addWidget(notesBox, 1);
    layout->addWidget(m_error);

    QPushButton* download = addButton(buttons, QStringLiteral("Unduh"), QStringLiteral("download"), this);
    QPushButton* later = addButton(buttons, QStringLiteral("Nanti"), QStringLiteral("later"), this);
    // A non-web address leaves download disabled. It is made default only when enabled, so
    // otherwise no button is default.
    download->setEnabled(isDownloadUrl(m_url));
    download->setDefault(download->isEnabled());
    connect(download, &QPushButton::clicked, this, [this] { this->download(); });
    connect(later, &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(buttons);
    resize(460, 360);
}

void UpdateWizard::setUrlOpener(UrlOpener opener)
{
    urlOpener() = std::move(opener);
}

bool UpdateWizard::isDownloadUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

void UpdateWizard::download()
{
    const UrlOpener& opener = urlOpener();
    // A set opener's return value decides success; without one, `openUrl`'s does.
    const bool opened = opener ? opener(m_url) : QDesktopServices::openUrl(m_url);
    if (opened) {
        accept();
        return;
    }
    // The dialog stays open so the user can try again or choose later; the text shows the parsed
    // address.
    m_error->setText(QStringLiteral("Alamat unduhan tidak dapat dibuka: ") + m_url.toString());
    m_error->show();
}
