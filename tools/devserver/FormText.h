#pragma once

#include <QMap>
#include <QString>
#include <optional>

// Name/value pairs of a query string or an "application/x-www-form-urlencoded" body.
namespace FormText {

// Decodes "a=1&b=x+y%21"; nullopt when a name is empty or appears twice (RFC 6749 3.1 forbids repeated
// parameters, and a repeated field would make the answer depend on which copy wins).
std::optional<QMap<QString, QString>> parse(const std::string& text);

// "name@host.domain" with no blanks: what the server accepts as an e-mail address.
bool isEmailAddress(const QString& text);

} // namespace FormText
