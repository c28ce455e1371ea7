#pragma once

class QBoxLayout;
class QPushButton;
class QWidget;

struct DialogButtons
{
    QPushButton* ok = nullptr;     // "btnOK"
    QPushButton* cancel = nullptr; // "btnCancel"
};

// The bottom row of the cash book's dialogs: "OK" and "Batal" at the right; OK is the default button when asked.
DialogButtons addDialogButtons(QWidget* dialog, QBoxLayout* outer, bool okIsDefault = true);
