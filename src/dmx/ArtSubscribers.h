#pragma once
// The Art-Net nodes that asked for each universe the sender drives, and when
// each was last heard. A node is kept only while it was heard strictly later
// than `keep` ago. Replies come off the network, where anyone can send a
// thousand of them: the table holds at most `maxPerTarget` nodes per target
// and `maxNodes` in all, and a node past either waits until one goes.
// Pure: the time is always given.
#include "dmx/DMXTarget.h"
#include "platform/Clock.h"

#include <cstddef>
#include <map>
#include <string>
#include <vector>

class ArtSubscribers {
public:
    using Time = platform::MonoTime;

    static constexpr std::size_t maxPerTarget = 32;
    static constexpr std::size_t maxNodes = 1024;

    enum class Noted { again, added, refused };
    // The node was heard offering the universe: known already (its time moves
    // on), new for it, or left out because the table is full.
    Noted note(const DMXTarget& target, const std::string& ip, Time now);
    // Drops every node last heard `keep` or longer ago, and every target left
    // with none.
    void expire(Time now, Time::duration keep);
    // The target's nodes in ascending order of their address text.
    std::vector<std::string> nodes(const DMXTarget& target) const;
    bool has(const DMXTarget& target) const { return byTarget_.contains(target); }
    bool empty() const { return byTarget_.empty(); }
    std::size_t size() const { return count_; }

private:
    std::map<DMXTarget, std::map<std::string, Time>> byTarget_;
    std::size_t count_ = 0;
};
