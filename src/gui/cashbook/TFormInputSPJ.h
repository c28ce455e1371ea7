#pragma once

#include "cashbook/SpendingEntry.h"

#include <QDialog>

#include <functional>

class CurrencyEdit;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class SpendingAccountModel;

// "SPJ" and "SPJ Non Tunai": account, budget line, amount, voucher, date and taxes of one spending entry. The
// popup and the note dialog run through the dialog runner, so that tests fill them.
class TFormInputSPJ : public QDialog
{
public:
    using DialogRunner = std::function<int(QDialog&)>;

    TFormInputSPJ(SpendingEntry& entry, const SpendingPreparation& prep, QWidget* parent = nullptr);

    void setDialogRunner(DialogRunner run) { m_run = std::move(run); }

    // As the user does it.
    bool selectAccount(const QString& kodeRekening);
    void setKenanga(bool kenanga);
    // The "Kegiatan" button: the popup; false when nothing was chosen.
    bool chooseLine();
    // The note button of goods: the note dialog; false when it was cancelled.
    bool editNote();
    void setVolume(int volume);
    void setUnitPrice(const Money& price);
    void setDate(const QDate& date);
    // The OK button: the checks and questions in order; accepts when they pass.
    void okClick();

    // What OK leaves for the booking.
    SpendingInput input() const;
    SpendingForm form() const;

    QComboBox* DBLookupComboboxEh1;
    SpendingAccountModel* accounts;
    QLineEdit* beKode;
    QToolButton* btnKode;
    QLabel* lSisaVolume;
    QLabel* lHargaMax;
    QSpinBox* edVol;
    CurrencyEdit* edSatuan;
    CurrencyEdit* edJumlah;
    QPushButton* btnNota;
    QLineEdit* edBukti;
    QDateEdit* edDate;
    QCheckBox* cPajak;
    QCheckBox* cNPWP;
    QComboBox* cmPercent;
    QComboBox* cmPPH21;
    QRadioButton* rKenanga;
    QRadioButton* rNonKenanga;
    QLabel* lPPn;
    CurrencyEdit* edPPn;
    QLabel* lPPh;
    CurrencyEdit* edPPh;
    QLabel* lTunai;
    QLabel* lTotalMonth;
    QPushButton* btnOK;
    QPushButton* btnCancel;

    // The dialog's fields.
    bool isNonTunai = false;
    TTaxKind ppnSel = spNone;
    TTaxKind ppnSelTemp = spNone;
    Money totalKeg;
    Money maxBelanja;
    int errTotal = 0;

private:
    std::optional<bool> kenangaChoice() const;
    TaxInput taxInput() const;
    void showTaxLayout();
    void recomputeTaxes();
    void recomputeAmount();
    void recomputeBalance();
    void showMessage(const SpendingMessage& m);
    int run(QDialog& dialog);

    SpendingEntry& m_entry;
    SpendingPreparation m_prep;
    std::optional<SpendingAccount> m_account;
    std::optional<SpendingLine> m_line;
    std::optional<SpendingNote> m_note;
    QStringList m_replaced;
    DialogRunner m_run;
};
