// The index of the show's DMX aliases that a burst of level changes reads:
// it finds for every universe and interface the alias the plain reading of
// every alias finds (the first pinned to the interface, else the first
// pinned nowhere), whatever the case of the network's word.
#include "engine/DMXSlotIndex.h"
#include "model/DMXNet.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// The rule read straight off the alias list, as every change once read it.
const DMXAlias* slotIndexReference(const std::vector<DMXAlias>& aliases, const std::map<std::string, std::string>& pins,
                                   const std::string& net, std::int64_t universe, const std::string& iface) {
    const DMXAlias* unpinned = nullptr;
    for (const auto& alias : aliases) {
        if (alias.wire() != DMXNet::word(net) || alias.universe != universe) continue;
        const auto pin = pins.find(alias.name);
        if (pin != pins.end() && !pin->second.empty()) {
            if (pin->second == iface) return &alias;
        } else if (!unpinned) {
            unpinned = &alias;
        }
    }
    return unpinned;
}

}  // namespace

TEST(DMXSlotIndex, FindsThePinnedAliasFirstThenTheFirstUnpinned) {
    const std::vector<DMXAlias> aliases = {
        {.name = "Free A", .net = "sacn", .universe = 1},  {.name = "On en1", .net = "SACN", .universe = 1},
        {.name = "Free B", .net = "sAcN", .universe = 1},  {.name = "Empty pin", .net = "sacn", .universe = 2},
        {.name = "Art", .net = "ArtNet", .universe = 1},   {.name = "Only en2", .net = "sacn", .universe = 3},
        {.name = "Odd word", .net = "dmx", .universe = 4},
    };
    const std::map<std::string, std::string> pins = {{"On en1", "en1"}, {"Empty pin", ""}, {"Only en2", "en2"}};
    struct Case {
        std::string net;
        std::int64_t universe;
        std::string iface;
        std::string want;  // empty: no alias
    };
    const std::vector<Case> cases = {
        {"sacn", 1, "en1", "On en1"},                              // pinned here, though an unpinned one comes first
        {"sacn", 1, "en0", "Free A"},                              // pinned elsewhere: the first unpinned
        {"SACN", 1, "", "Free A"},                                 // the receiver's word in any case
        {"sacn", 2, "en9", "Empty pin"},                           // an empty pin is none
        {"artnet", 1, "en1", "Art"},                               // the network tells universes apart
        {"sacn", 3, "en2", "Only en2"},   {"sacn", 3, "en0", ""},  // pinned elsewhere and nothing unpinned
        {"sacn", 5, "en0", ""},                                    // no alias for the universe
        {"artnet", 4, "en0", "Odd word"},                          // a word of its own is heard as Art-Net
    };
    const DMXSlotIndex index(aliases, pins);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.net + "/" + std::to_string(c.universe) + " on \"" + c.iface + "\"");
        const DMXAlias* found = index.find(c.net, c.universe, c.iface);
        EXPECT_EQ(found ? found->name : std::string(), c.want);
        EXPECT_EQ(found, slotIndexReference(aliases, pins, c.net, c.universe, c.iface));
    }
}

TEST(DMXSlotIndex, AgreesWithThePlainReadingOnRandomShows) {
    std::mt19937 random(53);
    const std::vector<std::string> nets = {"sacn", "SACN", "artnet", "ArtNet", "x"};
    const std::vector<std::string> ifaces = {"", "en0", "en1", "zt2"};
    for (int show = 0; show < 200; ++show) {
        std::vector<DMXAlias> aliases;
        std::map<std::string, std::string> pins;
        const int count = static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i) {
            DMXAlias a{.name = "a" + std::to_string(i),
                       .net = nets[random() % nets.size()],
                       .universe = static_cast<std::int64_t>(random() % 4)};
            if (random() % 2) pins[a.name] = ifaces[random() % ifaces.size()];
            aliases.push_back(a);
        }
        const DMXSlotIndex index(aliases, pins);
        for (const auto& net : {"sacn", "artnet"})
            for (std::int64_t u = 0; u < 5; ++u)
                for (const auto& iface : ifaces)
                    ASSERT_EQ(index.find(net, u, iface), slotIndexReference(aliases, pins, net, u, iface))
                        << "show " << show << " " << net << "/" << u << " on " << iface;
    }
}
