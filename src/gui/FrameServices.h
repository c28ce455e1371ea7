#pragma once

#include "server/ServerAccount.h"

#include <QString>

class BusyRunner;
class Prompter;
class TDM;
struct ServerSettings;
struct TLoginInfo;

// What a feature window may ask of the main window, and nothing more: windows never see the frame's
// class, so that a new window touches no other.
class FrameServices
{
public:
    virtual ~FrameServices() = default;

    // Text of the status bar's message panel.
    virtual void updateStatusBar(const QString& text) = 0;
    // The status bar's progress bar: 0 to 100.
    virtual void setProgress(int percent) = 0;
    // Closes another feature window by its component name (nothing when it is not open).
    virtual void CloseForm(const QString& formName) = 0;
    virtual const TLoginInfo& loginInfo() const = 0;
    virtual TDM& dm() = 0;
    virtual const ServerSettings& server() const = 0;
    // The school account the server operations of the session use (the logged-in user's, else the file's).
    virtual SchoolAccountSource schoolAccount() const = 0;
    virtual Prompter& prompter() = 0;
    // Runs work off the window's thread while the frame keeps painting.
    virtual BusyRunner& busy() = 0;
};
