#pragma once
// A keyboard for the program shown on Qt's VNC platform: a bare RFB client on
// 127.0.0.1 that only presses keys (it never asks for a picture), so a test
// can use the program's shortcuts as an operator's keyboard would.
#include "support/TestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace programtest {

class VncKeys {
public:
    // Keysyms of the keys the tests press.
    static constexpr std::uint32_t control = 0xffe3;
    static constexpr std::uint32_t keyS = 's';

    // A port nobody listens on now, for the program's VNC server.
    static int freePort() {
        int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = loopback(0);
        socklen_t len = sizeof a;
        ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
        ::close(s);
        return ntohs(a.sin_port);
    }

    // Connects (the server may still be starting) and shakes hands; false
    // when no server answered in time or it spoke something else.
    bool connect(int port) {
        close();
        bool connected = testsupport::waitUntil(
            [&] {
                fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
                sockaddr_in a = loopback(port);
                if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return true;
                ::close(fd_);
                fd_ = -1;
                return false;
            },
            std::chrono::seconds(20));
        if (!connected) return false;
        timeval tv{10, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::string version = readBytes(12);
        if (version.rfind("RFB 003.", 0) != 0 || !send(version)) return false;
        if (version == "RFB 003.003\n") {
            if (readU32() != 1) return false;  // the server chose: no authentication
        } else {
            std::string count = readBytes(1);
            if (count.size() != 1 || count[0] == 0) return false;
            std::string types = readBytes(static_cast<unsigned char>(count[0]));
            if (types.find('\x01') == std::string::npos || !send(std::string(1, '\x01'))) return false;
            if (version >= "RFB 003.008\n" && readU32() != 0) return false;
        }
        if (!send(std::string(1, '\x01'))) return false;  // shared
        std::string init = readBytes(20);                 // size and pixel format
        if (init.size() != 20) return false;
        auto nameLength = readU32();
        return readBytes(nameLength).size() == nameLength;
    }

    // Presses the keys in order and lets them go in reverse order.
    bool chord(const std::vector<std::uint32_t>& keys) {
        for (auto key : keys)
            if (!keyEvent(key, true)) return false;
        for (auto it = keys.rbegin(); it != keys.rend(); ++it)
            if (!keyEvent(*it, false)) return false;
        return true;
    }

    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    ~VncKeys() { close(); }

private:
    static sockaddr_in loopback(int port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }
    bool send(const std::string& bytes) {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    std::string readBytes(std::size_t n) {
        std::string out(n, '\0');
        std::size_t got = 0;
        while (got < n) {
            ssize_t r = ::recv(fd_, out.data() + got, n - got, 0);
            if (r <= 0) break;
            got += static_cast<std::size_t>(r);
        }
        out.resize(got);
        return out;
    }
    std::uint32_t readU32() {
        std::string b = readBytes(4);
        if (b.size() != 4) return 0xffffffffu;
        std::uint32_t v = 0;
        for (char c : b) v = (v << 8) | static_cast<unsigned char>(c);
        return v;
    }
    bool keyEvent(std::uint32_t key, bool down) {
        std::string m = {'\x04', down ? '\x01' : '\x00', '\0', '\0', static_cast<char>(key >> 24),
                         static_cast<char>(key >> 16), static_cast<char>(key >> 8), static_cast<char>(key)};
        return send(m);
    }

    int fd_ = -1;
};

}  // namespace programtest
