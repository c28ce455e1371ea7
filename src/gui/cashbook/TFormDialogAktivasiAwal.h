#pragma once

#include "core/Money.h"

#include <QDialog>

class CurrencyEdit;
class QPushButton;

// "Aktivasi BKU Awal": how last year's remaining money (SiLPA) opens January, split between the bank and cash.
// The two parts always add up to the total, and neither can exceed it.
class TFormDialogAktivasiAwal : public QDialog
{
public:
    explicit TFormDialogAktivasiAwal(QWidget* parent = nullptr);

    // Starts with everything in the bank.
    void setTotal(const Money& total);
    Money total() const;
    Money bank() const;
    Money tunai() const;

    CurrencyEdit* edTotal;
    CurrencyEdit* edBank;
    CurrencyEdit* edTunai;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};
