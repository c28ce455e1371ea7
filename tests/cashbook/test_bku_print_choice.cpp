/*
 * Checks the print choice for the cash book: which fund-source boxes the year offers and which
 * months can be printed for the checked budgets. printBudgetBoxes gives six boxes in fixed order,
 * each enabled only when an approved budget stands behind it. BkuPrintChoice and printMonths list
 * months up to the smallest last month among the checked budgets, marking with D those still open
 * somewhere, and those only in draft mode. The helpers build budgets and month rows from short
 * text so each case reads as a month pattern.
 */
#include "Builders.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "cashbook/BkuPrintChoice.h"
#include "db/TDM.h"

#include <QStringList>

namespace {

// "81F 82F 83D": the months listed and their status.
QString describe(const QList<PrintMonth>& months)
{
    // Each month becomes its period id plus the first letter of its status, e.g. "83D".
    QStringList words;
    for (const PrintMonth& m : months)
        words << QStringLiteral("%1%2").arg(m.idPeriode).arg(m.status.left(1));
    return words.join(QLatin1Char(' '));
}

class BkuPrintChoiceTest : public TolipTest
{
protected:
    // Each year gets its own scratch folder, so opening 2022 after 2023 starts from a separate
    // file.
    void open(int year) { dm.openCon1(makeSchoolYearFile(scratch(QString::number(year)), year)); }

    // No approve() call; the DAERAH budget below, without an approval date, gets no box, so the
    // approval date is what counts here.
    static BudgetRow approved(const char* id, int source)
    {
        return BudgetRow().id(id).source(source).active().submittedOn("2023-01-02").approvedOn("2023-01-10");
    }

    // "81c 82o": closed and open months of the budget, in its own closing column
    void months(const char* budget, const char* text, bool silpa = false)
    {
        // Each word is a two-digit period plus a letter: c closes it with 10 rupiah in the bank, x
        // closes and deletes it, and any other letter such as o leaves it open. silpa writes the
        // closing into the SiLPA column instead.
        for (const QString& w : QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            LedgerMonthRow row = LedgerMonthRow().budget(budget).period(w.left(2).toInt()).silpa(silpa);
            if (w.endsWith(QLatin1Char('c')))
                row.closing(Money::fromRupiah(10), Money());
            if (w.endsWith(QLatin1Char('x')))
                row.closing(Money::fromRupiah(10), Money()).deleted();
            row.insert(dm.Con1);
        }
    }

    TDM dm;
};

TEST_F(BkuPrintChoiceTest, BoxesFollowTheApprovedBudgetsAndTheYearsFundLabel)
{
    open(2023);
    approved("REG", 1).insert(dm.Con1);
    // The box tag differs from the source: 12 gives 11 and 35 gives 34, as the expected table
    // confirms.
    approved("KIN", 12).insert(dm.Con1);                                                   // counted as 11
    approved("SILK", 35).insert(dm.Con1);                                                  // counted as 34
    BudgetRow().id("DAERAH").source(3).active().submittedOn("2023-01-02").insert(dm.Con1); // not approved

    const QList<PrintBudgetBox> boxes = printBudgetBoxes(dm.Con1, 2023);
    ASSERT_EQ(boxes.size(), 6);
    const struct
    {
        const char* caption;
        int tag;
        const char* budget;
    } expected[] = {
        {"BOSP Reguler", 1, "REG"},     {"Afirmasi / Kinerja", 11, "KIN"},
        {"SiLPA BOSP Reguler", 33, ""}, {"SiLPA Afirmasi / Kinerja", 34, "SILK"},
        {"BOSP Daerah", 3, ""},         {"Lainnya", 5, ""},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(expected[i].caption);
        EXPECT_EQ(boxes[i].caption, QString::fromUtf8(expected[i].caption));
        EXPECT_EQ(boxes[i].tag, expected[i].tag);
        EXPECT_EQ(boxes[i].idAnggaran, QString::fromUtf8(expected[i].budget));
        EXPECT_EQ(boxes[i].enabled, !boxes[i].idAnggaran.isEmpty());
    }

    open(2022);
    // A 2022 file labels the first box "BOS Reguler" instead of "BOSP Reguler".
    EXPECT_EQ(printBudgetBoxes(dm.Con1, 2022).first().caption, QStringLiteral("BOS Reguler"));
}

TEST_F(BkuPrintChoiceTest, MonthsRunToTheSmallestLastMonthAndAreDraftWhileAnyIsOpen)
{
    open(2023);
    approved("REG", 1).insert(dm.Con1);
    approved("SIL", 35).insert(dm.Con1);
    months("REG", "81c 82c 83c 84o 85x");
    months("SIL", "81c 82c", true);
    months("SIL", "83c"); // closed in the regular column only: a SiLPA month is still open

    BkuPrintChoice choice(dm.Con1, 2023);
    EXPECT_FALSE(choice.monthSelectorEnabled());
    EXPECT_TRUE(choice.months().isEmpty());
    // Tag 3 has no approved budget, so the check is ignored and the month list stays off.
    choice.setChecked(3, true); // no budget behind it
    EXPECT_FALSE(choice.isChecked(3));
    EXPECT_FALSE(choice.monthSelectorEnabled());

    choice.setChecked(1, true);
    EXPECT_TRUE(choice.monthSelectorEnabled());
    EXPECT_EQ(describe(choice.months()), QStringLiteral("81F 82F 83F"));
    choice.setDraft(true);
    // REG alone runs to 83 closed. Draft adds the open 84, while the deleted 85 never shows.
    EXPECT_EQ(describe(choice.months()), QStringLiteral("81F 82F 83F 84D"));

    choice.setChecked(34, true);
    EXPECT_EQ(choice.checkedBudgets(), QStringList({"REG", "SIL"}));
    // With SIL checked the list stops at 83, SIL's last month, and 83 turns D because its SiLPA
    // column is still open. Without draft, only 81 and 82 remain.
    EXPECT_EQ(describe(choice.months()), QStringLiteral("81F 82F 83D"));
    choice.setDraft(false);
    EXPECT_EQ(describe(choice.months()), QStringLiteral("81F 82F"));

    const PrintMonth feb = choice.months().at(1);
    EXPECT_EQ(feb.periode, QStringLiteral("Februari"));
    EXPECT_EQ(feb.firstDay, QStringLiteral("2023-02-01"));
    EXPECT_EQ(feb.lastDay, QStringLiteral("2023-02-28"));

    choice.setChecked(1, false);
    EXPECT_EQ(choice.checkedBudgets(), QStringList({"SIL"}));
}

TEST_F(BkuPrintChoiceTest, ABudgetWithoutAMonthLeavesNothingToPrint)
{
    open(2023);
    approved("REG", 1).insert(dm.Con1);
    months("REG", "81c 82c");
    // a budget that lacks a month has not closed it
    approved("OTHER", 3).insert(dm.Con1);
    // OTHER has no row for 81, so 81 counts as not closed and shows D, while 82 is closed for both
    // budgets.
    months("OTHER", "82c");
    EXPECT_EQ(describe(printMonths(dm.Con1, 2023, {"REG", "OTHER"}, true)), QStringLiteral("81D 82F"));
    EXPECT_TRUE(printMonths(dm.Con1, 2023, {"REG", "NONE"}, true).isEmpty());
}

} // namespace
