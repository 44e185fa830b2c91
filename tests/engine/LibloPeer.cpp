/*
 * Runs oscsend as a child process against a loopback socket held here and hands back the raw bytes
 * it sent. Both entry points bind first, because the port the kernel picks goes into the URL, and
 * only then spawn. The UDP path reaps the child before reading, since the datagram waits in the
 * socket's buffer; the TCP path reads until the connection ends and reaps afterwards. A failed
 * setup step, a wait that times out before anything arrives or a non-zero exit gives nullopt.
 */
#include "engine/LibloPeer.h"
#include "support/TestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace liblopeer {

namespace {

constexpr int timeoutMs = int(testsupport::patience.count());

class Fd {
public:
    // Takes ownership of whatever socket() or accept() returned; a negative value is held too, and
    // the destructor then closes nothing.
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { if (fd_ >= 0) ::close(fd_); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
private:
    int fd_;
};

// A socket bound to 127.0.0.1 on a port the kernel picks; its port.
int bindLoopback(int fd) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return -1;
    socklen_t len = sizeof a;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return -1;
    return ntohs(a.sin_port);
}

// A peer that hung up counts as readable as well, because poll reports POLLHUP unasked; the recv
// that follows then returns 0.
bool readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) == 1;
}

// Starts oscsend with the URL and arguments, no shell in between.
pid_t spawn(const std::string& url, const std::vector<std::string>& args) {
    std::vector<std::string> all{"oscsend", url};
    all.insert(all.end(), args.begin(), args.end());
    // The pointers lead into the strings of the vector above, so it must be complete before they
    // are taken and outlive the spawn call.
    std::vector<char*> argv;
    for (auto& s : all) argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, "oscsend", nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

bool exitedCleanly(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

std::optional<Bytes> oscsendUdp(const std::vector<std::string>& args) {
    Fd sock(::socket(AF_INET, SOCK_DGRAM, 0));
    const int port = bindLoopback(sock.get());
    if (port <= 0) return std::nullopt;
    const pid_t pid = spawn("osc.udp://127.0.0.1:" + std::to_string(port), args);
    if (pid < 0) return std::nullopt;
    const bool ok = exitedCleanly(pid);
    if (!ok || !readable(sock.get())) return std::nullopt;
    // Larger than the biggest UDP payload over IPv4, so recv cannot cut the datagram short.
    Bytes buf(65536);
    const ssize_t n = ::recv(sock.get(), buf.data(), buf.size(), 0);
    if (n < 0) return std::nullopt;
    buf.resize(static_cast<std::size_t>(n));
    return buf;
}

std::optional<Bytes> oscsendTcp(const std::vector<std::string>& args) {
    Fd listener(::socket(AF_INET, SOCK_STREAM, 0));
    const int port = bindLoopback(listener.get());
    if (port <= 0 || ::listen(listener.get(), 1) != 0) return std::nullopt;
    const pid_t pid = spawn("osc.tcp://127.0.0.1:" + std::to_string(port), args);
    if (pid < 0) return std::nullopt;
    std::optional<Bytes> out;
    if (readable(listener.get())) {
        Fd conn(::accept(listener.get(), nullptr, nullptr));
        Bytes all;
        std::uint8_t chunk[4096];
        for (;;) {
            if (!readable(conn.get())) break;
            const ssize_t n = ::recv(conn.get(), chunk, sizeof chunk, 0);
            if (n <= 0) break;
            all.insert(all.end(), chunk, chunk + n);
        }
        out = std::move(all);
    }
    if (!exitedCleanly(pid)) return std::nullopt;
    return out;
}

} // namespace liblopeer
