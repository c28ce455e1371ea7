#pragma once

#include <QString>
#include <QStringList>

// Small stateless helpers shared by many windows and services.

// The e-mail syntax check of the login and registration forms: a local part of atoms or quoted strings
// joined by points, "@", and a domain of at least two labels, each starting with a letter and not ending
// with a hyphen. Characters above code 255 are refused.
bool IsValidEmail(const QString& text);

// 1..12, or the cash-book periods 81..92, to "Januari".."Desember"; anything else gives empty text.
QString MonthName(int number);
// Fund source id to its name ("BOS Reguler", ...); an unknown id gives empty text.
QString FundSourceName(int fundSourceId);

// The decimal digits with "0" in front up to the width; a negative number gets "-" before the padded
// digits. A longer number comes back unchanged.
QString ZeroPad(qint64 value, int width);

// Clears the list and fills it with the parts of the text between delimiters. A trailing delimiter adds no
// empty last part, a leading one gives an empty first part. An empty delimiter never matches.
void SplitText(QStringList& list, const QString& text, const QString& delimiter);

// The part before the first "," when there is one, else before the first "."; empty when neither occurs.
QString IntegerPart(const QString& text);

struct ReplaceFlags
{
    bool replaceAll = true;
    bool ignoreCase = false;
};

// Applies each (search, replacement) pair in order. Lists of different lengths give empty text; an empty
// search text changes nothing.
QString ReplaceEach(const QString& text, const QStringList& search, const QStringList& replacements,
                    ReplaceFlags flags = {});

// Lower-cases the text, then upper-cases each letter a-z that starts the text or follows a blank.
QString CapitalizeWords(const QString& text);
