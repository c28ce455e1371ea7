#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;
class QLocalSocket;

// Keeps one running program per executable: the first start listens on a local socket named after
// the executable's path; a later start tells it to come forward and ends.
class SingleInstance
{
public:
    // Socket name for an executable: "tolip-" + hex SHA-1 of its absolute path with every slash and
    // backslash removed (short and safe on every platform, the same for the same path).
    static QString keyFor(const QString& executablePath);

    explicit SingleInstance(const QString& key);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this is the first start: it then listens for later ones. False when a running one
    // answered; it has been asked to come forward, and the caller ends.
    bool tryRegister();
    // Called on this object's thread when a later start asks to come forward.
    void setActivateHandler(std::function<void()> handler);

    QString key() const { return m_key; }
    // False also when tryRegister() could not listen (the program then runs without the guard).
    bool isListening() const;

    static const QByteArray& activateMessage();

private:
    bool askRunningInstance();
    void acceptConnections();
    void readMessage(QLocalSocket* socket);

    QString m_key;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
    std::function<void()> m_onActivate;
};
