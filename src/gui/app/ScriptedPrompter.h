#pragma once

#include "gui/app/PromptRecord.h"
#include "gui/app/Prompter.h"

#include <deque>
#include <initializer_list>
#include <vector>

// Prompter for tests: answers questions in order from a queue and records every call.
// A task dialog with one button and the notices and message boxes take no answer. A question asked
// with the queue empty returns false, is recorded as unanswered and warns.
class ScriptedPrompter : public Prompter
{
public:
    bool dialogApp(TTypeDialog typeDialog, const QString& dialogCaption, const QString& titleDialog,
                   const QString& btn1Message, const QString& btn2Message, int btnDefault, const QString& messageDialog,
                   const QString& expandBtnCaption, const QString& expandMessage) override;
    void infoMessage(const QString& msg) override;
    void alertMessage(const QString& msg) override;
    void messageBox(MessageKind kind, const QString& caption, const QString& text) override;
    bool question(const QString& caption, const QString& text, MessageKind icon) override;

    // Replaces the answers still queued.
    void setNextAnswers(std::initializer_list<bool> answers);
    int pendingAnswers() const { return static_cast<int>(m_answers.size()); }
    int unansweredCount() const;

    const std::vector<PromptRecord>& records() const { return m_records; }
    void clearRecords() { m_records.clear(); }

private:
    bool answer(PromptRecord& record);

    std::deque<bool> m_answers;
    std::vector<PromptRecord> m_records;
};
