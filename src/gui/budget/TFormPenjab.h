#pragma once

#include "budget/PersonsInCharge.h"
#include "gui/FeatureWindow.h"

#include <QList>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTabBar;

// The persons in charge by period: one tab per period, the start and end month and the three persons of the
// shown period. The rules of the tabs and the writing live in PersonsInCharge.
class TFormPenjab : public FeatureWindow
{
    Q_OBJECT

public:
    explicit TFormPenjab(FrameServices& frame, QWidget* parent = nullptr);

    void refresh() override { loadData(); }

    // "Simpan Data": false when refused or failed.
    bool btnSimpanClick();
    // "Penanggung Jawab Anggaran": saves when asked, then the dialog.
    void btnAnggaranClick();

    const PenjabState& state() const { return m_state; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadData();
    void showTab(int tab);
    void editChanged(int tag, const QString& text);
    void endMonthChosen(int index);
    void applyTabs();
    void showError(const std::exception& e);

    PersonsInCharge m_service;
    PenjabState m_state;
    bool loadComboByDB = false;

    QTabBar* m_tabs = nullptr;
    QComboBox* m_start = nullptr;
    QComboBox* m_end = nullptr;
    QList<QLineEdit*> m_edits; // by tag 1 to 6
    QPushButton* m_save = nullptr;
    QPushButton* m_budgets = nullptr;
};
