/*
 * Turns each (name, value) pair into an object with the keys "VarName" and "VarValue", keeping the
 * order of the pairs.
 */
#include "NameValueList.h"

namespace NameValueList {

Json make(const std::vector<std::pair<QString, QString>>& pairs)
{
    Json list = Json::array();
    for (const auto& [name, value] : pairs)
        list.push_back(Json{{"VarName", name.toStdString()}, {"VarValue", value.toStdString()}});
    return list;
}

} // namespace NameValueList
