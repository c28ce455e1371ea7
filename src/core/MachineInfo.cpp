#include "core/MachineInfo.h"

#include <QSysInfo>

#ifdef Q_OS_UNIX
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#endif

namespace MachineInfo {

QString computerName()
{
    return QSysInfo::machineHostName().toLower();
}

QString lastIpAddress()
{
    QString last;
#ifdef Q_OS_UNIX
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return last;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr)
            continue;
        char text[INET6_ADDRSTRLEN] = {};
        if (a->ifa_addr->sa_family == AF_INET) {
            const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
            if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text))
                last = QString::fromLatin1(text);
        } else if (a->ifa_addr->sa_family == AF_INET6) {
            const auto* in6 = reinterpret_cast<const sockaddr_in6*>(a->ifa_addr);
            if (inet_ntop(AF_INET6, &in6->sin6_addr, text, sizeof text))
                last = QString::fromLatin1(text);
        }
    }
    freeifaddrs(list);
#endif
    return last;
}

} // namespace MachineInfo
