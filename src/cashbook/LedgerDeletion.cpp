/*
 * Works out which ledger entries a deletion in the ledger window takes with it and which questions
 * come before it, then marks those rows deleted. plan reads the selected row, refuses it outside
 * its budget's open month and picks a rule from its code and the window. Transfers and fund
 * returns go with their live child rows; spending goes with its note's rows, its parent or its tax
 * rows. The DeletionPlan holds the questions in order and the ids. apply takes the write lock,
 * checks every id's month again and sets soft_delete on each row and the note in one transaction.
 */
#include "cashbook/LedgerDeletion.h"

#include "cashbook/DUMAHelper.h"
#include "cashbook/LedgerMonth.h"
#include "core/Clock.h"
#include "core/Refusal.h"
#include "core/TolipError.h"
#include "db/Statement.h"
#include "db/Transaction.h"

namespace {

// The codes the window deletes, as (regular, SiLPA twin).
enum class Rule { None, Withdrawal, Deposit, FundReturn, Spending };

Rule ruleOf(int code, bool silpa)
{
    // Each code acts in one window only. A regular code gives None in the SiLPA window, and its
    // twin (the code plus 20) gives None in the regular window, so the wrong window gets a plan
    // with no rows.
    switch (code) {
    case 3:
        return silpa ? Rule::None : Rule::Withdrawal;
    case 5:
        return silpa ? Rule::None : Rule::Deposit;
    case 14:
        return silpa ? Rule::None : Rule::FundReturn;
    case 4:
    case 15:
    case 10:
    case 11:
        return silpa ? Rule::None : Rule::Spending;
    case 23:
        return silpa ? Rule::Withdrawal : Rule::None;
    case 25:
        return silpa ? Rule::Deposit : Rule::None;
    case 34:
        return silpa ? Rule::FundReturn : Rule::None;
    case 24:
    case 35:
    case 30:
    case 31:
        return silpa ? Rule::Spending : Rule::None;
    default:
        return Rule::None;
    }
}

DeletionQuestion question(const QString& caption, const QString& text, DeletionButtons buttons,
                          DeletionIcon icon = DeletionIcon::Question)
{
    DeletionQuestion q;
    q.caption = caption;
    q.text = text;
    q.buttons = buttons;
    q.icon = icon;
    return q;
}

QList<DeletionQuestion> transferQuestions(const QString& word)
{
    // A transfer asks two questions, a warning and then a confirmation; the word appears lowered
    // in the first, so "Tarik" reads "tarik".
    return {question(QStringLiteral("Warning"),
                     QStringLiteral("Menghapus %1 tunai akan mengakibatkan tidak seimbang (unbalance), yakin akan "
                                    "dihapus ?")
                         .arg(word.toLower()),
                     DeletionButtons::YesNo, DeletionIcon::Warning),
            question(QStringLiteral("Kofirmasi Hapus %1 Tunai").arg(word),
                     QStringLiteral("Konfirmasi Hapus %1 Tunai ?").arg(word), DeletionButtons::YesNo)};
}

struct SelectedRow
{
    int code = 0;
    QString uraian;
    QString parentId;
    QString noteId;
    QString budget;
    QDate date;
};

SelectedRow readRow(Database& db, const QString& id)
{
    // A missing or already marked row throws. The date keeps only its first 10 characters, the
    // calendar day.
    Statement st(db, QStringLiteral("select id_ref_bku, ifnull(uraian,''), ifnull(parent_id_kas_umum,''), "
                                    "ifnull(id_kas_nota,''), soft_delete, id_anggaran, substr(tanggal_transaksi,1,10) "
                                    "from kas_umum where id_kas_umum=:id"));
    st.bind(":id", id);
    if (!st.step())
        throw TolipError(QStringLiteral("kas_umum %1 tidak ditemukan").arg(id));
    if (st.integer(4) != 0)
        throw TolipError(QStringLiteral("kas_umum %1 sudah dihapus").arg(id));
    return {st.integer(0), st.text(1), st.text(2), st.text(3), st.text(5), DUMAHelper::ParseIsoDate(st.text(6))};
}

// The rule of every ledger write for the rows a deletion marks: each lies in the open month of its own budget.
void requireRowsInOpenMonths(Database& db, const QStringList& ids)
{
    Statement st(db, QStringLiteral("select id_anggaran, substr(tanggal_transaksi,1,10) from kas_umum "
                                    "where id_kas_umum=:id"));
    // One statement is rebound for each id and reset after it. An id no longer found is skipped,
    // and the first row outside its month throws before any update runs.
    for (const QString& id : ids) {
        st.bind(":id", id);
        if (st.step())
            requireLedgerMonthOpen(db, st.text(0), DUMAHelper::ParseIsoDate(st.text(1)));
        st.reset();
    }
}

} // namespace

QString DeletionQuestion::yesText() const
{
    // YesNo breaks out to the shared return, so "Yes" also covers any value the switch does not
    // name.
    switch (buttons) {
    case DeletionButtons::OkCancel:
        return QStringLiteral("OK");
    case DeletionButtons::TidakYa:
        return QStringLiteral("Ya");
    case DeletionButtons::YesNo:
        break;
    }
    return QStringLiteral("Yes");
}

QString DeletionQuestion::noText() const
{
    switch (buttons) {
    case DeletionButtons::OkCancel:
        return QStringLiteral("Cancel");
    case DeletionButtons::TidakYa:
        return QStringLiteral("Tidak");
    case DeletionButtons::YesNo:
        break;
    }
    return QStringLiteral("No");
}

QStringList LedgerDeletion::liveChildren(const QString& parentId)
{
    // Only unmarked children, in rowid order, so a tax row deleted earlier is not listed again.
    Statement st(m_db, QStringLiteral("select id_kas_umum from kas_umum where soft_delete=0 and "
                                      "parent_id_kas_umum=:id order by rowid"));
    st.bind(":id", parentId);
    QStringList ids;
    while (st.step())
        ids << st.text(0);
    return ids;
}

DeletionPlan LedgerDeletion::plan(const QString& idKasUmum, bool silpa, const QString& fundLabel)
{
    const SelectedRow row = readRow(m_db, idKasUmum);
    // Only the open month's entries are offered; a closed month is changed only by deleting months.
    requireLedgerMonthOpen(m_db, row.budget, row.date);
    DeletionPlan p;
    p.idKasUmum = idKasUmum;
    p.idRefBku = row.code;
    const Rule rule = ruleOf(row.code, silpa);
    // The selected row comes first and its live children follow; the transfer and fund-return
    // rules take this list as it is.
    const QStringList rowAndChildren = QStringList{idKasUmum} + liveChildren(idKasUmum);
    switch (rule) {
    case Rule::None:
        // No rule: questions and ids stay empty, so the plan is empty and apply marks nothing.
        return p;
    case Rule::Withdrawal:
        p.questions = transferQuestions(QStringLiteral("Tarik"));
        p.kasUmumIds = rowAndChildren;
        return p;
    case Rule::Deposit:
        p.questions = transferQuestions(QStringLiteral("Setor"));
        p.kasUmumIds = rowAndChildren;
        return p;
    case Rule::FundReturn: {
        // Fund returns ask one Tidak/Ya question with a title and an empty caption; fundLabel is
        // spliced into its text.
        DeletionQuestion q = question(QString(),
                                      QStringLiteral("Menghapus pengembalian dana ") + fundLabel +
                                          QStringLiteral(" akan menambah dana bank, yakin akan dihapus ?"),
                                      DeletionButtons::TidakYa);
        q.title = QStringLiteral("Hapus Pengembalian Dana");
        p.questions << q;
        p.kasUmumIds = rowAndChildren;
        return p;
    }
    case Rule::Spending:
        break;
    }

    // Spending always starts with an OK/Cancel question that names the row's uraian. The questions
    // after it depend on the note, the parent and the tax rows, checked in that order.
    p.questions << question(QStringLiteral("Hapus BKU"),
                            QStringLiteral("Hapus BKU ") + row.uraian + QStringLiteral("?"), DeletionButtons::OkCancel);
    // A tax row shows its parent's note, as the ledger lists it.
    QString parentUraian;
    QString noteId = row.noteId;
    // For a tax line, the parent's note replaces the row's own, so a tax row under a noted parent
    // deletes the whole note. If the parent is not found, the row's own note and an empty parent
    // text remain.
    if (!row.parentId.isEmpty()) {
        Statement st(m_db, QStringLiteral("select ifnull(uraian,''), ifnull(id_kas_nota,'') from kas_umum "
                                          "where id_kas_umum=:id"));
        st.bind(":id", row.parentId);
        if (st.step()) {
            parentUraian = st.text(0);
            noteId = st.text(1);
        }
    }
    if (!noteId.isEmpty()) {
        QString noNota, namaToko;
        {
            Statement st(m_db, QStringLiteral("select ifnull(no_nota,''), ifnull(nama_toko,'') from kas_umum_nota "
                                              "where id_kas_nota=:id"));
            st.bind(":id", noteId);
            // A note id with no kas_umum_nota row still goes ahead, with an empty number and shop
            // name in the question.
            if (st.step()) {
                noNota = st.text(0);
                namaToko = st.text(1);
            }
        }
        p.questions << question(QStringLiteral("Konfirmasi"),
                                QStringLiteral("Data yang dihapus dalam satu nota ") + noNota + QStringLiteral(" - ") +
                                    namaToko + QStringLiteral("\nHapus Satu Nota"),
                                DeletionButtons::YesNo, DeletionIcon::Warning);
        Statement st(m_db, QStringLiteral("select id_kas_umum from kas_umum where soft_delete=0 and id_kas_nota=:id "
                                          "order by rowid"));
        st.bind(":id", noteId);
        QStringList noteRows;
        while (st.step())
            noteRows << st.text(0);
        // The note's items take their tax rows with them, also those that do not carry the note, so that no tax
        // row outlives its spending row.
        for (const QString& id : QStringList(noteRows)) {
            if (!p.kasUmumIds.contains(id))
                p.kasUmumIds << id;
            for (const QString& child : liveChildren(id))
                if (!p.kasUmumIds.contains(child))
                    p.kasUmumIds << child;
        }
        // The note itself is marked by apply together with the rows.
        p.idKasNota = noteId;
        return p;
    }
    if (!row.parentId.isEmpty()) {
        p.questions << question(QStringLiteral("Konfirmasi"),
                                QStringLiteral("Data yang dihapus memilii induk ") + parentUraian +
                                    QStringLiteral(", yang dihapus dengan induk ?"),
                                DeletionButtons::YesNo);
        // A tax line with no note takes its parent and all of the parent's live children, itself
        // included. The children come first and the parent last.
        p.kasUmumIds = liveChildren(row.parentId) << row.parentId;
        return p;
    }
    // A plain spending row asks about its taxes only when it has live children; either way those
    // children go with it.
    if (rowAndChildren.size() > 1)
        p.questions << question(QStringLiteral("Warning Hapus"),
                                QStringLiteral("BKU ini memiliki Pajak, dihapus dengan pajak ?"),
                                DeletionButtons::YesNo, DeletionIcon::Warning);
    p.kasUmumIds = rowAndChildren;
    return p;
}

int LedgerDeletion::apply(const DeletionPlan& plan)
{
    // An empty plan returns 0 without opening a transaction.
    if (plan.empty())
        return 0;
    // The file's write lock first, then the rule: a month closed since the plan was made keeps its rows, and
    // nothing can close it before they are marked.
    WriteTransaction tx(m_db, "ledger_delete");
    requireRowsInOpenMonths(m_db, plan.kasUmumIds);
    // One timestamp serves every row and the note, so the whole deletion carries the same
    // last_update.
    const QString now = Clock::nowText();
    int marked = 0;
    {
        Statement st(m_db, QStringLiteral("update kas_umum set soft_delete=1, last_update=:now "
                                          "where id_kas_umum=:id and soft_delete=0"));
        for (const QString& id : plan.kasUmumIds) {
            st.bind(":now", now).bind(":id", id);
            st.execute();
            // changes counts only rows this update actually switched. An id marked by someone else
            // since planning adds 0, so the result can be below the list's size.
            marked += m_db.changes();
            st.reset();
        }
    }
    if (!plan.idKasNota.isEmpty()) {
        // The note's update does not check soft_delete and is not counted in the result.
        Statement st(m_db, QStringLiteral("update kas_umum_nota set soft_delete=1, last_update=:now "
                                          "where id_kas_nota=:id"));
        st.bind(":now", now).bind(":id", plan.idKasNota);
        st.execute();
    }
    // Commit comes only after every update has run; a throw before it leaves tx uncommitted.
    tx.commit();
    return marked;
}
