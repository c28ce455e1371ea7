// The plan's item writes, delete and reorder check the plan window's locks themselves: what the window does not
// offer for a plan and an item is refused with a text that says why, and leaves every table as it was; what it
// offers is written.
#include "DbTestSupport.h"
#include "MoneyTestSupport.h"
#include "PlanGateTable.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "budget/ItemEntry.h"
#include "budget/SpendingPlan.h"
#include "core/Refusal.h"
#include "db/TDM.h"

#include <QDir>
#include <QFile>

namespace {

// What one operation did: written, or refused with this refusal.
struct PlanGateResult
{
    bool written = false;
    Refusal refusal;
};

class PlanGateServiceTest : public TolipTest
{
protected:
    // A fresh year file of the case in a folder of its own: the case is written once, and each operation
    // starts from a copy of that file.
    void openCase(const PlanGateCase& c, const QString& folder)
    {
        dm.Con1.close();
        SchoolFixture school;
        school.yearText = QStringLiteral("2023");
        session = {school.sekolahId, FixtureUserId, 2023, 2023, 5};
        const QString master = home() + QStringLiteral("case-") + QString::fromUtf8(c.name) + QLatin1Char('/');
        const QString file = QStringLiteral("DUMAClient2023.db");
        if (!QFile::exists(master + file)) {
            QDir().mkpath(master);
            dm.openCon1(makeSchoolYearFile(master, 2023, school));
            writePlanGateCase(dm.Con1, c);
            dm.Con1.close();
        }
        const QString dir = home() + folder + QLatin1Char('/');
        QDir().mkpath(dir);
        ASSERT_TRUE(QFile::copy(master + file, dir + file));
        dm.openCon1(dir + file);
    }

    // The item as the dialog loads it, changed as the operation changes it.
    ItemEntryValues changedItem(char op)
    {
        ItemEntryValues v = *ItemEntryService(dm.Con1, session).loadItem(PlanGateItemId);
        std::array<ItemMonth, 12>& months = v.months;
        switch (op) {
        case 'E':
            for (ItemMonth& m : months)
                if (m.checked)
                    m.v[0] += 1;
            break;
        case 'M':
            months[5].checked = true;
            months[5].v = {2, 0, 0, 0};
            break;
        case 'U':
            months[0].checked = false;
            break;
        default: // 'L'
            months[0].v = {5, 0, 0, 0};
            break;
        }
        return v;
    }

    // A new item of the plan under the same activity and account: 3 markers in May.
    ItemEntryValues newItem()
    {
        ItemEntryValues v;
        v.budgetYear = 2023;
        v.idAnggaran = PlanGateBudgetId;
        v.idRefSumberDana = PlanGateSource;
        v.id_ref_kode = PlanGateActivity;
        v.ref_kode = QStringLiteral("97.01.01.");
        v.ref_rekening = PlanGateAccount;
        v.urutan = QStringLiteral("004");
        v.description = QStringLiteral("Spidol");
        v.descriptionMode = DescriptionMode::FreeText;
        v.satuan = QStringLiteral("Buah");
        v.s = {QStringLiteral("Buah"), QString(), QString(), QString()};
        v.unitPrice = rp(5000);
        v.months[4].checked = true;
        v.months[4].v = {3, 0, 0, 0};
        return v;
    }

    PlanGateResult run(char op)
    {
        PlanGateResult r;
        if (op == 'D' || op == 'K' || op == 'B') {
            SpendingPlan plan(dm.Con1, 2023);
            const WorkPaperOutcome o = op == 'D'   ? plan.deleteItem(PlanGateItemId)
                                       : op == 'K' ? plan.moveUp(PlanGateItemId)
                                                   : plan.moveDown(PlanGateItemId);
            r.written = o.done();
            if (o.result == WorkPaperOutcome::Result::Refused)
                r.refusal = Refusal{o.message.caption, o.message.title, o.message.text};
            return r;
        }
        ItemEntryService service(dm.Con1, session);
        try {
            if (op == 'A')
                service.writeNewItem(QStringLiteral("GateItemBaruAAAAAAAAAA"), newItem());
            else
                service.writeEditedItem(PlanGateItemId, changedItem(op));
            r.written = true;
        } catch (const RefusedError& e) {
            r.refusal = e.refusal();
        }
        return r;
    }

    TDM dm;
    WorkPaperSession session;
};

} // namespace

TEST_F(PlanGateServiceTest, EachOperationIsWrittenExactlyWhenTheWindowOffersIt)
{
    int n = 0;
    for (const PlanGateCase& c : planGateCases()) {
        for (const char* op = PlanGateOperations; *op; ++op) {
            SCOPED_TRACE(std::string(c.name) + ", operation " + *op);
            openCase(c, QStringLiteral("f%1").arg(++n));
            const QString before = dumpTables(dm.Con1);
            const PlanGateResult r = run(*op);
            if (QByteArray(c.offered).contains(*op)) {
                EXPECT_TRUE(r.written) << r.refusal.text.toStdString();
                EXPECT_TRUE(dumpTables(dm.Con1) != before) << "nothing written";
                continue;
            }
            EXPECT_FALSE(r.written);
            EXPECT_FALSE(r.refusal.text.isEmpty()) << "refused with a reason";
            for (const auto& [letter, text] : c.texts)
                if (letter == *op)
                    EXPECT_EQ(r.refusal.text, QString::fromUtf8(text));
            EXPECT_EQ(dumpTables(dm.Con1), before) << "a refused operation writes nothing";
        }
    }
}

TEST_F(PlanGateServiceTest, RefusalsNameTheirDialog)
{
    // The realisation of a month is the dialog's own check: its title names the month.
    openCase(planGateCase("shift, partly spent"), QStringLiteral("lower"));
    PlanGateResult r = run('L');
    EXPECT_EQ(r.refusal.caption, QStringLiteral("Peringatan Validasi"));
    EXPECT_EQ(r.refusal.title, QStringLiteral("Validasi Realisasi Januari"));

    // A copy with spending may not go: the window's "DUMA Error".
    r = run('D');
    EXPECT_EQ(r.refusal.caption, QStringLiteral("DUMA Error"));

    // A read-only plan refuses under the plan's caption, whichever command asks.
    openCase(planGateCase("submitted"), QStringLiteral("submitted"));
    for (const char op : {'A', 'E', 'D', 'K'}) {
        SCOPED_TRACE(op);
        EXPECT_EQ(run(op).refusal.caption, QStringLiteral("Kertas Kerja"));
    }
}
