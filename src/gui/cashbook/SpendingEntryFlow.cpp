/*
 * Runs one spending entry from start to finish. It builds a SpendingEntry for the session's user
 * and school form and stops with a message when the preparation refuses. Otherwise it shows
 * TFormInputSPJ through the given runner and, when the dialog is accepted, saves the input and
 * commits the connection. Only a completed save and commit return true; any exception raised while
 * saving is shown and gives false.
 */
#include "gui/cashbook/SpendingEntryFlow.h"

#include "core/Refusal.h"
#include "db/TDM.h"
#include "db/TLoginInfo.h"
#include "gui/FrameServices.h"
#include "gui/app/Prompter.h"
#include "gui/cashbook/TFormInputSPJ.h"

bool runSpendingEntry(FrameServices& frame, QWidget* parent, const SpendingStart& start,
                      std::function<int(QDialog&)> run)
{
    const TLoginInfo& session = frame.loginInfo();
    SpendingEntry entry(frame.dm().Con1, start, session.pengguna_id, static_cast<int>(session.bentuk_pendidikan));
    const SpendingPreparation prep = entry.prepare();
    if (prep.refusal) {
        const SpendingMessage& m = *prep.refusal;
        // A refusal with no title gets a plain error box; one with a title gets the titled
        // application dialog.
        if (m.title.isEmpty())
            frame.prompter().messageBox(MessageKind::Error, m.caption, m.text);
        else
            frame.prompter().dialogApp(tdError, m.caption, m.title, QStringLiteral("OK"), QString(), 1, m.text);
        return false;
    }
    TFormInputSPJ dialog(entry, prep, parent);
    dialog.setDialogRunner(run);
    // When no runner is given, the dialog's own modal loop is used.
    if ((run ? run(dialog) : dialog.exec()) != QDialog::Accepted)
        return false;
    try {
        entry.save(dialog.input());
        frame.dm().CommitCon();
    } catch (const RefusedError& e) {
        // The month was closed (or the budget changed) while the dialog was open: the rule's text.
        const Refusal& r = e.refusal();
        frame.prompter().messageBox(MessageKind::Information, r.caption.isEmpty() ? dialog.windowTitle() : r.caption,
                                    r.text);
        return false;
    } catch (const std::exception& e) {
        frame.prompter().messageBox(MessageKind::Error, dialog.windowTitle(), QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}
