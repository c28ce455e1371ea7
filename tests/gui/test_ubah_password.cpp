/*
 * Tests the change-password window against a year file in a temporary folder. The file has a
 * pengguna table with two rows under the session's e-mail, one of them soft-deleted, and one row
 * for another user, each storing an Md5Hex digest. Each test fills the three password boxes and
 * submits by clicking OK or pressing Enter. It then checks the single prompt the scripted prompter
 * recorded, the focus and selection, the stored rows, and whether the window was deleted. The
 * window is held through a QPointer, so a deletion after it closes shows up as null once
 * windowAlive has flushed the deferred deletes.
 */
#include "core/Ids.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "gui/app/ScriptedPrompter.h"
#include "gui/app/TFormUbahPassword.h"
#include "TestFrame.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

using Call = PromptRecord::Call;

// kStamp is every row's last_update; a password change must leave it as it is.
const QString kEmail = QStringLiteral("bendahara@sekolah.sch.id");
const QString kPassword = QStringLiteral("rahasia");
const QString kOtherEmail = QStringLiteral("kepala@sekolah.sch.id");
const QString kStamp = QStringLiteral("2022-01-03 08:00:00");

// A year file with the user's account (a live row and a deleted one with the same e-mail) and
// another user; the window is shown with the session's e-mail.
class UbahPasswordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The prompter is installed before the window exists, so every message the window raises
        // is recorded.
        m_previous = installPrompter(&m_prompter);
        ASSERT_TRUE(m_dir.isValid());
        // The year file is opened with a key inside the temporary folder, which is removed along
        // with the fixture.
        m_dm.Con1.open(m_dir.filePath(QStringLiteral("year.db")), QStringLiteral("kunci-uji"));
        m_dm.Con1.exec(QStringLiteral("create table pengguna (pengguna_id varchar(22) primary key, email varchar(50), "
                                      "password varchar(50), soft_delete int, last_update datetime)"));
        addUser(QStringLiteral("PenggunaAAAAAAAAAAAAAA"), kEmail, kPassword, 0);
        addUser(QStringLiteral("PenggunaBBBBBBBBBBBBBB"), kEmail, QStringLiteral("lama-dihapus"), 1);
        addUser(QStringLiteral("PenggunaCCCCCCCCCCCCCC"), kOtherEmail, QStringLiteral("kepala"), 0);

        // The window is created with new because a successful change closes and deletes it; the
        // QPointer then reads null.
        m_window = new TFormUbahPassword(m_frame, kEmail);
        m_window->show();
    }

    void TearDown() override
    {
        // Deleting through data() is harmless when the window has already deleted itself, since
        // deleting a null pointer does nothing.
        delete m_window.data();
        installPrompter(m_previous);
    }

    void addUser(const QString& id, const QString& email, const QString& password, int softDelete)
    {
        Statement st(m_dm.Con1, QStringLiteral("insert into pengguna values (?1, ?2, ?3, ?4, ?5)"));
        // Stored passwords are MD5 hex digests, and the window compares against these.
        st.bind(1, id).bind(2, email).bind(3, Md5Hex(password)).bind(4, softDelete).bind(5, kStamp);
        st.execute();
    }

    // The stored digest and last_update of one row.
    QString row(const QString& id)
    {
        // Digest and stamp are joined with '|', so one string checks both columns.
        Statement st(m_dm.Con1,
                     QStringLiteral("select password || '|' || last_update from pengguna where pengguna_id=?1"));
        st.bind(1, id);
        // A missing row yields an empty string.
        return st.step() ? st.text(0) : QString();
    }

    QLineEdit* box(const char* name) { return m_window->findChild<QLineEdit*>(QString::fromLatin1(name)); }

    void fill(const QString& oldPassword, const QString& newPassword, const QString& newPassword2)
    {
        box("tOldPassword")->setText(oldPassword);
        box("tNewPassword")->setText(newPassword);
        box("tNewPassword2")->setText(newPassword2);
    }

    void clickOK() { m_window->findChild<QPushButton*>(QStringLiteral("bOK"))->click(); }

    static void pressEnter(QWidget* target)
    {
        // Only the key press is sent, synchronously, straight to the given box.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    }

    // Whether the window is still there once the pending deletions have run.
    bool windowAlive()
    {
        // Sending posted DeferredDelete events runs any pending deleteLater, so a closed window is
        // really gone before the QPointer is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !m_window.isNull();
    }

    void expectOnlyMessage(MessageKind kind, const QString& caption, const QString& text)
    {
        const auto& records = m_prompter.records();
        // Exactly one prompt must have been raised.
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].call, Call::MessageBox);
        EXPECT_EQ(records[0].messageKind, kind);
        EXPECT_EQ(records[0].caption, caption);
        EXPECT_EQ(records[0].text, text);
    }

    QTemporaryDir m_dir;
    TDM m_dm;
    TestFrame m_frame{m_dm};
    ScriptedPrompter m_prompter;
    Prompter* m_previous = nullptr;
    QPointer<TFormUbahPassword> m_window;
};

TEST_F(UbahPasswordTest, WindowHasTheNamedControls)
{
    EXPECT_EQ(m_window->objectName(), "FormUbahPassword");
    EXPECT_EQ(m_window->windowTitle(), "Ubah password");
    EXPECT_NE(m_window->findChild<QWidget*>(QStringLiteral("AdvPanel1")), nullptr);
    EXPECT_NE(m_window->findChild<QWidget*>(QStringLiteral("RzPanel1")), nullptr);
    for (const char* name : {"tOldPassword", "tNewPassword", "tNewPassword2"}) {
        ASSERT_NE(box(name), nullptr) << name;
        EXPECT_EQ(box(name)->echoMode(), QLineEdit::Password) << name;
    }
    auto* ok = m_window->findChild<QPushButton*>(QStringLiteral("bOK"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_EQ(box("tOldPassword")->nextInFocusChain(), box("tNewPassword"));
    EXPECT_EQ(m_window->focusWidget(), box("tOldPassword"));
}

TEST_F(UbahPasswordTest, RefusalsInOrderLeaveThePasswordAndTheWindow)
{
    const struct
    {
        QString oldPassword, newPassword, newPassword2;
        QString message;
        const char* focus;
        bool oldSelected;
    } cases[] = {
        {"", "", "", "Password Lama kosong", "tOldPassword", false},
        {"", "baru", "baru", "Password Lama kosong", "tOldPassword", false},
        {"salah", "", "", "Password Baru kosong", "tNewPassword", false},
        {"salah", "", "baru", "Password Baru kosong", "tNewPassword", false},
        {"salah", "baru", "", "Ulang Password Baru kosong", "tNewPassword2", false},
        // the repetition is compared before the old password is checked
        {"salah", "baru", "lain", "Password baru tidak sama dengan ulang password baru", "tNewPassword", false},
        {kPassword, "Baru", "baru", "Password baru tidak sama dengan ulang password baru", "tNewPassword", false},
        {kPassword, "baru", "baru ", "Password baru tidak sama dengan ulang password baru", "tNewPassword", false},
        {"salah", "baru", "baru", "Password lama salah", "tOldPassword", true},
        {"Rahasia", "baru", "baru", "Password lama salah", "tOldPassword", true},
        {" rahasia", "baru", "baru", "Password lama salah", "tOldPassword", true}, // not trimmed
        // the deleted row's password does not count
        {"lama-dihapus", "baru", "baru", "Password lama salah", "tOldPassword", true},
        // a password of the other user does not count either
        {"kepala", "baru", "baru", "Password lama salah", "tOldPassword", true},
    };
    const QString before = row("PenggunaAAAAAAAAAAAAAA");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString() + " / old=" + c.oldPassword.toStdString());
        m_prompter.clearRecords();
        // Focus and selection are reset first, so what is checked afterwards is what the window
        // itself set.
        m_window->findChild<QPushButton*>(QStringLiteral("bOK"))->setFocus(); // away from every box
        box("tOldPassword")->deselect();
        fill(c.oldPassword, c.newPassword, c.newPassword2);
        clickOK();

        expectOnlyMessage(MessageKind::Error, "Error", c.message);
        ASSERT_NE(m_window->focusWidget(), nullptr);
        EXPECT_EQ(m_window->focusWidget()->objectName(), c.focus);
        // Only a wrong old password selects the old box's text; every other refusal leaves nothing
        // selected.
        EXPECT_EQ(box("tOldPassword")->selectedText(), c.oldSelected ? c.oldPassword : QString());
        // The stored row, the window and all three box texts survive each refusal unchanged.
        EXPECT_EQ(row("PenggunaAAAAAAAAAAAAAA"), before);
        ASSERT_TRUE(windowAlive());
        EXPECT_EQ(box("tOldPassword")->text(), c.oldPassword);
        EXPECT_EQ(box("tNewPassword")->text(), c.newPassword);
        EXPECT_EQ(box("tNewPassword2")->text(), c.newPassword2);
    }
}

TEST_F(UbahPasswordTest, ChangeStoresTheDigestForEveryRowOfTheAccountAndCloses)
{
    const struct
    {
        QString newPassword;
        bool enterKeys; // typed with Enter through the boxes instead of clicking OK
    } cases[] = {
        {"baru123", false},
        {kPassword, false},     // the same password again is accepted
        {" Spasi Ada ", false}, // kept as typed
        {"x", true},
    };
    // current follows the password each case has just stored, because the next case must type it
    // as the old one.
    QString current = kPassword;
    const QString other = row("PenggunaCCCCCCCCCCCCCC");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.newPassword.toStdString());
        m_prompter.clearRecords();
        // A window that closed and deleted itself in the previous case is created again.
        if (m_window.isNull()) {
            m_window = new TFormUbahPassword(m_frame, kEmail);
            m_window->show();
        }
        fill(current, c.newPassword, c.newPassword);
        if (c.enterKeys) {
            // Enter in the first two boxes only moves the focus and raises no prompt; Enter in the
            // last box submits.
            pressEnter(box("tOldPassword"));
            EXPECT_EQ(m_window->focusWidget(), box("tNewPassword"));
            pressEnter(box("tNewPassword"));
            EXPECT_EQ(m_window->focusWidget(), box("tNewPassword2"));
            EXPECT_TRUE(m_prompter.records().empty());
            pressEnter(box("tNewPassword2"));
        } else {
            clickOK();
        }

        expectOnlyMessage(MessageKind::Information, "Information", "Password anda telah diganti");
        // the update ignores soft_delete and leaves last_update alone
        const QString expected = Md5Hex(c.newPassword) + '|' + kStamp;
        // Both rows with the account's e-mail, the deleted one included, get the new digest, while
        // the other user's row is untouched.
        EXPECT_EQ(row("PenggunaAAAAAAAAAAAAAA"), expected);
        EXPECT_EQ(row("PenggunaBBBBBBBBBBBBBB"), expected);
        EXPECT_EQ(row("PenggunaCCCCCCCCCCCCCC"), other);
        EXPECT_FALSE(m_dm.Con1.inTransaction());
        // checkUserPass accepts the new password, and no transaction is left open.
        EXPECT_TRUE(m_dm.checkUserPass(kEmail, c.newPassword));
        // Until deferred deletion runs, the window may still exist; if so it is hidden and all
        // three boxes are cleared.
        if (!m_window.isNull()) {
            EXPECT_FALSE(m_window->isVisible());
            for (const char* name : {"tOldPassword", "tNewPassword", "tNewPassword2"})
                EXPECT_TRUE(box(name)->text().isEmpty()) << name;
        }
        EXPECT_FALSE(windowAlive());
        current = c.newPassword;
    }
}

TEST_F(UbahPasswordTest, FailingUpdateIsSilentAndKeepsTheWindow)
{
    // This trigger aborts every update on pengguna, so the change fails inside the database.
    m_dm.Con1.exec(QStringLiteral("create trigger no_update before update on pengguna "
                                  "begin select raise(abort, 'read only'); end"));
    const QString before = row("PenggunaAAAAAAAAAAAAAA");
    fill(kPassword, "baru", "baru");
    clickOK();

    // The failure raises no prompt at all, and the row, the window and the typed texts all stay as
    // they were.
    EXPECT_TRUE(m_prompter.records().empty());
    EXPECT_EQ(row("PenggunaAAAAAAAAAAAAAA"), before);
    ASSERT_TRUE(windowAlive());
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_EQ(box("tOldPassword")->text(), kPassword);
    EXPECT_EQ(box("tNewPassword")->text(), "baru");
    EXPECT_EQ(box("tNewPassword2")->text(), "baru");
}

} // namespace
