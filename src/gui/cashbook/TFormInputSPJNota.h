#pragma once

#include "cashbook/SpendingEntry.h"

#include <QDialog>

class NoteItemModel;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// The shop's note of a goods purchase: shop, address, NPWP, note number and date, telephone or mobile, and the
// items of the account with what is left of them. OK checks the note and the split-note rule.
class TFormInputSPJNota : public QDialog
{
public:
    struct Context
    {
        QString kodeRekening;
        QString idRefKode; // the activity of the chosen line
        bool bank = false;
        Money balance; // totalTunai or totalBank
        bool usesTax = true;
        bool kenanga = false;
        QDate date; // the proposed note date
    };

    TFormInputSPJNota(SpendingEntry& entry, Context context, QWidget* parent = nullptr);

    // As the user does it.
    void selectShop(const QString& namaToko);
    // The OK button: the note's checks in order, then the split-note questions; accepts when all pass.
    void okClick();

    SpendingNote note() const;
    // The earlier notes the user agreed to merge ("Yes" to the split-note question).
    const QStringList& replacedNotes() const { return m_replaced; }

    QComboBox* cbToko;
    QLineEdit* edAlamat;
    QLineEdit* edNPWP;
    QLineEdit* edNoNota;
    QDateEdit* edTglNota;
    QLineEdit* edTelp;
    QLineEdit* edHP;
    QTableView* gridItems;
    NoteItemModel* items;
    QLabel* lTotal;
    QPushButton* btnOK;
    QPushButton* btnCancel;

private:
    void showTotal();

    SpendingEntry& m_entry;
    Context m_context;
    QStringList m_replaced;
};
