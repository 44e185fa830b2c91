#pragma once
// The lamp of a recall tile: from the devices a button's cue drives, as
// they are now, the word at the foot of the tile, its colour, whether it
// breathes, and whether the button's state is in force (which also decides
// what the next press of a two-cue button fires).
#include "model/RecallFace.h"

#include <string>
#include <string_view>
#include <vector>

namespace RecallLamp {

// One device a cue acts on, as seen now.
struct Target {
    std::string device;     // the device's name as the cue names it
    bool known = true;      // the show defines a device of that name
    bool answering = true;  // reachable; false shows it offline
    bool asAsked = false;   // in the state the cue asks for
    std::string word;       // what to show for it: its state, or why it cannot be shown
    bool pulses = false;    // the lamp breathes while this target is as asked

    bool operator==(const Target&) const = default;
};

struct Lamp {
    std::string word;  // empty: no lamp row
    RecallFace::Tint tint = RecallFace::Tint::inkContext;
    bool pulse = false;
    bool active = false;

    bool operator==(const Lamp&) const = default;
};

// The first rule that applies: no targets, no lamp; an unknown device names
// itself in the alarm colour; devices offline say so; nothing as asked, no
// lamp; all as asked, the first one's word, lit (pulsing when any pulses);
// some as asked, "WORD k/n" in the warning colour.
Lamp lamp(const std::vector<Target>& targets);

// A device name short enough for a lamp: up to 12 characters as it is;
// longer names lose a leading word of 4 or more characters ("Main Videohub"
// gives "VIDEOHUB"), or else are cut to 12. Always upper-cased.
std::string shortName(std::string_view name);

}  // namespace RecallLamp
