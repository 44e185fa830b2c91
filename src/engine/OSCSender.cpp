#include "engine/OSCSender.h"

#include "net/TxLedger.h"

#include <cerrno>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

OSCSender::OSCSender(HostResolver& resolver) : OSCSender(resolver, TxLedger::shared()) {}

OSCSender::OSCSender(HostResolver& resolver, TxLedger& ledger) : resolver_(resolver), ledger_(ledger) {}

OSCSender::~OSCSender() {
    for (auto& [key, s] : fds_)
        if (s.fd >= 0) ::close(s.fd);
}

std::optional<std::string> OSCSender::send(std::span<const std::uint8_t> data, const std::string& host,
                                           std::uint16_t port, const std::optional<std::string>& iface) {
    const std::string key = iface.value_or("");

    // The socket for this interface. A pinned one is only ever used pinned:
    // while its interface is missing nothing is sent, and when the interface
    // comes back under another index the socket is made again.
    unsigned ifindex = 0;
    if (!key.empty()) {
        ifindex = ::if_nametoindex(key.c_str());
        if (ifindex == 0) {
            auto old = fds_.find(key);
            if (old != fds_.end()) {
                if (old->second.fd >= 0) ::close(old->second.fd);
                fds_.erase(old);
            }
            return "not sent — interface " + key + " is not on this computer";
        }
    }
    auto it = fds_.find(key);
    if (it != fds_.end() && it->second.ifindex != ifindex) {
        ::close(it->second.fd);
        fds_.erase(it);
        it = fds_.end();
    }
    if (it == fds_.end()) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) return "send failed (" + std::to_string(errno) + ")";
        if (!key.empty() &&
            ::setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, key.c_str(), static_cast<socklen_t>(key.size())) != 0) {
            const int error = errno;
            ::close(fd);
            return "not sent — cannot pin a socket to " + key + " (" + std::to_string(error) + ")";
        }
        it = fds_.emplace(key, Socket{fd, ifindex}).first;
    }

    const auto answer = resolver_.lookup(host);
    if (!answer.resolved()) return answer.reason;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    if (::inet_pton(AF_INET, answer.address.c_str(), &to.sin_addr) != 1) return HostResolver::failedText(host);

    const ssize_t n = ::sendto(it->second.fd, data.data(), data.size(), MSG_NOSIGNAL,
                               reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (n < 0) return "send failed (" + std::to_string(errno) + ")";
    // A datagram goes whole or not at all; a short count would be the kernel
    // cutting it, which the receiver could not read.
    if (static_cast<std::size_t>(n) != data.size()) return "send failed (" + std::to_string(EMSGSIZE) + ")";
    ledger_.note(key, "OSC");
    return std::nullopt;
}
