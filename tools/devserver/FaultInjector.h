#pragma once

#include "Fault.h"

#include <QList>

namespace httplib {
struct Request;
struct Response;
} // namespace httplib

class DevStore;

// Faults are kept in the store, so that the admin commands can set them while the server runs.
class FaultInjector
{
public:
    explicit FaultInjector(DevStore& store) : m_store(store) {}

    // Takes the fault of the path (counting one use) and applies it: waits the delay, then drops the
    // connection or writes the fixed answer. True when the request is answered (or dropped) by the fault.
    bool apply(const httplib::Request& request, httplib::Response& response);

    void set(const Fault& fault);
    bool clear(const QString& path);
    void clearAll();
    QList<Fault> list() const;

private:
    std::optional<Fault> take(const QString& path);

    DevStore& m_store;
};
