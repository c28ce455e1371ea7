#pragma once

#include "RowJson.h"

#include <QString>
#include <utility>
#include <vector>

// The server's name/value lists: arrays of objects with the keys "VarName" and "VarValue".
namespace NameValueList {

Json make(const std::vector<std::pair<QString, QString>>& pairs);

} // namespace NameValueList
