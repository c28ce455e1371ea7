#pragma once

#include "core/Money.h"

#include <QString>

#include <optional>

// Amounts of a test in whole rupiah.
inline Money rp(qint64 rupiah)
{
    return Money::fromRupiah(rupiah);
}

// An amount that may be missing as text: "-" when there is none.
inline QString optionalText(const std::optional<Money>& m)
{
    return m ? m->toPlainText() : QStringLiteral("-");
}
