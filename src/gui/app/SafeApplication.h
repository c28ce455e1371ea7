#pragma once

#include <QApplication>

#include <functional>

// The program's application object. An exception that a handler let through ends in the failure
// handler (the status bar) instead of ending the program: Qt cannot carry exceptions through its event
// loop.
class SafeApplication : public QApplication
{
public:
    SafeApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    void setFailureHandler(std::function<void(const QString&)> handler) { m_failure = std::move(handler); }
    bool notify(QObject* receiver, QEvent* event) override;

private:
    std::function<void(const QString&)> m_failure;
};
