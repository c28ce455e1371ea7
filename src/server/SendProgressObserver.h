#pragma once

#include <QtGlobal>

// Told how much of a request body has gone out. Called on the thread that sends; a window hands the
// numbers to its own thread before it touches a widget.
class SendProgressObserver
{
public:
    virtual ~SendProgressObserver() = default;
    virtual void sendProgress(qint64 bytesSent, qint64 bytesTotal) = 0;
};
