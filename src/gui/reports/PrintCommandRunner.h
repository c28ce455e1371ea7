#pragma once

#include <QString>

#include <functional>

class FrameServices;
struct ReportRequest;
class QDialog;
class QWidget;
class TfrmReport;

// A ribbon print command from the click to the report window: the command's dialog, the report run with what
// was chosen, and the window (modal, maximised). A dialog closed without OK prints nothing; a report that fails
// shows its message under "Error Print" and no window.
class PrintCommandRunner
{
public:
    PrintCommandRunner(FrameServices& frame, QWidget* parent);

    // Nothing when the session's year has no such command (the monthly sheets before 2021, say).
    void run(const QString& commandName);

    // Where the runner shows its windows; tests answer them instead.
    std::function<bool(QDialog&)> execDialog;
    std::function<void(TfrmReport&)> showReport;

private:
    FrameServices& m_frame;
    QWidget* m_parent;
};

// Runs one report by its request and shows it in the report window (modal, maximised); a failure is told
// under "Error Print" and shows no window. For the windows that print a report of their own (the months
// window's "Cetak SPTMH").
void showReportRequest(FrameServices& frame, QWidget* parent, const ReportRequest& request);
