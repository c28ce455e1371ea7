#pragma once

#include <nlohmann/json.hpp>

class Statement;

using Json = nlohmann::ordered_json;

// JSON forms of database values as the server answers them.
namespace RowJson {

// The column's value with its storage class: NULL as null, integers and reals as numbers, text as string.
Json value(const Statement& st, int column);
// The current row as an object keyed by column name, in column order.
Json object(const Statement& st);
// An amount kept as a number or decimal text, as a JSON number (whole amounts without a fraction).
Json amount(double value);

} // namespace RowJson
