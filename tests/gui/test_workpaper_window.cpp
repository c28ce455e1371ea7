// The work-paper window: what each panel shows on a year file, the chains of questions before a change, the
// dialogs' values, and the server preparation against tolip-devserver. The writing itself is recorded by a
// stand-in for the operations, which have tests of their own.
#include "Builders.h"
#include "GuiTestSupport.h"
#include "SchoolFixture.h"
#include "TestFrame.h"
#include "TestSupport.h"
#include "WorkPaperGateTable.h"
#include "core/Ids.h"
#include "db/AppConfig.h"
#include "db/TDM.h"
#include "gui/app/ScriptedPrompter.h"
#include "gui/budget/TFormaktivasikertaskerja.h"
#include "gui/budget/WorkPaperDialogs.h"
#include "server/PasswordReset.h"
#include "test_http_devserver.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

namespace {

using Call = PromptRecord::Call;

// Records what the window asks of the operations.
struct FakeOps : WorkPaperOps
{
    // Every write the window asks for, one text per call in order; the tests compare the whole
    // list, so an extra or missing call fails them. Queries such as allowed or shiftAllowed record
    // nothing.
    QStringList calls;
    // Returned by shiftAllowed for every source; the shift test sets a refusal to see the warning,
    // then assigns {} so the next click goes on to the question.
    WorkPaperResult shiftAnswer;
    // Returned by highestRevision for any source; the delete test sets 100, and the window then
    // runs the delete dialog and names the revision in its questions.
    int highest = 0;
    // Returned by previousYearFileExists; the tests shown leave it false.
    bool previousFile = false;

    WorkPaperResult create(int source, const Money& amount, qint64 students, bool copy, ProgressObserver*) override
    {
        // The copy flag prints as 0 or 1, so the create test expects "create 3 30000000 1 0":
        // source, amount, students, no copy.
        calls << QStringLiteral("create %1 %2 %3 %4").arg(source).arg(amount.toPlainText()).arg(students).arg(copy);
        return {};
    }
    WorkPaperResult createSilpa(int source, const Money& amount) override
    {
        calls << QStringLiteral("silpa %1 %2").arg(source).arg(amount.toPlainText());
        return {};
    }
    WorkPaperResult revise(int source, qint64 students, const Money& amount, const Money& ceiling,
                           ProgressObserver*) override
    {
        // The text puts students before the amount and the ceiling, so "revise 3 0 27500000
        // 30000000" reads source 3, no students, the edited amount, then the ceiling.
        calls << QStringLiteral("revise %1 %2 %3 %4").arg(source).arg(students).arg(amount.toPlainText(),
                                                                                     ceiling.toPlainText());
        return {};
    }
    bool revisionExists(int) override { return false; }
    WorkPaperResult shiftAllowed(int) override { return shiftAnswer; }
    WorkPaperResult shift(int source, ProgressObserver*) override
    {
        calls << QStringLiteral("shift %1").arg(source);
        return {};
    }
    WorkPaperResult cancelShift(int source) override
    {
        calls << QStringLiteral("cancel %1").arg(source);
        return {};
    }
    int highestRevision(int) override { return highest; }
    WorkPaperResult deleteAll(int source) override
    {
        calls << QStringLiteral("delete all %1").arg(source);
        return {};
    }
    WorkPaperResult deleteRevision(int source) override
    {
        calls << QStringLiteral("delete revision %1").arg(source);
        return {};
    }
    WorkPaperResult resetAfkin(int source) override
    {
        calls << QStringLiteral("reset %1").arg(source);
        return {};
    }
    WorkPaperResult allowed(int, WorkPaperCommand) override { return {}; }
    // The five counts the reset question spells out, in this order: kertas kerja, rincian belanja,
    // rincian bulan, baris BKU, bulan aktivasi BKU.
    RetiredRows resetRows(int) override { return {1, 2, 4, 3, 1}; }
    // The create and revision tests record 1 and 0 students, not this 240.
    qint64 schoolStudents() override { return 240; }
    Money latestTotal(int) override { return Money::fromRupiah(25000000); }
    bool previousYearFileExists() override { return previousFile; }
};

// The forms the window closes after a shift or revision goes ahead, compared as a list, so their
// order matters too.
const QStringList Dependents{"FormBelanja", "FormBelanja2021", "FormAktivasiBKU", "FormBKU", "FormBKUSisa"};

class WorkPaperWindowTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // installPrompter hands back the prompter it replaces; TearDown puts it back.
        m_previous = installPrompter(&prompts);
        school.yearText = QStringLiteral("2023");
        // The session fields below name the fixture's school, user and year 2023, the same as this
        // year file.
        dm.openCon1(makeSchoolYearFile(home(), 2023, school));
        frame.session.sekolah_id = school.sekolahId;
        frame.session.pengguna_id = school.penggunaId;
        frame.session.tahun_anggaran = QStringLiteral("2023");
        frame.session.tahun_aktif = QStringLiteral("2023");
        frame.session.bentuk_pendidikan = 5;
    }
    void TearDown() override
    {
        // window is a QPointer, so it is null if the window is already gone, and deleting null
        // does nothing. The window goes before the old prompter returns.
        delete window;
        installPrompter(m_previous);
        ServerTest::TearDown();
    }

    void open()
    {
        // The window takes ownership of the operations; ops stays usable only while that window
        // lives.
        auto fake = std::make_unique<FakeOps>();
        ops = fake.get();
        window = new TFormaktivasikertaskerja(frame, std::move(fake));
        window->setProbing(false);
        window->resize(1200, 700);
        window->show();
    }
    // "C" create, "S" shift, "X" cancel shift, "R" revision, "H" delete of a panel's button prefix: upper
    // case enabled, lower case disabled, absent hidden.
    QString shown(const QString& prefix, bool afkin = false)
    {
        // Worked example: "SrH" means shift enabled, revision present but disabled, delete
        // enabled, create and cancel hidden. On the additional-funds panel the create slot is the
        // reset button, prefix + "RS". isHidden reads the button's own flag, so a button still
        // counts in a panel that is not shown.
        QString text;
        const QList<std::pair<QString, QChar>> roles{{afkin ? prefix + "RS" : prefix, 'C'}, {prefix + "G", 'S'},
                                                     {prefix + "GR", 'X'}, {prefix + "R", 'R'}, {prefix + "H", 'H'}};
        for (const auto& [name, letter] : roles) {
            QPushButton* b = window->button(name);
            // EXPECT rather than ASSERT: a missing button is reported by name and skipped while
            // the others still add their letters.
            EXPECT_NE(b, nullptr) << name.toStdString();
            if (b && !b->isHidden())
                text += b->isEnabled() ? letter : letter.toLower();
        }
        return text;
    }

    // The frame's server is tolip-devserver, with the fixture's user and the school account's password.
    void connectServer()
    {
        // The same text becomes the server user's password and the stored school-account password,
        // so the two match.
        const QString password = QStringLiteral("Sandi-Sekolah-1");
        // A static local is set up once per test program, so later tests in the same run do not
        // add the user again; the command's result is ignored.
        static const int added =
            server().adminWithInput({"user", "add", "--npsn", school.npsn, "--email", school.email, "--name",
                                     "Bendahara", "--id", IdToGuidText(school.penggunaId), "--password-stdin"},
                                    password.toUtf8() + '\n');
        (void)added; // a user added by an earlier test program keeps working
        // An ASSERT in a void helper only leaves connectServer, so a failing test still goes on
        // from the caller.
        ASSERT_TRUE(dm.setConfig(ConfigKey::SchoolAccountPassword, password));
        frame.serverSettings = settings();
        // configuredSchoolAccount reads the password stored just above, so it must come after
        // setConfig.
        frame.account = configuredSchoolAccount(dm, QStringLiteral("2023"));
    }

    SchoolFixture school;
    TDM dm;
    TestFrame frame{dm};
    ScriptedPrompter prompts;
    FakeOps* ops = nullptr;
    QPointer<TFormaktivasikertaskerja> window;

private:
    Prompter* m_previous = nullptr;
};

// The window on the real operations, for every state of the table the operations' own test uses: the panel offers
// exactly the commands the operations carry out, and each disabled button says why with the operation's refusal.
TEST_F(WorkPaperWindowTest, ButtonsOfferWhatTheOperationsAccept)
{
    int n = 0;
    // Each case gets a new year file in its own directory, w1/, w2/ and so on, so rows written for
    // one case never reach the next.
    for (const WorkPaperGateCase& c : workPaperGateCases()) {
        SCOPED_TRACE(c.name);
        // The earlier window is deleted before Con1 is closed and reopened on the new file.
        delete window;
        dm.Con1.close();
        const QString dir = home() + QStringLiteral("w%1/").arg(++n);
        QDir().mkpath(dir);
        // The fixture's year text, the file's year and both session years follow the case, since a
        // case may be of a year other than 2023.
        school.yearText = QString::number(c.year);
        dm.openCon1(makeSchoolYearFile(dir, c.year, school));
        writeGateCase(dm.Con1, c);
        frame.session.tahun_anggaran = frame.session.tahun_aktif = school.yearText;
        // Real operations here; operations keeps a pointer so allowed() can be asked after the
        // window owns them.
        std::unique_ptr<WorkPaperOps> real = makeWorkPaperOps(dm, WorkPaperSession::of(frame.session));
        WorkPaperOps* operations = real.get();
        window = new TFormaktivasikertaskerja(frame, std::move(real));
        window->setProbing(false);
        window->resize(1200, 700);
        window->show();

        const FundSourceSet& set = *fundSourceSetOf(c.source);
        // The panel keyed "11,12" has a reset button in the create slot, so its 'C' maps to Reset
        // below.
        const bool afkin = set.key == QLatin1String("11,12");
        const QList<std::pair<QString, QChar>> roles{{afkin ? set.prefix + "RS" : set.prefix, 'C'},
                                                     {set.prefix + "G", 'S'},
                                                     {set.prefix + "GR", 'X'},
                                                     {set.prefix + "R", 'R'},
                                                     {set.prefix + "H", 'H'}};
        QString offered;
        for (const auto& [name, letter] : roles) {
            QPushButton* b = window->button(name);
            ASSERT_NE(b, nullptr);
            // isVisibleTo(window) treats a button in a hidden panel as not offered.
            if (b->isVisibleTo(window) && b->isEnabled())
                offered += letter;
            const WorkPaperCommand command = letter == 'C'
                                                 ? (afkin ? WorkPaperCommand::Reset : WorkPaperCommand::Create)
                                             : letter == 'S' ? WorkPaperCommand::Shift
                                             : letter == 'X' ? WorkPaperCommand::CancelShift
                                             : letter == 'R' ? WorkPaperCommand::Revise
                                                             : WorkPaperCommand::Delete;
            // A visible but disabled button must carry, as its tooltip, exactly the refusal text
            // the operations give for that command.
            if (b->isVisibleTo(window) && !b->isEnabled())
                EXPECT_EQ(b->toolTip(), operations->allowed(c.source, command).text) << name.toStdString();
        }
        // c.offered lists the enabled letters in the roles' order: C, S, X, R, H.
        EXPECT_EQ(offered, QString::fromLatin1(c.offered));
    }
}

TEST_F(WorkPaperWindowTest, PanelsShowTheStateOfEachWorkPaper)
{
    // Approved source 1 gives "SrH". Source 3 at revision 1, not approved, gives "Xrh", where only
    // cancel is enabled. A source with no row gives "C", create only.
    BudgetRow().id("RegulerAAAAAAAAAAAAAAA").source(1).approve().approvedOn("2023-02-01").insert(dm.Con1);
    BudgetRow().id("DaerahAAAAAAAAAAAAAAAA").source(3).revision(1).insert(dm.Con1);
    open();
    EXPECT_EQ(shown("btnPusat"), QStringLiteral("SrH"));
    EXPECT_EQ(shown("btnKab"), QStringLiteral("Xrh")) << "a shift waiting for approval";
    EXPECT_EQ(shown("btnLain"), QStringLiteral("C"));
    // The panel titles start with a space, so the questions built from them read "anggaran  BOSP
    // Daerah" with two spaces.
    EXPECT_EQ(window->panelBox("1")->title(), QStringLiteral(" BOSP Reguler"));
    EXPECT_TRUE(window->panelBox("33")->isHidden()) << "no SiLPA BOS Reguler from 2023";
    EXPECT_TRUE(window->panelBox("11,12")->isHidden()) << "no additional funds";
    // No server is set up in this test, as connectServer is not called.
    EXPECT_EQ(window->connectionLabel()->text(), QStringLiteral("Tidak ada koneksi internet"));

    // refresh() is called after the setting changes so the window reads it again.
    ASSERT_TRUE(dm.setConfig(ConfigKey::BosTambahan, QStringLiteral("ok")));
    window->refresh();
    EXPECT_FALSE(window->panelBox("11,12")->isHidden());
}

TEST_F(WorkPaperWindowTest, ShiftAsksFirstAndClosesTheWindowsThatHoldRows)
{
    BudgetRow().id("RegulerAAAAAAAAAAAAAAA").source(1).approve().approvedOn("2023-02-01").insert(dm.Con1);
    open();
    // A refusal from shiftAllowed shows one warning with its caption, asks no question and shifts
    // nothing.
    ops->shiftAnswer.kind = WorkPaperResult::Kind::Refused;
    ops->shiftAnswer.caption = QStringLiteral("Pergeseran Dibatasi");
    ops->shiftAnswer.title = QStringLiteral("Jumlah pergeseran dibatasi dinas");
    ops->shiftAnswer.text =
        QStringLiteral("Maximal pergeseran yang dibolehkan oleh dinas 2, anda sudah melakukan sebanyak 2");
    window->button("btnPusatG")->click();
    ASSERT_EQ(prompts.records().size(), 1u);
    EXPECT_EQ(prompts.records()[0].typeDialog, tdWarning);
    EXPECT_EQ(prompts.records()[0].caption, QStringLiteral("Pergeseran Dibatasi"));
    EXPECT_TRUE(ops->calls.isEmpty());

    // With a default result the question comes, defaulting to the second button "Tidak"; answering
    // No writes nothing and closes no form.
    ops->shiftAnswer = {};
    prompts.clearRecords();
    prompts.setNextAnswers({false});
    window->button("btnPusatG")->click();
    ASSERT_EQ(prompts.records().size(), 1u);
    const PromptRecord& q = prompts.records()[0];
    EXPECT_EQ(q.caption, QStringLiteral("Pertanyaan ?"));
    EXPECT_EQ(q.title, QStringLiteral("Pergeseran Anggaran"));
    EXPECT_EQ(q.text, QStringLiteral("Buat Pergeseran Anggaran ?"));
    EXPECT_EQ(q.button1, QStringLiteral("Ya"));
    EXPECT_EQ(q.button2, QStringLiteral("Tidak"));
    EXPECT_EQ(q.defaultButton, 2);
    EXPECT_TRUE(ops->calls.isEmpty());
    EXPECT_TRUE(frame.closedForms.isEmpty());

    // Only a Yes shifts source 1 and closes the dependent forms in order.
    prompts.setNextAnswers({true});
    window->button("btnPusatG")->click();
    EXPECT_EQ(ops->calls, QStringList{"shift 1"});
    EXPECT_EQ(frame.closedForms, Dependents);
}

TEST_F(WorkPaperWindowTest, DeleteAsksEveryConfirmationAndStopsAtTheFirstNo)
{
    BudgetRow().id("DaerahAAAAAAAAAAAAAAAA").source(3).insert(dm.Con1);
    open();
    // everything: five questions; a No at the third ends it
    prompts.setNextAnswers({true, true, false});
    window->button("btnKabH")->click();
    // Three answers are used up: the No at the third question ends the chain before any delete
    // call.
    EXPECT_EQ(prompts.records().size(), 3u);
    EXPECT_TRUE(ops->calls.isEmpty());
    prompts.clearRecords();
    prompts.setNextAnswers({true, true, true, true, true});
    window->button("btnKabH")->click();
    ASSERT_EQ(prompts.records().size(), 5u);
    EXPECT_EQ(prompts.records()[0].text, QStringLiteral("Yakin akan menghapus anggaran  BOSP Daerah"));
    // The questions grow sharper: the second is a warning and the fifth, "Konfirmasi akhir #3", an
    // error.
    EXPECT_EQ(prompts.records()[1].messageKind, MessageKind::Warning);
    EXPECT_EQ(prompts.records()[4].text,
              QStringLiteral("Konfirmasi akhir #3, Hapus anggaran akan menghilangkan Penganggaran dan Realisasi, "
                             "yakin dihapus anggaran  BOSP Daerah ?"));
    EXPECT_EQ(prompts.records()[4].messageKind, MessageKind::Error);
    EXPECT_EQ(ops->calls, QStringList{"delete all 3"});

    // a revision: the dialog asks what; the revision only needs three
    ops->calls.clear();
    prompts.clearRecords();
    // With a revision present the window runs TFormDialogHapus. The runner accepts it unchanged,
    // so rdPart, checked by default, deletes only the revision; three Yes answers are enough and
    // the text ends in "Perubahan".
    ops->highest = 100;
    window->setDialogRunner([](QDialog& d) {
        EXPECT_TRUE(static_cast<TFormDialogHapus&>(d).rdPart->isChecked()) << "the revision only by default";
        return int(QDialog::Accepted);
    });
    prompts.setNextAnswers({true, true, true});
    window->button("btnKabH")->click();
    ASSERT_EQ(prompts.records().size(), 3u);
    EXPECT_EQ(prompts.records()[0].text, QStringLiteral("Yakin akan menghapus anggaran  BOSP Daerah Perubahan"));
    EXPECT_EQ(ops->calls, QStringList{"delete revision 3"});
}

TEST_F(WorkPaperWindowTest, CancelShiftAndResetAskTheirQuestions)
{
    BudgetRow().id("DaerahAAAAAAAAAAAAAAAA").source(3).revision(1).insert(dm.Con1);
    BudgetRow().id("AfirmasiAAAAAAAAAAAAAA").source(12).approve().approvedOn("2023-02-01").insert(dm.Con1);
    ASSERT_TRUE(dm.setConfig(ConfigKey::BosTambahan, QStringLiteral("ok")));
    open();
    // Cancelling source 3's waiting shift takes two questions under the caption "Hapus Anggaran".
    prompts.setNextAnswers({true, true});
    window->button("btnKabGR")->click();
    ASSERT_EQ(prompts.records().size(), 2u);
    EXPECT_EQ(prompts.records()[0].caption, QStringLiteral("Hapus Anggaran"));
    EXPECT_EQ(prompts.records()[0].text, QStringLiteral("Yakin akan membatalkan revisi  BOSP Daerah"));
    EXPECT_EQ(prompts.records()[1].text, QStringLiteral("Konfirmasi membatalkan revisi  BOSP Daerah"));
    EXPECT_EQ(ops->calls, QStringList{"cancel 3"});

    prompts.clearRecords();
    prompts.setNextAnswers({true});
    window->button("btnBOSTambahanRS")->click();
    ASSERT_EQ(prompts.records().size(), 1u);
    EXPECT_EQ(prompts.records()[0].caption, QStringLiteral("Konfirmasi Reset Anggaran"));
    // The counts come from resetRows in order, after a blank line made of \r\n pairs.
    EXPECT_EQ(prompts.records()[0].text,
              QStringLiteral("Reset Anggaran untuk BOS Afirmasi / Kinerja ?\r\n\r\nYang akan dihapus: 1 kertas kerja, "
                             "2 rincian belanja, 4 rincian bulan, 3 baris BKU, 1 bulan aktivasi BKU"));
    // The reset goes to source 12, the source of the panel's row, though the panel's key is
    // "11,12".
    EXPECT_EQ(ops->calls.last(), QStringLiteral("reset 12")) << "the source of the panel's row";
}

// Against tolip-devserver: the ceiling of the year fills the create dialog, the student count goes with it.
TEST_F(WorkPaperWindowTest, CreateTakesTheCeilingFromTheServer)
{
    // connectServer must run before open so the window is built with the server settings and
    // account.
    connectServer();
    open();
    QString label;
    bool copyShown = false;
    // The runner reads the dialog, then unchecks the copy box, so the call records copy 0.
    window->setDialogRunner([&](QDialog& d) {
        auto& harga = static_cast<TFormDialogHarga&>(d);
        label = harga.Label1->text();
        copyShown = !harga.ckCopy->isHidden();
        harga.ckCopy->setChecked(false);
        return int(QDialog::Accepted);
    });
    window->button("btnKab")->click();
    EXPECT_EQ(label, QStringLiteral("Pagu Anggaran Tahun 2023"));
    EXPECT_TRUE(copyShown) << "shown from 2021 on";
    // The amount 30000000 and 1 student come with the year's ceiling, not from schoolStudents()'s
    // 240.
    EXPECT_EQ(ops->calls, QStringList{"create 3 30000000 1 0"});
    // Once the create is done the waiting panel is hidden again.
    EXPECT_TRUE(window->waitPanel()->isHidden());

    // no ceiling for BOS Reguler: the school is not registered, nothing is created
    ASSERT_EQ(server().admin({"pagu", "unset", school.npsn, "2023", "1"}), 0);
    ops->calls.clear();
    prompts.clearRecords();
    window->button("btnPusat")->click();
    server().admin({"pagu", "set", school.npsn, "2023", "1", "--jumlah", "216000000", "--volume", "240"});
    EXPECT_TRUE(ops->calls.isEmpty());
    ASSERT_FALSE(prompts.records().empty());
    EXPECT_EQ(prompts.records().back().text, QStringLiteral("Mohon maaf sekolah anda belum terdaftar di KEPMEN !!"));
}

// The revision asks first, then the server, then the amount: for BOS Daerah the last total before the revision,
// editable, under "Jumlah Salur BOS Daerah Tahun 2023".
TEST_F(WorkPaperWindowTest, RevisionAsksThenTakesTheAmount)
{
    connectServer();
    BudgetRow().id("DaerahAAAAAAAAAAAAAAAA").source(3).approve().approvedOn("2023-02-01").insert(dm.Con1);
    LedgerMonthRow().budget("DaerahAAAAAAAAAAAAAAAA").period(88).closing(Money::fromRupiah(1), Money()).insert(dm.Con1);
    open();
    // The closed month row gives "sRH": shift disabled, revision and delete enabled, create and
    // cancel hidden.
    EXPECT_EQ(shown("btnKab"), QStringLiteral("sRH")) << "August closed: the revision, no shift";

    // The warning comes before the server or the dialog; answering No ends it with no call.
    prompts.setNextAnswers({false});
    window->button("btnKabR")->click();
    ASSERT_EQ(prompts.records().size(), 1u);
    EXPECT_EQ(prompts.records()[0].caption, QStringLiteral("Peringatan Perubahan Anggaran"));
    EXPECT_EQ(prompts.records()[0].messageKind, MessageKind::Warning);
    EXPECT_TRUE(ops->calls.isEmpty());

    QString label;
    bool amountEditable = false;
    window->setDialogRunner([&](QDialog& d) {
        auto& dialog = static_cast<TFormPerubahanSiswa&>(d);
        label = dialog.Label1->text();
        // Editable means the inner edit is enabled and the control itself is not hidden.
        amountEditable = dialog.RzNumericEdit2->edit()->isEnabled() && !dialog.RzNumericEdit2->isHidden();
        dialog.RzNumericEdit2->setValue(Money::fromRupiah(27500000));
        return int(QDialog::Accepted);
    });
    prompts.setNextAnswers({true});
    window->button("btnKabR")->click();
    EXPECT_EQ(label, QStringLiteral("Jumlah Salur BOS Daerah Tahun 2023"));
    EXPECT_TRUE(amountEditable);
    // No students, the 27500000 the runner typed in, and the ceiling 30000000.
    EXPECT_EQ(ops->calls, QStringList{"revise 3 0 27500000 30000000"});
    // A revision closes the same dependent forms as a shift, in the same order.
    EXPECT_EQ(frame.closedForms, Dependents);
}

} // namespace
