/*
 * Each call fills a PromptRecord with its arguments and appends it to m_records. Only the two
 * calls that ask for a choice take a value from the answer queue, through answer(). setNextAnswers
 * loads that queue, and unansweredCount counts the records that asked while the queue was empty.
 */
#include "gui/app/ScriptedPrompter.h"

#include <QtGlobal>

#include <algorithm>

bool ScriptedPrompter::dialogApp(TTypeDialog typeDialog, const QString& dialogCaption, const QString& titleDialog,
                                 const QString& btn1Message, const QString& btn2Message, int btnDefault,
                                 const QString& messageDialog, const QString& expandBtnCaption,
                                 const QString& expandMessage)
{
    PromptRecord record;
    record.call = PromptRecord::Call::DialogApp;
    record.typeDialog = typeDialog;
    record.caption = dialogCaption;
    record.title = titleDialog;
    record.text = messageDialog;
    record.button1 = btn1Message;
    record.button2 = btn2Message;
    record.defaultButton = btnDefault;
    record.expandCaption = expandBtnCaption;
    record.expandText = expandMessage;
    // With button 1 alone there is nothing to choose.
    record.result = btn2Message.isEmpty() ? true : answer(record);
    // result is set before the push, so the stored record holds the same value that is returned.
    m_records.push_back(record);
    return record.result;
}

void ScriptedPrompter::infoMessage(const QString& msg)
{
    PromptRecord record;
    record.call = PromptRecord::Call::InfoMessage;
    record.text = msg;
    m_records.push_back(record);
}

void ScriptedPrompter::alertMessage(const QString& msg)
{
    PromptRecord record;
    record.call = PromptRecord::Call::AlertMessage;
    record.text = msg;
    m_records.push_back(record);
}

void ScriptedPrompter::messageBox(MessageKind kind, const QString& caption, const QString& text)
{
    PromptRecord record;
    record.call = PromptRecord::Call::MessageBox;
    record.messageKind = kind;
    record.caption = caption;
    record.text = text;
    m_records.push_back(record);
}

bool ScriptedPrompter::question(const QString& caption, const QString& text, MessageKind icon)
{
    PromptRecord record;
    record.call = PromptRecord::Call::Question;
    record.messageKind = icon;
    record.caption = caption;
    record.text = text;
    record.result = answer(record);
    m_records.push_back(record);
    return record.result;
}

void ScriptedPrompter::setNextAnswers(std::initializer_list<bool> answers)
{
    // assign drops any answers left over from an earlier call.
    m_answers.assign(answers.begin(), answers.end());
}

int ScriptedPrompter::unansweredCount() const
{
    // Counts only records whose answer() call found the queue empty. Notices, message boxes and
    // one-button dialogs never set askedAnswer.
    return static_cast<int>(std::count_if(m_records.begin(), m_records.end(),
                                          [](const PromptRecord& r) { return r.askedAnswer && !r.answered; }));
}

bool ScriptedPrompter::answer(PromptRecord& record)
{
    // This flag is set before the empty check, so a question that went unanswered can still be
    // told apart from a call that never asked.
    record.askedAnswer = true;
    if (m_answers.empty()) {
        qWarning("ScriptedPrompter: unanswered question \"%s\" / \"%s\"", qUtf8Printable(record.caption),
                 qUtf8Printable(record.title.isEmpty() ? record.text : record.title));
        return false;
    }
    record.answered = true;
    // Answers are used first in, first out: after setNextAnswers({true, false}), the first
    // question gets true and the second gets false.
    const bool result = m_answers.front();
    m_answers.pop_front();
    return result;
}
