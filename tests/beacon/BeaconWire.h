#pragma once
// What a companion hears of the beacon: a listener that joins
// the beacon's group on the addresses it is given and keeps every datagram
// with the moment and the interface it arrived on. A listener's socket lives
// in the network namespace of the thread that makes it.
#include "beacon/HealthDecode.h"
#include "support/TestSupport.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace beacontest {

struct Heard {
    std::vector<std::uint8_t> bytes;
    std::chrono::steady_clock::time_point at;
    int ifindex = 0;   // the interface it arrived on
    std::string from;  // the sender's address
    std::uint16_t fromPort = 0;
};

class BeaconListener {
public:
    // Listens on `port` (0: any free one, unicast only) and joins the
    // beacon's group on each local IPv4 address in `joinOn`.
    BeaconListener(std::uint16_t port, const std::vector<std::string>& joinOn);
    ~BeaconListener();
    BeaconListener(const BeaconListener&) = delete;
    BeaconListener& operator=(const BeaconListener&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    std::uint16_t port() const { return port_; }
    int fd() const { return fd_; }

    std::vector<Heard> heard() const;
    std::size_t count() const;
    // Waits, bounded, until at least n datagrams have been heard.
    bool waitForCount(std::size_t n, std::chrono::milliseconds timeout = testsupport::patience) const;

private:
    void loop();
    int fd_ = -1;
    int wake_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    std::string error_;
    mutable std::mutex m_;
    mutable std::condition_variable cv_;
    std::vector<Heard> heard_;
    std::thread thread_;
};

// A text of n copies of s.
std::string repeated(const std::string& s, std::size_t n);

}  // namespace beacontest
