#pragma once

#include "cli/CliContext.h"
#include "core/Money.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <string>

// The pieces of the commands' JSON results: amounts as exact decimal text, texts as UTF-8, and the printed result.
inline std::string amount(const Money& m)
{
    return m.toPlainText().toStdString();
}

inline std::string text(const QString& s)
{
    return s.toStdString();
}

inline void print(const nlohmann::ordered_json& j)
{
    CliContext::out() << QString::fromStdString(j.dump(2)) << '\n';
}
