#include "platform/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <cstdlib>
#include <unistd.h>

namespace platform {

namespace {
const char* kRaise = "raise\n";
}

std::string SingleInstance::defaultSocketPath() {
    std::string dir;
    if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r) dir = r;
    else dir = "/tmp";
    return dir + "/org.parlane.Parlane." + std::to_string(::getuid()) + ".sock";
}

SingleInstance::SingleInstance(std::string socketPath, QObject* parent)
    : QObject(parent), path_(std::move(socketPath)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::anotherIsRunning(int timeoutMs) {
    QLocalSocket probe;
    probe.connectToServer(QString::fromStdString(path_));
    if (!probe.waitForConnected(timeoutMs)) return false;
    probe.write(kRaise);
    probe.waitForBytesWritten(timeoutMs);
    probe.disconnectFromServer();
    return true;
}

std::string SingleInstance::listen(std::function<void()> onRaise) {
    onRaise_ = std::move(onRaise);
    if (!server_) {
        server_ = new QLocalServer(this);
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        connect(server_, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* s = server_->nextPendingConnection()) {
                connect(s, &QLocalSocket::readyRead, this, [this, s] {
                    // Only the one request is understood; anything else is ignored.
                    if (s->readAll().startsWith("raise") && onRaise_) onRaise_();
                });
                connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString name = QString::fromStdString(path_);
    if (server_->listen(name)) return {};
    if (server_->serverError() == QAbstractSocket::AddressInUseError && !anotherIsRunning(200)) {
        // Left behind by a copy that did not shut down: nobody answers on it.
        QLocalServer::removeServer(name);
        if (server_->listen(name)) return {};
    }
    return server_->errorString().toStdString();
}

} // namespace platform
