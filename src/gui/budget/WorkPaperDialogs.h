#pragma once

#include "core/Money.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;

// An amount or count in the Indonesian form "1.234.567" (display format ",0;(,0)"), digits only.
class NumericEdit : public QWidget
{
public:
    explicit NumericEdit(const QString& objectName, QWidget* parent = nullptr);
    Money value() const;
    void setValue(const Money& value);
    void setReadOnly(bool readOnly);
    QLineEdit* edit() const { return m_edit; }

private:
    QLineEdit* m_edit;
};

// "Input Harga": the amount of a new work paper and whether to copy last year's approved one.
class TFormDialogHarga : public QDialog
{
public:
    explicit TFormDialogHarga(QWidget* parent = nullptr);
    QLabel* Label1;
    NumericEdit* RzNumericEdit1;
    QCheckBox* ckCopy;
};

// "Input Harga" of a SiLPA work paper.
class TFormDialogHargaSiLPA : public QDialog
{
public:
    explicit TFormDialogHargaSiLPA(QWidget* parent = nullptr);
    QLabel* Label2;
    NumericEdit* RzNumericEdit2;
};

// "Perubahan Siswa": the student count or amount of a revision.
class TFormPerubahanSiswa : public QDialog
{
public:
    explicit TFormPerubahanSiswa(QWidget* parent = nullptr);
    QLabel* Label1;
    NumericEdit* RzNumericEdit1; // students
    NumericEdit* RzNumericEdit2; // amount
};

// The fund source of a SiLPA Afirmasi or Kinerja work paper; OK without a choice is refused.
class TFormDialogAfkin : public QDialog
{
public:
    explicit TFormDialogAfkin(QWidget* parent = nullptr);
    // 34 Afirmasi, 35 Kinerja, 0 none
    int chosenSource() const;
    void accept() override;
    QRadioButton* Afirmasi;
    QRadioButton* Kinerja;
};

// "Hapus Anggaran": everything, or the revision only (the default).
class TFormDialogHapus : public QDialog
{
public:
    explicit TFormDialogHapus(QWidget* parent = nullptr);
    QRadioButton* rdAll;
    QRadioButton* rdPart;
};

// The progress of a copy, shown modeless.
class TFormProgress : public QDialog
{
public:
    explicit TFormProgress(QWidget* parent = nullptr);
    QProgressBar* RzProgressBar1;
};
