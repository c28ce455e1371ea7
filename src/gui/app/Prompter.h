#pragma once

#include "gui/app/MessageKind.h"
#include "gui/app/TTypeDialog.h"

#include <QString>

// Every question, warning and notice of the program goes through this interface, so that windows stay
// testable: the main window installs the Qt one, tests install a scripted one.
class Prompter
{
public:
    virtual ~Prompter() = default;

    // Task dialog. Button 1 confirms; button 2 exists only when btn2Message is not empty; btnDefault (1 or 2)
    // is the default button; expandMessage sits behind a button captioned expandBtnCaption. True when
    // closed with button 1.
    virtual bool dialogApp(TTypeDialog typeDialog, const QString& dialogCaption, const QString& titleDialog,
                           const QString& btn1Message, const QString& btn2Message = QString(), int btnDefault = 1,
                           const QString& messageDialog = QString(), const QString& expandBtnCaption = QString(),
                           const QString& expandMessage = QString()) = 0;
    // Notice centred over the main window that fades away by itself.
    virtual void infoMessage(const QString& msg) = 0;
    // Notice near the main window's bottom-right corner that fades away by itself.
    virtual void alertMessage(const QString& msg) = 0;
    // Topmost, application-modal message box with an OK button.
    virtual void messageBox(MessageKind kind, const QString& caption, const QString& text) = 0;
    // Yes/No message box with No as the default; true on Yes.
    virtual bool question(const QString& caption, const QString& text, MessageKind icon = MessageKind::Question) = 0;
};

// The installed prompter; installing one does not pass ownership. Returns the previous one.
Prompter* installPrompter(Prompter* prompter);
// The installed prompter; asking before one is installed is a programming error and aborts.
Prompter& prompter();
