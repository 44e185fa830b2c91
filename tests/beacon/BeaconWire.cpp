/*
 * Receives UDP datagrams on a background thread and keeps them for a test to look at. The
 * constructor does the socket work and starts the thread last, so a failed step it checks leaves
 * error_ set and no thread running. From then on loop() appends to heard_ under m_, and the
 * reading calls take the same lock to copy or count. The destructor wakes the thread through a
 * pipe, joins it and only then closes the descriptors.
 */
#include "beacon/BeaconWire.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace beacontest {

BeaconListener::BeaconListener(std::uint16_t port, const std::vector<std::string>& joinOn) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0 || ::pipe(wake_) != 0) {
        error_ = std::string("socket: ") + std::strerror(errno);
        return;
    }
    // Both options go on before bind: address reuse lets another socket with the same option share
    // the port, and IP_PKTINFO makes the kernel attach the arrival interface that loop() reads.
    const int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    ::setsockopt(fd_, IPPROTO_IP, IP_PKTINFO, &one, sizeof one);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
        error_ = std::string("bind: ") + std::strerror(errno);
        return;
    }
    // With port 0 the kernel picks the number at bind, so port_ is read back from the socket.
    socklen_t len = sizeof at;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &len);
    port_ = ntohs(at.sin_port);
    for (const auto& local : joinOn) {
        ip_mreq join{};
        ::inet_pton(AF_INET, "239.192.83.67", &join.imr_multiaddr);
        ::inet_pton(AF_INET, local.c_str(), &join.imr_interface);
        if (::setsockopt(fd_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &join, sizeof join) != 0) {
            error_ = "join on " + local + ": " + std::strerror(errno);
            return;
        }
    }
    thread_ = std::thread([this] { loop(); });
}

BeaconListener::~BeaconListener() {
    if (thread_.joinable()) {
        (void)!::write(wake_[1], "x", 1);
        thread_.join();
    }
    for (int f : {fd_, wake_[0], wake_[1]})
        if (f >= 0) ::close(f);
}

void BeaconListener::loop() {
    for (;;) {
        pollfd p[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (p[1].revents) return;
        // Larger than the biggest UDP payload over IPv4 (65507 bytes), so no datagram is cut.
        std::vector<std::uint8_t> buf(65536);
        sockaddr_in from{};
        iovec io{buf.data(), buf.size()};
        alignas(cmsghdr) char control[256];
        msghdr msg{};
        msg.msg_name = &from;
        msg.msg_namelen = sizeof from;
        msg.msg_iov = &io;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        const auto n = ::recvmsg(fd_, &msg, 0);
        if (n < 0) continue;
        Heard h;
        h.at = std::chrono::steady_clock::now();
        buf.resize(static_cast<std::size_t>(n));
        h.bytes = std::move(buf);
        for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
            if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
                in_pktinfo info{};
                std::memcpy(&info, CMSG_DATA(c), sizeof info);
                h.ifindex = info.ipi_ifindex;
            }
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        h.from = text;
        h.fromPort = ntohs(from.sin_port);
        {
            std::lock_guard l(m_);
            heard_.push_back(std::move(h));
        }
        cv_.notify_all();
    }
}

// Returns a copy, so the caller can read it unlocked while the thread goes on appending.
std::vector<Heard> BeaconListener::heard() const {
    std::lock_guard l(m_);
    return heard_;
}

std::size_t BeaconListener::count() const {
    std::lock_guard l(m_);
    return heard_.size();
}

bool BeaconListener::waitForCount(std::size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock l(m_);
    // The predicate is tested before waiting, so datagrams already heard count; false means time
    // ran out with fewer than n.
    return cv_.wait_for(l, timeout, [&] { return heard_.size() >= n; });
}

std::string repeated(const std::string& s, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

}  // namespace beacontest
