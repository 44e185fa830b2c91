#include "platform/SingleInstance.h"

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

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
    answer_.reset();
    QLocalSocket probe;
    probe.connectToServer(QString::fromStdString(path_));
    if (!probe.waitForConnected(timeoutMs)) return false;
    probe.write(kRaise);
    probe.waitForBytesWritten(timeoutMs);
    // The answer is waited for with this thread's events running: the copy
    // asked may be listening on this very thread (a test's two copies in one
    // process), and nothing else of a launch this early waits on them. A
    // thread without an event loop of its own blocks on the socket instead.
    QDeadlineTimer deadline(timeoutMs);
    if (!QAbstractEventDispatcher::instance()) {
        while (!probe.canReadLine() && probe.state() == QLocalSocket::ConnectedState && !deadline.hasExpired())
            probe.waitForReadyRead(static_cast<int>(deadline.remainingTime()));
    } else if (!probe.canReadLine() && probe.state() == QLocalSocket::ConnectedState) {
        QEventLoop wait;
        QObject::connect(&probe, &QLocalSocket::readyRead, &wait, [&] {
            if (probe.canReadLine()) wait.quit();
        });
        QObject::connect(&probe, &QLocalSocket::disconnected, &wait, &QEventLoop::quit);
        QTimer::singleShot(deadline.remainingTime(), &wait, &QEventLoop::quit);
        wait.exec();
    }
    if (probe.canReadLine()) answer_ = probe.readLine(4096).trimmed().toStdString();
    probe.disconnectFromServer();
    return true;
}

std::string SingleInstance::listen(std::function<std::string()> onRaise) {
    onRaise_ = std::move(onRaise);
    if (!server_) {
        server_ = new QLocalServer(this);
        server_->setSocketOptions(QLocalServer::UserAccessOption);
        connect(server_, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* s = server_->nextPendingConnection()) {
                connect(s, &QLocalSocket::readyRead, this, [this, s] {
                    // Only the one request is understood; anything else is ignored.
                    if (!s->readAll().startsWith("raise") || !onRaise_) return;
                    const std::string answer = onRaise_() + "\n";
                    s->write(answer.data(), static_cast<qint64>(answer.size()));
                    s->flush();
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
