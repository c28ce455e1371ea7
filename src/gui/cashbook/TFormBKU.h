#pragma once

#include "cashbook/LedgerBooks.h"
#include "cashbook/LedgerWindow.h"
#include "gui/FeatureWindow.h"

#include <QList>

#include <array>
#include <functional>

class LedgerBookModel;
class QComboBox;
class QDialog;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;

// "Buku Kas Umum": the open month of one budget as the general, cash and bank books with their running
// balances, and the place where transfers and spending are booked and entries deleted. The regular window
// (fund sources up to 30) and the SiLPA window (TFormBKUSisa) share everything but their codes. The books are
// read by LedgerBookReader; every change re-reads them.
class TFormBKU : public FeatureWindow
{
    Q_OBJECT

public:
    explicit TFormBKU(FrameServices& frame, QWidget* parent = nullptr) : TFormBKU(frame, false, parent) {}

    // Reads the budget list again and the chosen budget's open month and books.
    void refresh() override;

    // Runs a modal dialog and returns its result; tests fill the dialog and answer instead.
    using DialogRunner = std::function<int(QDialog&)>;
    void setDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }

    // As the user does it.
    void chooseBudget(int index);
    void setCurrentBook(int tab); // 0 general, 1 cash, 2 bank
    void selectRow(int row);      // in the visible book
    void transferClick();
    void spendingClick(bool nonTunai);
    void deleteClick();

    // gridRefresh: the ledger read again for the chosen budget and its open month.
    void gridRefresh();

    bool isSilpa() const { return m_silpa; }
    bool hasOpenMonth() const { return m_hasMonth; }
    const LedgerMonth& month() const { return m_month; }
    // The approval date of the previous year's report (regular window; 1 January 1901 when there is none).
    QDate tanggalLaporanSebelum() const { return m_tanggalLaporanSebelum; }
    QString selIDAnggaran() const { return m_selIDAnggaran; }
    const LedgerBooks& books() const { return m_books; }
    QComboBox* budgetList() const { return m_budgets; }
    LedgerBookModel* model(int tab) const { return m_models[tab]; }
    QTableView* grid(int tab) const { return m_grids[tab]; }
    QTabWidget* tabs() const { return m_tabs; }
    QLabel* monthLabel() const { return m_monthLabel; }
    QLabel* balanceLabel(int which) const; // 0 bank, 1 cash, 2 total
    QPushButton* command(const QString& objectName) const;

protected:
    TFormBKU(FrameServices& frame, bool silpa, QWidget* parent);
    int runDialog(QDialog& dialog) { return m_runDialog(dialog); }
    int budgetYear() const;
    const MonthBudget* selectedBudget() const;

private:
    void buildUi();
    // The chosen budget's open month and books; none (and no command) when it has no open month, which the
    // notice says unless told not to.
    void budgetChanged(bool notify = true);
    void showBooks();
    void guarded(const std::function<void()>& handler);
    const LedgerBookRow* selectedRow() const;

    bool m_silpa = false;
    DialogRunner m_runDialog;
    QList<MonthBudget> m_budgetRows;
    QString m_selIDAnggaran;
    bool m_hasMonth = false;
    LedgerMonth m_month;
    QDate m_tanggalLaporanSebelum{1901, 1, 1};
    LedgerBooks m_books;

    QComboBox* m_budgets = nullptr;
    QLabel* m_monthLabel = nullptr;
    QTabWidget* m_tabs = nullptr;
    std::array<LedgerBookModel*, 3> m_models{};
    std::array<QTableView*, 3> m_grids{};
    std::array<QLabel*, 3> m_balances{};
    QPushButton* m_transfer = nullptr;
    QPushButton* m_spj = nullptr;
    QPushButton* m_spjBank = nullptr;
    QPushButton* m_delete = nullptr;
};

// "Buku Kas Umum SiLPA": the same window for the SiLPA budgets (fund sources above 30).
class TFormBKUSisa : public TFormBKU
{
    Q_OBJECT

public:
    explicit TFormBKUSisa(FrameServices& frame, QWidget* parent = nullptr) : TFormBKU(frame, true, parent) {}
};
