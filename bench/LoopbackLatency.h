#pragma once
// The loopback harnesses' common parts: UDP sockets on 127.0.0.1, the paced
// driver that sends probes and matches each answer to the oldest unanswered
// probe of its key, and the one-line report (p50, p99, max, loss).
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace loopback {

using Clock = std::chrono::steady_clock;

// A UDP socket bound on 127.0.0.1 (port 0: any free port), with a large
// receive buffer.
int udpSocket(std::uint16_t port = 0);
std::uint16_t portOf(int fd);
// A free port on 127.0.0.1 (bound once, then closed).
std::uint16_t freePort();

// An OSC message without arguments.
std::vector<std::uint8_t> oscMessage(const std::string& address);
// The number after `prefix` in an OSC address ("/out/17" after "/out/":
// 17), or -1 when the address does not begin with it.
int indexIn(const std::uint8_t* data, ssize_t size, const std::string& prefix);

struct Result {
    int sent = 0;
    int received = 0;
    std::vector<double> latencyUs;
};

// What the driver sends: probe k has key keyOf(k) (0..keys-1), and its
// answer is an OSC datagram whose address is `answer` and that key.
struct Probes {
    std::string answer;
    int keys = 0;
    std::function<int(int k)> keyOf;
    // Sends probe k; the time is taken just before.
    std::function<void(int k)> send;
};

// OSC messages "/cue/<key>" to 127.0.0.1:`to`, sent from `tx`, spread
// over `cues` keys; answered by "/out/<key>".
Probes oscProbes(std::uint16_t to, int tx, int cues);

// Sends `count` probes at `rate` per second and collects the answers on
// `rx`. Ends when every probe is answered, or two seconds after the last
// was sent.
Result drive(const Probes& probes, int rx, int rate, int count);

// One line: what, rate, sent, p50, p99, max, loss.
void report(const char* what, int rate, const char* unit, Result r);

}  // namespace loopback
