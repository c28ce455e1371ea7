#pragma once

#include <QString>

// Identifier forms at the server. Clients send braced upper-case GUID text, the program keeps 22-character
// row identifiers, and the server keeps and answers the 36-character lower-case GUID text without braces.
namespace ServerIds {

// The server's form of a GUID given braced or bare, in any case; empty when the text is not a GUID.
QString canonical(const QString& text);
// From a 22-character row identifier (reference tables of the template) to the server's form.
QString fromRowId(const QString& rowId);
QString newGuid();
// A GUID that stays the same for the same name, so that seeded rows keep their identifiers.
QString nameBased(const QString& name);

} // namespace ServerIds
