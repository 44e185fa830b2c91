/*
 * Runs real loopback sockets against short deadlines to check which connection attempts are
 * reported as expired. FullListener supplies a port where connecting hangs, a second listener one
 * where it succeeds. The first test arms three attempts on one dispatch queue and compares how
 * often each expiry callback ran; the second deletes its socket before the deadline. Sockets are
 * created, inspected and deleted in sync blocks on the queue, while the test thread waits on
 * atomics the callbacks update.
 */
#include "net/ConnectDeadline.h"

#include "platform/Clock.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QHostAddress>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// A TCP listener on 127.0.0.1 that never accepts. With a backlog of 0 one
// connection fills its queue; the kernel then drops the SYNs of the next
// ones, which stay "connecting".
struct FullListener {
    int fd = -1;
    int filler = -1;
    quint16 port = 0;
    FullListener() {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        // The port stays zero, so bind picks a free one; getsockname then writes it into this
        // struct, which the filler's connect reuses.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd, 0);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        // This connect blocks until the handshake is done, so the queue is already full when the
        // constructor returns.
        filler = ::socket(AF_INET, SOCK_STREAM, 0);
        ::connect(filler, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    ~FullListener() {
        ::close(filler);
        ::close(fd);
    }
};

} // namespace

TEST(ConnectDeadline, AnAttemptNotReadyInTimeIsGivenUpOnce) {
    // The program gives every attempt ten seconds; the test a fifth of one.
    static_assert(ConnectDeadline::seconds == 10.0);
    const double deadline = 0.2;

    auto q = platform::DispatchQueue::create("test.connect");
    FullListener stuck;
    // And one that takes connections (the kernel completes them; nobody
    // needs to accept).
    const int open = ::socket(AF_INET, SOCK_STREAM, 0);
    int openPort = 0;
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(open, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ASSERT_EQ(::listen(open, 8), 0);
        socklen_t len = sizeof a;
        ::getsockname(open, reinterpret_cast<sockaddr*>(&a), &len);
        openPort = ntohs(a.sin_port);
    }

    // The callbacks keep pointers to these elements, so the array has to outlive the deadlines. An
    // expiredAfterMs of -1 means no expiry was reported.
    struct Attempt {
        const char* what;
        quint16 port;
        bool current;
        int wantExpired;
        QPointer<QTcpSocket> socket;
        std::atomic<int> expired{0};
        std::atomic<long long> expiredAfterMs{-1};
    };
    Attempt attempts[] = {
        {"stuck and still current", stuck.port, true, 1, {}, {}, {}},
        {"stuck but replaced meanwhile", stuck.port, false, 0, {}, {}, {}},
        {"connected in time", quint16(openPort), true, 0, {}, {}, {}},
    };
    // Taken before any deadline is armed, so an expiry after 0.2 s cannot measure as less than 200
    // ms.
    const auto start = platform::monoNow();
    q->sync([&] {
        for (auto& a : attempts) {
            a.socket = new QTcpSocket(q->context());
            a.socket->connectToHost(QHostAddress::LocalHost, a.port);
            Attempt* at = &a;
            ConnectDeadline::arm(
                QPointer<QAbstractSocket>(a.socket.data()), *q, deadline, [at] { return at->current; },
                [at, start] {
                    ++at->expired;
                    at->expiredAfterMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                             platform::monoNow() - start).count();
                });
        }
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return attempts[0].expired > 0; }, testsupport::patience));
    // The extra wait gives a second report for the first attempt, or a wrong one for the other
    // two, time to show up.
    std::this_thread::sleep_for(300ms);  // every deadline has passed by now
    for (auto& a : attempts) EXPECT_EQ(a.expired, a.wantExpired) << a.what;
    EXPECT_GE(attempts[0].expiredAfterMs, 200) << "given up before its time";

    q->sync([&] {
        for (auto& a : attempts) {
            EXPECT_EQ(a.socket->state() == QAbstractSocket::ConnectedState, a.port == openPort) << a.what;
            delete a.socket.data();
        }
    });
    ::close(open);
}

TEST(ConnectDeadline, ASocketAlreadyGoneCountsAsNotReady) {
    auto q = platform::DispatchQueue::create("test.connect.gone");
    std::atomic<int> expired{0};
    q->sync([&] {
        // Deleted in the same block that arms it, which clears the QPointer. The predicate calls
        // the attempt current, so only the missing socket can decide the outcome.
        auto* s = new QTcpSocket(q->context());
        ConnectDeadline::arm(QPointer<QAbstractSocket>(s), *q, 0.05, [] { return true; }, [&] { ++expired; });
        delete s;
    });
    EXPECT_TRUE(testsupport::waitUntil([&] { return expired == 1; }, testsupport::patience));
}
