#pragma once

#include "core/Money.h"

#include <QList>
#include <QString>

#include <optional>

class Database;
class Statement;

// Rows that tests put into a year file. Each builder starts from the fixture school (SchoolFixture) and its
// budget, leaves every other column at the schema's default (NULL or 0), and writes all values as bound
// parameters. A test sets only what it is about.

// The fixture school's budget, which the ledger rows and items of a test belong to unless they say otherwise.
inline constexpr char FixtureBudgetId[] = "AnggaranAAAAAAAAAAAAAA";
// The ledger suites' names for it, and for the SiLPA budget they add beside it.
inline const QString RegularBudget = QString::fromLatin1(FixtureBudgetId);
inline const QString SilpaBudget = QStringLiteral("AnggaranSilpaAAAAAAAAA");
// The regular budget that the CLI's suites give the fixture school.
inline constexpr const char* CliBudget = "AnggaranRegAAAAAAAAAAA";

// A budget version (anggaran).
class BudgetRow
{
public:
    BudgetRow();
    BudgetRow& id(const QString& v)
    {
        m_id = v;
        return *this;
    }
    BudgetRow& source(int v)
    {
        m_source = v;
        return *this;
    }
    BudgetRow& school(const QString& v)
    {
        m_school = v;
        return *this;
    }
    BudgetRow& volume(qint64 v)
    {
        m_volume = v;
        return *this;
    }
    BudgetRow& unitPrice(const Money& v)
    {
        m_unitPrice = v;
        return *this;
    }
    BudgetRow& total(const Money& v)
    {
        m_total = v;
        return *this;
    }
    BudgetRow& ratified(int v = 1)
    {
        m_ratified = v;
        return *this;
    }
    BudgetRow& submittedOn(const QString& v)
    {
        m_submittedOn = v;
        return *this;
    }
    BudgetRow& approvedOn(const QString& v)
    {
        m_approvedOn = v;
        return *this;
    }
    BudgetRow& approve(int v = 1)
    {
        m_approve = v;
        return *this;
    }
    BudgetRow& revision(int v)
    {
        m_revision = v;
        return *this;
    }
    BudgetRow& rejection(const QString& v)
    {
        m_rejection = v;
        return *this;
    }
    BudgetRow& active(int v = 1)
    {
        m_active = v;
        return *this;
    }
    BudgetRow& deleted(int v = 1)
    {
        m_deleted = v;
        return *this;
    }
    // create_date and last_update
    BudgetRow& created(const QString& v)
    {
        m_created = v;
        return *this;
    }
    BudgetRow& updater(const QString& v)
    {
        m_updater = v;
        return *this;
    }
    void insert(Database& db) const;

private:
    QString m_id = QString::fromLatin1(FixtureBudgetId);
    int m_source = 1;
    QString m_school;
    std::optional<qint64> m_volume;
    std::optional<Money> m_unitPrice, m_total;
    int m_ratified = 0;
    std::optional<QString> m_submittedOn, m_approvedOn, m_rejection;
    int m_approve = 0;
    int m_revision = 0;
    int m_active = 0;
    int m_deleted = 0;
    QString m_created = QStringLiteral("2023-01-01");
    std::optional<QString> m_updater;
};

// A spending-plan item (rapbs) of the fixture budget.
class ItemRow
{
public:
    ItemRow();
    ItemRow& id(const QString& v)
    {
        m_id = v;
        return *this;
    }
    ItemRow& school(const QString& v)
    {
        m_school = v;
        return *this;
    }
    ItemRow& budget(const QString& v)
    {
        m_budget = v;
        return *this;
    }
    ItemRow& activity(const QString& idRefKode)
    {
        m_activity = idRefKode;
        return *this;
    }
    ItemRow& account(const QString& kodeRekening)
    {
        m_account = kodeRekening;
        return *this;
    }
    ItemRow& uraian(const QString& v)
    {
        m_uraian = v;
        return *this;
    }
    ItemRow& uraianText(const QString& v)
    {
        m_uraianText = v;
        return *this;
    }
    ItemRow& volume(qint64 v)
    {
        m_volume = v;
        return *this;
    }
    ItemRow& unit(const QString& satuan)
    {
        m_unit = satuan;
        return *this;
    }
    ItemRow& unitPrice(const Money& v)
    {
        m_unitPrice = v;
        return *this;
    }
    ItemRow& total(const Money& v)
    {
        m_total = v;
        return *this;
    }
    ItemRow& deleted(int v = 1)
    {
        m_deleted = v;
        return *this;
    }
    // create_date and last_update
    ItemRow& created(const QString& v)
    {
        m_created = v;
        return *this;
    }
    void insert(Database& db) const;

private:
    QString m_id = QStringLiteral("ItemAAAAAAAAAAAAAAAAAA");
    QString m_school;
    QString m_budget = QString::fromLatin1(FixtureBudgetId);
    QString m_activity = QStringLiteral("hP73eQet25Y15xLXvxUmCQ");
    QString m_account = QStringLiteral("5.1.02.01.01.0024");
    QString m_uraian = QStringLiteral("Belanja");
    std::optional<QString> m_uraianText;
    qint64 m_volume = 1;
    QString m_unit = QStringLiteral("Paket");
    Money m_unitPrice = Money::fromRupiah(100000);
    Money m_total = Money::fromRupiah(100000);
    int m_deleted = 0;
    QString m_created = QStringLiteral("2023-01-01");
};

// The share of an item planned for one month (rapbs_periode).
class ItemMonthRow
{
public:
    ItemMonthRow& id(const QString& v)
    {
        m_id = v;
        return *this;
    }
    ItemMonthRow& item(const QString& idRapbs)
    {
        m_item = idRapbs;
        return *this;
    }
    ItemMonthRow& period(int idPeriode)
    {
        m_period = idPeriode;
        return *this;
    }
    ItemMonthRow& volume(qint64 v)
    {
        m_volume = v;
        return *this;
    }
    ItemMonthRow& unit(const QString& satuan)
    {
        m_unit = satuan;
        return *this;
    }
    ItemMonthRow& unitPrice(const Money& v)
    {
        m_unitPrice = v;
        return *this;
    }
    ItemMonthRow& total(const Money& v)
    {
        m_total = v;
        return *this;
    }
    ItemMonthRow& created(const QString& v)
    {
        m_created = v;
        return *this;
    }
    void insert(Database& db) const;

private:
    QString m_id = QStringLiteral("ItemMonthAAAAAAAAAAAAA");
    QString m_item = QStringLiteral("ItemAAAAAAAAAAAAAAAAAA");
    int m_period = 81;
    qint64 m_volume = 1;
    QString m_unit = QStringLiteral("Paket");
    Money m_unitPrice = Money::fromRupiah(100000);
    Money m_total = Money::fromRupiah(100000);
    QString m_created = QStringLiteral("2023-01-01");
};

// A cash-book row (kas_umum): by default a cash spending of 1,000 in the fixture budget on 1 March 2023.
class LedgerRow
{
public:
    LedgerRow& id(const QString& v)
    {
        m_id = v;
        return *this;
    }
    // id_ref_bku, the transaction code
    LedgerRow& code(int v)
    {
        m_code = v;
        return *this;
    }
    LedgerRow& budget(const QString& v)
    {
        m_budget = v;
        return *this;
    }
    LedgerRow& account(const QString& kodeRekening)
    {
        m_account = kodeRekening;
        return *this;
    }
    LedgerRow& itemMonth(const QString& idRapbsPeriode)
    {
        m_itemMonth = idRapbsPeriode;
        return *this;
    }
    // id_kas_nota: the receipt note the row was booked with
    LedgerRow& note(const QString& idKasNota)
    {
        m_note = idKasNota;
        return *this;
    }
    // parent_id_kas_umum: the payment a tax or transfer row belongs to
    LedgerRow& parent(const QString& v)
    {
        m_parent = v;
        return *this;
    }
    LedgerRow& date(const QString& tanggalTransaksi)
    {
        m_date = tanggalTransaksi;
        return *this;
    }
    LedgerRow& receipt(const QString& noBukti)
    {
        m_receipt = noBukti;
        return *this;
    }
    LedgerRow& uraian(const QString& v)
    {
        m_uraian = v;
        return *this;
    }
    LedgerRow& amount(const Money& saldo)
    {
        m_amount = saldo;
        return *this;
    }
    LedgerRow& status(const QString& statusBku)
    {
        m_status = statusBku;
        return *this;
    }
    LedgerRow& pph23(int v = 1)
    {
        m_pph23 = v;
        return *this;
    }
    LedgerRow& deleted(int v = 1)
    {
        m_deleted = v;
        return *this;
    }
    // create_date, and last_update unless updated() says otherwise
    LedgerRow& created(const QString& v)
    {
        m_created = v;
        return *this;
    }
    LedgerRow& updated(const QString& v)
    {
        m_updated = v;
        return *this;
    }
    LedgerRow& updater(const QString& v)
    {
        m_updater = v;
        return *this;
    }
    void insert(Database& db) const;
    // Many rows in one transaction through one prepared statement.
    static void insertAll(Database& db, const QList<LedgerRow>& rows);

private:
    void bindTo(Statement& st) const;

    QString m_id = QStringLiteral("KasAAAAAAAAAAAAAAAAAAA");
    int m_code = 4;
    QString m_budget = QString::fromLatin1(FixtureBudgetId);
    std::optional<QString> m_account, m_itemMonth, m_parent, m_receipt, m_status, m_updated, m_updater, m_note;
    QString m_date = QStringLiteral("2023-03-01");
    QString m_uraian;
    Money m_amount = Money::fromRupiah(1000);
    int m_pph23 = 0;
    int m_deleted = 0;
    QString m_created = QStringLiteral("2023-03-01 08:00:00");
};

// An activated cash-book month of a budget (aktivasi_bku) with its opening and closing balances; a SiLPA
// budget keeps them in the *_sisa columns.
class LedgerMonthRow
{
public:
    LedgerMonthRow();
    LedgerMonthRow& budget(const QString& v)
    {
        m_budget = v;
        return *this;
    }
    LedgerMonthRow& period(int idPeriode)
    {
        m_period = idPeriode;
        return *this;
    }
    LedgerMonthRow& activated(const QString& tanggalAktivasi)
    {
        m_activated = tanggalAktivasi;
        return *this;
    }
    LedgerMonthRow& opening(const Money& bank, const Money& cash)
    {
        m_openBank = bank;
        m_openCash = cash;
        return *this;
    }
    LedgerMonthRow& closing(const Money& bank, const Money& cash)
    {
        m_closeBank = bank;
        m_closeCash = cash;
        return *this;
    }
    LedgerMonthRow& silpa(bool v = true)
    {
        m_silpa = v;
        return *this;
    }
    LedgerMonthRow& deleted(int v = 1)
    {
        m_deleted = v;
        return *this;
    }
    // create_date and last_update
    LedgerMonthRow& created(const QString& v)
    {
        m_created = v;
        return *this;
    }
    LedgerMonthRow& updater(const QString& v)
    {
        m_updater = v;
        return *this;
    }
    void insert(Database& db) const;

private:
    QString m_budget = QString::fromLatin1(FixtureBudgetId);
    int m_period = 81;
    QString m_activated = QStringLiteral("2023-01-01");
    std::optional<Money> m_openBank, m_openCash, m_closeBank, m_closeCash;
    bool m_silpa = false;
    int m_deleted = 0;
    QString m_created = QStringLiteral("2023-01-01");
    QString m_updater;
};
