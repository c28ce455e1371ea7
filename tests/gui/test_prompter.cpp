/*
 * Checks the two prompters that windows reach through the global prompter() accessor.
 * ScriptedPrompter answers yes/no prompts from a queue and keeps one PromptRecord per call.
 * QtPrompter has static builders for task dialogs, message boxes and questions, static helpers
 * that place notices, and two reused NoticeWindow objects for info and alert notices. Tests that
 * go through prompter() install the scripted one with InstalledPrompter, so the replaced prompter
 * comes back even when an ASSERT ends the test early. The builder tests never exec a dialog; they
 * click buttons and read result() and widget state by object name.
 */
#include "gui/app/NoticeWindow.h"
#include "gui/app/QtPrompter.h"
#include "gui/app/ScriptedPrompter.h"

#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>

namespace {

using Call = PromptRecord::Call;

// Installs a prompter for one test and puts the previous one back.
class InstalledPrompter
{
public:
    // installPrompter hands back the prompter it replaces; keeping it lets the destructor undo the
    // swap at scope end, so scoped installs unwind in reverse order.
    explicit InstalledPrompter(Prompter* prompter) : m_previous(installPrompter(prompter)) {}
    ~InstalledPrompter() { installPrompter(m_previous); }

private:
    Prompter* m_previous;
};

TEST(ScriptedPrompter, AnswersInOrderAndRecordsEveryCall)
{
    ScriptedPrompter scripted;
    InstalledPrompter installed(&scripted);
    // Two answers for the six calls below: only the two-button dialogApp and question take one, so
    // the queue ends empty and neither asking call goes unanswered.
    scripted.setNextAnswers({true, false});

    // Through the global accessor, as windows call it.
    EXPECT_TRUE(prompter().dialogApp(tdInfo, "Keluar Aplikasi", "Apakah akan keluar aplikasi", "Keluar", "Batal", 2));
    prompter().infoMessage("Catatan rilis");
    // With a single button, dialogApp returns true without taking an answer, so the false queued
    // second is left for question.
    EXPECT_TRUE(prompter().dialogApp(tdInfo, "Isian Username", "Username harus diisi", "OK"));
    prompter().messageBox(MessageKind::Error, "Error Login", "Username atau Password salah !!!");
    EXPECT_FALSE(prompter().question("Hapus Anggaran", "Yakin akan menghapus anggaran BOS", MessageKind::Warning));
    prompter().alertMessage("Sinkron selesai");

    // One row per call, in call order; askedAnswer is true only for the calls that drew from the
    // queue, and result stays false for the notice and message calls.
    const struct
    {
        Call call;
        QString caption;
        QString titleOrText;
        bool askedAnswer;
        bool result;
    } expected[] = {
        {Call::DialogApp, "Keluar Aplikasi", "Apakah akan keluar aplikasi", true, true},
        {Call::InfoMessage, "", "Catatan rilis", false, false},
        {Call::DialogApp, "Isian Username", "Username harus diisi", false, true},
        {Call::MessageBox, "Error Login", "Username atau Password salah !!!", false, false},
        {Call::Question, "Hapus Anggaran", "Yakin akan menghapus anggaran BOS", true, false},
        {Call::AlertMessage, "", "Sinkron selesai", false, false},
    };
    const auto& records = scripted.records();
    ASSERT_EQ(records.size(), std::size(expected));
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        const PromptRecord& r = records[i];
        EXPECT_EQ(r.call, expected[i].call);
        EXPECT_EQ(r.caption, expected[i].caption);
        // dialogApp records keep the heading in title and the other calls keep it in text, so one
        // column covers both.
        EXPECT_EQ(r.call == Call::DialogApp ? r.title : r.text, expected[i].titleOrText);
        EXPECT_EQ(r.askedAnswer, expected[i].askedAnswer);
        // With exactly as many answers queued as asked, answered matches askedAnswer on every row.
        EXPECT_EQ(r.answered, expected[i].askedAnswer);
        EXPECT_EQ(r.result, expected[i].result);
    }
    EXPECT_EQ(records[0].button1, "Keluar");
    EXPECT_EQ(records[0].button2, "Batal");
    EXPECT_EQ(records[0].defaultButton, 2);
    // The single-button dialogApp left out its default argument, which is recorded as button 1.
    EXPECT_EQ(records[2].defaultButton, 1);
    EXPECT_EQ(records[3].messageKind, MessageKind::Error);
    EXPECT_EQ(records[4].messageKind, MessageKind::Warning);
    EXPECT_EQ(scripted.pendingAnswers(), 0);
    EXPECT_EQ(scripted.unansweredCount(), 0);
}

TEST(ScriptedPrompter, UnansweredQuestionsReturnFalseAndAreCounted)
{
    ScriptedPrompter scripted;
    scripted.setNextAnswers({true, true});
    scripted.setNextAnswers({true}); // replaces, not appends
    // The second setNextAnswers replaced the pair with a single true, hence one pending.
    EXPECT_EQ(scripted.pendingAnswers(), 1);

    EXPECT_TRUE(scripted.question("Q1", "pertama", MessageKind::Question));
    // The queue is empty now: an asking call returns false and is recorded with answered false
    // instead of failing.
    EXPECT_FALSE(scripted.question("Q2", "kedua", MessageKind::Question));
    EXPECT_FALSE(
        scripted.dialogApp(tdQuest, "Konfirmasi Database", "Membuat Database 2024", "OK", "Cancel", 2, "", "", ""));

    ASSERT_EQ(scripted.records().size(), 3u);
    EXPECT_TRUE(scripted.records()[0].answered);
    EXPECT_FALSE(scripted.records()[1].answered);
    EXPECT_FALSE(scripted.records()[2].answered);
    // unansweredCount counts the records that asked for an answer and got none: Q2 and the dialog.
    EXPECT_EQ(scripted.unansweredCount(), 2);

    scripted.clearRecords();
    // Clearing the records also zeroes the count, so the count follows the records kept.
    EXPECT_EQ(scripted.unansweredCount(), 0);
}

TEST(QtPrompter, TaskDialogButtonsAndDefault)
{
    // Each case gives the second button's caption (empty means no button), the requested default,
    // and the object name that must end up default.
    const struct
    {
        QString button2;
        int btnDefault;
        bool hasButton2;
        const char* defaultName;
    } cases[] = {
        {"", 1, false, "button1"},
        {"", 2, false, "button1"}, // no second button to be the default
        {"Batal", 1, true, "button1"},
        {"Batal", 2, true, "button2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.button2 + " default " + QString::number(c.btnDefault)));
        auto dialog = QtPrompter::buildTaskDialog(nullptr, tdInfo, "Keluar Aplikasi", "Apakah akan keluar aplikasi",
                                                  "Keluar", c.button2, c.btnDefault, "", "", "");
        EXPECT_EQ(dialog->windowTitle(), "Keluar Aplikasi");
        EXPECT_EQ(dialog->findChild<QLabel*>("title")->text(), "Apakah akan keluar aplikasi");
        // An empty text leaves the text label hidden, and empty details add no expand button.
        EXPECT_TRUE(dialog->findChild<QLabel*>("text")->isHidden());
        EXPECT_EQ(dialog->findChild<QPushButton*>("expand"), nullptr);

        // Only the two captioned buttons, nothing standard.
        const auto buttons = dialog->findChildren<QPushButton*>();
        ASSERT_EQ(buttons.size(), c.hasButton2 ? 2 : 1);
        auto* button1 = dialog->findChild<QPushButton*>("button1");
        ASSERT_NE(button1, nullptr);
        EXPECT_EQ(button1->text(), "Keluar");
        auto* button2 = dialog->findChild<QPushButton*>("button2");
        EXPECT_EQ(button2 != nullptr, c.hasButton2);
        if (button2) {
            EXPECT_EQ(button2->text(), c.button2);
        }
        // Exactly one button is default: button2 only when it exists and was asked for.
        for (QPushButton* b : buttons)
            EXPECT_EQ(b->isDefault(), b->objectName() == c.defaultName) << qPrintable(b->objectName());

        // Button 1 closes with OK, button 2 with Cancel.
        button1->click();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        if (button2) {
            // The dialog is never exec'd, so the second click just overwrites result() from
            // Accepted to Rejected.
            button2->click();
            EXPECT_EQ(dialog->result(), QDialog::Rejected);
        }
    }
}

TEST(QtPrompter, TaskDialogShowsTextAndDetailsBehindButton)
{
    auto dialog = QtPrompter::buildTaskDialog(nullptr, tdError, "Informasi Anggaran", "Anggaran tidak ditemukan", "OK",
                                              "", 1, "Mohon minta file ke Dinas", "Rincian", "baris 1\nbaris 2");
    EXPECT_FALSE(dialog->findChild<QLabel*>("text")->isHidden());
    EXPECT_EQ(dialog->findChild<QLabel*>("text")->text(), "Mohon minta file ke Dinas");

    auto* expand = dialog->findChild<QPushButton*>("expand");
    auto* details = dialog->findChild<QPlainTextEdit*>("details");
    ASSERT_NE(expand, nullptr);
    ASSERT_NE(details, nullptr);
    EXPECT_EQ(expand->text(), "Rincian");
    // The expand button only toggles the details pane and is never default, so Enter still closes
    // with button 1, as the last check confirms.
    EXPECT_FALSE(expand->isDefault());
    EXPECT_EQ(details->toPlainText(), "baris 1\nbaris 2");
    EXPECT_TRUE(details->isHidden());
    expand->click();
    EXPECT_FALSE(details->isHidden());
    expand->click();
    EXPECT_TRUE(details->isHidden());
    EXPECT_TRUE(dialog->findChild<QPushButton*>("button1")->isDefault());
}

TEST(QtPrompter, MessageBoxesAndQuestions)
{
    const struct
    {
        MessageKind kind;
        QMessageBox::Icon icon;
    } cases[] = {
        {MessageKind::Error, QMessageBox::Critical},
        {MessageKind::Warning, QMessageBox::Warning},
        {MessageKind::Information, QMessageBox::Information},
        {MessageKind::Question, QMessageBox::Question},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        auto box = QtPrompter::buildMessageBox(nullptr, c.kind, "Error Login", "Username atau Password salah !!!");
        // Each MessageKind maps to one QMessageBox icon; every box offers OK only, stays on top
        // and blocks the whole application.
        EXPECT_EQ(box->icon(), c.icon);
        EXPECT_EQ(box->windowTitle(), "Error Login");
        EXPECT_EQ(box->text(), "Username atau Password salah !!!");
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
        EXPECT_TRUE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);

        auto question = QtPrompter::buildQuestion(nullptr, "Hapus Anggaran", "Yakin ?", c.kind);
        EXPECT_EQ(question->icon(), c.icon);
        EXPECT_EQ(question->standardButtons(), QMessageBox::Yes | QMessageBox::No);
        // Questions make No both the default and the Escape button, so neither Enter nor Escape
        // confirms.
        EXPECT_EQ(question->defaultButton(), question->button(QMessageBox::No));
        EXPECT_EQ(question->escapeButton(), question->button(QMessageBox::No));
    }
}

TEST(QtPrompter, NoticePositions)
{
    const struct
    {
        QRect mainWindow;
        QSize notice;
        QPoint info;
        QPoint alert;
    } cases[] = {
        {QRect(0, 0, 800, 600), QSize(200, 100), QPoint(300, 250), QPoint(580, 420)},
        {QRect(100, 50, 1024, 768), QSize(301, 81), QPoint(461, 393), QPoint(803, 657)},
        // a notice wider than the window sticks out on both sides
        {QRect(10, 10, 100, 100), QSize(300, 50), QPoint(-90, 35), QPoint(-210, -20)},
    };
    for (const auto& c : cases) {
        // The cases fit a centred info notice with truncated halves, 100 + (1024 − 301) / 2 = 461
        // and 50 + (768 − 81) / 2 = 393, and an alert 20 in from the right and 80 up from the
        // bottom, 100 + 1024 − 301 − 20 = 803 and 50 + 768 − 81 − 80 = 657.
        EXPECT_EQ(QtPrompter::infoPosition(c.mainWindow, c.notice), c.info);
        EXPECT_EQ(QtPrompter::alertPosition(c.mainWindow, c.notice), c.alert);
    }
}

TEST(QtPrompter, NoticesAreShownPlacedReplacedAndHidden)
{
    QWidget mainWindow;
    mainWindow.setGeometry(100, 100, 900, 700);
    // Shown before the prompter is made, so its frameGeometry is that of a real window; positions
    // are checked against the frame, not the geometry set above.
    mainWindow.show();
    QtPrompter qt(&mainWindow);

    qt.infoMessage("Versi baru terpasang");
    NoticeWindow& info = qt.infoNotice();
    EXPECT_TRUE(info.isVisible());
    EXPECT_EQ(info.text(), "Versi baru terpasang");
    // Compared with infoPosition at the notice's own size, so the check holds whatever size the
    // text gives it.
    EXPECT_EQ(info.pos(), QtPrompter::infoPosition(mainWindow.frameGeometry(), info.size()));
    EXPECT_TRUE(info.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(info.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_DOUBLE_EQ(info.windowOpacity(), 1.0);

    // A second notice replaces the text in the same window.
    qt.infoMessage("Teks yang jauh lebih panjang dari yang pertama, supaya ukurannya berubah");
    // Same object: info notices reuse one window, and the longer text must re-place it for its new
    // size.
    EXPECT_EQ(&qt.infoNotice(), &info);
    EXPECT_TRUE(info.isVisible());
    EXPECT_EQ(info.text(), "Teks yang jauh lebih panjang dari yang pertama, supaya ukurannya berubah");
    EXPECT_EQ(info.pos(), QtPrompter::infoPosition(mainWindow.frameGeometry(), info.size()));

    qt.alertMessage("Sinkron selesai");
    NoticeWindow& alert = qt.alertNotice();
    // Alerts use a second window, so an info and an alert notice can be on screen together.
    EXPECT_NE(&alert, &info);
    EXPECT_TRUE(alert.isVisible());
    EXPECT_EQ(alert.pos(), QtPrompter::alertPosition(mainWindow.frameGeometry(), alert.size()));

    // Dismissing one notice leaves the other shown.
    info.dismiss();
    EXPECT_FALSE(info.isVisible());
    EXPECT_TRUE(alert.isVisible());
    alert.dismiss();
    EXPECT_FALSE(alert.isVisible());
}

} // namespace
