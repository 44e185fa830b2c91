#pragma once
// The Art-Net nodes that asked for each universe the sender drives, and when
// each was last heard. A node is kept only while it was heard strictly later
// than `keep` ago. Pure: the time is always given.
#include "dmx/DMXTarget.h"
#include "platform/Clock.h"

#include <map>
#include <string>
#include <vector>

class ArtSubscribers {
public:
    using Time = platform::MonoTime;

    // The node was heard offering the universe; true when it is new for it.
    bool note(const DMXTarget& target, const std::string& ip, Time now);
    // Drops every node last heard `keep` or longer ago, and every target left
    // with none.
    void expire(Time now, Time::duration keep);
    // The target's nodes in ascending order of their address text.
    std::vector<std::string> nodes(const DMXTarget& target) const;
    bool has(const DMXTarget& target) const { return byTarget_.contains(target); }

private:
    std::map<DMXTarget, std::map<std::string, Time>> byTarget_;
};
