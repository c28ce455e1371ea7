#pragma once

#include <QByteArray>

// The zipped JSON answers of the reference tables: a prefix of 9 bytes that the client skips, then a ZIP
// archive whose single entry "data" holds the JSON text.
namespace ZipAnswer {

inline constexpr int PrefixSize = 9;

QByteArray make(const QByteArray& json);

} // namespace ZipAnswer
