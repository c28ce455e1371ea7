/*
 * SingleInstance is checked through its public calls: keyFor turns a program path into a key, and
 * objects built with one key compete for it through tryRegister. The first to register listens on
 * a local server of that name. Each later tryRegister fails and makes the first run its activate
 * handler once. Other messages, an activation before a handler is set and, on Unix, a socket file
 * left with no listener change nothing. The tests wait with waitUntil because activations arrive
 * through the event loop.
 */
#include "GuiTestSupport.h"
#include "gui/app/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {


// A key of its own per test, so that test programs running side by side do not meet.
QString uniqueKey()
{
    // Id128 writes the UUID as 32 hex digits without braces or dashes, which keeps the name usable
    // as a local server name.
    return QStringLiteral("tolip-test-") + QUuid::createUuid().toString(QUuid::Id128);
}

TEST(SingleInstance, KeyIsTheHashOfThePathWithoutSeparators)
{
    const QString key = SingleInstance::keyFor(QStringLiteral("/opt/tolip/bin/tolip"));
    // The key is "tolip-" followed by 40 lowercase hex digits, and a second call with the same
    // path gives the same key.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^tolip-[0-9a-f]{40}$")).match(key).hasMatch()) << qPrintable(key);
    EXPECT_EQ(SingleInstance::keyFor(QStringLiteral("/opt/tolip/bin/tolip")), key);

    const struct
    {
        QString a, b;
        bool same;
    } cases[] = {
        {"/opt/tolip/bin/tolip", "/opt/tolip/bin/tolip2", false},
        {"/opt/tolip/bin/tolip", "/srv/tolip/bin/tolip", false},
        // only the separators are dropped, so moving one keeps the key
        {"/opt/tolip/bin/tolip", "/opt/tolipbin/tolip", true},
        {"/opt/ab/c", "/opt/a/bc", true},
        {"/opt/tolip//bin/tolip", "/opt/tolip/bin/tolip", true},
        {"/opt/tolip\\bin\\tolip", "/opt/tolip/bin/tolip", true},
        {"/opt/Tolip/bin/tolip", "/opt/tolip/bin/tolip", false},
    };
    // Each case compares only whether the two keys are equal, and the trace names the pair that
    // failed. Dropping separators makes "/opt/ab/c" and "/opt/a/bc" one key. Doubled and backslash
    // separators count as one slash, while letter case does count.
    for (const auto& c : cases) {
        SCOPED_TRACE((c.a + " | " + c.b).toStdString());
        EXPECT_EQ(SingleInstance::keyFor(c.a) == SingleInstance::keyFor(c.b), c.same);
    }

    // A relative path counts from the current folder.
    EXPECT_EQ(SingleInstance::keyFor(QStringLiteral("tolip")),
              SingleInstance::keyFor(QDir::currentPath() + QStringLiteral("/tolip")));
}

TEST(SingleInstance, SecondStartAsksTheFirstToComeForward)
{
    const QString key = uniqueKey();
    int activations = 0;
    SingleInstance first(key);
    first.setActivateHandler([&activations] { ++activations; });
    ASSERT_TRUE(first.tryRegister());
    EXPECT_TRUE(first.isListening());

    SingleInstance second(key);
    // second fails to register and does not listen, but its attempt still reaches first's handler.
    EXPECT_FALSE(second.tryRegister());
    EXPECT_FALSE(second.isListening());
    // The activation arrives through the event loop, so it is waited for rather than checked at
    // once.
    EXPECT_TRUE(waitUntil([&] { return activations == 1; }));

    // Every later start asks again.
    SingleInstance third(key);
    EXPECT_FALSE(third.tryRegister());
    EXPECT_TRUE(waitUntil([&] { return activations == 2; }));
}

TEST(SingleInstance, DifferentKeysDoNotMeet)
{
    int activations = 0;
    SingleInstance a(uniqueKey());
    SingleInstance b(uniqueKey());
    a.setActivateHandler([&activations] { ++activations; });
    b.setActivateHandler([&activations] { ++activations; });
    EXPECT_TRUE(a.tryRegister());
    // Each registers under its own key, and one round of events brings no activation to either
    // handler.
    EXPECT_TRUE(b.tryRegister());
    QCoreApplication::processEvents();
    EXPECT_EQ(activations, 0);
}

TEST(SingleInstance, AfterTheFirstEndsTheNextStartIsFirst)
{
    const QString key = uniqueKey();
    auto first = std::make_unique<SingleInstance>(key);
    ASSERT_TRUE(first->tryRegister());
    // Destroying the first frees the key, so a new object with the same key registers and listens.
    first.reset();

    int activations = 0;
    SingleInstance next(key);
    next.setActivateHandler([&activations] { ++activations; });
    EXPECT_TRUE(next.tryRegister());
    EXPECT_TRUE(next.isListening());
    SingleInstance later(key);
    EXPECT_FALSE(later.tryRegister());
    EXPECT_TRUE(waitUntil([&] { return activations == 1; }));
}

TEST(SingleInstance, OtherMessagesAndNoHandlerAreHarmless)
{
    const QString key = uniqueKey();
    int activations = 0;
    SingleInstance first(key);
    ASSERT_TRUE(first.tryRegister());

    // Activation before a handler is set is ignored.
    SingleInstance early(key);
    EXPECT_FALSE(early.tryRegister());
    // The wait gives the early request time to arrive while no handler is set. The zero count at
    // the end shows it is not replayed once a handler exists.
    waitUntil([] { return false; }, 200);

    first.setActivateHandler([&activations] { ++activations; });
    // None of these counts as an activation: a line of other text, "activate" with no line end,
    // and 500 bytes of x. The server keeps listening after all three.
    for (const QByteArray& message : {QByteArray("hello\n"), QByteArray("activate"), QByteArray(500, 'x')}) {
        QLocalSocket socket;
        socket.connectToServer(key);
        ASSERT_TRUE(socket.waitForConnected(1000));
        socket.write(message);
        socket.waitForBytesWritten(1000);
        socket.disconnectFromServer();
    }
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(activations, 0);
    EXPECT_TRUE(first.isListening());
}

#ifdef Q_OS_UNIX
TEST(SingleInstance, SocketLeftByACrashDoesNotBlock)
{
    const QString key = uniqueKey();
    // What a crashed start leaves: a socket file that nobody listens on.
    const QString path = QDir::tempPath() + QLatin1Char('/') + key;
    // encodeName gives the path in the file system's encoding. The ASSERT_LT keeps room for the
    // ending zero, which the zeroed sockaddr_un already holds.
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(static_cast<size_t>(native.size()), sizeof(address.sun_path));
    std::copy(native.begin(), native.end(), address.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // Binding creates the socket file; closing without unlinking leaves it with no listener.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(path));
    QLocalServer blocked;
    // QLocalServer on Unix places a plain name under QDir::tempPath(), which is why the file at
    // path blocks it.
    EXPECT_FALSE(blocked.listen(key)); // the file really is in the way

    int activations = 0;
    SingleInstance first(key);
    first.setActivateHandler([&activations] { ++activations; });
    // tryRegister gets past the leftover file that blocked a plain listen.
    EXPECT_TRUE(first.tryRegister());
    EXPECT_TRUE(first.isListening());
    SingleInstance second(key);
    EXPECT_FALSE(second.tryRegister());
    EXPECT_TRUE(waitUntil([&] { return activations == 1; }));
}
#endif

} // namespace
