// Every work-paper operation checks the window's button rule itself: what the window does not offer in a state is
// refused with a text that says why, and leaves every table as it was.
#include "BudgetTestSupport.h"
#include "DbTestSupport.h"
#include "MoneyTestSupport.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "WorkPaperGateTable.h"
#include "budget/ServerPreparation.h"
#include "budget/WorkPaperService.h"
#include "db/TDM.h"

#include <QDir>

namespace {

// Fixture that builds a new year file for each case and drives the service one command letter at a
// time.
class WorkPaperGateTest : public TolipTest
{
protected:
    // A fresh year file of the case in a folder of its own.
    void openCase(const WorkPaperGateCase& c, const QString& folder)
    {
        // The previous case's file is closed before the next is made, so nothing one command wrote
        // is seen by the next.
        dm.Con1.close();
        // Each call gets its own folder, because the year file is made from the case's year, and
        // two cases of one year in one folder would point at the same file.
        const QString dir = home() + folder + QLatin1Char('/');
        QDir().mkpath(dir);
        SchoolFixture school;
        school.yearText = QString::number(c.year);
        dm.openCon1(makeSchoolYearFile(dir, c.year, school));
        writeGateCase(dm.Con1, c);
        // Both year fields take the case's year; the school id comes from the fixture just used to
        // make the file.
        session = {school.sekolahId, FixtureUserId, c.year, c.year, 5};
    }

    // Maps a command letter to the service call behind it. 'C' depends on the source: 11 and 12
    // reset, 33 makes a SiLPA BOS Reguler, 34 and 35 make a SiLPA Afirmasi/Kinerja, and any other
    // source makes a new work paper. For example, 'C' on source 12 runs resetAfkin(12).
    WorkPaperOutcome run(char letter, int source)
    {
        // A new service per command, so it reads the session as openCase left it.
        WorkPaperService s(dm, session);
        switch (letter) {
        case 'C':
            if (source == 11 || source == 12)
                return s.resetAfkin(source);
            if (source == 33)
                return s.createSilpaReguler(rp(7000000));
            if (source == 34 || source == 35)
                return s.createSilpaAfkin(source, rp(7000000));
            // 25,000,000 for 120 students, with false as the last argument, where the copy tests
            // pass true to take the previous year's work paper.
            return s.createWorkPaper(source, rp(25000000), 120, false);
        case 'S':
            return s.shift(source);
        case 'X':
            return s.cancelShift(source);
        case 'R':
            return s.revise(source, RevisionInput{120, rp(26000000), rp(26000000)});
        default:
            // 'H' and any other letter land here and delete every work paper of the source.
            return s.deleteAll(source);
        }
    }

    TDM dm;
    WorkPaperSession session;
};

// Runs all five commands against every case, each on a fresh file, and checks each result against
// the letters the case's window offers.
TEST_F(WorkPaperGateTest, EachCommandRunsExactlyWhenTheWindowOffersIt)
{
    int n = 0;
    for (const WorkPaperGateCase& c : workPaperGateCases()) {
        for (const char letter : {'C', 'S', 'X', 'R', 'H'}) {
            SCOPED_TRACE(std::string(c.name) + ", command " + letter);
            // ++n gives each pair of case and command its own folder: f1, f2 and so on.
            openCase(c, QStringLiteral("f%1").arg(++n));
            const QString before = dumpTables(dm.Con1);
            const WorkPaperOutcome o = run(letter, c.source);
            // An offered command only has to succeed; its tables are not compared, since it is
            // meant to write.
            if (QByteArray(c.offered).contains(letter)) {
                EXPECT_TRUE(o.done()) << o.message.text.toStdString();
                continue;
            }
            // An ASSERT ends the whole test at the first command that was not refused, because the
            // checks below only make sense for a refusal.
            ASSERT_EQ(o.result, WorkPaperOutcome::Result::Refused);
            EXPECT_EQ(o.message.caption, QStringLiteral("Aktivasi Kertas Kerja"));
            EXPECT_FALSE(o.message.text.isEmpty());
            // Only one refused letter per case has a known text; the others need just a non-empty
            // one.
            if (letter == c.refusedLetter) {
                EXPECT_TRUE(o.message.text.contains(QString::fromUtf8(c.refusedText))) << o.message.text.toStdString();
            }
            EXPECT_EQ(dumpTables(dm.Con1), before) << "a refused command writes nothing";
            // When deleting all is refused, deleting the revision must be refused as well and
            // leave the tables unchanged.
            if (letter == 'H') {
                EXPECT_EQ(WorkPaperService(dm, session).deleteRevision(c.source).result,
                          WorkPaperOutcome::Result::Refused);
                EXPECT_EQ(dumpTables(dm.Con1), before);
            }
        }
    }
}

// Refusals that do not come from the panel's buttons: the source named does not match, or the school has no
// students (a revision or a BOS Reguler work paper of nothing).
TEST_F(WorkPaperGateTest, SourceAndStudentRefusals)
{
    // Each case names the rows to write, the single call to make, and the exact caption and text
    // expected.
    struct Case
    {
        const char* name;
        int source;
        std::function<void(Database&)> rows;
        std::function<WorkPaperOutcome(WorkPaperService&)> command;
        const char* caption;
        const char* text;
    };
    // An approved source-1 row whose list of activated ledger months holds 88; most cases below
    // use it only as a row that exists.
    const auto approvedReguler = gateRow(1, gateApproved, {88});
    // An approved source-12 row, so that naming 11 refers to a source the file does not hold.
    const auto kinerja = gateRow(12, gateApproved);
    const Case cases[] = {
        {"reset of BOS Reguler", 1, approvedReguler, [](WorkPaperService& s) { return s.resetAfkin(1); },
         "Aktivasi Kertas Kerja", "Reset hanya untuk kertas kerja BOSP Afirmasi / Kinerja"},
        {"reset of Afirmasi when the row is Kinerja", 12, kinerja, [](WorkPaperService& s) { return s.resetAfkin(11); },
         "Aktivasi Kertas Kerja",
         "Kertas kerja BOSP Afirmasi / Kinerja bersumber dana BOSP Kinerja, bukan BOSP Afirmasi"},
        {"an unknown source", 1, approvedReguler, [](WorkPaperService& s) { return s.deleteAll(7); },
         "Aktivasi Kertas Kerja", "Sumber dana 7 tidak dikenal"},
        {"BOS Reguler without students", 1, [](Database&) {},
         [](WorkPaperService& s) { return s.createWorkPaper(1, rp(900000), 0, false); }, "Peringatan",
         "Mohon maaf sekolah anda belum terdaftar di KEPMEN !!"},
        {"revision without students", 1, approvedReguler,
         [](WorkPaperService& s) {
             // No students: refused even though a ceiling of 90,000,000 is given.
             return s.revise(1, RevisionInput{0, Money(), rp(90000000)});
         },
         "Peringatan", "Mohon maaf sekolah anda belum terdaftar di KEPMEN !!"},
        {"revision without a ceiling", 1, approvedReguler,
         [](WorkPaperService& s) {
             // 120 students but neither amount: refused with the same text.
             return s.revise(1, RevisionInput{120, Money(), Money()});
         },
         "Peringatan", "Mohon maaf sekolah anda belum terdaftar di KEPMEN !!"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A 2023 case built from the row writer alone; each case gets its own folder: s1, s2 and
        // so on.
        openCase({c.name, 2023, c.source, true, c.rows, ""}, QStringLiteral("s%1").arg(++n));
        const QString before = dumpTables(dm.Con1);
        WorkPaperService s(dm, session);
        const WorkPaperOutcome o = c.command(s);
        ASSERT_EQ(o.result, WorkPaperOutcome::Result::Refused);
        EXPECT_EQ(o.message.caption, QString::fromUtf8(c.caption));
        // Unlike the gate test above, the text must match exactly, not just contain the expected
        // words.
        EXPECT_EQ(o.message.text, QString::fromUtf8(c.text));
        EXPECT_EQ(dumpTables(dm.Con1), before);
    }
}

// resetRows reports what a reset would remove without removing anything; the reset itself runs
// afterwards.
TEST_F(WorkPaperGateTest, ResetNamesTheRowsItRetires)
{
    openCase({"Afirmasi", 2023, 11, true, gateRow(11, gateApproved, {81, 82}), ""}, QStringLiteral("r"));
    ItemRow().id("GateItemAAAAAAAAAAAAAA").budget(GateBudget).insert(dm.Con1);
    ItemMonthRow().id("GateMonthAAAAAAAAAAAAA").item("GateItemAAAAAAAAAAAAAA").period(81).insert(dm.Con1);
    LedgerRow().id("GateKasAAAAAAAAAAAAAAA").budget(GateBudget).insert(dm.Con1);
    // A soft-deleted ledger row, which the count below leaves out.
    LedgerRow().id("GateKasGoneAAAAAAAAAAA").budget(GateBudget).deleted().insert(dm.Con1);
    WorkPaperService s(dm, session);
    // 1 work paper (the gate row), the item, its month row, the one live ledger row, and the two
    // activated months 81 and 82.
    EXPECT_EQ(s.resetRows(11).text(), QStringLiteral("Yang akan dihapus: 1 kertas kerja, 1 rincian belanja, "
                                                     "1 rincian bulan, 1 baris BKU, 2 bulan aktivasi BKU"));
    // Source 1 has no rows in this file, so every count is 0 rather than a refusal.
    EXPECT_EQ(s.resetRows(1).text(), QStringLiteral("Yang akan dihapus: 0 kertas kerja, 0 rincian belanja, "
                                                    "0 rincian bulan, 0 baris BKU, 0 bulan aktivasi BKU"));
    ASSERT_TRUE(s.resetAfkin(11).done());
    // After the reset, no ledger row is live.
    EXPECT_EQ(firstValue(dm.Con1, QStringLiteral("select count(1) from kas_umum where soft_delete=0")),
              QStringLiteral("0"));
}

} // namespace
