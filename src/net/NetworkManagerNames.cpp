#include "net/NetworkManagerNames.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QList>
#include <QString>
#include <QVariant>

#include <atomic>

namespace {

const QString kService = QStringLiteral("org.freedesktop.NetworkManager");

class BusReader {
public:
    BusReader(QDBusConnection& bus, std::chrono::milliseconds callTimeout, std::chrono::milliseconds budget)
        : bus_(bus), callTimeout_(callTimeout), deadline_(std::chrono::steady_clock::now() + budget) {}

    bool outOfTime() const { return std::chrono::steady_clock::now() >= deadline_; }
    // The bus said no NetworkManager is there (as opposed to not answering).
    bool serviceAbsent() const { return serviceAbsent_; }

    // One property of one object, or nothing when the call fails.
    std::optional<QVariant> property(const QString& path, const QString& iface, const QString& name) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline_ - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        auto msg = QDBusMessage::createMethodCall(kService, path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                  QStringLiteral("Get"));
        msg << iface << name;
        // Never start NetworkManager on our account: a bus that would have to
        // launch it first answers "not running" at once instead.
        msg.setAutoStartService(false);
        const int timeout = static_cast<int>(std::min(left, callTimeout_).count());
        const QDBusMessage reply = bus_.call(msg, QDBus::Block, std::max(timeout, 1));
        if (reply.type() == QDBusMessage::ErrorMessage &&
            (reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
             reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")))
            serviceAbsent_ = true;
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 1) return std::nullopt;
        QVariant v = reply.arguments().front();
        if (v.canConvert<QDBusVariant>()) v = qvariant_cast<QDBusVariant>(v).variant();
        return v;
    }

    std::optional<QString> text(const QString& path, const QString& iface, const QString& name) {
        auto v = property(path, iface, name);
        if (!v || v->metaType() != QMetaType::fromType<QString>()) return std::nullopt;
        return v->toString();
    }

    std::optional<QList<QDBusObjectPath>> paths(const QString& path, const QString& iface, const QString& name) {
        auto v = property(path, iface, name);
        if (!v) return std::nullopt;
        if (v->metaType() == QMetaType::fromType<QList<QDBusObjectPath>>()) return v->value<QList<QDBusObjectPath>>();
        if (v->metaType() != QMetaType::fromType<QDBusArgument>()) return std::nullopt;
        const auto arg = qvariant_cast<QDBusArgument>(*v);
        if (arg.currentSignature() != QLatin1String("ao")) return std::nullopt;
        QList<QDBusObjectPath> list;
        arg >> list;
        return list;
    }

private:
    QDBusConnection& bus_;
    std::chrono::milliseconds callTimeout_;
    std::chrono::steady_clock::time_point deadline_;
    bool serviceAbsent_ = false;
};

std::optional<NetIfaces::NameMap> readNames(QDBusConnection& bus, std::chrono::milliseconds callTimeout,
                                            std::chrono::milliseconds budget) {
    BusReader r(bus, callTimeout, budget);
    const QString activeIface = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
    const QString deviceIface = QStringLiteral("org.freedesktop.NetworkManager.Device");

    const auto active = r.paths(QStringLiteral("/org/freedesktop/NetworkManager"), kService,
                                QStringLiteral("ActiveConnections"));
    // Without NetworkManager this machine's connections have no names to
    // read: an answer, and a cheap one to keep, rather than a failure to ask
    // again about on every interface listing.
    if (!active) return r.serviceAbsent() ? std::optional(NetIfaces::NameMap{}) : std::nullopt;
    NetIfaces::NameMap names;
    for (const auto& connection : *active) {
        // A connection that went away between the calls is simply skipped.
        const auto id = r.text(connection.path(), activeIface, QStringLiteral("Id"));
        if (!id || id->isEmpty()) continue;
        const auto devices = r.paths(connection.path(), activeIface, QStringLiteral("Devices"));
        if (!devices) continue;
        for (const auto& device : *devices) {
            // The interface that carries the addresses (ppp0 rather than
            // the modem's tty) is the one the address list names.
            auto iface = r.text(device.path(), deviceIface, QStringLiteral("IpInterface"));
            if (!iface || iface->isEmpty()) iface = r.text(device.path(), deviceIface, QStringLiteral("Interface"));
            if (!iface || iface->isEmpty() || *iface == *id) continue;
            names[iface->toStdString()] = id->toStdString();
        }
    }
    // A read cut short would leave names out: count it as a failure.
    if (r.outOfTime()) return std::nullopt;
    return names;
}

} // namespace

std::optional<NetIfaces::NameMap> networkManagerConnectionNames(std::chrono::milliseconds callTimeout,
                                                                std::chrono::milliseconds budget) {
    // A connection of our own for each read: it picks up a bus that started
    // (or restarted) since the last read, and callers on different threads
    // never share one.
    static std::atomic<unsigned> serial{0};
    const QString name = QStringLiteral("parlane-nm-%1").arg(serial.fetch_add(1));
    std::optional<NetIfaces::NameMap> result;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SystemBus, name);
        if (bus.isConnected()) result = readNames(bus, callTimeout, budget);
    }
    QDBusConnection::disconnectFromBus(name);
    return result;
}
