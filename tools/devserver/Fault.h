#pragma once

#include <QString>
#include <optional>

// A fault injected on one path: the answer is delayed, the connection dropped, or a fixed status and body
// returned instead of the real answer. "remaining" counts the requests it still applies to (none = always).
struct Fault
{
    QString path;
    int delayMs = 0;
    bool dropConnection = false;
    std::optional<int> status;
    QString body;
    std::optional<int> remaining;
};
