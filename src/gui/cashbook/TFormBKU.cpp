/*
 * The cash book window for one budget. The constructor builds the budget selector, the four
 * commands, three book grids and three balance labels, then runs refresh. refresh re-reads the
 * budget rows and refills the selector with its signals blocked, keeping the budget chosen before.
 * budgetChanged then drops the previous month and books and looks up the budget's open month, and
 * gridRefresh reads the books that showBooks puts into the models and labels. Each command runs
 * inside guarded, does nothing without an open month, and calls gridRefresh after a write; guarded
 * turns every exception into a message, so none leaves a handler.
 */
#include "gui/cashbook/TFormBKU.h"

#include "cashbook/DUMAHelper.h"
#include "cashbook/LedgerDeletion.h"
#include "core/Refusal.h"
#include "db/TDM.h"
#include "db/TLoginInfo.h"
#include "gui/FrameServices.h"
#include "gui/app/Prompter.h"
#include "gui/cashbook/LedgerBookModel.h"
#include "gui/cashbook/SpendingEntryFlow.h"
#include "gui/cashbook/TFormInputBank.h"

#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Index order is the tab order, the same as m_models and m_grids: 0 general, 1 cash, 2 bank.
const char* const BookTitles[] = {"Buku Kas Umum", "Buku Kas Tunai", "Buku Pembantu Bank"};
const char* const GridNames[] = {"gridKasUmum", "gridKasTunai", "gridBank"};

// Fixed widths keep a month of thousands of rows quick to show: nothing measures every cell.
void sizeColumns(QTableView* grid, bool withBelanja)
{
    // Indexed by column number; the entry at the Uraian column's index is never read because the
    // loop skips that column and stretches it instead.
    const int widths[] = {128, 48, 48, 48, 136, 80, 0, 110, 110, 120, 100};
    QHeaderView* h = grid->horizontalHeader();
    for (int c = 0; c < LedgerBookModel::ColumnCount; ++c) {
        if (c == LedgerBookModel::Uraian)
            continue;
        h->setSectionResizeMode(c, QHeaderView::Interactive);
        h->resizeSection(c, widths[c]);
    }
    h->setSectionResizeMode(LedgerBookModel::Uraian, QHeaderView::Stretch);
    // Users may narrow a column by dragging, but not below 40 pixels.
    h->setMinimumSectionSize(40);
    if (!withBelanja)
        h->setSectionHidden(LedgerBookModel::JenisBelanja, true);
}

} // namespace

// The silpa flag picks the window's object name and title; the default runner executes the dialog
// modally, and tests swap it with setDialogRunner.
TFormBKU::TFormBKU(FrameServices& frame, bool silpa, QWidget* parent)
    : FeatureWindow(frame, silpa ? QStringLiteral("FormBKUSisa") : QStringLiteral("FormBKU"), parent), m_silpa(silpa),
      m_runDialog([](QDialog& d) { return d.exec(); })
{
    setWindowTitle(silpa ? QStringLiteral("Buku Kas Umum SiLPA") : QStringLiteral("Buku Kas Umum"));
    buildUi();
    // Guarded so that a failing database read during construction shows a message instead of
    // throwing out of the constructor.
    guarded([this] { refresh(); });
}

int TFormBKU::budgetYear() const
{
    return frame().loginInfo().tahun_anggaran.toInt();
}

void TFormBKU::buildUi()
{
    auto* outer = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Sumber Dana"), this));
    m_budgets = new QComboBox(this);
    m_budgets->setObjectName(QStringLiteral("DBLookupComboboxEh1"));
    m_budgets->setMinimumWidth(200);
    m_budgets->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    top->addWidget(m_budgets, 1);
    m_monthLabel = new QLabel(this);
    m_monthLabel->setObjectName(QStringLiteral("Label3"));
    QFont bold = m_monthLabel->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    m_monthLabel->setFont(bold);
    top->addSpacing(16);
    top->addWidget(m_monthLabel);
    top->addStretch();
    outer->addLayout(top);
    // refresh blocks this signal while it refills the list, so this fires only for the user's or
    // chooseBudget's changes. It calls budgetChanged with notify true, so a budget without an open
    // month brings up the notice.
    connect(m_budgets, &QComboBox::currentIndexChanged, this, [this](int) { guarded([this] { budgetChanged(); }); });

    auto* commands = new QHBoxLayout;
    const auto command = [&](const char* name, const QString& caption, const QString& icon) {
        auto* b = new QPushButton(QIcon(icon), caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumHeight(34);
        b->setIconSize(QSize(20, 20));
        commands->addWidget(b);
        return b;
    };
    m_transfer = command("RzBitBtn1", QStringLiteral("Tarik Bank"), QStringLiteral(":/icons/pig-money.svg"));
    m_spj = command("RzBitBtn2", QStringLiteral("SPJ"), QStringLiteral(":/icons/shopping-cart.svg"));
    m_spjBank = command("RzBitBtn4", QStringLiteral("SPJ Non Tunai"), QStringLiteral(":/icons/report-money.svg"));
    m_delete = command("RzBitBtn3", QStringLiteral("Delete"), QStringLiteral(":/icons/trash.svg"));
    commands->addStretch();
    outer->addLayout(commands);
    connect(m_transfer, &QPushButton::clicked, this, [this] { transferClick(); });
    connect(m_spj, &QPushButton::clicked, this, [this] { spendingClick(false); });
    connect(m_spjBank, &QPushButton::clicked, this, [this] { spendingClick(true); });
    connect(m_delete, &QPushButton::clicked, this, [this] { deleteClick(); });

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("cxPageControl1"));
    // Computed once here from the fund label; every model of the three books gets the same code
    // titles.
    const QStringList codeTitles =
        ledgerCodeTitles(budgetYear(), DUMAHelper(frame().dm().Con1, budgetYear(), {}).FundLabel());
    for (int t = 0; t < 3; ++t) {
        m_models[t] = new LedgerBookModel(this);
        // The second argument is true only in the regular window, the same flag sizeColumns uses
        // to hide the JenisBelanja column in the SiLPA window.
        m_models[t]->setLayout(codeTitles, !m_silpa);
        auto* grid = new QTableView(m_tabs);
        grid->setObjectName(QString::fromLatin1(GridNames[t]));
        grid->setModel(m_models[t]);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setAlternatingRowColors(true);
        grid->setWordWrap(false);
        grid->verticalHeader()->hide();
        grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        // A fixed row height taken from the font means no row is measured, in line with the fixed
        // column widths.
        grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 8);
        sizeColumns(grid, !m_silpa);
        m_grids[t] = grid;
        m_tabs->addTab(grid, QString::fromLatin1(BookTitles[t]));
    }
    outer->addWidget(m_tabs, 1);

    auto* balances = new QHBoxLayout;
    balances->addStretch();
    const char* const names[] = {"pSaldoBank", "pSaldoTunai", "pSaldoTotal"};
    // Bold at the normal size: the three fit side by side in the smallest window.
    QFont balanceFont = font();
    balanceFont.setBold(true);
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(names[i]));
        l->setFont(balanceFont);
        l->setFrameShape(QFrame::StyledPanel);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setContentsMargins(8, 4, 8, 4);
        m_balances[i] = l;
        balances->addWidget(l);
    }
    outer->addLayout(balances);
    // Before any budget is read the books are empty and m_hasMonth is false, so the grids are
    // empty and the four commands start disabled.
    showBooks();
}

void TFormBKU::guarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const RefusedError& e) {
        // The cash book's rule refused (another window or program changed the month meanwhile): its text, and
        // the window follows the file again.
        try {
            const Refusal& r = e.refusal();
            frame().prompter().messageBox(MessageKind::Information, r.caption.isEmpty() ? windowTitle() : r.caption,
                                          r.text);
            // notify is false so the no-open-month notice does not follow the refusal's own text.
            budgetChanged(false);
        } catch (...) {
        }
    } catch (const std::exception& e) {
        try {
            frame().updateStatusBar(QString::fromUtf8(e.what()));
            frame().prompter().messageBox(MessageKind::Error, windowTitle(), QString::fromUtf8(e.what()));
        } catch (...) {
        }
    } catch (...) {
        try {
            frame().prompter().messageBox(MessageKind::Error, windowTitle(), QStringLiteral("kesalahan tidak dikenal"));
        } catch (...) {
        }
    }
}

void TFormBKU::refresh()
{
    // The chosen budget's id is kept across the re-read. If that id is gone the first row is
    // chosen, and an empty list gives index -1. Example: keep matches the third of four rows, so
    // chosen becomes 2.
    const MonthBudget* current = selectedBudget();
    const QString keep = current ? current->idAnggaran : QString();
    m_budgetRows = ledgerBudgets(frame().dm().Con1, budgetYear(), m_silpa);
    {
        // Without the blocker, clear and each addItem would fire currentIndexChanged and run
        // budgetChanged several times; here it runs once, at the end.
        const QSignalBlocker block(m_budgets);
        m_budgets->clear();
        int chosen = m_budgetRows.isEmpty() ? -1 : 0;
        for (int i = 0; i < m_budgetRows.size(); ++i) {
            m_budgets->addItem(m_budgetRows[i].nama, m_budgetRows[i].idAnggaran);
            if (m_budgetRows[i].idAnggaran == keep)
                chosen = i;
        }
        m_budgets->setCurrentIndex(chosen);
    }
    // Runs with notify true, so a refresh on a budget without an open month also shows the notice.
    budgetChanged();
}

const MonthBudget* TFormBKU::selectedBudget() const
{
    // The null check covers calls made before buildUi has created the selector.
    const int i = m_budgets ? m_budgets->currentIndex() : -1;
    return i >= 0 && i < m_budgetRows.size() ? &m_budgetRows[i] : nullptr;
}

void TFormBKU::chooseBudget(int index)
{
    m_budgets->setCurrentIndex(index);
}

void TFormBKU::budgetChanged(bool notify)
{
    // Nothing of the budget shown before stays: its month and books would let an entry of this budget be
    // booked into the other budget's month.
    m_hasMonth = false;
    // Cleared before the new lookup, so an early return leaves no month, no books and disabled
    // commands.
    m_month = LedgerMonth{};
    m_books = LedgerBooks{};
    m_monthLabel->clear();
    const MonthBudget* b = selectedBudget();
    m_selIDAnggaran = b ? b->idAnggaran : QString();
    if (!b) {
        showBooks();
        return;
    }
    const std::optional<LedgerMonth> month = openLedgerMonth(frame().dm().Con1, m_selIDAnggaran, m_silpa);
    // The rule every ledger write reads: entries go into the budget's open month, and there is none.
    if (!month || ledgerWriteRefusal(month, month->start)) {
        showBooks();
        if (notify) {
            const LedgerNotice notice = noOpenMonthNotice();
            frame().prompter().messageBox(MessageKind::Information, notice.caption, notice.text);
        }
        return;
    }
    m_month = *month;
    m_hasMonth = true;
    m_monthLabel->setText(ledgerMonthCaption(m_month));
    // The SiLPA window does not check entries against the previous year's report.
    m_tanggalLaporanSebelum = m_silpa ? QDate(1901, 1, 1) : previousReportApproval(frame().dm().Con1, budgetYear());
    gridRefresh();
}

void TFormBKU::gridRefresh()
{
    // Without an open month nothing is read; the books stay as budgetChanged cleared them.
    if (!m_hasMonth)
        return;
    m_books = LedgerBookReader(frame().dm().Con1).read(m_selIDAnggaran, m_month.year(), m_month.month(), m_silpa);
    showBooks();
}

void TFormBKU::showBooks()
{
    m_models[0]->setRows(m_books.umum);
    m_models[1]->setRows(m_books.tunai);
    m_models[2]->setRows(m_books.bank);
    // The first row of each non-empty book is made current, so selectedRow has a row before any
    // click.
    for (QTableView* grid : m_grids)
        if (grid->model()->rowCount() > 0)
            grid->setCurrentIndex(grid->model()->index(0, 0));
    m_balances[0]->setText(ledgerBalanceText(QStringLiteral("Bank"), m_books.saldoBank));
    m_balances[1]->setText(ledgerBalanceText(QStringLiteral("Tunai"), m_books.saldoTunai));
    m_balances[2]->setText(ledgerBalanceText(QStringLiteral("Total"), m_books.saldoTotal));
    // The commands are enabled only with an open month. transferClick, spendingClick and
    // deleteClick still check m_hasMonth, because tests and other code call them directly.
    const bool open = m_hasMonth;
    for (QPushButton* b : {m_transfer, m_spj, m_spjBank, m_delete})
        b->setEnabled(open);
}

void TFormBKU::setCurrentBook(int tab)
{
    m_tabs->setCurrentIndex(tab);
}

void TFormBKU::selectRow(int row)
{
    QTableView* grid = m_grids[m_tabs->currentIndex()];
    grid->setCurrentIndex(grid->model()->index(row, 0));
}

const LedgerBookRow* TFormBKU::selectedRow() const
{
    const int tab = m_tabs->currentIndex();
    // With no current row, rowAt receives -1; the result can be null, and deleteClick checks for
    // that.
    return m_models[tab]->rowAt(m_grids[tab]->currentIndex().row());
}

QLabel* TFormBKU::balanceLabel(int which) const
{
    // Valid indexes are 0 bank, 1 cash and 2 total; any other index gives null.
    return which >= 0 && which < 3 ? m_balances[which] : nullptr;
}

QPushButton* TFormBKU::command(const QString& objectName) const
{
    return findChild<QPushButton*>(objectName);
}

void TFormBKU::transferClick()
{
    guarded([this] {
        if (!m_hasMonth)
            return;
        BankTransfer transfer(frame().dm().Con1, budgetYear(), frame().loginInfo().pengguna_id);
        // A refusal from open is shown and the dialog is never opened; otherwise each notice is
        // shown in turn before the dialog.
        const TransferOpening opening = transfer.open(m_selIDAnggaran);
        if (opening.refusal) {
            frame().prompter().messageBox(MessageKind::Information, opening.refusal->caption, opening.refusal->text);
            return;
        }
        for (const TransferMessage& m : opening.notices)
            frame().prompter().messageBox(MessageKind::Information, m.caption, m.text);
        TFormInputBank dialog(transfer, opening.dialog, this);
        // Only an accepted dialog is saved, and the books are then re-read so the new entry and
        // balances show.
        if (runDialog(dialog) != QDialog::Accepted)
            return;
        transfer.save(dialog.values(), dialog.input());
        gridRefresh();
    });
}

void TFormBKU::spendingClick(bool nonTunai)
{
    guarded([this, nonTunai] {
        if (!m_hasMonth)
            return;
        SpendingStart start;
        start.idAnggaran = m_selIDAnggaran;
        start.silpa = m_silpa;
        start.bank = nonTunai;
        start.budgetYear = budgetYear();
        start.year = m_month.year();
        start.month = m_month.month();
        start.idPeriode = m_month.idPeriode;
        start.saldoTunai = m_books.saldoTunai;
        start.saldoBank = m_books.saldoBank;
        start.tanggalLaporanSebelum = m_tanggalLaporanSebelum;
        // The month, the current balances and the previous report's date go with the start. The
        // grids are re-read only when runSpendingEntry returns true.
        if (runSpendingEntry(frame(), this, start, m_runDialog))
            gridRefresh();
    });
}

void TFormBKU::deleteClick()
{
    guarded([this] {
        const LedgerBookRow* row = selectedRow();
        // Folded opening rows have no id of their own and are never deleted here.
        if (!m_hasMonth || !row || row->id_kas_umum.isEmpty())
            return;
        LedgerDeletion deletion(frame().dm().Con1);
        const QString fundLabel = DUMAHelper(frame().dm().Con1, budgetYear(), {}).FundLabel();
        // An empty plan means nothing to delete here, so no question is asked.
        const DeletionPlan plan = deletion.plan(row->id_kas_umum, m_silpa, fundLabel);
        if (plan.empty())
            return;
        // Every question must be answered yes. The first no returns before apply, so nothing is
        // deleted; the default button is 1 for yes and 2 for no.
        for (const DeletionQuestion& q : plan.questions) {
            const TTypeDialog kind = q.icon == DeletionIcon::Warning ? tdWarning : tdQuest;
            if (!frame().prompter().dialogApp(kind, q.caption, q.title, q.yesText(), q.noText(), q.defaultIsYes ? 1 : 2,
                                              q.text))
                return;
        }
        deletion.apply(plan);
        gridRefresh();
    });
}
