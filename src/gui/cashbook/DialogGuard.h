#pragma once

#include "gui/app/Prompter.h"

#include <QString>

#include <exception>

// Runs a dialog's handler of a click or an edit: a failure (a file that cannot be read, say) is told to the user
// and the dialog stays open; nothing leaves the event loop.
template <typename Handler> void dialogGuard(const QString& caption, Handler&& handler)
{
    try {
        handler();
    } catch (const std::exception& e) {
        try {
            prompter().messageBox(MessageKind::Error, caption, QString::fromUtf8(e.what()));
        } catch (...) {
        }
    } catch (...) {
        try {
            prompter().messageBox(MessageKind::Error, caption, QStringLiteral("kesalahan tidak dikenal"));
        } catch (...) {
        }
    }
}
