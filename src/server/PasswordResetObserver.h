#pragma once

#include <QString>

// What the forgotten-password operations tell the login panel. The window runs them on a worker thread,
// so calls may come from any thread; the window hands the texts over to its own.
class PasswordResetObserver
{
public:
    virtual ~PasswordResetObserver() = default;
    virtual void statusBar(const QString& text) = 0; // status bar message
    virtual void panelText(const QString& text) = 0; // text of the waiting panel
};
