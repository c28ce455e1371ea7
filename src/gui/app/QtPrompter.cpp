/*
 * Implements Prompter with Qt widgets. Task dialogs and message boxes are built fresh for each
 * call, owned by a unique_ptr, run modally with exec and destroyed on return. Two notice windows,
 * one centred over the main window and one near its bottom-right corner, are created on first use
 * and reused for later messages. The build and position functions take everything they need as
 * arguments and return either an unshown widget or a point; showing is done separately.
 */
#include "gui/app/QtPrompter.h"

#include "gui/app/NoticeWindow.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int kIconSize = 32;

// Information is the icon for tdInfo and for any value not listed.
QIcon taskDialogIcon(TTypeDialog typeDialog)
{
    QStyle* style = QApplication::style();
    switch (typeDialog) {
    case tdError:
        return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case tdWarning:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case tdQuest: {
        // Only some styles draw the shield.
        QIcon shield = style->standardIcon(QStyle::SP_VistaShield);
        // Styles without a shield icon return a null icon, so the question icon is used instead.
        return shield.isNull() ? style->standardIcon(QStyle::SP_MessageBoxQuestion) : shield;
    }
    case tdInfo:
        break;
    }
    return style->standardIcon(QStyle::SP_MessageBoxInformation);
}

QMessageBox::Icon messageBoxIcon(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Question:
        return QMessageBox::Question;
    case MessageKind::Information:
        break;
    }
    // Information is the icon for MessageKind::Information and for any value not listed.
    return QMessageBox::Information;
}

std::unique_ptr<QMessageBox> topmostBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption,
                                        const QString& text)
{
    // Created with no buttons; each caller sets its own.
    auto box = std::make_unique<QMessageBox>(icon, caption, text, QMessageBox::NoButton, parent);
    // Modality first: QMessageBox re-parents on it, which resets the window flags.
    box->setWindowModality(Qt::ApplicationModal);
    box->setWindowFlag(Qt::WindowStaysOnTopHint);
    return box;
}

} // namespace

QtPrompter::QtPrompter(QWidget* mainWindow) : m_mainWindow(mainWindow) {}

QtPrompter::~QtPrompter() = default;

bool QtPrompter::dialogApp(TTypeDialog typeDialog, const QString& dialogCaption, const QString& titleDialog,
                           const QString& btn1Message, const QString& btn2Message, int btnDefault,
                           const QString& messageDialog, const QString& expandBtnCaption, const QString& expandMessage)
{
    auto dialog = buildTaskDialog(m_mainWindow, typeDialog, dialogCaption, titleDialog, btn1Message, btn2Message,
                                  btnDefault, messageDialog, expandBtnCaption, expandMessage);
    // Only button 1 accepts. Button 2, Escape and closing the window all reject, so each of them
    // returns false.
    return dialog->exec() == QDialog::Accepted;
}

void QtPrompter::infoMessage(const QString& msg)
{
    showNotice(infoNotice(), msg, &QtPrompter::infoPosition);
}

void QtPrompter::alertMessage(const QString& msg)
{
    showNotice(alertNotice(), msg, &QtPrompter::alertPosition);
}

void QtPrompter::messageBox(MessageKind kind, const QString& caption, const QString& text)
{
    // The box has only OK, so the result of exec is ignored.
    buildMessageBox(m_mainWindow, kind, caption, text)->exec();
}

bool QtPrompter::question(const QString& caption, const QString& text, MessageKind icon)
{
    // No is both the default and the escape button, so anything but an explicit Yes returns false.
    return buildQuestion(m_mainWindow, caption, text, icon)->exec() == QMessageBox::Yes;
}

std::unique_ptr<QDialog> QtPrompter::buildTaskDialog(QWidget* parent, TTypeDialog typeDialog,
                                                     const QString& dialogCaption, const QString& titleDialog,
                                                     const QString& btn1Message, const QString& btn2Message,
                                                     int btnDefault, const QString& messageDialog,
                                                     const QString& expandBtnCaption, const QString& expandMessage)
{
    auto dialog = std::make_unique<QDialog>(parent);
    dialog->setWindowTitle(dialogCaption);
    dialog->setWindowModality(Qt::ApplicationModal);

    auto* icon = new QLabel;
    icon->setPixmap(taskDialogIcon(typeDialog).pixmap(kIconSize, kIconSize));
    icon->setAlignment(Qt::AlignTop);

    auto* title = new QLabel(titleDialog);
    title->setObjectName(QStringLiteral("title"));
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    QFont titleFont = title->font();
    // Example: a 9 pt base font gives an 11.25 pt bold title.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    titleFont.setBold(true);
    title->setFont(titleFont);

    auto* text = new QLabel(messageDialog);
    text->setObjectName(QStringLiteral("text"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    // Hidden when empty so no blank gap appears under the title.
    text->setVisible(!messageDialog.isEmpty());

    auto* texts = new QVBoxLayout;
    texts->addWidget(title);
    texts->addWidget(text);
    texts->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addLayout(texts, 1);

    auto* layout = new QVBoxLayout(dialog.get());
    layout->addLayout(top);

    // The expander row exists only when there is expand text; an empty caption falls back to
    // "Detail".
    if (!expandMessage.isEmpty()) {
        auto* expand = new QPushButton(expandBtnCaption.isEmpty() ? QStringLiteral("Detail") : expandBtnCaption);
        expand->setObjectName(QStringLiteral("expand"));
        expand->setCheckable(true);
        // Keeps Return from toggling the details while the expander has focus, so Return still
        // goes to the default button.
        expand->setAutoDefault(false);
        auto* details = new QPlainTextEdit(expandMessage);
        details->setObjectName(QStringLiteral("details"));
        details->setReadOnly(true);
        details->setVisible(false);
        QDialog* raw = dialog.get();
        // The dialog is re-fitted after each toggle so it grows to show the details and shrinks
        // back when they are hidden. The details widget is the context object, so the connection
        // ends with it.
        QObject::connect(expand, &QPushButton::toggled, details, [raw, details](bool on) {
            details->setVisible(on);
            raw->adjustSize();
        });
        auto* expandRow = new QHBoxLayout;
        expandRow->addWidget(expand);
        expandRow->addStretch();
        layout->addLayout(expandRow);
        layout->addWidget(details);
    }

    // A fixed row rather than QDialogButtonBox: button 1 stays first on every platform.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* button1 = new QPushButton(btn1Message);
    button1->setObjectName(QStringLiteral("button1"));
    QObject::connect(button1, &QPushButton::clicked, dialog.get(), &QDialog::accept);
    buttons->addWidget(button1);
    QPushButton* defaultButton = button1;
    if (!btn2Message.isEmpty()) {
        auto* button2 = new QPushButton(btn2Message);
        button2->setObjectName(QStringLiteral("button2"));
        QObject::connect(button2, &QPushButton::clicked, dialog.get(), &QDialog::reject);
        buttons->addWidget(button2);
        // btnDefault 2 is honoured only when button 2 exists; any other value leaves button 1 as
        // the default.
        if (btnDefault == 2)
            defaultButton = button2;
    }
    layout->addLayout(buttons);

    defaultButton->setDefault(true);
    defaultButton->setFocus();
    return dialog;
}

std::unique_ptr<QMessageBox> QtPrompter::buildMessageBox(QWidget* parent, MessageKind kind, const QString& caption,
                                                         const QString& text)
{
    auto box = topmostBox(parent, messageBoxIcon(kind), caption, text);
    box->setStandardButtons(QMessageBox::Ok);
    return box;
}

std::unique_ptr<QMessageBox> QtPrompter::buildQuestion(QWidget* parent, const QString& caption, const QString& text,
                                                       MessageKind icon)
{
    auto box = topmostBox(parent, messageBoxIcon(icon), caption, text);
    box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box->setDefaultButton(QMessageBox::No);
    box->setEscapeButton(QMessageBox::No);
    return box;
}

QPoint QtPrompter::infoPosition(const QRect& mainWindow, const QSize& notice)
{
    // Example: a main window at (100, 50) of size 800x600 and a 200x100 notice give (400, 300),
    // the notice centred.
    return {mainWindow.left() + (mainWindow.width() - notice.width()) / 2,
            mainWindow.top() + (mainWindow.height() - notice.height()) / 2};
}

QPoint QtPrompter::alertPosition(const QRect& mainWindow, const QSize& notice)
{
    // The same window and notice give (680, 470): 20 px inside the right edge and 80 px above the
    // bottom edge.
    return {mainWindow.left() + mainWindow.width() - notice.width() - 20,
            mainWindow.top() + mainWindow.height() - notice.height() - 80};
}

NoticeWindow& QtPrompter::infoNotice()
{
    // Created once and kept, so a new message replaces the text of this notice instead of stacking
    // a second window.
    if (!m_info)
        m_info = std::make_unique<NoticeWindow>();
    return *m_info;
}

NoticeWindow& QtPrompter::alertNotice()
{
    if (!m_alert)
        m_alert = std::make_unique<NoticeWindow>();
    return *m_alert;
}

QRect QtPrompter::mainWindowFrame() const
{
    if (m_mainWindow)
        return m_mainWindow->frameGeometry();
    // Before the main window exists (start-up) the notice sits over the primary screen.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void QtPrompter::showNotice(NoticeWindow& notice, const QString& msg, QPoint (*place)(const QRect&, const QSize&))
{
    // A notice already up is taken down first so that the new text starts its own hold time.
    notice.dismiss();
    notice.setText(msg);
    // The size is read after setText because setText resizes the notice to its new text.
    notice.move(place(mainWindowFrame(), notice.size()));
    notice.present();
}
