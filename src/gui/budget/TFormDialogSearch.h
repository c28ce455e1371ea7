#pragma once

#include <QDialog>

class QLineEdit;

// The text to look for in a grid: one edit and OK / Cancel, the edit focused.
class TFormDialogSearch : public QDialog
{
    Q_OBJECT

public:
    explicit TFormDialogSearch(QWidget* parent = nullptr);
    QLineEdit* RzEdit1;
};
