/*
 * TestFrame records what a window asks of its frame, with no main window: status texts and closed
 * form names are appended to public lists, and the last progress value is kept. A test fills
 * session, serverSettings and account before building a window. Prompts go to whatever
 * ::prompter() returns.
 */
#pragma once

#include "db/TLoginInfo.h"
#include "gui/BusyRunner.h"
#include "gui/FrameServices.h"
#include "gui/app/Prompter.h"
#include "server/ServerSettings.h"

#include <QStringList>

// The frame as a feature window sees it, without a main window: it records what the window asks.
class TestFrame : public FrameServices
{
public:
    explicit TestFrame(TDM& dm) : m_dm(dm) {}

    void updateStatusBar(const QString& text) override { statusTexts.append(text); }
    void setProgress(int percent) override { progress = percent; }
    void CloseForm(const QString& formName) override { closedForms.append(formName); }
    const TLoginInfo& loginInfo() const override { return session; }
    TDM& dm() override { return m_dm; }
    const ServerSettings& server() const override { return serverSettings; }
    SchoolAccountSource schoolAccount() const override { return account; }
    Prompter& prompter() override { return ::prompter(); }
    BusyRunner& busy() override { return m_busy; }

    TLoginInfo session;
    ServerSettings serverSettings;
    SchoolAccountSource account;
    QStringList statusTexts;
    QStringList closedForms;
    int progress = 0;

private:
    // This is held by reference, so the TDM must outlive the frame.
    TDM& m_dm;
    BusyRunner m_busy;
};
