#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <utility>

class DevStore;

// The report templates and query files the server publishes, kept in the store with their MD5 digests
// (32 lower-case hexadecimal digits, as the client compares them).
class ReportFiles
{
public:
    explicit ReportFiles(DevStore& store) : m_store(store) {}

    // A plain file name: letters, digits, blanks, ".", "_" and "-", not starting with a dot.
    static bool isValidName(const QString& name);

    void put(const QString& name, const QByteArray& content);
    std::optional<QByteArray> content(const QString& name) const;
    // (name, digest) in name order.
    QList<std::pair<QString, QString>> list() const;

private:
    DevStore& m_store;
};
