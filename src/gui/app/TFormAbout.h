#pragma once

#include <QDialog>
#include <QString>

// Modal window with the product name, its version and a text about the program (HTML).
// Child names: "product", "version", "browser", "close".
class TFormAbout : public QDialog
{
public:
    explicit TFormAbout(const QString& html, QWidget* parent = nullptr);
};
