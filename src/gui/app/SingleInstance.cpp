#include "gui/app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

namespace {

constexpr int kConnectMs = 1000;
// How long a start waits for a running program that holds the lock but does not listen yet.
constexpr int kAskAttempts = 30;
constexpr int kAskPauseMs = 100;
constexpr int kWriteMs = 1000;
// A request is one short line; anything longer is not ours.
constexpr qint64 kMaxMessage = 64;

} // namespace

QString SingleInstance::keyFor(const QString& executablePath)
{
    QString path = QFileInfo(executablePath).absoluteFilePath();
    path.remove(QLatin1Char('/'));
    path.remove(QLatin1Char('\\'));
    return QStringLiteral("tolip-") +
           QString::fromLatin1(QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex());
}

const QByteArray& SingleInstance::activateMessage()
{
    static const QByteArray message("activate\n");
    return message;
}

SingleInstance::SingleInstance(const QString& key) : m_key(key) {}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

bool SingleInstance::tryRegister()
{
    if (isListening())
        return true;
    // The lock decides who is first, also when two starts come at the same moment; a lock left by a
    // program that crashed is taken over (its process is gone).
    m_lock = std::make_unique<QLockFile>(QDir::temp().filePath(m_key + QStringLiteral(".lock")));
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        for (int attempt = 0; attempt < kAskAttempts; ++attempt) {
            if (askRunningInstance())
                return false;
            QThread::msleep(kAskPauseMs);
        }
        // The holder never answers: better a second program than none at all.
        m_lock.reset();
        return true;
    }

    // A socket left by a crashed start would make listen() fail, so clear it first.
    QLocalServer::removeServer(m_key);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(), [this] { acceptConnections(); });
    // Failing to listen must not keep the user from working; the program then runs unguarded.
    m_server->listen(m_key);
    return true;
}

void SingleInstance::setActivateHandler(std::function<void()> handler)
{
    m_onActivate = std::move(handler);
}

bool SingleInstance::isListening() const
{
    return m_server && m_server->isListening();
}

bool SingleInstance::askRunningInstance()
{
    QLocalSocket socket;
    socket.connectToServer(m_key);
    if (!socket.waitForConnected(kConnectMs))
        return false;
    socket.write(activateMessage());
    socket.flush();
    socket.waitForBytesWritten(kWriteMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kWriteMs);
    return true;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { readMessage(socket); });
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The message may have arrived with the connection.
        if (socket->bytesAvailable() > 0)
            readMessage(socket);
    }
}

void SingleInstance::readMessage(QLocalSocket* socket)
{
    if (!socket->canReadLine()) {
        if (socket->bytesAvailable() > kMaxMessage)
            socket->abort();
        return;
    }
    const QByteArray line = socket->readLine(kMaxMessage);
    socket->disconnectFromServer();
    if (line == activateMessage() && m_onActivate)
        m_onActivate();
}
