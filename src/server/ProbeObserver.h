#pragma once

#include <QString>

// The outcomes of a background connectivity probe. Called on the probe's thread: a window hands
// them to its own thread (a blocking queued call) before it changes a label or a button.
class ProbeObserver
{
public:
    virtual ~ProbeObserver() = default;
    // The server answered exactly "1".
    virtual void probeConnected() = 0;
    // The server answered anything else.
    virtual void probeNotConnected() = 0;
    // No answer (no network, refused, time-out): the window keeps the state it shows.
    virtual void probeFailed(const QString& message) { Q_UNUSED(message); }
};
