#pragma once

#include <QDialog>
#include <QString>

// Modal window with the product name, its version and a text about the program (HTML).
// Child names: "product", "version", "browser", "close".
class AboutWindow : public QDialog
{
public:
    explicit AboutWindow(const QString& html, QWidget* parent = nullptr);
};
