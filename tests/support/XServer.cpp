#include "support/XServer.h"

#include "support/TestSupport.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace testsupport {

namespace {

// Where the numbers are asked for: far from the low numbers a desktop and
// servers that pick their own number take, each process from a place of its
// own so that servers started side by side rarely ask for the same one.
constexpr int kFirst = 100;
constexpr int kSpread = 800;

}  // namespace

qint64 XServer::servedBy(int number) {
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return 0;
    // The abstract name X clients try first: it lives in the network
    // namespace, so it is this namespace's server that answers.
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
    std::memcpy(a.sun_path + 1, name.data(), name.size());
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    qint64 pid = 0;
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), length) == 0) {
        ucred peer{};
        socklen_t size = sizeof peer;
        if (::getsockopt(s, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0) pid = peer.pid;
    }
    ::close(s);
    return pid;
}

XServer::XServer(const QString& screen) {
    const int start = int(::getpid() % kSpread);
    for (int i = 0; i < kSpread; ++i) {
        const int n = kFirst + (start + i) % kSpread;
        process_.start("Xvfb", {":" + QString::number(n), "-screen", "0", screen, "-nolisten", "tcp"});
        if (!process_.waitForStarted(int(patience.count()))) {
            why_ = "Xvfb did not start: " + process_.errorString().toStdString();
            return;
        }
        // Up on this number, or ended because another server holds it.
        waitUntil([&] { return process_.state() == QProcess::NotRunning || servedBy(n) == pid(); });
        if (process_.state() == QProcess::NotRunning) {
            const std::string said = process_.readAllStandardError().toStdString();
            // Held by another server: its lock, or its socket's name here.
            if (said.find("already active") != std::string::npos || said.find("already running") != std::string::npos)
                continue;
            why_ = "Xvfb on :" + std::to_string(n) + " ended: " + said;
            return;
        }
        if (servedBy(n) != pid()) {
            why_ =
                "Xvfb on :" + std::to_string(n) + " never answered: " + process_.readAllStandardError().toStdString();
            process_.kill();
            process_.waitForFinished(5000);
            return;
        }
        number_ = n;
        display_ = ":" + std::to_string(n);
        return;
    }
    why_ = "every display number from " + std::to_string(kFirst) + " on is taken";
}

XServer::~XServer() {
    if (process_.state() == QProcess::NotRunning) return;
    const qint64 server = pid();
    process_.terminate();
    if (!process_.waitForFinished(int(patience.count()))) {
        process_.kill();
        process_.waitForFinished(5000);
    }
    // Xvfb, ended on a busy machine, now and then leaves its lock (its
    // socket gone): a lock still naming it, ended, is taken away as it would
    // have, so the number is free again at once and nothing is left behind.
    if (number_ < 0) return;
    const std::string lock = "/tmp/.X" + std::to_string(number_) + "-lock";
    std::ifstream holder(lock);
    long named = 0;
    if (holder >> named && named == server) std::remove(lock.c_str());
}

}  // namespace testsupport
