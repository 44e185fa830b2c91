#pragma once
// The hosts one folded row stands for: the first few named, every other
// host counted once however often it comes back. Hosts come from outside,
// so only so many are told apart; past that the row says "more than" the
// count it kept rather than keep growing. Plain value, main thread.
#include <cstddef>
#include <string>
#include <unordered_set>
#include <vector>

class HostTally {
public:
    static constexpr std::size_t namedAtMost = 8;
    // Hosts told apart beyond those named.
    static constexpr std::size_t countedAtMost = 256;

    void add(const std::string& host);
    // "a, b and 3 more hosts" ("… and more than 256 more hosts" past what
    // is told apart); the hosts are forgotten after, for the next row.
    std::string take();

private:
    std::vector<std::string> named_;
    std::unordered_set<std::string> others_;
    bool beyond_ = false;  // a host came that could not be told apart
};
