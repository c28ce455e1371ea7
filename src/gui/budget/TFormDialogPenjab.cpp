/*
 * Lets the user pick, for each budget row, one period of persons in charge from a table whose
 * period column edits through a combo box. The model is built once from the service's rows and
 * period choices. A row's choice goes through the model to the service when the current row moves
 * away from it. OK posts every row, commits the data module's connection and accepts. A post that
 * throws shows its message, and the remaining rows are still posted.
 */
#include "gui/budget/TFormDialogPenjab.h"

#include "budget/PersonsInCharge.h"
#include "db/TDM.h"
#include "gui/app/Prompter.h"
#include "gui/budget/PenjabBudgetModel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// "Bulan Aktif" as a drop-down of the live periods; a pick goes to the model at once.
class PeriodDelegate : public QStyledItemDelegate
{
public:
    explicit PeriodDelegate(const PenjabBudgetModel& model, QObject* parent)
        : QStyledItemDelegate(parent), m_model(model)
    {
    }

    // Each combo lists the model's choices with their idPenjab as item data. activated commits at
    // once, so the model gets a pick without waiting for the editor to close. The const_cast is
    // needed because createEditor is const while commitData is a non-const signal.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QComboBox(parent);
        box->setObjectName(QStringLiteral("cbBulanAktif"));
        for (const PenjabPeriodChoice& c : m_model.choices())
            box->addItem(c.text, c.idPenjab);
        connect(box, &QComboBox::activated, this,
                [this, box] { Q_EMIT const_cast<PeriodDelegate*>(this)->commitData(box); });
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        // findData gives -1 when the stored id is not among the choices, which leaves the combo
        // with no current item.
        box->setCurrentIndex(box->findData(index.data(Qt::EditRole)));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        // With no current item nothing is written, so an id missing from the choices never
        // overwrites the model's value.
        if (box->currentIndex() >= 0)
            model->setData(index, box->currentData(), Qt::EditRole);
    }

private:
    const PenjabBudgetModel& m_model;
};

} // namespace

TFormDialogPenjab::TFormDialogPenjab(PersonsInCharge& service, TDM& dm, QWidget* parent)
    : QDialog(parent), m_service(service), m_dm(dm)
{
    setObjectName(QStringLiteral("FormDialogPenjab"));
    setWindowTitle(QStringLiteral("Pilihan Penanggung Jawab"));
    setModal(true);

    m_model = new PenjabBudgetModel(service.budgetRows(), service.periodChoices(), this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grdPenjab"));
    m_grid->setModel(m_model);
    m_grid->setItemDelegateForColumn(PenjabBudgetModel::PeriodColumn, new PeriodDelegate(*m_model, m_grid));
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // With every trigger, the period combo opens on the first click or key in that cell.
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_grid->horizontalHeader()->setSectionResizeMode(PenjabBudgetModel::NameColumn, QHeaderView::Stretch);
    m_grid->horizontalHeader()->setSectionResizeMode(PenjabBudgetModel::PeriodColumn, QHeaderView::ResizeToContents);
    m_grid->verticalHeader()->hide();

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    resize(520, 320);

    // leaving a row writes its choice, as a grid of the database does
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex&, const QModelIndex& previous) {
                // previous is invalid when the first row becomes current, so there is no earlier
                // row to post then.
                if (previous.isValid())
                    post(previous.row());
            });
    connect(m_ok, &QPushButton::clicked, this, &TFormDialogPenjab::btnOKClick);
}

void TFormDialogPenjab::post(int row)
{
    try {
        // Errors are reported and swallowed here, so callers never see them and go on.
        m_model->post(row, m_service);
    } catch (const std::exception& e) {
        prompter().messageBox(MessageKind::Error, QStringLiteral("Error"), QString::fromUtf8(e.what()));
    }
}

void TFormDialogPenjab::btnOKClick()
{
    // The current row has not been left, so it is posted here with all the others. The dialog is
    // accepted even when a post failed, because post only reports its error.
    for (int r = 0; r < m_model->rowCount(); ++r)
        post(r);
    m_dm.CommitCon();
    accept();
}
