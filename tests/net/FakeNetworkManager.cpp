/*
 * Starts a private dbus-daemon and puts on it an object that answers property reads from a fixed
 * table. A static initialiser points the process's system bus address into a temporary folder, and
 * a PrivateBus given that folder listens at that address. The bus has to be up before a
 * FakeNetworkManager connects to it; both report success through ok(). The fake answers on its own
 * thread, so a test thread blocked in a D-Bus call can still get its reply.
 */
#include "FakeNetworkManager.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>

#include "support/TestSupport.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

struct SystemBusPlace {
    testsupport::TempDir dir;
    SystemBusPlace() {
        ::setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + (dir.path() / "bus").string()).c_str(), 1);
    }
};

// A function-local static is built on first use, so a static initialiser elsewhere that asks for
// the folder gets a finished one.
SystemBusPlace& systemBusPlace() {
    static SystemBusPlace place;
    return place;
}

// Before main(): no test reaches libdbus with another address first.
[[maybe_unused]] const bool systemBusPlaced = (systemBusPlace(), true);

} // namespace

std::string systemBusFolder() { return systemBusPlace().dir.path().string(); }

PrivateBus::PrivateBus(const std::string& folder) {
    const QString socket = QString::fromStdString(folder) + QStringLiteral("/bus");
    address_ = QStringLiteral("unix:path=") + socket;
    // A socket left by an earlier daemon in the same folder would pass for
    // this one before it listens.
    QFile::remove(socket);
    daemon_.setProgram(QStringLiteral("dbus-daemon"));
    // --nofork keeps the daemon as the direct child, so the destructor's terminate reaches it.
    daemon_.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                          QStringLiteral("--address=") + address_});
    daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    daemon_.start();
    if (!daemon_.waitForStarted(int(testsupport::patience.count()))) return;
    // Up to 500 waits of 10 ms, about 5 s, for the socket file; if it does not appear, ok_ stays
    // false.
    for (int i = 0; i < 500 && !QFile::exists(socket); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!QFile::exists(socket)) return;
    // The program gives the bus a quarter of a second a call: a daemon still
    // coming up on a loaded machine would fail the test, not the program.
    // It is up once it answers.
    const QString probe = QStringLiteral("parlane-test-bus-probe");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ok_ && std::chrono::steady_clock::now() < deadline) {
        {
            // The inner scope drops this handle before disconnectFromBus frees the name, so the
            // next round opens a new connection instead of getting the failed one back.
            QDBusConnection bus = QDBusConnection::connectToBus(address_, probe);
            if (bus.isConnected()) {
                QDBusMessage ask = QDBusMessage::createMethodCall(
                    QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                    QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId"));
                ok_ = bus.call(ask, QDBus::Block, 10'000).type() == QDBusMessage::ReplyMessage;
            }
        }
        QDBusConnection::disconnectFromBus(probe);
        if (!ok_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

PrivateBus::~PrivateBus() {
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        if (!daemon_.waitForFinished(3000)) {
            daemon_.kill();
            daemon_.waitForFinished(3000);
        }
    }
}

FakeNetworkManager::FakeNetworkManager(const QString& busAddress, Table table, bool silent)
    : table_(std::move(table)), silent_(silent), connectionName_(QStringLiteral("fake-network-manager")) {
    // Registered before it moves to its thread, so that what the bus hangs
    // on it moves along.
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress, connectionName_);
    ok_ = bus.isConnected() &&
          bus.registerVirtualObject(QStringLiteral("/org/freedesktop/NetworkManager"), this,
                                    QDBusConnection::SubPath);
    // The thread starts even when connecting failed, so the destructor can stop it the same way.
    // The service name is taken last: a client that sees it finds the object already registered.
    thread_.start();
    moveToThread(&thread_);
    ok_ = ok_ && bus.registerService(QStringLiteral("org.freedesktop.NetworkManager"));
}

FakeNetworkManager::~FakeNetworkManager() {
    {
        // Unregistering comes first so that no new calls reach the object; the thread must then
        // have finished before the QThread member is destroyed.
        QDBusConnection bus(connectionName_);
        bus.unregisterObject(QStringLiteral("/org/freedesktop/NetworkManager"), QDBusConnection::UnregisterTree);
    }
    QDBusConnection::disconnectFromBus(connectionName_);
    thread_.quit();
    thread_.wait();
}

QString FakeNetworkManager::introspect(const QString&) const { return {}; }

bool FakeNetworkManager::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    ++calls_;
    // Returning true claims the call as handled, so Qt sends no error reply of its own and the
    // caller is left to its timeout.
    if (silent_) return true;
    if (message.interface() != QStringLiteral("org.freedesktop.DBus.Properties") ||
        message.member() != QStringLiteral("Get") || message.arguments().size() != 2) {
        connection.send(message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("not faked")));
        return true;
    }
    // Argument 0, the interface name, is ignored: path and property name alone make the key.
    const auto key = qMakePair(message.path(), message.arguments().at(1).toString());
    if (!table_.contains(key)) {
        connection.send(message.createErrorReply(QDBusError::UnknownObject, message.path()));
        return true;
    }
    // Get returns a D-Bus variant, so the table's value is wrapped in a QDBusVariant rather than
    // sent as its bare type.
    connection.send(message.createReply(QVariant::fromValue(QDBusVariant(table_.value(key)))));
    return true;
}
