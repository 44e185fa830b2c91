#pragma once
// A private D-Bus daemon, and a NetworkManager on it that answers property
// reads from a table, as the real one does on the system bus.
#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QMap>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QThread>
#include <QVariant>

#include <atomic>
#include <memory>
#include <string>

// The folder of this test process's system bus. libdbus reads
// DBUS_SYSTEM_BUS_ADDRESS once per process and keeps the address, so every
// test of the process must name the same one: the variable is set to a
// socket in this folder before main() runs and never changed. A test that
// wants a system bus starts a PrivateBus here; while none runs, the process
// has no system bus at all.
std::string systemBusFolder();

// dbus-daemon listening on <folder>/bus, for the life of the object.
class PrivateBus {
public:
    explicit PrivateBus(const std::string& folder);
    ~PrivateBus();
    bool ok() const { return ok_; }
    QString address() const { return address_; }

private:
    QProcess daemon_;
    QString address_;
    bool ok_ = false;
};

class FakeNetworkManager : public QDBusVirtualObject {
    Q_OBJECT
public:
    // (object path, property name) -> value.
    using Table = QMap<QPair<QString, QString>, QVariant>;

    // Connects to the bus, takes NetworkManager's name and serves the table
    // from a thread of its own. A silent fake never answers.
    FakeNetworkManager(const QString& busAddress, Table table, bool silent = false);
    ~FakeNetworkManager() override;
    bool ok() const { return ok_; }
    // How many calls reached it.
    int calls() const { return calls_.load(); }

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    Table table_;
    bool silent_;
    bool ok_ = false;
    std::atomic<int> calls_{0};
    QString connectionName_;
    QThread thread_;
};
