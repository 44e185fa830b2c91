#pragma once
// One GPIO box as every strip shows it (the Monitor page's and the GPIO
// window's overview): its name, its state in words and the colour class of
// those words, and one cell per input and per relay.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct GPIOStripBlock {
    enum class Tone { ok, quiet, alarm };

    struct Cell {
        std::int64_t n = 0;                 // 1-based channel number
        std::optional<bool> lit;            // input closed / relay active; none until read
        bool nc = false;                    // a relay wired normally closed
        std::string tip;                    // what the cell's tool tip says
        std::optional<std::string> name;    // the channel's name
        bool monitored = false;             // marked for the Monitor page's strip
        std::optional<bool> circuitClosed;  // relays once read: whether the circuit is made

        // The name, or the number without one.
        std::string label() const { return name ? *name : std::to_string(n); }
        bool operator==(const Cell&) const = default;
    };

    std::string name;
    std::string state;
    Tone tone = Tone::quiet;
    std::vector<Cell> inputs;
    std::vector<Cell> relays;
    std::int64_t monitored = 0;  // channels marked for the Monitor page
    std::int64_t total = 0;      // inputs plus relays

    bool operator==(const GPIOStripBlock&) const = default;
};
