#include "platform/SingleInstance.h"

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
const char* kRaise = "raise\n";

// Why the folder of the socket is not this user's alone, or nothing. A
// socket in a folder others may write to (the shared temporary folder) could
// be another user's, listening first and answering for this program. The
// folder is made here, for this user only, when it is missing.
std::optional<std::string> notPrivate(const std::string& socketPath) {
    const std::string dir = std::filesystem::path(socketPath).parent_path().string();
    ::mkdir(dir.c_str(), 0700);  // one that is there already is looked at below
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) return dir + ": " + std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return dir + " is not a folder";
    if (st.st_uid != ::geteuid()) return dir + " belongs to another user";
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return dir + " may be written to by other users";
    return std::nullopt;
}
} // namespace

std::string SingleInstance::defaultSocketPath() {
    const std::string uid = std::to_string(::getuid());
    const std::string name = "org.parlane.Parlane." + uid + ".sock";
    if (const char* r = std::getenv("XDG_RUNTIME_DIR"); r && *r) return std::string(r) + "/" + name;
    // No runtime folder: one of this user's own in the temporary folder.
    std::error_code ec;
    std::filesystem::path tmp = std::filesystem::temp_directory_path(ec);
    if (ec) tmp = "/tmp";
    return (tmp / ("parlane-" + uid) / name).string();
}

SingleInstance::SingleInstance(std::string socketPath, QObject* parent)
    : QObject(parent), path_(std::move(socketPath)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::anotherIsRunning(int timeoutMs) {
    answer_.reset();
    // A socket this user does not alone control says nothing of this
    // program: no copy is believed to run there.
    if (notPrivate(path_)) return false;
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
    if (auto why = notPrivate(path_)) return *why;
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
