#pragma once

#include <QMap>
#include <QTabWidget>

class ActionMain;
class QToolButton;

// The ribbon: one page per command page, groups of large buttons (icon over caption) with the group's
// caption below them; commands with sub-commands drop down a menu.
class Ribbon : public QTabWidget
{
public:
    Ribbon(const ActionMain& actions, QWidget* parent = nullptr);

    QToolButton* button(const QString& actionName) const { return m_buttons.value(actionName); }
    const QMap<QString, QToolButton*>& buttons() const { return m_buttons; }
    // Height of the whole ribbon for a screen's pixels per inch; the drop-down buttons follow the
    // "Penanggung Jawab" button.
    void applyHeight(int logicalDpi);
    static int heightForDpi(int logicalDpi) { return logicalDpi - 10; }

private:
    QMap<QString, QToolButton*> m_buttons;
};
