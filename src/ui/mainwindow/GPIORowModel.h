#pragma once
// One row of a GPIO box's inputs table or relays table: what the operator
// reads of one channel.
#include <cstdint>
#include <optional>
#include <string>

struct GPIORowModel {
    std::int64_t channel = 0;                // 1-based
    std::string name;                        // empty when unnamed
    std::optional<std::int64_t> debounceMs;  // inputs: the effective debounce
    std::optional<std::string> contact;      // relays: "NC" or "NO"
    bool onMonitor = false;
    std::optional<bool> circuitClosed;  // relays once read
    std::optional<std::string> intent;  // relays: what the contact does when active
    std::string lamp;                   // "● CLOSED", "○ open", "● ACTIVE", "○ at rest" or "—"
    bool lit = false;                   // known closed (input) or active (relay)

    bool operator==(const GPIORowModel&) const = default;
};
