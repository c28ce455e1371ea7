#include "gui/budget/TFormInputBelanja.h"

// Stand-in until the dialog's controls exist: it holds the values it is given.
struct TFormInputBelanja::Ui
{
    Database* db = nullptr;
    unsigned bentukPendidikan = 0;
    QuarterItemValues values;
    PickRunner pickRunner;
};

TFormInputBelanja::TFormInputBelanja(Database& db, unsigned bentukPendidikan, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui>())
{
    m_ui->db = &db;
    m_ui->bentukPendidikan = bentukPendidikan;
    setWindowTitle(QStringLiteral("Input / Edit Rincian Kertas Kerja"));
}

TFormInputBelanja::~TFormInputBelanja() = default;

void TFormInputBelanja::setValues(const QuarterItemValues& values)
{
    m_ui->values = values;
}

QuarterItemValues TFormInputBelanja::values() const
{
    return m_ui->values;
}

void TFormInputBelanja::accept()
{
    if (checkQuarterItem(m_ui->values, false, false).isEmpty())
        QDialog::accept();
}

void TFormInputBelanja::setPickRunner(PickRunner runner)
{
    m_ui->pickRunner = std::move(runner);
}
