// The cash-book months window: which month it offers on a year file, the opening and closing dialogs, and the
// closing of a month sent to tolip-devserver, with the question that follows a failed send.
#include "Builders.h"
#include "GuiTestSupport.h"
#include "MoneyTestSupport.h"
#include "SchoolFixture.h"
#include "TestFrame.h"
#include "TestSupport.h"
#include "cashbook/MonthBook.h"
#include "cashbook/MonthDeletion.h"
#include "core/Clock.h"
#include "core/Ids.h"
#include "db/AppConfig.h"
#include "db/Statement.h"
#include "db/TDM.h"
#include "gui/app/ScriptedPrompter.h"
#include "gui/budget/TFormDetailError.h"
#include "gui/cashbook/CurrencyEdit.h"
#include "gui/cashbook/TFormAktivasiBKU.h"
#include "gui/cashbook/TFormDialogAktivasiAwal.h"
#include "gui/cashbook/TFormDialogHapusBKU.h"
#include "gui/cashbook/TFormDialogTutupBKU.h"
#include "server/PasswordReset.h"
#include "test_http_devserver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <climits>

namespace {

using Call = PromptRecord::Call;

// Id of the fund-source-1 budget. chooseSource matches a combo item's data against it, and
// ledgerRows and the SQL checks filter id_anggaran by it.
const QString Reguler = QStringLiteral("RegulerAAAAAAAAAAAAAAA");

// What the user types into an amount: the old text selected and replaced key by key.
void typeInto(CurrencyEdit* edit, const QString& digits)
{
    // Focus comes first so that QTest's key events reach this edit. selectAll then makes the typed
    // digits replace the old text instead of adding to it: "7000000" typed over "Rp 10.000.000"
    // becomes 7,000,000.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, digits);
}

// Each test gets a fresh 2023 year file opened on dm and a session filled from the school fixture.
// Every question or alert goes to the scripted prompter, which answers from its queue and records
// the call for later checks.
class MonthWindowTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // installPrompter hands back the prompter it replaces. It is kept so TearDown can put it
        // back.
        m_previous = installPrompter(&prompts);
        school.yearText = QStringLiteral("2023");
        // Opens a new year file in the test home directory. DirectDeletionUpTo2020 opens a 2020
        // file over it.
        dm.openCon1(makeSchoolYearFile(home(), 2023, school));
        frame.session.sekolah_id = school.sekolahId;
        frame.session.pengguna_id = school.penggunaId;
        frame.session.Username = school.email;
        frame.session.email = school.email;
        frame.session.NPSN = school.npsn;
        frame.session.tahun_anggaran = QStringLiteral("2023");
        frame.session.tahun_aktif = QStringLiteral("2023");
        frame.session.bentuk_pendidikan = 5;
    }
    void TearDown() override
    {
        // window is a QPointer, so this deletes nothing when no test opened the window or the
        // widget is already gone. The window is deleted before the previous prompter returns, so
        // it goes while the scripted prompter is still installed.
        delete window;
        installPrompter(m_previous);
        ServerTest::TearDown();
    }

    // An active, submitted and approved budget row dated within 2023, with the given fund source
    // and total. The caller inserts it.
    static BudgetRow approved(const QString& id, int source, qint64 jumlah)
    {
        return BudgetRow()
            .id(id)
            .source(source)
            .total(rp(jumlah))
            .active()
            .submittedOn("2023-01-02")
            .approve()
            .approvedOn("2023-01-05");
    }

    void open()
    {
        // The window is built from the frame, so it sees the session and connection settings
        // filled in SetUp and connectServer.
        window = new TFormAktivasiBKU(frame);
        // With probing off, tests move the connection state themselves through probeConnected.
        window->setProbing(false);
        // No pauses between steps keeps the sends fast.
        // RequestIsFiledAndTheApprovedDeletionApplied raises this to 60 ms so it can sample the
        // wait panel's texts.
        window->setPauseMs(0);
        window->resize(900, 600);
        window->show();
        // The predicate never holds, so waitUntil runs its full 50 ms and lets the shown window
        // process its events.
        waitUntil([] { return false; }, 50);
    }
    // Picks the first combo item whose data is the budget of that source: 1 maps to Reguler and 35
    // to kinerja. When none matches, it records a failure without stopping the test, and the
    // current selection stays.
    void chooseSource(int source)
    {
        QComboBox* list = window->budgetList();
        for (int i = 0; i < list->count(); ++i) {
            const QString id = list->itemData(i).toString();
            if ((source == 1 && id == Reguler) || (source == 35 && id == kinerja)) {
                window->chooseBudget(i);
                return;
            }
        }
        ADD_FAILURE() << "no budget of source " << source;
    }
    // The enabled month buttons, "*" after the one with the active image: "Januari", "April*".
    QStringList enabledMonths() const
    {
        QStringList out;
        for (int p = 81; p <= 92; ++p) {
            QPushButton* b = window->monthButton(p);
            if (b->isEnabled())
                out << b->text() + (window->hasActiveImage(p) ? QStringLiteral("*") : QString());
        }
        return out;
    }
    // 1 for "Januari" (or "Januari*"), ...
    int enabledIndex(QString caption) const
    {
        // The star is stripped so captions from enabledMonths can be passed in. Periods map back
        // to 1–12 ("April" gives 4), and an unknown caption gives 0.
        caption.remove(QLatin1Char('*'));
        for (int p = 81; p <= 92; ++p)
            if (window->monthButton(p)->text() == caption)
                return p - 80;
        return 0;
    }
    // The month button right above a widget in its column.
    int monthAbove(QWidget* w) const
    {
        int found = 0;
        int nearest = INT_MAX;
        for (int p = 81; p <= 92; ++p) {
            const QRect r = window->monthButton(p)->geometry();
            const int gap = w->geometry().top() - r.bottom();
            if (!window->monthButton(p)->isHidden() && r.left() == w->geometry().left() && gap > 0 && gap < nearest) {
                nearest = gap;
                found = p;
            }
        }
        return found;
    }
    int shownMonths() const
    {
        int n = 0;
        for (int p = 81; p <= 92; ++p)
            n += window->monthButton(p)->isHidden() ? 0 : 1;
        return n;
    }
    QString scalar(const QString& sql)
    {
        Statement st(dm.Con1, sql);
        return st.step() ? st.text(0) : QStringLiteral("<none>");
    }
    // The budget's rows of these codes as "code:amount", in code order.
    QStringList ledgerRows(const QString& budget, const QString& codes)
    {
        // The codes are pasted into the SQL with arg, because an IN list cannot be bound as one
        // parameter. Callers pass literal lists such as "26,27". Soft-deleted rows are left out.
        Statement st(dm.Con1, QStringLiteral("select id_ref_bku, saldo from kas_umum where soft_delete=0 and "
                                             "id_anggaran=:id and id_ref_bku in (%1) order by id_ref_bku")
                                  .arg(codes));
        st.bind(":id", budget);
        QStringList out;
        while (st.step())
            out << QStringLiteral("%1:%2").arg(st.integer(0)).arg(st.money(1).toPlainText());
        return out;
    }
    // Scans from the newest record, so a repeated call returns its last occurrence. Returns
    // nullptr when the call never happened.
    const PromptRecord* lastOf(Call call) const
    {
        for (auto it = prompts.records().rbegin(); it != prompts.records().rend(); ++it)
            if (it->call == call)
                return &*it;
        return nullptr;
    }
    // Texts of every alert since the records were last cleared, in the order shown.
    QStringList alerts() const
    {
        QStringList out;
        for (const PromptRecord& r : prompts.records())
            if (r.call == Call::AlertMessage)
                out << r.text;
        return out;
    }

    // The frame's server is tolip-devserver, with the fixture's user and the school account's password.
    void connectServer()
    {
        const QString password = QStringLiteral("Sandi-Sekolah-1");
        // Being a static local, the add command runs only on this program's first connectServer;
        // later tests in the same run reuse that user.
        static const int added =
            server().adminWithInput({"user", "add", "--npsn", school.npsn, "--email", school.email, "--name",
                                     "Bendahara", "--id", IdToGuidText(school.penggunaId), "--password-stdin"},
                                    password.toUtf8() + '\n');
        (void)added; // a user added by an earlier test program keeps working
        // The password goes into the year file first, because configuredSchoolAccount below reads
        // the account from there. ASSERT_TRUE returns from this helper on failure.
        ASSERT_TRUE(dm.setConfig(ConfigKey::SchoolAccountPassword, password));
        frame.serverSettings = settings();
        frame.account = configuredSchoolAccount(dm, QStringLiteral("2023"));
    }

    // January of the SiLPA budget activated with 7,000,000 in the bank and 3,000,000 in cash.
    void januaryOpen()
    {
        // The SiLPA budget (source 35) totals 10,000,000. January is activated directly through
        // MonthBook, not the window. As the activation test shows, these two amounts land in the
        // saldo_awal_*_sisa columns.
        approved(kinerja, 35, 10000000).insert(dm.Con1);
        MonthBook(dm.Con1, 2023, school.penggunaId)
            .activate(kinerja, 81, MonthBook::dialogAmounts(rp(7000000), rp(3000000)));
    }
    // Closes January through the window: yes to the question, the closing dialog with interest and tax.
    void closeJanuary(qint64 interest, qint64 tax)
    {
        // The runner stands in for the dialog's modal run: it sets interest and tax, presses OK
        // and returns the dialog's result as if exec had returned it. The static_cast relies on
        // the closing dialog being the only dialog shown during this click.
        window->setDialogRunner([interest, tax](QDialog& d) {
            auto& dialog = static_cast<TFormDialogTutupBKU&>(d);
            dialog.setInterest(rp(interest));
            dialog.setTax(rp(tax));
            dialog.okClick();
            return dialog.result();
        });
        window->monthClick(81);
    }

    // The regular budget with January and February closed and March open.
    void regularThroughMarch()
    {
        // The regular budget of 216,000,000 gets its January activated with zero amounts.
        approved(Reguler, 1, 216000000).insert(dm.Con1);
        MonthBook book(dm.Con1, 2023, school.penggunaId);
        book.activate(Reguler, 81, MonthBook::dialogAmounts(Money(), Money()));
        // p=82 closes January and opens February with its planned amounts; p=83 closes February
        // and opens March. March is left open.
        for (int p = 82; p <= 83; ++p) {
            book.close(Reguler, p - 1, Money(), Money());
            book.activate(Reguler, p, book.planActivation(Reguler, p).amounts);
        }
    }
    // The window as it is when the server is reached: the request command enabled.
    void reachServer()
    {
        // Tells the window the server was reached. The wait holds until the request command turns
        // on, and the test ends if it never does.
        window->probeConnected();
        ASSERT_TRUE(waitUntil([&] { return window->command("cxReqDel")->isEnabled(); }));
    }
    // Files a request for February and March through the window; the months the dialog offered.
    QList<int> fileRequest()
    {
        // The runner collects the months the dialog enables, ticks February only, gives a reason
        // and presses OK. The tests then expect a request spanning 82 to 83. offered is filled
        // while the click runs, before it is returned.
        QList<int> offered;
        window->setDialogRunner([&](QDialog& d) {
            auto& dialog = dynamic_cast<TFormDialogHapusBKU&>(d);
            for (int p = 81; p <= 92; ++p)
                if (dialog.monthBox(p)->isEnabled())
                    offered << p;
            dialog.monthBox(82)->click();
            dialog.setReason(QStringLiteral("Salah input bulan Februari"));
            dialog.okClick();
            return dialog.result();
        });
        window->command("cxReqDel")->click();
        return offered;
    }
    // Requests still waiting in the local year file, read fresh on each call.
    QList<PendingDeletion> pending() { return MonthDeletion(dm.Con1, 2023, school.penggunaId).pendingRequests(); }
    // The district office's decision on the waiting request.
    void decide(const QStringList& args)
    {
        // Exactly one request must be waiting. Its id is sent as GUID text:
        // {"decide","--status","1"} runs the server admin command "deletion decide <id> --status
        // 1", and a non-zero exit ends the test.
        ASSERT_EQ(pending().size(), 1);
        const QString id = IdToGuidText(pending()[0].requestId);
        ASSERT_EQ(server().admin(QStringList{"deletion", args[0], id} + args.mid(1)), 0);
    }

    SchoolFixture school;
    // The server is shared by all tests: each sends a budget of its own, so that what another sent does not count.
    const QString kinerja = UniqueId();
    TDM dm;
    TestFrame frame{dm};
    ScriptedPrompter prompts;
    // A QPointer, so it reads null if the window is destroyed before TearDown.
    QPointer<TFormAktivasiBKU> window;

private:
    Prompter* m_previous = nullptr;
};

// The months a budget offers follow its rows: none, the last one open, the last one closed.
TEST_F(MonthWindowTest, OffersTheMonthThatComesNext)
{
    struct Case
    {
        const char* name;
        // Each pair inserts one month row, open or closed.
        QList<std::pair<int, bool>> rows; // id_periode, closed
        QStringList enabled;
    };
    const QList<Case> cases{
        {"no month", {}, {"Januari"}},
        {"January open", {{81, false}}, {"Januari*"}},
        {"three closed, April open", {{81, true}, {82, true}, {83, true}, {84, false}}, {"April*"}},
        {"March closed", {{81, true}, {82, true}, {83, true}}, {"April"}},
        {"August closed: the initial budget ends there",
         {{81, true}, {82, true}, {83, true}, {84, true}, {85, true}, {86, true}, {87, true}, {88, true}},
         {}},
    };
    // The budget is inserted once before the window opens. Each case replaces only the month rows.
    approved(Reguler, 1, 216000000).insert(dm.Con1);
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every month row is removed, so a case sees its own rows only.
        dm.Con1.exec(QStringLiteral("delete from aktivasi_bku"));
        for (const auto& [period, closed] : c.rows) {
            LedgerMonthRow row;
            row.budget(Reguler).period(period);
            // A closed row gets closing amounts (1,000 in the bank, 0 cash); an open row gets
            // none.
            if (closed)
                row.closing(rp(1000), rp(0));
            row.insert(dm.Con1);
        }
        // The window re-reads the rows written straight into the file.
        window->refresh();
        EXPECT_EQ(enabledMonths(), c.enabled);
        EXPECT_EQ(shownMonths(), 8) << "an initial budget of 2023 shows January to August";
        EXPECT_TRUE(window->command("cxTr")->isEnabled()) << "receipts for fund sources below 30";
        EXPECT_TRUE(window->command("cxPrintSPTMH")->isEnabled()) << "SPTMH for fund source 1";
        EXPECT_TRUE(window->command("cxDelBKU")->isHidden()) << "from 2021 the request, not the direct deletion";
        // With no rows the request command is hidden, and its position is not checked.
        if (c.rows.isEmpty()) {
            EXPECT_TRUE(window->command("cxReqDel")->isHidden()) << "nothing booked, nothing to delete";
            continue;
        }
        EXPECT_FALSE(window->command("cxReqDel")->isHidden());
        // SetUp gives no server connection, so the command is shown but stays off.
        EXPECT_FALSE(window->command("cxReqDel")->isEnabled()) << "no server reached";
        // the request sits just below the month offered, or the last month when none is
        waitUntil([] { return false; }, 20);
        // "April*" gives enabledIndex 4 and so period 84. In the August case nothing is offered,
        // so the last row's period, 88, is expected.
        const int under = !c.enabled.isEmpty() ? 80 + enabledIndex(c.enabled.first()) : c.rows.last().first;
        EXPECT_EQ(monthAbove(window->command("cxReqDel")), under);
    }
    EXPECT_EQ(window->connectionLabel()->text(), QStringLiteral("Tidak ada koneksi internet"));
    EXPECT_TRUE(frame.closedForms.contains(QStringLiteral("FormBKU")));
    EXPECT_TRUE(frame.closedForms.contains(QStringLiteral("FormBKUSisa")));
}

// A SiLPA budget: no receipts, no SPTMH; a pending deletion request of its fund source freezes it.
TEST_F(MonthWindowTest, SilpaBudgetAndFrozenSource)
{
    approved(Reguler, 1, 216000000).insert(dm.Con1);
    approved(kinerja, 35, 10000000).insert(dm.Con1);
    open();
    chooseSource(35);
    EXPECT_EQ(enabledMonths(), QStringList{"Januari"});
    EXPECT_FALSE(window->command("cxTr")->isEnabled());
    EXPECT_FALSE(window->command("cxPrintSPTMH")->isEnabled());
    EXPECT_TRUE(window->frozenPanel()->isHidden());

    // A lock key built from the prefix and fund source "1" marks that source as having a request
    // in progress. The window reads it on the next choice of source.
    ASSERT_TRUE(dm.setConfig(ConfigKey::LockBkuPrefix + QStringLiteral("1"), QStringLiteral("{REQUEST}")));
    chooseSource(1);
    EXPECT_TRUE(enabledMonths().isEmpty());
    EXPECT_FALSE(window->frozenPanel()->isHidden());
    ASSERT_NE(window->frozenPanel()->findChild<QLabel*>(), nullptr);
    EXPECT_EQ(window->frozenPanel()->findChild<QLabel*>()->text(),
              QStringLiteral("Sumber dana ini dalam proses pengajuan hapus BKU"));
    // Without a token nothing is asked and nothing changes.
    connectServer();
    // The token endpoint answers 400 with invalid_grant, so the status check gets no token.
    server().setFault("/token", 400, R"({"error":"invalid_grant"})", 2);
    prompts.clearRecords();
    window->command("cxCheckStatus")->click();
    EXPECT_TRUE(prompts.records().empty());
    EXPECT_TRUE(frame.statusTexts.last().startsWith(QStringLiteral("Error Token Sync : ")));
    EXPECT_EQ(window->waitText(), QStringLiteral("Token Gagal....."));
    EXPECT_TRUE(window->waitPanel()->isHidden());
    EXPECT_FALSE(window->frozenPanel()->isHidden());
    // The lock stays exactly as it was written, since no status could be fetched.
    EXPECT_EQ(readConfig(dm.Con1, ConfigKey::LockBkuPrefix + QStringLiteral("1")), QStringLiteral("{REQUEST}"));
    chooseSource(35);
    EXPECT_TRUE(window->frozenPanel()->isHidden()) << "the other fund source is free";
}

// The opening dialog keeps bank + cash = total and neither above it.
TEST_F(MonthWindowTest, OpeningDialogSplitsTheTotal)
{
    TFormDialogAktivasiAwal dialog;
    // With only a total set, the whole 10,000,000 starts in the bank and nothing in cash.
    dialog.setTotal(rp(10000000));
    dialog.show();
    EXPECT_EQ(dialog.edTotal->text(), QStringLiteral("Rp 10.000.000"));
    EXPECT_TRUE(dialog.edTotal->isReadOnly());
    EXPECT_EQ(dialog.bank(), rp(10000000));
    EXPECT_EQ(dialog.tunai(), rp(0));
    struct Case
    {
        bool bankEdit;
        const char* typed;
        qint64 bank, tunai;
    };
    // Each case types over the state the previous one left. Bank 7,000,000 leaves 3,000,000 cash.
    // Cash 2,500,000 makes the bank 7,500,000. Cash 12,000,000, above the total, ends at cash
    // 10,000,000 and bank 0. Bank 0 puts all 10,000,000 in cash.
    for (const Case& c : {Case{true, "7000000", 7000000, 3000000}, Case{false, "2500000", 7500000, 2500000},
                          Case{false, "12000000", 0, 10000000}, Case{true, "0", 0, 10000000}}) {
        SCOPED_TRACE(c.typed);
        typeInto(c.bankEdit ? dialog.edBank : dialog.edTunai, QString::fromLatin1(c.typed));
        EXPECT_EQ(dialog.bank(), rp(c.bank));
        EXPECT_EQ(dialog.tunai(), rp(c.tunai));
        // The bank edit's text must match the currency display of the expected amount, not only
        // its value.
        EXPECT_EQ(dialog.edBank->text(), CurrencyEdit::display(rp(c.bank)));
    }
}

// January of a SiLPA budget opens through the dialog: its two amounts are the SiLPA opening, bank and cash 0.
TEST_F(MonthWindowTest, ActivatesJanuaryOfSilpaBudgetThroughTheDialog)
{
    approved(kinerja, 35, 10000000).insert(dm.Con1);
    open();
    chooseSource(35);
    QString proposed;
    // The runner notes what the dialog proposes before typing, then returns Accepted without
    // pressing OK.
    window->setDialogRunner([&](QDialog& d) {
        auto& dialog = static_cast<TFormDialogAktivasiAwal&>(d);
        proposed = dialog.edBank->text() + " / " + dialog.edTunai->text();
        typeInto(dialog.edBank, QStringLiteral("7000000"));
        return int(QDialog::Accepted);
    });
    // The first click is answered no at the question. The dialog's proposal is still captured, but
    // nothing is written.
    prompts.setNextAnswers({false});
    window->monthClick(81);
    EXPECT_EQ(proposed, QStringLiteral("Rp 10.000.000 / Rp 0"));
    const PromptRecord* question = lastOf(Call::DialogApp);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->caption, QStringLiteral("Pertanyaan Aplikasi"));
    EXPECT_EQ(question->title, QStringLiteral("Aktivasi Bulan"));
    EXPECT_EQ(question->text, QStringLiteral("Apakah anda yakin bulan Januari akan diaktifkan?"));
    EXPECT_EQ(scalar("select count(1) from aktivasi_bku"), QStringLiteral("0")) << "Tidak writes nothing";

    prompts.setNextAnswers({true});
    window->monthClick(81);
    // For this SiLPA budget the chosen 7,000,000 / 3,000,000 land in the *_sisa columns, and the
    // plain bank and cash openings stay 0.
    EXPECT_EQ(scalar("select saldo_awal_bank || ' ' || saldo_awal_tunai || ' ' || saldo_awal_bank_sisa || ' ' || "
                     "saldo_awal_tunai_sisa from aktivasi_bku where id_periode=81"),
              QStringLiteral("0 0 7000000 3000000"));
    // Codes 8 and 9 are booked at 0; the split amounts go to 28 and 29.
    EXPECT_EQ(ledgerRows(kinerja, "8,9,28,29"), (QStringList{"8:0", "9:0", "28:7000000", "29:3000000"}));
    EXPECT_EQ(enabledMonths(), QStringList{"Januari*"});
    EXPECT_EQ(window->activePeriode(), 81);
    EXPECT_TRUE(window->isMonthOpen());
}

// The closing dialog's refusals keep it open; the tax edit stops at the bank balance, and is off without one;
// the tax never exceeds the interest.
TEST_F(MonthWindowTest, ClosingDialogRefusesAndStaysOpen)
{
    struct Case
    {
        const char* name;
        qint64 saldoBank;
        qint64 interest, tax;
        const char* caption; // empty: accepted
        const char* text;
    };
    const QList<Case> cases{
        {"interest without a bank balance", 0, 5000, 0, "Bunga Bank Input",
         "Saldo Bank anda Rp. 0,- \nAnda tidak dapat menginputkan Bunga"},
        {"tax above the bank balance", 1000000, 0, 1500000, "Pajak / Administra Bank Input",
         "Besaran pajak / administrasi bank tidak dapat melebihi dari saldo Bank : Rp. 1.000.000"},
        {"tax above the interest", 1000000, 1000, 1500, "Pajak / Administra Bank Input",
         "Besaran pajak / administrasi bank tidak dapat melebihi bunga bank : Rp. 1.000"},
        {"tax without interest or balance", 0, 0, 5000, "Pajak / Administra Bank Input",
         "Besaran pajak / administrasi bank tidak dapat melebihi bunga bank : Rp. 0"},
        {"no interest without a balance", 0, 0, 0, "", ""},
        {"within the balance", 1000000, 5000, 1000, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clearRecords();
        TFormDialogTutupBKU dialog;
        // The tax limit equals the bank balance in every case, and tax is on only when that
        // balance is positive.
        ClosingLimits limits;
        limits.saldoBank = rp(c.saldoBank);
        limits.batasPajak = rp(c.saldoBank);
        limits.taxEnabled = c.saldoBank > 0;
        dialog.setLimits(limits);
        dialog.show();
        EXPECT_EQ(dialog.edPajak->isEnabled(), c.saldoBank > 0);
        dialog.setInterest(rp(c.interest));
        dialog.edPajak->setValue(rp(c.tax)); // past the edit's own limit, to reach the check behind it
        dialog.btnOK->click();
        // An empty caption means the dialog must accept without any prompt. Otherwise it must stay
        // open with exactly one error prompt naming the refusal.
        if (QString::fromLatin1(c.caption).isEmpty()) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_TRUE(prompts.records().empty());
            continue;
        }
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(prompts.records().size(), 1u);
        EXPECT_EQ(prompts.records()[0].messageKind, MessageKind::Error);
        EXPECT_EQ(prompts.records()[0].caption, QString::fromLatin1(c.caption));
        EXPECT_EQ(prompts.records()[0].text, QString::fromLatin1(c.text));
    }

    TFormDialogTutupBKU dialog;
    ClosingLimits limits;
    limits.saldoBank = rp(1000000);
    limits.batasPajak = rp(1000000);
    limits.taxEnabled = true;
    dialog.setLimits(limits);
    dialog.show();
    // Typing 2,000,000 against a 1,000,000 limit resets the edit to the limit rather than being
    // refused at OK.
    typeInto(dialog.edPajak, QStringLiteral("2000000"));
    EXPECT_EQ(dialog.tax(), rp(1000000)) << "typing past the limit resets to the limit";
    typeInto(dialog.edBunga, QStringLiteral("99000000"));
    EXPECT_EQ(dialog.interest(), rp(99000000)) << "no limit on interest";
}

// Closing January sends it to the server: the notice of success, February offered, the interest rows booked.
TEST_F(MonthWindowTest, ClosesAndSendsTheMonth)
{
    connectServer();
    januaryOpen();
    open();
    chooseSource(35);
    ASSERT_EQ(enabledMonths(), QStringList{"Januari*"});
    // The first attempt answers no to the closing question, which must be the first prompt.
    prompts.setNextAnswers({false});
    closeJanuary(5000, 1000);
    ASSERT_FALSE(prompts.records().empty());
    EXPECT_EQ(prompts.records()[0].call, Call::Question);
    EXPECT_EQ(prompts.records()[0].text, QStringLiteral("Apakah anda akan menutup BKU bulan Januari ?"));
    EXPECT_TRUE(ledgerRows(kinerja, "26,27").isEmpty()) << "a cancelled closing writes nothing";

    prompts.clearRecords();
    // One yes is queued, and unansweredCount 0 below shows it was consumed by exactly the one
    // question.
    prompts.setNextAnswers({true});
    closeJanuary(5000, 1000);
    EXPECT_EQ(alerts(), QStringList{"<b>Sync Data Berhasil</b>"});
    EXPECT_EQ(prompts.unansweredCount(), 0);
    // The interest and tax of the closing are booked as codes 26 and 27.
    EXPECT_EQ(ledgerRows(kinerja, "26,27"), (QStringList{"26:5000", "27:1000"}));
    // The bank ends at 7,000,000 + 5,000 interest − 1,000 tax = 7,004,000; cash is untouched at
    // 3,000,000.
    EXPECT_EQ(scalar("select saldo_akhir_bank_sisa || ' ' || saldo_akhir_tunai_sisa from aktivasi_bku "
                     "where id_periode=81"),
              QStringLiteral("7004000 3000000"));
    EXPECT_EQ(enabledMonths(), QStringList{"Februari"});
    EXPECT_FALSE(window->hasActiveImage(81));
    EXPECT_TRUE(window->waitPanel()->isHidden());
    // January is recorded as sent after the server accepted it.
    EXPECT_EQ(MonthBook::sentThrough(dm.Con1, kinerja), 81);
    EXPECT_TRUE(frame.statusTexts.contains(QStringLiteral("Init API")));
}

// The server refuses the final: the question; "No" opens the month again without its interest rows, "Yes"
// keeps it closed unsent.
TEST_F(MonthWindowTest, FailedSendAsksWhetherToKeepTheClosing)
{
    connectServer();
    januaryOpen();
    open();
    chooseSource(35);
    // "No" runs first and reopens January, so the "Yes" pass can close the same month again.
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "Yes" : "No");
        // The final-post endpoint is set to answer 200 with body "0", which the window must take
        // as a failed send. It is set again for each pass.
        ASSERT_EQ(server().admin({"fault", "set", "/api/sync/partialfinalbku", "--status", "200", "--body", "0"}), 0);
        prompts.clearRecords();
        // The first answer confirms the closing; the second answers the continuation question
        // after the failure.
        prompts.setNextAnswers({true, keep});
        closeJanuary(5000, 1000);
        const PromptRecord* question = lastOf(Call::Question);
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->caption, QStringLiteral("Lanjutan BKU"));
        EXPECT_EQ(question->text,
                  QStringLiteral("Ada permasalahan pada hubungan server, apakah akan dilanjutkan tanpa kirim BKU ?"));
        EXPECT_TRUE(frame.statusTexts.contains(QStringLiteral("Error Final Post BKU")));
        EXPECT_TRUE(window->waitPanel()->isHidden());
        if (!keep) {
            EXPECT_EQ(alerts(), QStringList{"<b>Gagal Sync</b>"});
            EXPECT_EQ(enabledMonths(), QStringList{"Januari*"}) << "open again";
            EXPECT_TRUE(ledgerRows(kinerja, "26,27").isEmpty()) << "the interest rows are gone";
            EXPECT_EQ(scalar("select ifnull(saldo_akhir_bank_sisa, 'null') from aktivasi_bku where id_periode=81"),
                      QStringLiteral("null"));
        } else {
            EXPECT_FALSE(alerts().contains(QStringLiteral("<b>Sync Data Berhasil</b>"))) << "nothing was sent";
            EXPECT_EQ(enabledMonths(), QStringList{"Februari"});
            EXPECT_EQ(ledgerRows(kinerja, "26,27"), (QStringList{"26:5000", "27:1000"}));
            // Yes keeps February offered, but sentThrough stays 0 because nothing reached the
            // server.
            EXPECT_EQ(MonthBook::sentThrough(dm.Con1, kinerja), 0);
        }
    }
}

// "Batal" on the wait panel stops the send at its next step; the question follows as after any failure.
TEST_F(MonthWindowTest, CancelStopsTheSend)
{
    connectServer();
    januaryOpen();
    open();
    chooseSource(35);
    // The init call is delayed 1,500 ms, so the send is still waiting when the timer below fires.
    ASSERT_EQ(server().admin({"fault", "set", "/api/sync/init", "--delay", "1500"}), 0);
    bool panelShown = false;
    // The timer fires at 400 ms, while closeJanuary is still running the send. It notes whether
    // the wait panel is shown and presses Batal. With window as the context, it does not fire once
    // the window is gone.
    QTimer::singleShot(400, window, [&] {
        panelShown = !window->waitPanel()->isHidden();
        window->command("btnBatal")->click();
    });
    // Yes to the closing; no to the continuation question, so January opens again.
    prompts.setNextAnswers({true, false});
    closeJanuary(0, 0);
    EXPECT_TRUE(panelShown);
    const PromptRecord* question = lastOf(Call::Question);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->caption, QStringLiteral("Lanjutan BKU"));
    EXPECT_EQ(enabledMonths(), QStringList{"Januari*"});
    EXPECT_EQ(MonthBook::sentThrough(dm.Con1, kinerja), 0);
}

// A request freezes the fund source; the office's approval, found by "Cek Status", deletes the months and frees it.
TEST_F(MonthWindowTest, RequestIsFiledAndTheApprovedDeletionApplied)
{
    connectServer();
    regularThroughMarch();
    open();
    chooseSource(1);
    ASSERT_EQ(enabledMonths(), QStringList{"Maret*"});
    reachServer();
    // January to March are offered, and ticking February alone yields a request from 82 to 83.
    EXPECT_EQ(fileRequest(), (QList<int>{81, 82, 83}));
    EXPECT_EQ(alerts(), QStringList{"<b>Sync Data Berhasil</b>"});
    EXPECT_TRUE(window->waitPanel()->isHidden());
    EXPECT_FALSE(window->frozenPanel()->isHidden());
    EXPECT_TRUE(enabledMonths().isEmpty());
    ASSERT_EQ(pending().size(), 1);
    EXPECT_EQ(pending()[0].minPeriode, 82);
    EXPECT_EQ(pending()[0].maxPeriode, 83);
    EXPECT_EQ(pending()[0].idAnggaran, Reguler);
    // Filing also sets the general lock to "1"; an approved deletion clears it below.
    EXPECT_EQ(readConfig(dm.Con1, ConfigKey::LockBku), QStringLiteral("1"));

    // Not decided yet: reaching the server checks by itself, and the source stays frozen.
    decide({"decide", "--status", "0"});
    prompts.clearRecords();
    QStringList panels;
    QTimer spy;
    // Every 5 ms the spy samples the wait panel's text, keeping it only when it differs from the
    // last kept, so the list shows the sequence of texts.
    QObject::connect(&spy, &QTimer::timeout, [&] {
        if (panels.isEmpty() || panels.last() != window->waitText())
            panels << window->waitText();
    });
    // A 60 ms pause holds each panel text long enough for the 5 ms spy to catch it.
    window->setPauseMs(60);
    spy.start(5);
    // Only reaching the server is signalled here; the status check must start on its own, and its
    // alert ends the wait.
    window->probeConnected();
    ASSERT_TRUE(waitUntil([&] { return !alerts().isEmpty(); }));
    spy.stop();
    window->setPauseMs(0);
    EXPECT_TRUE(panels.contains(QStringLiteral("Penghapusan BKU belum disahkan"))) << panels.join(" / ").toStdString();
    EXPECT_EQ(alerts(), QStringList{"<b>Sync Data Berhasil</b>"});
    EXPECT_FALSE(window->frozenPanel()->isHidden());
    EXPECT_EQ(pending().size(), 1);

    decide({"decide", "--status", "1"});
    prompts.clearRecords();
    // After approval, "Cek Status" applies the deletion. February and March disappear and January
    // opens again.
    window->command("cxCheckStatus")->click();
    EXPECT_EQ(alerts(), QStringList{"<b>Sync Data Berhasil</b>"});
    EXPECT_TRUE(window->frozenPanel()->isHidden());
    EXPECT_TRUE(pending().isEmpty());
    EXPECT_NE(readConfig(dm.Con1, ConfigKey::LockBku), QStringLiteral("1"));
    EXPECT_EQ(enabledMonths(), QStringList{"Januari*"}) << "February and March went, January is open again";
    // No live ledger row of the regular budget remains from February on.
    EXPECT_EQ(scalar(QStringLiteral("select count(1) from kas_umum where soft_delete=0 and id_anggaran='%1' and "
                                    "tanggal_transaksi >= '2023-02-01'")
                         .arg(Reguler)),
              QStringLiteral("0"));
}

// A rejection shows the office's reason and keeps it in an RTF file, also when the save dialog is cancelled; "no
// deletion" shows the server's text. Either way the fund source is free again and nothing is deleted.
TEST_F(MonthWindowTest, RejectedOrRefusedRequestFreesTheSource)
{
    connectServer();
    regularThroughMarch();
    open();
    chooseSource(1);
    reachServer();
    const QString folder = scratch(QStringLiteral("alasan"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The install directory variable is saved, so it can be restored after the chooser changes it.
    const QByteArray installDir = qgetenv("TOLIP_INSTALL_DIR");
    struct Case
    {
        const char* name;
        QStringList decision;
        const char* saveAs;   // what the save dialog answers; empty: cancelled
        const char* file;     // where the reason lands, in the scratch folder; empty: no file
        const char* infoText; // the "Hasil Informasi dari Server" text; empty: none shown
    };
    const QList<Case> cases{
        {"rejected, save cancelled",
         {"reject", "--message", "Tidak ada dasar"},
         "",
         "Alasan ditolak hapus BKU 15-03-2023.rtf",
         ""},
        {"rejected, saved as chosen", {"reject", "--message", "Lampiran kurang"}, "pilihan", "pilihan.rtf", ""},
        {"no deletion", {"decide", "--status", "-1", "--message", "Sudah dihapus"}, "", "", "Sudah dihapus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case files a new request, which works because the previous case freed the source.
        ASSERT_EQ(fileRequest(), (QList<int>{81, 82, 83}));
        decide(c.decision);
        prompts.clearRecords();
        prompts.setNextAnswers({true});
        QStringList detail;
        // Any dialog shown must be the detail dialog. Its title, memo text and visible button
        // captions are recorded in order.
        window->setDialogRunner([&](QDialog& d) {
            auto& shown = dynamic_cast<TFormDetailError&>(d);
            detail << shown.windowTitle() << shown.memo()->toPlainText();
            for (QPushButton* b : shown.findChildren<QPushButton*>())
                if (!b->isHidden())
                    detail << b->text();
            return int(QDialog::Accepted);
        });
        QString saveTitle;
        // The save chooser records its title and filter. It points the install directory at the
        // scratch folder and fixes the clock at 15 March 2023. That way a cancelled save, an empty
        // path, writes a file dated 15-03-2023 into that folder; a chosen name gets ".rtf" added.
        window->setSaveChooser([&](const QString& title, const QString& filter) {
            saveTitle = title + QLatin1Char('|') + filter;
            // A cancelled dialog saves next to the program, with today's date in the name.
            qputenv("TOLIP_INSTALL_DIR", folder.toUtf8());
            Clock::setFixed(QDateTime(QDate(2023, 3, 15), QTime(9, 0)));
            return *c.saveAs ? QDir(folder).filePath(QString::fromLatin1(c.saveAs)) : QString();
        });
        window->command("cxCheckStatus")->click();
        // Restored right after the click, so later cases and tests see the real install directory
        // and clock.
        qputenv("TOLIP_INSTALL_DIR", installDir);
        Clock::reset();

        EXPECT_TRUE(pending().isEmpty());
        EXPECT_TRUE(window->frozenPanel()->isHidden());
        EXPECT_EQ(enabledMonths(), QStringList{"Maret*"}) << "nothing deleted";
        EXPECT_EQ(alerts(), QStringList{"<b>Sync Data Berhasil</b>"});
        const PromptRecord* info = lastOf(Call::DialogApp);
        // A case with no file expects no detail dialog and no save. Instead it expects the info
        // dialog, with the server's message as its title.
        if (!*c.file) {
            EXPECT_TRUE(detail.isEmpty());
            EXPECT_TRUE(saveTitle.isEmpty());
            ASSERT_NE(info, nullptr);
            EXPECT_EQ(info->caption, QStringLiteral("Hasil Informasi dari Server"));
            EXPECT_EQ(info->title, QString::fromLatin1(c.infoText));
            continue;
        }
        EXPECT_EQ(info, nullptr);
        // decision[2] is the office's message, shown in the memo. OK is the only visible button.
        EXPECT_EQ(detail, (QStringList{"Alasan Ditolak", c.decision[2], "OK"}));
        EXPECT_EQ(saveTitle, QStringLiteral("Simpan File Alasan ditolak hapus BKU|RTF file (*.rtf)"));
        QFile file(QDir(folder).filePath(QString::fromLatin1(c.file)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const QByteArray rtf = file.readAll();
        EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
        EXPECT_TRUE(rtf.contains(c.decision[2].toUtf8()));
    }
}

// Years up to 2020 delete at once once the server agrees: two questions first; a refusal or a missing token
// leaves the months as they were. The shared server keeps no school for 2020, so its answers are injected.
TEST_F(MonthWindowTest, DirectDeletionUpTo2020)
{
    // The school is reopened on a 2020 year file, where the direct deletion applies instead of the
    // request.
    dm.openCon1(makeSchoolYearFile(home(), 2020, school));
    frame.session.tahun_anggaran = QStringLiteral("2020");
    connectServer();
    approved(Reguler, 1, 216000000).insert(dm.Con1);
    MonthBook book(dm.Con1, 2020, school.penggunaId);
    // January and February are activated and closed with their planned amounts, so March is
    // offered but not yet active.
    book.activate(Reguler, 81, book.planActivation(Reguler, 81).amounts);
    book.close(Reguler, 81, Money(), Money());
    book.activate(Reguler, 82, book.planActivation(Reguler, 82).amounts);
    book.close(Reguler, 82, Money(), Money());
    open();
    chooseSource(1);
    ASSERT_EQ(enabledMonths(), QStringList{"Maret"});
    window->probeConnected();
    // Reaching the server enables the direct deletion command, while the request command stays
    // hidden.
    ASSERT_TRUE(waitUntil([&] { return window->command("cxDelBKU")->isEnabled(); }));
    EXPECT_TRUE(window->command("cxReqDel")->isHidden());
    EXPECT_EQ(window->command("cxDelBKU")->property("tag").toInt(), 183);

    struct Case
    {
        const char* name;
        QList<bool> answers;
        const char* token;  // the token endpoint's answer; empty: refused
        const char* answer; // the server's answer to the deletion
        QStringList months; // offered afterwards
        const char* alert;  // empty: none
        bool continuation;  // the "Lanjutan BKU" question was asked
    };
    const QList<Case> cases{
        {"No to the second question", {true, false}, "ok", "1", {"Maret"}, "", false},
        {"no token", {true, true, true}, "", "1", {"Maret"}, "", true},
        {"the server refuses", {true, true}, "ok", "0", {"Maret"}, "<b>Gagal Sync</b>", false},
        {"the server agrees: February is open again", {true, true}, "ok", "1", {"Februari*"}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Answers injected by earlier cases are cleared, then the token and deletion answers of
        // this case are set.
        server().clearFaults();
        if (*c.token)
            server().setFault("/token", 200, R"({"access_token":"x","token_type":"bearer","expires_in":3600})");
        else
            server().setFault("/token", 400, R"({"error":"invalid_grant"})", 2);
        server().setFault("/api/bku/delete", 200, QString::fromLatin1(c.answer), 1);
        prompts.clearRecords();
        // Two answers cover the two confirmation questions. The no-token case queues a third for
        // the continuation question.
        if (c.answers.size() == 2)
            prompts.setNextAnswers({c.answers[0], c.answers[1]});
        else
            prompts.setNextAnswers({c.answers[0], c.answers[1], c.answers[2]});
        window->command("cxDelBKU")->click();
        ASSERT_GE(prompts.records().size(), 2u);
        EXPECT_EQ(prompts.records()[0].caption, QStringLiteral("Hapus BKU"));
        EXPECT_EQ(prompts.records()[0].text, QStringLiteral("Hati hati dalam hapus BKU, yakin dihapus ?"));
        EXPECT_EQ(prompts.records()[1].text,
                  QStringLiteral("Komfirmasi ke 2 : Hati hati dalam hapus BKU, yakin dihapus ?"));
        // Only the no-token case must end on the continuation question.
        EXPECT_EQ(lastOf(Call::Question)->caption == ContinuationCaption, c.continuation);
        EXPECT_EQ(enabledMonths(), c.months);
        EXPECT_EQ(alerts(), *c.alert ? QStringList{QString::fromLatin1(c.alert)} : QStringList());
        EXPECT_TRUE(window->waitPanel()->isHidden());
    }
    // After the last case, which the server agrees to, February's row is open again with no
    // closing bank balance.
    EXPECT_EQ(scalar("select count(1) from aktivasi_bku where id_periode=82 and saldo_akhir_bank is null"),
              QStringLiteral("1"));
}

// Not a check: pictures of the window and its closing dialog for the documentation (TOLIP_SCREENSHOT_DIR).
TEST_F(MonthWindowTest, Screenshots)
{
    const QString shots = qEnvironmentVariable("TOLIP_SCREENSHOT_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "TOLIP_SCREENSHOT_DIR not set";
    approved(Reguler, 1, 216000000).insert(dm.Con1);
    approved(kinerja, 35, 10000000).insert(dm.Con1);
    for (int p = 81; p <= 83; ++p)
        LedgerMonthRow().budget(Reguler).period(p).closing(rp(25000000 * (p - 80)), rp(500000)).insert(dm.Con1);
    LedgerMonthRow().budget(Reguler).period(84).opening(rp(75000000), rp(500000)).insert(dm.Con1);
    open();
    window->resize(1000, 620);
    chooseSource(1);
    waitUntil([] { return false; }, 300);
    EXPECT_TRUE(window->grab().save(shots + QStringLiteral("/months.png")));

    // Parented to the window, so the dialog is drawn over it in the capture.
    TFormDialogTutupBKU dialog(window);
    ClosingLimits limits;
    limits.saldoBank = rp(75000000);
    limits.batasPajak = rp(75000000);
    limits.taxEnabled = true;
    dialog.setLimits(limits);
    dialog.setInterest(rp(12500));
    dialog.setTax(rp(2500));
    dialog.show();
    waitUntil([] { return false; }, 300);
    EXPECT_TRUE(dialog.grab().save(shots + QStringLiteral("/months-closing-dialog.png")));
}

} // namespace
