#pragma once

#include "budget/ItemEntry.h"
#include "budget/WorkPaperState.h"

#include <QList>
#include <QString>

// The numbers of the failed checks of an item, in the order OK ran them.
inline QList<int> checkNumbers(const QList<ItemCheckFailure>& failures)
{
    QList<int> numbers;
    for (const ItemCheckFailure& f : failures)
        numbers << f.check;
    return numbers;
}

// The work-paper buttons of a panel: "C" create, "S" shift, "X" cancel shift, "R" revision, "H" delete; upper
// case visible and enabled, lower case visible but disabled, absent hidden.
inline QString buttons(const PanelState& p)
{
    QString text;
    const char* letters = "CSXRH";
    int i = 0;
    for (const ButtonState* b : p.buttons()) {
        const QChar letter = QLatin1Char(letters[i++]);
        if (b->visible)
            text += b->enabled ? letter : letter.toLower();
    }
    return text;
}
