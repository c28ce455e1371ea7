#pragma once

#include <QDialog>
#include <QString>
#include <QUrl>

#include <functional>

class QLabel;

// Modal window that tells whether a newer version exists. The program never downloads or runs an
// update itself: "Unduh" opens the download address in the system browser.
// Child names: "title", "installed", "notes", "download", "later", "close", "error" (only those of the
// form shown exist).
class UpdateWizard : public QDialog
{
public:
    using UrlOpener = std::function<bool(const QUrl&)>;

    // newer: whether newVersion, url and notes describe a version newer than currentVersion.
    UpdateWizard(const QString& currentVersion, const QString& newVersion, const QString& url, const QString& notes,
                  bool newer, QWidget* parent = nullptr);

    // Replaces how the address is opened (tests); an empty function restores the system browser.
    static void setUrlOpener(UrlOpener opener);
    // Only web addresses are handed to the system, never files or other schemes.
    static bool isDownloadUrl(const QUrl& url);

private:
    void download();

    QUrl m_url;
    QLabel* m_error = nullptr;
};
