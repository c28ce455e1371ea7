#pragma once

#include "budget/QuarterPlan.h"
#include "budget/SpendingPlan.h"
#include "budget/WorkPaperService.h"
#include "gui/FeatureWindow.h"
#include "gui/budget/TcxGridViewSearch.h"

#include <QHash>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class PlanFooter;
class PlanModel;
class QBarSet;
class QComboBox;
class QDialog;
class QFrame;
class QLabel;
class QAbstractButton;
class QSplitter;
class QTreeView;

// "Kertas Kerja": the spending items of one budget row, grouped by program, sub-program, activity and account,
// with their months, the totals against the ceiling, the month histogram and, in a shift, the account blocks
// before and after. Items are added, changed, deleted and moved here; the data work lives in SpendingPlan and
// ItemEntryService, the item dialog in TFormInputBelanja2021. Budget years up to 2020 plan by quarter: their
// window (TFormBelanja) is this one reading QuarterPlan, with quarter panels instead of the month bars.
class TFormBelanja2021 : public FeatureWindow
{
    Q_OBJECT

public:
    explicit TFormBelanja2021(FrameServices& frame, QWidget* parent = nullptr);
    ~TFormBelanja2021() override;

    // Reads the budget list again and shows the chosen budget row anew.
    void refresh() override;

    // Runs a modal dialog (item dialog, search, rejection details) and returns its result; tests fill the
    // dialog and answer instead.
    using DialogRunner = std::function<int(QDialog&)>;
    void setDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }
    // Asks where to save a file (title, filter); an empty answer is a cancel.
    using SaveChooser = std::function<QString(const QString& title, const QString& filter)>;
    void setSaveChooser(SaveChooser chooser) { m_chooseSave = std::move(chooser); }

    // Shows the budget row at this index of the budget list.
    void chooseBudget(int index);
    // The item commands, as the buttons and keys run them.
    void sisipClick();
    void tambahClick();
    void ubahClick();
    void hapusClick();
    void urutKeatasClick();
    void urutKebawahClick();
    void cariClick();
    void findNext(); // F3
    void ditolakClick();
    // After an item's edit was written: its row, its groups, the footer, totals and blocks follow.
    void itemEdited(const QString& idRapbs);

    QComboBox* budgetList() const { return m_budgets; }
    QTreeView* grid() const { return m_grid; }
    PlanModel* planModel() const { return m_model; }
    QAbstractButton* button(const QString& name) const { return m_buttons.value(name); }
    QFrame* header() const { return m_header; }
    QLabel* infoLabel(const QString& name) const { return m_labels.value(name); }
    QWidget* blockStrip() const { return m_blockStrip; }
    const std::optional<PlanBudget>& currentBudget() const { return m_budget; }
    const PlanTotals& totals() const { return m_totals; }
    // The item whose row has the focus, or nullptr.
    const PlanItem* selectedItem() const;
    // Puts the focus on an item's row (as a click does).
    bool selectItem(const QString& idRapbs);

protected:
    // quarterly: the window of budget years up to 2020.
    TFormBelanja2021(FrameServices& frame, const QString& componentName, bool quarterly, QWidget* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildUi();
    QWidget* buildTotals();
    QWidget* buildBlocks();
    void loadBudgets();
    QList<PlanBudget> readBudgets();
    std::optional<PlanBudget> readBudget(const QString& id);
    QuarterPlan quarterPlan();
    // After a delete or a move: the plan anew with the focus on the item (by quarter: the whole budget row).
    void afterCommand(const QString& focusItem);
    void newQuarterItem(bool withReference);
    // Runs the item dialog and, after OK, the write; false when cancelled or when the write failed (then the
    // grid is refreshed and the reason shown).
    bool runAndWrite(QDialog& dialog, const std::function<void()>& write,
                     const std::function<void()>& refreshOnFailure);
    void itemNotFound();
    void editQuarterItem(const QString& idRapbs);
    // Amount columns as wide as their footer sums need.
    void fitAmountColumns();
    // The plan rows anew (after a change of budget row, insert, delete or move), then the item with the focus.
    void fillPlan(const QString& focusItem);
    // The totals panels and month bars from m_totals.
    void paintTotals();
    // The blocks from the data module, or (paintBlocks) as they stand.
    void showBlocks();
    void paintBlocks();
    void applyState();
    void blink();
    void newItem(bool withReference);
    // Runs a command; a failure is shown and the window stays as it was.
    void guarded(const std::function<void()>& command);
    void showError(const QString& text);
    void move(bool up);
    int sessionYear() const;
    WorkPaperSession session() const;

    const bool m_quarterly;
    SpendingPlan m_plan;
    QuarterTotals m_quarterTotals;
    std::optional<PlanBudget> m_budget;
    PlanTotals m_totals;
    BlockComparison m_blocks;
    bool m_firstSelect = false;
    bool m_blinkRed = false;

    DialogRunner m_runDialog;
    SaveChooser m_chooseSave;

    QFrame* m_header = nullptr;
    QComboBox* m_budgets = nullptr;
    QTreeView* m_grid = nullptr;
    PlanModel* m_model = nullptr;
    PlanFooter* m_footer = nullptr;
    QWidget* m_blockStrip = nullptr;
    QHash<QString, QAbstractButton*> m_buttons;
    QHash<QString, QLabel*> m_labels;
    QList<QBarSet*> m_monthBars;
    QTimer m_blinkTimer;
    std::unique_ptr<TcxGridViewSearch> m_search;
};
