#include "core/MachineInfo.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QSysInfo>

namespace MachineInfo {

QString computerName()
{
    return QSysInfo::machineHostName().toLower();
}

QString lastIpAddress()
{
    // Qt's list is the same on every platform: interfaces in the system's order, IPv4 and IPv6.
    QString last;
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol || address.protocol() == QAbstractSocket::IPv6Protocol)
            last = address.toString();
    }
    return last;
}

} // namespace MachineInfo
