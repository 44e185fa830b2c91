#pragma once
// liblo's command-line tools as the far end of OSC: oscdump reads what we
// send, oscsend sends what we read. Every OSC test speaks to these real
// peers rather than to a copy of our own codec.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace testsupport {

// Starts a program found on PATH with its standard output on stdoutFD (when
// given); -1 when it could not be started.
pid_t spawn(std::vector<std::string> args, int stdoutFD = -1);
// Waits for a started program; its exit status, -1 when it did not exit.
int reap(pid_t pid);

// oscsend to a URL ("osc.udp://127.0.0.1:9000"), with optional type tags and
// arguments; true when it ran and succeeded.
bool oscsend(const std::string& url, const std::string& address, std::vector<std::string> typesAndArgs = {});

// oscdump on a UDP port, its output read line by line.
class Oscdump {
public:
    explicit Oscdump(int port);
    ~Oscdump();
    Oscdump(const Oscdump&) = delete;
    Oscdump& operator=(const Oscdump&) = delete;
    bool started() const { return pid_ > 0; }

    // The next whole line within the time, without its line feed.
    std::optional<std::string> line(std::chrono::milliseconds within);

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string buffer_;
};

} // namespace testsupport
