// "Registrasi TOLIP": the boxes, the password rule as the user meets it, and the "Registrasi" button.
#include "core/DeploymentSettings.h"
#include "db/TDM.h"
#include "gui/sync/TFormConfigFirst.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Each test gets a new window built over dm, a server whose API address is port 9 on the local
// host, default deployment settings and 2023. Status text and error-box captions are collected
// into the two lists instead of being shown, so the tests can read what the window reported.
class ConfigFirstWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ServerSettings server;
        server.APIUrl = QStringLiteral("http://127.0.0.1:9");
        window = std::make_unique<TFormConfigFirst>(dm, server, DeploymentSettings(), 2023);
        // With probing off, the tests set the connection state themselves through setConnected.
        window->setProbing(false);
        // Statuses are appended in order; the no-token test reads the first and the last.
        window->setStatusSink([this](const QString& text) { statuses << text; });
        // Only the caption is kept. The no-token test expects this list to stay empty, so that
        // failure must not reach an error box.
        window->setErrorBox([this](const QString& caption, const QString&) { boxes << caption; });
        // The window is shown so that isVisible in the no-token test reflects whether the dialog
        // closed.
        window->show();
    }
    // Fills both boxes and then calls passwordLeft, as when the user leaves a password box. The
    // rule message and the red borders are produced by that call, not by setText.
    void typePasswords(const QString& password, const QString& repeat)
    {
        window->edPassword->setText(password);
        window->edRePassword->setText(repeat);
        window->passwordLeft();
    }

    // dm is declared before window, and members are destroyed in reverse order, so the window is
    // always destroyed while dm still exists.
    TDM dm;
    std::unique_ptr<TFormConfigFirst> window;
    QStringList statuses;
    QStringList boxes;
};

TEST_F(ConfigFirstWindowTest, TheBoxesTakeWhatTheirColumnsHold)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Registrasi TOLIP"));
    // Each row gives the box, its expected maxLength and whether it masks input. The objectName
    // streamed on failure names the box that broke.
    const struct
    {
        QLineEdit* box;
        int max;
        bool masked;
    } boxes[] = {{window->edNPSN, 8, false},       {window->edEmail, 50, false}, {window->edPassword, 32, true},
                 {window->edRePassword, 32, true}, {window->edNama, 50, false},  {window->edTelp, 20, false}};
    for (const auto& b : boxes) {
        EXPECT_EQ(b.box->maxLength(), b.max) << b.box->objectName().toStdString();
        EXPECT_EQ(b.box->echoMode() == QLineEdit::Password, b.masked) << b.box->objectName().toStdString();
    }
    EXPECT_EQ(window->btnRequest->text(), QStringLiteral("Registrasi"));
    // The connection check timer is expected to run every 5000 ms.
    EXPECT_EQ(window->timerCheckCon.interval(), 5000);
    EXPECT_TRUE(window->info_error->isHidden());
    EXPECT_TRUE(window->busyPanel->isHidden());
}

TEST_F(ConfigFirstWindowTest, LeavingAPasswordBoxShowsTheRuleAndClearsItWhenMet)
{
    // The repeat box is empty, so leaving the boxes must show nothing even though the password is
    // short.
    typePasswords("1234567", "");
    EXPECT_TRUE(window->info_error->isHidden()) << "nothing happens while a box is empty";

    // Each case is a 7-character password, a 7-character mismatch or an 8-character mismatch. A
    // short but matching pair gets only the length text, and a long but different pair gets only
    // the mismatch text. When both are wrong, both parts are joined with " dan ". Both boxes turn
    // red in every case.
    const struct
    {
        const char* password;
        const char* repeat;
        const char* text;
    } cases[] = {
        {"1234567", "1234567", "Panjang password Minimal 8 karakter"},
        {"1234567", "7654321", "Panjang password Minimal 8 karakter dan Ulangi Password Tidak Sama dengan Password!"},
        {"12345678", "87654321", "Password dan Ulangi Password Tidak Sama!"},
    };
    for (const auto& c : cases) {
        typePasswords(c.password, c.repeat);
        EXPECT_FALSE(window->info_error->isHidden()) << c.password;
        EXPECT_EQ(window->info_error->text(), QString::fromUtf8(c.text));
        EXPECT_TRUE(window->edPassword->styleSheet().contains("red"));
        EXPECT_TRUE(window->edRePassword->styleSheet().contains("red"));
    }
    // Meeting the rule hides the message and empties both style sheets, so no other styling is
    // left behind.
    typePasswords("12345678", "12345678");
    EXPECT_TRUE(window->info_error->isHidden());
    EXPECT_TRUE(window->edPassword->styleSheet().isEmpty());
    EXPECT_TRUE(window->edRePassword->styleSheet().isEmpty());
}

TEST_F(ConfigFirstWindowTest, RegistrasiFollowsTheConnectionAndSendsNothingWithABadPassword)
{
    // The button starts disabled and after that follows each setConnected call.
    EXPECT_FALSE(window->btnRequest->isEnabled()) << "no answer from the server yet";
    window->setConnected(true);
    EXPECT_TRUE(window->btnRequest->isEnabled());
    window->setConnected(false);
    EXPECT_FALSE(window->btnRequest->isEnabled());

    // The click runs with a 7-character password and no passwordLeft call, so the length check
    // also runs on submit.
    window->setConnected(true);
    window->edNPSN->setText("20301234");
    window->edPassword->setText("1234567");
    window->edRePassword->setText("1234567");
    window->btnRequest->click();
    EXPECT_EQ(window->info_error->text(), QStringLiteral("Panjang password Minimal 8 karakter"));
    EXPECT_FALSE(window->info_error->isHidden());
    EXPECT_TRUE(statuses.isEmpty()) << "the request is not sent";
    // Qualified so that QDialog's own result() is read.
    EXPECT_NE(window->QDialog::result(), QDialog::Accepted);
}

TEST_F(ConfigFirstWindowTest, ANoTokenAnswerLeavesTheWindowOpenWithTheFailure)
{
    // Nothing listens on the discard port: the token fails after its one retry.
    window->setTokenRetryDelayMs(0);
    // The password meets the rule, so this time the request is attempted.
    window->setConnected(true);
    window->edNPSN->setText("20301234");
    window->edPassword->setText("12345678");
    window->edRePassword->setText("12345678");
    window->btnRequest->click();
    // Asserted first because first() and last() on an empty list are not allowed.
    ASSERT_FALSE(statuses.isEmpty());
    EXPECT_EQ(statuses.first(), QStringLiteral("Init API"));
    EXPECT_TRUE(statuses.last().startsWith("Error Token Sync : ")) << statuses.last().toStdString();
    // After the failure, the window resets the busy panel and the button and stays open. The
    // failure shows in arInfo and the statuses, not in a box.
    EXPECT_EQ(window->arInfo->text(), QStringLiteral("<b>Registrasi Gagal.....</b>"));
    EXPECT_TRUE(window->busyPanel->isHidden());
    EXPECT_TRUE(window->btnRequest->isEnabled());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(boxes.isEmpty());
}

} // namespace

// Defined outside the anonymous namespace and skipped unless TOLIP_SCREENSHOT_DIR is set. The
// 7-character "rahasia" makes the length message appear in the picture.
TEST_F(ConfigFirstWindowTest, Screenshots)
{
    const QString shots = qEnvironmentVariable("TOLIP_SCREENSHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "TOLIP_SCREENSHOT_DIR not set";
    window->edNPSN->setText(QStringLiteral("20301234"));
    window->edEmail->setText(QStringLiteral("bendahara@sdn1contoh.sch.id"));
    window->edNama->setText(QStringLiteral("Siti Rahmawati"));
    window->edTelp->setText(QStringLiteral("081234567890"));
    typePasswords(QStringLiteral("rahasia"), QStringLiteral("rahasia"));
    // Lets pending layout and paint events run before the window is grabbed.
    QCoreApplication::processEvents();
    // grab renders the window into a pixmap; save returns false if the file cannot be written.
    EXPECT_TRUE(window->grab().save(shots + QStringLiteral("/config-first.png")));
}
