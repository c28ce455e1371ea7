#pragma once

#include "core/Money.h"

#include <QLineEdit>

#include <optional>

// A whole-rupiah amount shown as "Rp 1.234.567" ("-Rp 1.234.567" below zero). Typing keeps the digits only; a
// maximum above 0 caps what is typed, so the edit never shows more than its limit.
class CurrencyEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit CurrencyEdit(const QString& objectName, QWidget* parent = nullptr);

    Money value() const { return m_value; }
    // Shows the value without emitting valueEdited.
    void setValue(const Money& value);
    // A maximum of 0 means no limit; setLimit caps also at 0.
    void setMaximum(const Money& maximum)
    {
        m_limit = maximum > Money() ? std::optional<Money>(maximum) : std::nullopt;
    }
    void setLimit(const Money& limit) { m_limit = limit; }
    std::optional<Money> limit() const { return m_limit; }
    // What the user's typing does: the text's digits, capped at the maximum, then valueEdited.
    void typeValue(const Money& value);

    static QString display(const Money& value);

Q_SIGNALS:
    void valueEdited(const Money& value);

private:
    void textTyped(const QString& text);

    Money m_value;
    std::optional<Money> m_limit;
};
