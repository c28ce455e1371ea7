// The plan window and its item dialog offer exactly the operations of the plan's table of states: the commands
// are on for an editable plan, delete is refused before its question for a copy with spending, and the dialog's
// month check boxes and factor edits are on (and its OK takes the change) only where the item may change.
#include "PlanGateTable.h"
#include "SchoolFixture.h"
#include "TestFrame.h"
#include "budget/ItemEntry.h"
#include "db/TDM.h"
#include "gui/app/ScriptedPrompter.h"
#include "gui/budget/TFormBelanja2021.h"
#include "gui/budget/TFormInputBelanja2021.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPointer>

namespace {

class PlanGateWindowTest : public TolipTest
{
protected:
    void SetUp() override
    {
        TolipTest::SetUp();
        m_previous = installPrompter(&m_prompter);
        m_frame.session.sekolah_id = SchoolFixture().sekolahId;
        m_frame.session.tahun_anggaran = QStringLiteral("2023");
        m_frame.session.tahun_aktif = QStringLiteral("2023");
        m_frame.session.bentuk_pendidikan = SdBentukPendidikan;
    }

    void TearDown() override
    {
        delete m_window.data();
        installPrompter(m_previous);
        TolipTest::TearDown();
    }

    // The case's year file, and the window showing its plan.
    void openCase(const PlanGateCase& c, const QString& folder)
    {
        delete m_window.data();
        m_dm.Con1.close();
        const QString dir = home() + folder + QLatin1Char('/');
        QDir().mkpath(dir);
        m_dm.Con1.open(makeSchoolYearFile(dir, 2023), dbKey(), true);
        writePlanGateCase(m_dm.Con1, c);
        m_window = new TFormBelanja2021(m_frame);
        m_window->resize(1200, 700);
        m_window->show();
        m_window->setDialogRunner([this](QDialog& d) {
            ++m_dialogs;
            return m_answer ? m_answer(d) : int(QDialog::Rejected);
        });
        const int index = m_window->budgetList()->findData(PlanGateBudgetId);
        ASSERT_GE(index, 0);
        m_window->chooseBudget(index);
        ASSERT_TRUE(m_window->selectItem(PlanGateItemId));
        m_prompter.clearRecords();
    }

    bool enabled(const char* button) const { return m_window->button(QLatin1String(button))->isEnabled(); }

    // The text of the first message the window or dialog showed since the records were cleared: a task dialog
    // without a title of its own shows its text as the title.
    QString firstMessage() const
    {
        if (m_prompter.records().empty())
            return QString();
        const PromptRecord& r = m_prompter.records().front();
        return r.text.isEmpty() ? r.title : r.text;
    }

    // Tries the item operation in the dialog as the treasurer would: false when a control it needs is off or
    // OK refuses the change (the refusal's text in refusedText).
    bool tryInDialog(TFormInputBelanja2021& dialog, const ItemEntryValues& loaded, char op, QString& refusedText)
    {
        dialog.setValues(loaded);
        dialog.setResult(0);
        m_prompter.clearRecords();
        switch (op) {
        case 'E':
            for (int month : {1, 3}) {
                QLineEdit* v1 = dialog.factorEdit(month, 1);
                if (!v1->isEnabled())
                    return false;
                v1->setText(QStringLiteral("11"));
            }
            break;
        case 'M':
            if (!dialog.monthCheck(6)->isEnabled())
                return false;
            dialog.monthCheck(6)->click();
            dialog.factorEdit(6, 1)->setText(QStringLiteral("2"));
            break;
        case 'U':
            if (!dialog.monthCheck(1)->isEnabled())
                return false;
            dialog.monthCheck(1)->click();
            break;
        default: // 'L'
            if (!dialog.factorEdit(1, 1)->isEnabled())
                return false;
            dialog.factorEdit(1, 1)->setText(QStringLiteral("5"));
            break;
        }
        dialog.accept();
        if (dialog.result() == QDialog::Accepted)
            return true;
        refusedText = firstMessage();
        return false;
    }

    TDM m_dm;
    TestFrame m_frame{m_dm};
    ScriptedPrompter m_prompter;
    Prompter* m_previous = nullptr;
    QPointer<TFormBelanja2021> m_window;
    int m_dialogs = 0;
    std::function<int(QDialog&)> m_answer;
};

QString planGateExpectedText(const PlanGateCase& c, char op)
{
    for (const auto& [letter, text] : c.texts)
        if (letter == op)
            return QString::fromUtf8(text);
    return QString();
}

} // namespace

TEST_F(PlanGateWindowTest, CommandsAndDialogControlsOfferWhatTheTableSays)
{
    int n = 0;
    for (const PlanGateCase& c : planGateCases()) {
        SCOPED_TRACE(c.name);
        openCase(c, QStringLiteral("w%1").arg(++n));
        const QByteArray offered(c.offered);
        // an editable plan is one that takes new items
        const bool editable = offered.contains('A');
        EXPECT_EQ(enabled("RzBitBtn1"), editable) << "Sisip";
        EXPECT_EQ(enabled("RzBitBtn6"), editable) << "Tambah Baru";
        EXPECT_EQ(enabled("RzBitBtn2"), editable) << "Ubah Data";
        EXPECT_EQ(enabled("RzBitBtn3"), editable) << "Hapus";
        EXPECT_EQ(enabled("RzBitBtn4"), offered.contains('K')) << "Urut Keatas";
        EXPECT_EQ(enabled("RzBitBtn5"), offered.contains('B')) << "Urut Kebawah";
        EXPECT_TRUE(enabled("RzBitBtn8")) << "Cari works in every state";

        // "Hapus" asks its question only where delete is offered; the answer "Tidak" keeps the item
        m_prompter.setNextAnswers({false});
        m_window->hapusClick();
        if (editable) {
            ASSERT_FALSE(m_prompter.records().empty());
            const PromptRecord& asked = m_prompter.records().back();
            EXPECT_EQ(asked.caption == QStringLiteral("Hapus Belanja"), offered.contains('D'))
                << asked.caption.toStdString();
            if (!offered.contains('D')) {
                EXPECT_EQ(asked.title.toStdString(), planGateExpectedText(c, 'D').toStdString());
            }
        } else {
            EXPECT_TRUE(m_prompter.records().empty()) << "no command in a read-only plan";
        }

        // "Ubah Data": the dialog's controls for each item operation
        QString dialogOffers;
        std::vector<std::pair<char, QString>> refusals;
        m_answer = [&](QDialog& d) {
            auto& dialog = static_cast<TFormInputBelanja2021&>(d);
            const ItemEntryValues loaded = dialog.values();
            for (const char op : {'E', 'M', 'U', 'L'}) {
                QString text;
                if (tryInDialog(dialog, loaded, op, text))
                    dialogOffers += QLatin1Char(op);
                else if (!text.isEmpty())
                    refusals.emplace_back(op, text);
            }
            return int(QDialog::Rejected);
        };
        m_dialogs = 0;
        m_window->ubahClick();
        m_answer = nullptr;
        EXPECT_EQ(m_dialogs, editable ? 1 : 0);
        QString expected;
        for (const char op : {'E', 'M', 'U', 'L'})
            if (offered.contains(op))
                expected += QLatin1Char(op);
        EXPECT_EQ(dialogOffers.toStdString(), expected.toStdString()) << "E, M, U, L offered by the dialog";
        // a change OK refuses shows the write's own text
        for (const auto& [op, text] : refusals) {
            SCOPED_TRACE(op);
            const QString want = planGateExpectedText(c, op);
            if (!want.isEmpty()) {
                EXPECT_EQ(text.toStdString(), want.toStdString());
            }
        }
    }
}
