#include "gui/budget/TFormInputBelanja2021.h"

// Stand-in until the dialog's controls exist: it holds the values it is given.
struct TFormInputBelanja2021::Ui
{
    Database* db = nullptr;
    unsigned bentukPendidikan = 0;
    ItemEntryValues values;
    PickRunner pickRunner;
};

TFormInputBelanja2021::TFormInputBelanja2021(Database& db, unsigned bentukPendidikan, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui>())
{
    m_ui->db = &db;
    m_ui->bentukPendidikan = bentukPendidikan;
    setWindowTitle(QStringLiteral("Input / Edit Rincian Kertas Kerja"));
}

TFormInputBelanja2021::~TFormInputBelanja2021() = default;

void TFormInputBelanja2021::setValues(const ItemEntryValues& values)
{
    m_ui->values = values;
}

ItemEntryValues TFormInputBelanja2021::values() const
{
    return m_ui->values;
}

void TFormInputBelanja2021::accept()
{
    if (checkItem(m_ui->values).isEmpty())
        QDialog::accept();
}

void TFormInputBelanja2021::setPickRunner(PickRunner runner)
{
    m_ui->pickRunner = std::move(runner);
}
