#pragma once
// Per-interface record of OSC arrivals: when OSC was last heard on each
// interface, from whom, and how much. The settings window reads it to show
// that OSC really arrives on an interface and who sends it. Main thread only;
// never saved.
#include "platform/Clock.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct OSCArrivals {
    // Distinct senders kept per interface.
    static constexpr std::size_t keepSenders = 6;

    struct Entry {
        platform::MonoTime last;        // latest packet on this interface
        std::vector<std::string> from;  // senders, most recent first, each once
        std::int64_t count = 0;         // packets since launch

        bool operator==(const Entry&) const = default;
    };

    // Interface BSD name -> its entry.
    std::map<std::string, Entry> byIface;

    // Notes one packet from `from` on `iface` at `at`. An empty interface
    // name records nothing.
    void record(const std::string& iface, const std::string& from, platform::MonoTime at);
    std::optional<Entry> entry(const std::string& iface) const;

    bool operator==(const OSCArrivals&) const = default;
};
