#pragma once

// What the window benchmarks need: a frame for a feature window without the main window.
#include "db/TDM.h"
#include "db/TLoginInfo.h"
#include "gui/BusyRunner.h"
#include "gui/FrameServices.h"
#include "gui/app/Prompter.h"
#include "server/ServerSettings.h"

#include <QByteArray>

// The frame as a window sees it; nothing here is asked while the window works without failures.
class BenchFrame : public FrameServices
{
public:
    BenchFrame(TDM& dm, int year) : m_dm(dm)
    {
        login.tahun_anggaran = QString::number(year);
        login.tahun_aktif = login.tahun_anggaran;
    }
    void updateStatusBar(const QString&) override {}
    void setProgress(int) override {}
    void CloseForm(const QString&) override {}
    const TLoginInfo& loginInfo() const override { return login; }
    TDM& dm() override { return m_dm; }
    const ServerSettings& server() const override { return settings; }
    SchoolAccountSource schoolAccount() const override { return {}; }
    Prompter& prompter() override { return ::prompter(); }
    BusyRunner& busy() override { return m_busy; }

    TLoginInfo login;
    ServerSettings settings;

private:
    TDM& m_dm;
    BusyRunner m_busy;
};

// Windows are drawn off screen unless a display is asked for.
inline void useOffscreenUnlessAsked()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}
