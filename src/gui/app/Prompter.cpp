#include "gui/app/Prompter.h"

#include <QtGlobal>

namespace {

Prompter* g_prompter = nullptr;

} // namespace

Prompter* installPrompter(Prompter* prompter)
{
    Prompter* previous = g_prompter;
    g_prompter = prompter;
    return previous;
}

Prompter& prompter()
{
    // A silent fallback would show real dialogs in tests and block them; stop at once instead.
    if (!g_prompter)
        qFatal("prompter(): no prompter installed");
    return *g_prompter;
}
