#pragma once

// The cash book's gate as one table: for each state of a budget's March and each writing operation, whether the
// operation goes or is refused, and with which text. The service test (tests/cashbook/test_cashbook_gate.cpp)
// runs every operation against it; the window test (tests/gui/test_cashbook_gate_windows.cpp) checks that the
// ledger and months windows offer exactly the commands the table lets through, and show the same texts. Both
// build their year files with buildGateState, so they look at the same rows.

#include "Builders.h"
#include "core/Money.h"
#include "db/Database.h"
#include "db/Statement.h"

#include <QDate>
#include <QList>
#include <QString>

namespace gate {

// The budget the operations act on (a regular budget, BOS Daerah) and a second one whose March is open in
// every state, so that a rule that read the month without its budget would let the operations through.
inline const QString BudgetA = QStringLiteral("GateAAAAAAAAAAAAAAAAAA");
inline const QString BudgetB = QStringLiteral("GateBBBBBBBBBBBBBBBBBB");
inline constexpr int SourceA = 3;
inline constexpr int SourceB = 5;
inline constexpr int March = 83;
inline const QString Account = QStringLiteral("9.9.02");
inline const QString Line = QStringLiteral("GateLineAAAAAAAAAAAAAA");
// A's cash spending of 100,000 on 10 March, in every state: the row "delete row" aims at.
inline const QString SpendRow = QStringLiteral("GateSpendAAAAAAAAAAAAA");
inline const QDate EntryDate{2023, 3, 10};

// The states of budget A's March.
enum class State { NotActive, Open, Closed, ClosedSent, OtherBudget };
inline const QList<State> States{State::NotActive, State::Open, State::Closed, State::ClosedSent, State::OtherBudget};

inline const char* stateName(State s)
{
    switch (s) {
    case State::NotActive:
        return "February closed, March not active";
    case State::Open:
        return "March open";
    case State::Closed:
        return "March closed, not sent";
    case State::ClosedSent:
        return "March closed and sent, April open";
    case State::OtherBudget:
        return "no month of A; B's March open";
    }
    return "?";
}

// Every operation aims at budget A's March (the receipt and the transfers dated 10 March).
enum class Op { Spend, TransferTarik, TransferSetor, Receipt, DeleteRow, Close, Activate, Send };
inline const QList<Op> Ops{Op::Spend,     Op::TransferTarik, Op::TransferSetor, Op::Receipt,
                           Op::DeleteRow, Op::Close,         Op::Activate,      Op::Send};

inline const char* opName(Op o)
{
    switch (o) {
    case Op::Spend:
        return "spend (SPJ)";
    case Op::TransferTarik:
        return "transfer tarik";
    case Op::TransferSetor:
        return "transfer setor";
    case Op::Receipt:
        return "fund receipt";
    case Op::DeleteRow:
        return "delete row";
    case Op::Close:
        return "close March";
    case Op::Activate:
        return "activate March";
    case Op::Send:
        return "send March";
    }
    return "?";
}

// What the table expects: allowed, or refused with the caption and text the window (or the rule) shows.
struct Expectation
{
    bool allowed = false;
    QString caption;
    QString title;
    QString text;
};

inline Expectation allowed()
{
    return {true, {}, {}, {}};
}

inline Expectation refused(const QString& caption, const QString& text, const QString& title = QString())
{
    return {false, caption, title, text};
}

// The ledger window's notice: the budget has no open month.
inline Expectation noOpenMonth()
{
    return refused(QStringLiteral("Informasi Bulan Aktif"),
                   QStringLiteral("Belum ada bulan aktif BKU, silahkan buka aktivasi "));
}

// Another month is open: March cannot be changed from the ledger.
inline Expectation aprilIsOpen()
{
    return refused(QStringLiteral("Informasi Bulan Aktif"),
                   QStringLiteral("BKU bulan Maret tidak dapat diubah, bulan aktif BKU adalah April"));
}

inline Expectation notOffered(const char* verb)
{
    return refused(QStringLiteral("Aktivasi BKU"),
                   QStringLiteral("Bulan Maret tidak dapat %1 sekarang").arg(QLatin1String(verb)));
}

inline Expectation receiptRefused(const char* text)
{
    return refused(QStringLiteral("Error Penerimaan Anggaran"), QString::fromUtf8(text),
                   QStringLiteral("Tidak dapat meneriman dana BOSP"));
}

// The table.
inline Expectation expected(State s, Op o)
{
    const bool ledgerOp = o == Op::Spend || o == Op::TransferTarik || o == Op::TransferSetor || o == Op::DeleteRow;
    switch (s) {
    case State::NotActive:
        if (ledgerOp)
            return noOpenMonth();
        if (o == Op::Receipt)
            return receiptRefused("Belum ada laporan bulan aktif !!!");
        if (o == Op::Activate)
            return allowed();
        return notOffered(o == Op::Close ? "ditutup" : "dikirim");
    case State::Open:
        if (o == Op::Activate)
            return notOffered("diaktifkan");
        if (o == Op::Send)
            return notOffered("dikirim");
        return allowed();
    case State::Closed:
        if (ledgerOp)
            return noOpenMonth();
        if (o == Op::Receipt)
            return receiptRefused("Belum ada laporan bulan aktif !!!");
        if (o == Op::Send)
            return allowed();
        return notOffered(o == Op::Close ? "ditutup" : "diaktifkan");
    case State::ClosedSent:
        if (ledgerOp || o == Op::Receipt)
            return aprilIsOpen();
        if (o == Op::Send)
            return allowed();
        return notOffered(o == Op::Close ? "ditutup" : "diaktifkan");
    case State::OtherBudget:
        if (ledgerOp)
            return noOpenMonth();
        if (o == Op::Receipt)
            return receiptRefused("Anda belum membuat laporan bulan Januari !!!");
        return notOffered(o == Op::Close ? "ditutup" : o == Op::Activate ? "diaktifkan" : "dikirim");
    }
    return {};
}

inline Money amount(qint64 rupiah)
{
    return Money::fromRupiah(rupiah);
}

inline QString firstOf(int idPeriode)
{
    return QDate(2023, idPeriode - 80, 1).toString(Qt::ISODate);
}

// A closed month: its row with closing balances and its two opening rows.
inline void closedMonth(Database& db, const QString& budget, int idPeriode)
{
    LedgerMonthRow()
        .budget(budget)
        .period(idPeriode)
        .activated(firstOf(idPeriode))
        .opening(amount(5000000), amount(1000000))
        .closing(amount(5000000), amount(1000000))
        .insert(db);
}

// An open month: its row and its opening rows, 5,000,000 in the bank and 1,000,000 in cash.
inline void openMonth(Database& db, const QString& budget, int idPeriode)
{
    LedgerMonthRow()
        .budget(budget)
        .period(idPeriode)
        .activated(firstOf(idPeriode))
        .opening(amount(5000000), amount(1000000))
        .insert(db);
}

inline void openingRows(Database& db, const QString& budget, int idPeriode, const QString& tag)
{
    LedgerRow()
        .id(QStringLiteral("OpenBank%1%2").arg(tag).arg(idPeriode).leftJustified(22, u'A'))
        .budget(budget)
        .code(8)
        .date(firstOf(idPeriode))
        .created(firstOf(idPeriode) + QStringLiteral(" 07:00:00"))
        .uraian(QStringLiteral("Saldo Kas Bank"))
        .amount(amount(5000000))
        .insert(db);
    LedgerRow()
        .id(QStringLiteral("OpenCash%1%2").arg(tag).arg(idPeriode).leftJustified(22, u'A'))
        .budget(budget)
        .code(9)
        .date(firstOf(idPeriode))
        .created(firstOf(idPeriode) + QStringLiteral(" 07:00:00"))
        .uraian(QStringLiteral("Saldo Kas Tunai"))
        .amount(amount(1000000))
        .insert(db);
}

// A 2023 year file (made by the caller, with the fixture school) in the given state.
inline void buildGateState(Database& db, State s)
{
    for (const auto& [id, source] : {std::pair{BudgetA, SourceA}, std::pair{BudgetB, SourceB}})
        BudgetRow()
            .id(id)
            .source(source)
            .total(amount(100000000))
            .active()
            .submittedOn("2023-01-02")
            .approve()
            .approvedOn("2023-01-05")
            .insert(db);
    db.exec(QStringLiteral("insert into ref_rekening (kode_rekening,rekening,neraca,validasi_type,is_ppn,is_pph23,"
                           "create_date,last_update) values ('9.9.02','Jasa Servis','Beban',null,1,1,'2023-01-01',"
                           "'2023-01-01')"));
    ItemRow()
        .id(QStringLiteral("GateItemAAAAAAAAAAAAAA"))
        .budget(BudgetA)
        .account(Account)
        .uraian(QStringLiteral("Servis AC"))
        .volume(10)
        .unitPrice(amount(500000))
        .total(amount(5000000))
        .insert(db);
    ItemMonthRow()
        .id(Line)
        .item(QStringLiteral("GateItemAAAAAAAAAAAAAA"))
        .period(March)
        .volume(10)
        .unitPrice(amount(500000))
        .total(amount(5000000))
        .insert(db);

    // B: January and February closed, March open.
    closedMonth(db, BudgetB, 81);
    closedMonth(db, BudgetB, 82);
    openMonth(db, BudgetB, March);
    openingRows(db, BudgetB, March, QStringLiteral("B"));

    // A's months.
    switch (s) {
    case State::NotActive:
        closedMonth(db, BudgetA, 81);
        closedMonth(db, BudgetA, 82);
        break;
    case State::Open:
        closedMonth(db, BudgetA, 81);
        closedMonth(db, BudgetA, 82);
        openMonth(db, BudgetA, March);
        break;
    case State::Closed:
        for (int p = 81; p <= March; ++p)
            closedMonth(db, BudgetA, p);
        break;
    case State::ClosedSent:
        for (int p = 81; p <= March; ++p)
            closedMonth(db, BudgetA, p);
        openMonth(db, BudgetA, 84);
        openingRows(db, BudgetA, 84, QStringLiteral("A"));
        {
            // As the month send remembers it (MonthBook::markSent).
            Statement sent(db, QStringLiteral("insert into app_config (varName, varValue) values (?1, ?2)"));
            sent.bind(1, QStringLiteral("bku_terkirim_") + BudgetA).bind(2, QString::number(March)).execute();
        }
        break;
    case State::OtherBudget:
        break;
    }
    // A's March rows, whatever the month's state: its opening and a spending of 100,000 on the 10th.
    openingRows(db, BudgetA, March, QStringLiteral("A"));
    LedgerRow()
        .id(SpendRow)
        .budget(BudgetA)
        .code(4)
        .date(EntryDate.toString(Qt::ISODate))
        .created(QStringLiteral("2023-03-10 08:00:00"))
        .receipt(QStringLiteral("BPU01"))
        .uraian(QStringLiteral("Beli kapur"))
        .amount(amount(100000))
        .insert(db);
}

} // namespace gate
