#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// tolip-devserver in a process of its own on a free loopback port, with its store in a temporary folder.
class DevServerProcess
{
public:
    ~DevServerProcess() { stop(); }

    // Starts the server (seeded with the demo schools when seed is set); an error text on failure.
    QString start(bool seed);
    void stop();

    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    const QString& dataFolder() const { return m_folder; }

    // "tolip-devserver --data DIR admin ARGS": the exit status, standard output into out.
    int admin(const QStringList& args, QString* out = nullptr) const;
    // The same with input on standard input (passwords).
    int adminWithInput(const QStringList& args, const QByteArray& input, QString* out = nullptr) const;
    void clearFaults() const { admin({QStringLiteral("fault"), QStringLiteral("clear")}); }
    // A fixed answer for every request to the path (times: only the first requests).
    void setFault(const QString& path, int status, const QString& body, int times = 0) const;
    void setDrop(const QString& path, int times = 0) const;
    void setDelay(const QString& path, int ms) const;

    // Requests of the server's log with that method and path. The server writes a line after it has
    // answered, so this waits (up to two seconds) for at least atLeast lines, then a little more for stragglers.
    int requestCount(const QString& method, const QString& path, int atLeast = 0) const;

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
};

// One server for the whole test program: started on first use.
DevServerProcess& devServer();
