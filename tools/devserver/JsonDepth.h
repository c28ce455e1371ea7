#pragma once

#include <string_view>

// How deeply a JSON text nests arrays and objects, counted over its bytes before a parser sees it. nlohmann
// parses any depth, but copying, printing or freeing the value recurses once per level, so a body of a few
// hundred thousand brackets would end the process with a stack overflow. Real documents nest a few levels.
namespace JsonDepth {

constexpr int Limit = 64;

// False when an array or object lies deeper than limit levels. Brackets inside strings do not count.
bool within(std::string_view text, int limit = Limit);

} // namespace JsonDepth
