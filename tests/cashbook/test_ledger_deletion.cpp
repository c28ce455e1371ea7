// Deleting an entry from the ledger window: the questions asked per code and the rows marked deleted.
#include "Builders.h"
#include "DbTestSupport.h"
#include "MoneyTestSupport.h"
#include "SchoolFixture.h"
#include "TestSupport.h"
#include "cashbook/LedgerBooks.h"
#include "cashbook/LedgerDeletion.h"
#include "core/Clock.h"
#include "core/TolipError.h"
#include "db/Statement.h"
#include "db/TDM.h"

namespace {

// "caption|title|text|yes/no|default|icon"
QString describe(const DeletionQuestion& q)
{
    // Flattens a question into six '|' fields. An empty caption or title leaves an empty field, as
    // in "Warning||...". The fifth field is the label of the default answer.
    return QStringList{q.caption,
                       q.title,
                       q.text,
                       q.yesText() + QLatin1Char('/') + q.noText(),
                       q.defaultIsYes ? q.yesText() : q.noText(),
                       q.icon == DeletionIcon::Warning ? QStringLiteral("warning") : QStringLiteral("question")}
        .join(QLatin1Char('|'));
}

// Ids are short names padded to the 22 characters of an id.
QString id(const char* name)
{
    // Pads with 'A' up to 22 characters; leftJustified keeps longer names whole.
    return QString::fromLatin1(name).leftJustified(22, u'A');
}

class LedgerDeletionTest : public TolipTest
{
protected:
    void SetUp() override
    {
        // Runs the base SetUp first, then creates the year file and both budgets.
        TolipTest::SetUp();
        dm.openCon1(makeSchoolYearFile(home(), 2023));
        BudgetRow().source(1).total(rp(100000000)).approve().active().insert(db);
        BudgetRow().id(SilpaBudget).source(33).total(rp(10000000)).approve().active().insert(db);
        // Both budgets' March is open: only the open month's entries are deleted.
        LedgerMonthRow().period(83).activated("2023-03-01").insert(db);
        LedgerMonthRow().budget(SilpaBudget).silpa().period(83).activated("2023-03-01").insert(db);

        // Regular window: transfers, a fund return, spending with and without taxes, a note of two items
        // whose VAT pair carries the note and whose income-tax pair does not, an opening row and a receipt.
        row("W", 3, "", "Tarik Tunai");
        row("WCounter", 12, "W", "Pergeseran uang di Bank");
        row("D", 5, "", "Setor Tunai");
        row("DCounter", 13, "D", "Pergeseran uang ke Bank");
        row("Ret", 14, "", "Pengembalian");
        row("S", 4, "", "Beli kapur");
        row("STax10", 10, "S", "Terima PPh 21 5% Honor");
        row("STax11", 11, "S", "Setor PPh 21 5% Honor");
        row("Plain", 15, "", "Bayar listrik");
        row("Item1", 4, "", "Kertas", "Nota");
        row("Item2", 4, "", "Tinta", "Nota");
        // Ppn10 and Ppn11 carry the note themselves; Pph10 and Pph11 are children of Item2 without
        // it.
        row("Ppn10", 10, "Item2", "Terima PPn Tinta", "Nota");
        row("Ppn11", 11, "Item2", "Setor PPn Tinta", "Nota");
        row("Pph10", 10, "Item2", "Terima PPh 23 2% Tinta");
        row("Pph11", 11, "Item2", "Setor PPh 23 2% Tinta");
        row("Open", 8, "", "Saldo Awal");
        row("Receipt", 2, "", "Terima dana");
        // Gone lets plan be checked to throw on a deleted row. GoneTax, a deleted child of S, must
        // never be marked.
        LedgerRow().id(id("Gone")).code(4).deleted().insert(db);
        LedgerRow().id(id("GoneTax")).code(11).parent(id("S")).deleted().insert(db);
        // The note row N-07 that Item1, Item2, Ppn10 and Ppn11 point to.
        Statement note(db, QStringLiteral("insert into kas_umum_nota (id_kas_nota, no_nota, nama_toko, soft_delete) "
                                          "values (:id, 'N-07', 'Toko Maju', 0)"));
        note.bind(":id", id("Nota")).execute();

        // SiLPA window: the twins.
        row("SW", 23, "", "Tarik Tunai", "", SilpaBudget);
        row("SWCounter", 32, "SW", "Pergeseran uang di Bank", "", SilpaBudget);
        row("SD", 25, "", "Setor Tunai", "", SilpaBudget);
        row("SDCounter", 33, "SD", "Pergeseran uang ke Bank", "", SilpaBudget);
        row("SRet", 34, "", "Pengembalian", "", SilpaBudget);
        row("SS", 24, "", "Beli buku", "", SilpaBudget);
        row("SSTax30", 30, "SS", "Terima PPn Buku", "", SilpaBudget);
        row("SSTax31", 31, "SS", "Setor PPn Buku", "", SilpaBudget);
        row("SBank", 35, "", "Bayar internet", "", SilpaBudget);
    }
    // Sets parent and note only for non-empty names, so "" means none.
    void row(const char* name, int code, const char* parent, const char* uraian, const char* note = "",
             const QString& budget = RegularBudget)
    {
        LedgerRow r;
        r.id(id(name))
            .code(code)
            .budget(budget)
            .date("2023-03-10")
            .uraian(QString::fromLatin1(uraian))
            .amount(rp(1000));
        // Only the first character is tested, so an empty string skips the step.
        if (*parent)
            r.parent(id(parent));
        if (*note)
            r.note(id(note));
        r.insert(db);
    }

    TDM dm;
    Database& db = dm.Con1;
};

// Expected describe() strings, in the same field order.
const QString TarikWarning =
    "Warning||Menghapus tarik tunai akan mengakibatkan tidak seimbang (unbalance), yakin akan dihapus ?|Yes/No|No|"
    "warning";
const QString TarikConfirm = "Kofirmasi Hapus Tarik Tunai||Konfirmasi Hapus Tarik Tunai ?|Yes/No|No|question";
const QString SetorWarning =
    "Warning||Menghapus setor tunai akan mengakibatkan tidak seimbang (unbalance), yakin akan dihapus ?|Yes/No|No|"
    "warning";
const QString SetorConfirm = "Kofirmasi Hapus Setor Tunai||Konfirmasi Hapus Setor Tunai ?|Yes/No|No|question";
const QString ReturnQuestion = "|Hapus Pengembalian Dana|Menghapus pengembalian dana BOSP akan menambah dana bank, "
                               "yakin akan dihapus ?|Ya/Tidak|Tidak|question";
// Quotes the selected row's uraian.
QString hapusBku(const char* uraian)
{
    return QStringLiteral("Hapus BKU||Hapus BKU %1?|OK/Cancel|Cancel|question").arg(QString::fromLatin1(uraian));
}
const QString WithTax = "Warning Hapus||BKU ini memiliki Pajak, dihapus dengan pajak ?|Yes/No|No|warning";
const QString WholeNote =
    "Konfirmasi||Data yang dihapus dalam satu nota N-07 - Toko Maju\nHapus Satu Nota|Yes/No|No|warning";
// Quotes the parent's uraian.
QString withParent(const char* uraian)
{
    return QStringLiteral(
               "Konfirmasi||Data yang dihapus memilii induk %1, yang dihapus dengan induk ?|Yes/No|No|question")
        .arg(QString::fromLatin1(uraian));
}

// Each case plans the deletion of one row in one window with the fund label BOSP, which the return
// question quotes. Questions are compared in order. Marked ids are sorted first, so the order of
// the plan does not matter. A row that has no rule, a counter-row chosen on its own, or a code
// from the other window gives an empty plan.
TEST_F(LedgerDeletionTest, QuestionsAndMarkedRowsByCode)
{
    const QStringList noteRows = {id("Item1"), id("Item2"), id("Ppn10"), id("Ppn11"), id("Pph10"), id("Pph11")};
    const struct
    {
        const char* selected;
        bool silpa;
        QStringList questions;
        QStringList marked;
        bool note;
    } cases[] = {
        {"W", false, {TarikWarning, TarikConfirm}, {id("W"), id("WCounter")}, false},
        {"D", false, {SetorWarning, SetorConfirm}, {id("D"), id("DCounter")}, false},
        {"Ret", false, {ReturnQuestion}, {id("Ret")}, false},
        // Spending with taxes: the row and its live tax rows; without: the row alone, one question.
        {"S", false, {hapusBku("Beli kapur"), WithTax}, {id("S"), id("STax10"), id("STax11")}, false},
        {"Plain", false, {hapusBku("Bayar listrik")}, {id("Plain")}, false},
        // A tax row without note takes its parent and the parent's other children.
        {"STax11",
         false,
         {hapusBku("Setor PPh 21 5% Honor"), withParent("Beli kapur")},
         {id("STax10"), id("STax11"), id("S")},
         false},
        // An item, a tax row carrying the note, and one that shows its parent's note: the whole note.
        {"Item1", false, {hapusBku("Kertas"), WholeNote}, noteRows, true},
        {"Ppn11", false, {hapusBku("Setor PPn Tinta"), WholeNote}, noteRows, true},
        {"Pph10", false, {hapusBku("Terima PPh 23 2% Tinta"), WholeNote}, noteRows, true},
        // Codes without a rule, and regular codes in the SiLPA window.
        {"Open", false, {}, {}, false},
        {"Receipt", false, {}, {}, false},
        {"WCounter", false, {}, {}, false},
        {"W", true, {}, {}, false},
        // The SiLPA window's twins.
        {"SW", true, {TarikWarning, TarikConfirm}, {id("SW"), id("SWCounter")}, false},
        {"SD", true, {SetorWarning, SetorConfirm}, {id("SD"), id("SDCounter")}, false},
        {"SRet", true, {ReturnQuestion}, {id("SRet")}, false},
        {"SS", true, {hapusBku("Beli buku"), WithTax}, {id("SS"), id("SSTax30"), id("SSTax31")}, false},
        {"SSTax30",
         true,
         {hapusBku("Terima PPn Buku"), withParent("Beli buku")},
         {id("SSTax30"), id("SSTax31"), id("SS")},
         false},
        {"SBank", true, {hapusBku("Bayar internet")}, {id("SBank")}, false},
        {"SW", false, {}, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.selected) + (c.silpa ? " silpa" : " regular"));
        const DeletionPlan p = LedgerDeletion(db).plan(id(c.selected), c.silpa, QStringLiteral("BOSP"));
        QStringList asked;
        for (const DeletionQuestion& q : p.questions)
            asked << describe(q);
        EXPECT_EQ(asked, c.questions);
        QStringList marked = p.kasUmumIds;
        QStringList expected = c.marked;
        marked.sort();
        expected.sort();
        EXPECT_EQ(marked, expected);
        // idKasNota is set only when the whole note is deleted.
        EXPECT_EQ(p.idKasNota, c.note ? id("Nota") : QString());
        // empty() must match whether any row is marked.
        EXPECT_EQ(p.empty(), c.marked.isEmpty());
    }
    // A deleted row or an unknown id makes plan throw instead of returning an empty plan.
    EXPECT_THROW(LedgerDeletion(db).plan(id("Gone"), false, "BOSP"), TolipError);
    EXPECT_THROW(LedgerDeletion(db).plan(id("Missing"), false, "BOSP"), TolipError);
}

TEST_F(LedgerDeletionTest, DeletedWithdrawalLeavesTheBooksWithBothRows)
{
    // Snapshots every other row first, so the test can show that apply touches only the two
    // planned rows.
    const QString before = queryRowsText(db, "select id_kas_umum, soft_delete, last_update from kas_umum "
                                             "where id_kas_umum not in ('" +
                                                 id("W") + "','" + id("WCounter") + "') order by id_kas_umum");
    // A fixed clock makes last_update predictable.
    Clock::setFixed(QDateTime(QDate(2023, 3, 12), QTime(9, 30)));
    LedgerDeletion service(db);
    // apply returns the number of rows it marked.
    EXPECT_EQ(service.apply(service.plan(id("W"), false, "BOSP")), 2);

    EXPECT_EQ(queryRowsText(db, "select id_ref_bku, soft_delete, last_update from kas_umum where id_kas_umum in ('" +
                                    id("W") + "','" + id("WCounter") + "') order by id_ref_bku"),
              QStringLiteral("3|1|2023-03-12 09:30:00\n12|1|2023-03-12 09:30:00"));
    EXPECT_EQ(queryRowsText(db, "select id_kas_umum, soft_delete, last_update from kas_umum "
                                "where id_kas_umum not in ('" +
                                    id("W") + "','" + id("WCounter") + "') order by id_kas_umum"),
              before)
        << "no other row changes";
    // Reading the books afterwards shows neither the withdrawal (3) nor its counter (12).
    const LedgerBooks books = LedgerBookReader(db).read(RegularBudget, 2023, 3, false);
    for (const LedgerBookRow& r : books.umum)
        EXPECT_NE(r.id_ref_bku, 3) << "the withdrawal is gone from the books";
    for (const LedgerBookRow& r : books.umum)
        EXPECT_NE(r.id_ref_bku, 12) << "and so is its counter-row";
}

// Selecting Pph11 plans the whole note: six rows. The note row gets the same mark and time.
TEST_F(LedgerDeletionTest, DeletedNoteMarksItsNoteRow)
{
    Clock::setFixed(QDateTime(QDate(2023, 3, 12), QTime(9, 30)));
    LedgerDeletion service(db);
    EXPECT_EQ(service.apply(service.plan(id("Pph11"), false, "BOSP")), 6);
    EXPECT_EQ(firstValue(db, "select soft_delete || ' ' || last_update from kas_umum_nota"),
              QStringLiteral("1 2023-03-12 09:30:00"));
    // The six rows of the note besides the two rows deleted before.
    EXPECT_EQ(firstValue(db, "select count(*) from kas_umum where soft_delete=1"), QStringLiteral("8"));
    // S stays live: none of the note's rows is its child.
    EXPECT_EQ(firstValue(db, "select soft_delete from kas_umum where id_kas_umum='" + id("S") + "'"),
              QStringLiteral("0"));
    // An empty plan writes nothing.
    EXPECT_EQ(service.apply(service.plan(id("Open"), false, "BOSP")), 0);
    // The selected row is left untouched.
    EXPECT_EQ(firstValue(db, "select soft_delete from kas_umum where id_kas_umum='" + id("Open") + "'"),
              QStringLiteral("0"));
}

} // namespace
