#pragma once
// A lighting desk sending one sACN universe: tests/peers/sacn_sender.py,
// driven line by line. It starts in the calling thread's network namespace
// and sends only to 127.x.x.x or out of lo, or, in a test's namespace without
// a default route, to an address across a veth link.
#include <chrono>
#include <string>

#include <sys/types.h>

namespace testsupport {

class SacnDesk {
public:
    // Priority 0-200; a packet every `every` once started.
    explicit SacnDesk(int universe, const std::string& name = "Test desk", int priority = 100,
                      std::chrono::milliseconds every = std::chrono::milliseconds(100));
    ~SacnDesk();
    SacnDesk(const SacnDesk&) = delete;
    SacnDesk& operator=(const SacnDesk&) = delete;
    bool started() const { return pid_ > 0; }

    // One command ("unicast 127.0.0.1", "multicast", "level 5 200",
    // "start", "stop"); true once the desk has sent a packet of the new
    // state (or stopped). The first answer also waits for Python to start,
    // which a loaded machine stretches to seconds: the bound is generous.
    bool say(const std::string& command, std::chrono::milliseconds within = std::chrono::seconds(20));

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string buffer_;
};

}  // namespace testsupport
