#pragma once

#include "core/SalurData.h"

#include <QByteArray>

// Reads the answer of "/api/bku/salur". Members may come as JSON numbers or as text; missing members take
// their defaults (tahap 1, tanggal of the SiLPA "1901-01-01", flags false). Throws TolipError when the body is
// not a JSON object or an amount is not a number.
SalurData parseSalur(const QByteArray& json);
