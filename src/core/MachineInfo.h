#pragma once

#include <QString>

// What a session records about the machine it runs on.
namespace MachineInfo {

// The computer's name in lower case.
QString computerName();
// The last address in the machine's list of IP addresses (empty when it has none).
QString lastIpAddress();

} // namespace MachineInfo
