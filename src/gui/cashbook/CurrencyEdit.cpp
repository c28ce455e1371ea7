/*
 * A line edit that holds a Money value and shows it as "Rp" plus thousands-grouped whole rupiah.
 * The user's typing is cut down to its digits, clamped to zero and to any limit, written back as
 * formatted text and announced by valueEdited.
 */
#include "gui/cashbook/CurrencyEdit.h"

#include "core/IndonesianFormat.h"

CurrencyEdit::CurrencyEdit(const QString& objectName, QWidget* parent) : QLineEdit(parent)
{
    setObjectName(objectName);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValue(Money());
    // textEdited fires only for user edits, not for setText, so the rewrite done by setValue does
    // not loop back here.
    connect(this, &QLineEdit::textEdited, this, &CurrencyEdit::textTyped);
}

QString CurrencyEdit::display(const Money& value)
{
    const qint64 rupiah = value.rounded(Money::Rounding::HalfUpRupiah).wholeRupiah();
    const QString digits = IndonesianFormat::formatThousands(rupiah < 0 ? -rupiah : rupiah);
    return (rupiah < 0 ? QStringLiteral("-Rp ") : QStringLiteral("Rp ")) + digits;
}

void CurrencyEdit::setValue(const Money& value)
{
    m_value = value;
    setText(display(value));
}

void CurrencyEdit::typeValue(const Money& value)
{
    // Below zero becomes zero and above the limit becomes the limit: with a limit of 500000,
    // typing 9000000 shows and emits 500000.
    Money v = value.isNegative() ? Money() : value;
    if (m_limit && v > *m_limit)
        v = *m_limit;
    setValue(v);
    Q_EMIT valueEdited(v);
}

void CurrencyEdit::textTyped(const QString& text)
{
    QString digits;
    for (const QChar c : text)
        if (c.isDigit())
            digits += c;
    // More digits than an amount can hold count as the limit or, without one, are cut.
    if (digits.size() > 15)
        digits.truncate(15);
    typeValue(Money::fromRupiah(digits.isEmpty() ? 0 : digits.toLongLong()));
}
