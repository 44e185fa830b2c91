#include "platform/Reveal.h"

#include "platform/Opener.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace platform {

namespace {

constexpr int nameOwnerTimeoutMs = 3000;
constexpr int showItemsTimeoutMs = 10000;

using RevealDone = std::function<void(std::optional<RevealFailure>)>;

void openFolderOf(const std::filesystem::path& file, const RevealDone& done) {
    const auto folder = file.parent_path();
    auto failed = openExternally(QUrl::fromLocalFile(QString::fromStdString(folder.string())));
    if (failed) done(RevealFailure{folder.string(), *failed});
    else done(std::nullopt);
}

// Calls `then` with the finished call, once, on this thread.
void whenAnswered(const QDBusPendingCall& call, std::function<void(const QDBusPendingCall&)> then) {
    auto* watcher = new QDBusPendingCallWatcher(call);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [then = std::move(then)](QDBusPendingCallWatcher* w) {
                         then(*w);
                         w->deleteLater();
                     });
}

}  // namespace

void revealFile(const std::filesystem::path& file, RevealDone done) {
    // The session bus of this moment's environment: a connection is kept per
    // bus address, so a desktop session that changed its bus is followed.
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty()) return openFolderOf(file, done);
    const QString name = "parlane-reveal " + address;
    QDBusConnection bus = QDBusConnection::connectToBus(address, name);
    if (!bus.isConnected()) {
        // A bus restarted at the same address leaves the kept connection
        // dead: it is made afresh once.
        QDBusConnection::disconnectFromBus(name);
        bus = QDBusConnection::connectToBus(address, name);
    }
    if (!bus.isConnected()) return openFolderOf(file, done);

    const QString service = "org.freedesktop.FileManager1";
    QDBusMessage ask = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "NameHasOwner");
    ask << service;
    whenAnswered(bus.asyncCall(ask, nameOwnerTimeoutMs), [bus, service, file, done](const QDBusPendingCall& call) {
        QDBusPendingReply<bool> owned = call;
        if (owned.isError() || !owned.value()) return openFolderOf(file, done);
        QDBusMessage show =
            QDBusMessage::createMethodCall(service, "/org/freedesktop/FileManager1", service, "ShowItems");
        const QString uri = QUrl::fromLocalFile(QString::fromStdString(file.string())).toString(QUrl::FullyEncoded);
        show << QStringList{uri} << QString();
        auto connection = bus;
        whenAnswered(connection.asyncCall(show, showItemsTimeoutMs), [file, done](const QDBusPendingCall& shown) {
            // A file manager that refused (or never answered) leaves the
            // folder to the desktop opener.
            if (shown.isError()) return openFolderOf(file, done);
            done(std::nullopt);
        });
    });
}

}  // namespace platform
