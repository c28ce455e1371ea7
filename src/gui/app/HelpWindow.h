#pragma once

#include <QString>
#include <QWidget>

class QTextBrowser;

// The help window: one per process, shown beside the main window (not modal) and freed when closed.
// Child name: "browser".
class HelpWindow : public QWidget
{
public:
    // Shows helpFile in the help window, creating it or bringing it forward, and scrolls to the anchor
    // context when given and present. A missing file is named in the window instead.
    static HelpWindow* showHelp(const QString& helpFile, const QString& context = QString());
    // The open help window, or null.
    static HelpWindow* instance();
    // The installation's help page.
    static QString defaultHelpFile();

    QString helpFile() const { return m_helpFile; }

private:
    HelpWindow();
    void load(const QString& helpFile, const QString& context);

    QTextBrowser* m_browser;
    QString m_helpFile;
    bool m_showingFile = false; // false while the browser shows the missing-file message
};
