#pragma once

#include "gui/app/Prompter.h"

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <memory>

class NoticeWindow;
class QDialog;
class QMessageBox;

// The prompter of the running program: Qt dialogs and message boxes over the main window.
class QtPrompter : public Prompter
{
public:
    explicit QtPrompter(QWidget* mainWindow);
    ~QtPrompter() override;

    bool dialogApp(TTypeDialog typeDialog, const QString& dialogCaption, const QString& titleDialog,
                   const QString& btn1Message, const QString& btn2Message, int btnDefault, const QString& messageDialog,
                   const QString& expandBtnCaption, const QString& expandMessage) override;
    void infoMessage(const QString& msg) override;
    void alertMessage(const QString& msg) override;
    void messageBox(MessageKind kind, const QString& caption, const QString& text) override;
    bool question(const QString& caption, const QString& text, MessageKind icon) override;

    // The builders behind the modal calls, so that their dialogs can be checked without running them.
    // Child names: "title", "text", "expand", "details", "button1", "button2".
    static std::unique_ptr<QDialog> buildTaskDialog(QWidget* parent, TTypeDialog typeDialog,
                                                    const QString& dialogCaption, const QString& titleDialog,
                                                    const QString& btn1Message, const QString& btn2Message,
                                                    int btnDefault, const QString& messageDialog,
                                                    const QString& expandBtnCaption, const QString& expandMessage);
    static std::unique_ptr<QMessageBox> buildMessageBox(QWidget* parent, MessageKind kind, const QString& caption,
                                                        const QString& text);
    static std::unique_ptr<QMessageBox> buildQuestion(QWidget* parent, const QString& caption, const QString& text,
                                                      MessageKind icon);

    // Top-left corners of the notices for a main window's frame and a notice's size.
    static QPoint infoPosition(const QRect& mainWindow, const QSize& notice);
    static QPoint alertPosition(const QRect& mainWindow, const QSize& notice);

    // The notice windows, created on first use.
    NoticeWindow& infoNotice();
    NoticeWindow& alertNotice();

private:
    QRect mainWindowFrame() const;
    void showNotice(NoticeWindow& notice, const QString& msg, QPoint (*place)(const QRect&, const QSize&));

    QPointer<QWidget> m_mainWindow;
    std::unique_ptr<NoticeWindow> m_info;
    std::unique_ptr<NoticeWindow> m_alert;
};
