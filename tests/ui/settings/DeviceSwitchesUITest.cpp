// The follow and suspend switches' decisions without a widget: which list a
// chip identifier names and the word its rows use; what a click stores (never
// the default: follow on and in use are absent) and the row it writes, byte
// for byte, from the definition as now stored; a chip that names no list or
// a row the list no longer has stores nothing; the chips' faces.
#include "ui/settings/DeviceSwitchesUI.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Tables of cases drive DeviceSwitchesUI's functions on a plain Settings value. deviceSwitchesShow
// builds a new show with two rows in each of eight device lists; follow and suspend then change
// that show, and withDeviceList hands the changed list to a generic lambda, so one loop body
// serves lists of different types. Row 0 starts with false stored and row 1 with nothing, so the
// two ways of being unset are both exercised and a write to the wrong row is noticed. Sentences
// are compared whole, so new wording in the UI code needs the same wording here. The chip test
// passes bare values and needs no show.
template <class Def>
Def deviceSwitchesDef(const std::string& name, const std::string& host) {
    Def d;
    d.name = name;
    d.host = host;
    return d;
}

// Two definitions of every kind: row 0 pinned on an IPv4 address with a
// port and suspended as false, row 1 following (absent) with a MAC.
Settings deviceSwitchesShow() {
    Settings s;
    // The lists hold different definition types, so the type is read off the list itself: the
    // optional's value_type is the vector, and the vector's value_type is the definition.
    const auto fill = [](auto& list, const std::string& name, const std::string& host) {
        using Def = typename std::remove_reference_t<decltype(list)>::value_type::value_type;
        auto pinned = deviceSwitchesDef<Def>(name, host);
        // The second name is the first with "2" added, so "P1" gives "P12", the name expected
        // further down. This host has no port, while several of the first rows have one.
        auto followed = deviceSwitchesDef<Def>(name + "2", "127.0.0.6");
        pinned.suspended = false;
        // A definition type without followMAC drops this branch at compile time, so its two rows
        // differ in name, host and suspended alone.
        if constexpr (requires { pinned.followMAC; }) {
            pinned.followMAC = false;
            followed.mac = "e8:9f:80:01:f9:69";
        }
        // The order is relied on below: tests name the pinned row as 0 and the following row as 1.
        list = std::vector<Def>{pinned, followed};
    };
    fill(s.videohubs, "Hub", "127.0.0.5:9990");
    fill(s.hyperdecks, "Deck", "127.0.0.5:9993");
    fill(s.galaxies, "Gal", "127.0.0.5");
    fill(s.ptzCameras, "P1", "127.0.0.5:5678");
    fill(s.helos, "Helo", "127.0.0.5");
    fill(s.eosConsoles, "Eos", "127.0.0.5:3037");
    fill(s.cameras, "Cam", "127.0.0.5");
    fill(s.gpioBoxes, "Box", "127.0.0.5:502");
    return s;
}

TEST(DeviceSwitchesUI, EachChipIdentifierNamesOneListAndItsRowWord) {
    struct Case {
        std::string identifier;
        std::optional<DeviceKind> follow, suspend;
        std::string word;
    };
    // At most one of the two kinds is set per case. The near misses differ by case, a dash, a
    // suffix or a trailing space, so the match has to be exact: no folding, trimming or prefix
    // search.
    const std::vector<Case> cases = {
        {"vhfollow", DeviceKind::videohub, std::nullopt, "videohub"},
        {"hdkfollow", DeviceKind::hyperdeck, std::nullopt, "hyperdeck"},
        {"galfollow", DeviceKind::galaxy, std::nullopt, "galaxy"},
        {"ptzfollow", DeviceKind::ptz, std::nullopt, "ptz camera"},
        {"helofollow", DeviceKind::helo, std::nullopt, "helo"},
        {"eosfollow", DeviceKind::eos, std::nullopt, "eos console"},
        {"camfollow", DeviceKind::camera, std::nullopt, "camera"},
        {"vhsusp", std::nullopt, DeviceKind::videohub, "videohub"},
        {"hdksusp", std::nullopt, DeviceKind::hyperdeck, "hyperdeck"},
        {"galsusp", std::nullopt, DeviceKind::galaxy, "galaxy"},
        {"ptzsusp", std::nullopt, DeviceKind::ptz, "ptz camera"},
        {"helosusp", std::nullopt, DeviceKind::helo, "helo"},
        {"eossusp", std::nullopt, DeviceKind::eos, "eos console"},
        {"camsusp", std::nullopt, DeviceKind::camera, "camera"},
        {"gpiosusp", std::nullopt, DeviceKind::gpio, "GPIO box"},
        // A GPIO box is not followed; near misses name nothing.
        {"gpiofollow", std::nullopt, std::nullopt, ""},
        {"", std::nullopt, std::nullopt, ""},
        {"VHSUSP", std::nullopt, std::nullopt, ""},
        {"vh-susp", std::nullopt, std::nullopt, ""},
        {"vhsuspcell", std::nullopt, std::nullopt, ""},
        {"vhfollow ", std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        // The quotes make an identifier with a trailing space readable in a failure.
        SCOPED_TRACE("'" + c.identifier + "'");
        // Both lookups are asked about every identifier, so "vhfollow" must give a videohub here
        // and nothing from suspendKind on the next line.
        EXPECT_EQ(DeviceSwitchesUI::followKind(c.identifier), c.follow);
        EXPECT_EQ(DeviceSwitchesUI::suspendKind(c.identifier), c.suspend);
        // The kind comes from the case and not from the lookup, so a failed lookup is reported
        // above without an empty optional being dereferenced here. The six cases that name no kind
        // skip the word.
        if (const auto kind = c.follow ? c.follow : c.suspend) EXPECT_EQ(DeviceSwitchesUI::rowWord(*kind), c.word);
    }
}

TEST(DeviceSwitchesUI, TheFollowSwitchStoresOffAsFalseAndOnAsAbsentAndSaysWhereTheDeviceIs) {
    struct Case {
        std::string identifier;
        int row;
        // This is the state being asked for, not the one the row is in. Asking for the state it
        // already has is allowed, as in the "camfollow" case on row 1.
        bool on;
        std::optional<bool> stored;
        std::string said;
    };
    // Switching row 0 on clears its stored false, switching row 1 off writes false where nothing
    // was, and switching row 1 on leaves it absent. Only row 1 has a MAC, so only its sentences
    // can quote one.
    const std::vector<Case> cases = {
        // Off: pinned to the host exactly as stored, port included.
        {"vhfollow", 1, false, false, "videohub 'Hub2' is pinned to 127.0.0.6"},
        {"eosfollow", 1, false, false, "eos console 'Eos2' is pinned to 127.0.0.6"},
        // On: the MAC when one is stored, else once the device answers.
        {"vhfollow", 0, true, std::nullopt, "videohub 'Hub' follows its MAC once it has been reached"},
        {"ptzfollow", 0, true, std::nullopt, "ptz camera 'P1' follows its MAC once it has been reached"},
        {"camfollow", 1, true, std::nullopt, "camera 'Cam2' follows its MAC (e8:9f:80:01:f9:69)"},
        {"galfollow", 1, true, std::nullopt, "galaxy 'Gal2' follows its MAC (e8:9f:80:01:f9:69)"},
        {"hdkfollow", 0, true, std::nullopt, "hyperdeck 'Deck' follows its MAC once it has been reached"},
        {"helofollow", 0, true, std::nullopt, "helo 'Helo' follows its MAC once it has been reached"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier + " row " + std::to_string(c.row));
        // Built anew for each case, so one case's write cannot become the next one's starting
        // value.
        Settings s = deviceSwitchesShow();
        const auto said = DeviceSwitchesUI::follow(s, c.identifier, c.row, c.on);
        ASSERT_TRUE(said);
        EXPECT_EQ(*said, c.said);
        const auto kind = *DeviceSwitchesUI::followKind(c.identifier);
        // The kind is known only at run time, so the lambda has to compile for each list type it
        // may be handed. The requires test keeps it valid for one without followMAC.
        withDeviceList(s, kind, [&](const auto& list) {
            if constexpr (requires { (*list)[0].followMAC; }) {
                EXPECT_EQ((*list)[std::size_t(c.row)].followMAC, c.stored);
                // What the other row started with: after a click on row 1 the other is row 0,
                // which must still hold false; after a click on row 0 it is row 1, which must
                // still be absent.
                const std::optional<bool> other = c.row == 1 ? std::optional<bool>(false) : std::nullopt;
                EXPECT_EQ((*list)[std::size_t(1 - c.row)].followMAC, other) << "the other row is untouched";
            }
        });
    }
    // A pinned device switched off again stays false: the switch never writes true.
    Settings s = deviceSwitchesShow();
    ASSERT_TRUE(DeviceSwitchesUI::follow(s, "vhfollow", 0, false));
    EXPECT_EQ((*s.videohubs)[0].followMAC, false);
    // Row 0's host has a port, so this sentence shows that the port is kept. Repeating the same
    // click still returns the sentence and is not treated as a refusal.
    EXPECT_EQ(*DeviceSwitchesUI::follow(s, "vhfollow", 0, false), "videohub 'Hub' is pinned to 127.0.0.5:9990");
    // An empty MAC is no MAC.
    (*s.videohubs)[0].mac = "";
    EXPECT_EQ(*DeviceSwitchesUI::follow(s, "vhfollow", 0, true),
              "videohub 'Hub' follows its MAC once it has been reached");
}

// Unlike follow, suspend is not told the wanted state: it turns round what is stored. Absent and
// false both become true, and true becomes absent.
TEST(DeviceSwitchesUI, TheSuspendSwitchStoresTrueOrAbsentNeverFalse) {
    struct Case {
        std::string identifier;
        int row;
        std::optional<bool> before, after;
        std::string said;
    };
    // The text begins with the quote that closes the device's name, so each case adds it to an
    // unclosed name such as "ptz camera 'P12".
    const std::string down = "' is suspended \u2014 nothing will be sent to it and it will not be dialled";
    const std::vector<Case> cases = {
        {"ptzsusp", 1, std::nullopt, true, "ptz camera 'P12" + down},
        {"vhsusp", 0, false, true, "videohub 'Hub" + down},
        {"gpiosusp", 0, true, std::nullopt, "GPIO box 'Box' is back in use"},
        {"eossusp", 1, true, std::nullopt, "eos console 'Eos2' is back in use"},
        {"hdksusp", 1, std::nullopt, true, "hyperdeck 'Deck2" + down},
        {"galsusp", 1, std::nullopt, true, "galaxy 'Gal2" + down},
        {"helosusp", 0, true, std::nullopt, "helo 'Helo' is back in use"},
        {"camsusp", 0, false, true, "camera 'Cam" + down},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier + " row " + std::to_string(c.row));
        Settings s = deviceSwitchesShow();
        const auto kind = *DeviceSwitchesUI::suspendKind(c.identifier);
        // The show gives row 0 false and row 1 nothing, so a case that starts from true, such as
        // "gpiosusp", needs its value planted before the click.
        withDeviceList(s, kind, [&](auto& list) { (*list)[std::size_t(c.row)].suspended = c.before; });
        // Copied after the starting value is planted, so the comparison at the end is against
        // exactly what the click saw.
        const Settings before = s;
        const auto said = DeviceSwitchesUI::suspend(s, c.identifier, c.row);
        ASSERT_TRUE(said);
        EXPECT_EQ(*said, c.said);
        // Once the new value is checked, the old one is put back. The click's one permitted change
        // is thereby undone, and any other difference makes the whole-show comparison fail.
        withDeviceList(s, kind, [&](auto& list) {
            EXPECT_EQ((*list)[std::size_t(c.row)].suspended, c.after);
            (*list)[std::size_t(c.row)].suspended = c.before;
        });
        // Every other field is kept, so bringing it back restores it.
        EXPECT_TRUE(s == before);
    }
}

TEST(DeviceSwitchesUI, AChipThatNamesNoListOrARowTheListNoLongerHasStoresNothing) {
    struct Case {
        std::string identifier;
        int row;
        bool dropList;
    };
    const std::vector<Case> cases = {
        {"vhsusp", 2, false},      // the list shrank under the chip
        {"vhfollow", 2, false},    //
        {"gpiosusp", -1, false},   // a tag no row has
        {"camfollow", -1, false},  //
        {"gpiofollow", 0, false},  // no such switch
        {"nosuch", 0, false},      //
        {"ptzsusp", 0, true},      // the kind's list is absent
        {"helofollow", 0, true},   //
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier + " row " + std::to_string(c.row));
        Settings s = deviceSwitchesShow();
        // Dropped before the copy is taken, so the comparison also fails if a refused click
        // creates the missing list. Both lists go together, and each dropList case names one of
        // them.
        if (c.dropList) {
            s.ptzCameras.reset();
            s.helos.reset();
        }
        const Settings before = s;
        // Each case goes through both functions and both follow states. "vhsusp" on row 2 is
        // refused by suspend for its row and by follow for its identifier.
        EXPECT_FALSE(DeviceSwitchesUI::suspend(s, c.identifier, c.row));
        EXPECT_FALSE(DeviceSwitchesUI::follow(s, c.identifier, c.row, false));
        EXPECT_FALSE(DeviceSwitchesUI::follow(s, c.identifier, c.row, true));
        EXPECT_TRUE(s == before);
    }
}

TEST(DeviceSwitchesUI, TheChipsSayWhatIsStoredAndWhyAFollowChipCannotBeClicked) {
    const std::string followTip = "follow this device by MAC when DHCP moves it. Off pins it to the address as typed";
    const std::string byName =
        "addressed by name, so there is no address for the ARP table to match \u2014 use an IPv4 address to follow "
        "it by MAC";
    struct FollowCase {
        std::string host;
        std::optional<bool> followMAC;
        std::string label;
        bool on, enabled;
        std::string tip;
    };
    const std::vector<FollowCase> follows = {
        {"127.0.0.5", std::nullopt, "On", true, true, followTip},
        {"127.0.0.5:9990", true, "On", true, true, followTip},
        {"127.0.0.5:9990", false, "Off", false, true, followTip},
        {"hub.local", std::nullopt, "\u2014", false, false, byName},
        {"hub.local:9990", false, "\u2014", false, false, byName},
        {"127.0.0.256", std::nullopt, "\u2014", false, false, byName},
        {"", std::nullopt, "\u2014", false, false, "give this device an address first"},
    };
    for (const auto& c : follows) {
        SCOPED_TRACE("'" + c.host + "'");
        const auto chip = DeviceSwitchesUI::followChip(c.host, c.followMAC);
        EXPECT_EQ(chip.label, c.label);
        EXPECT_EQ(chip.on, c.on);
        EXPECT_EQ(chip.enabled, c.enabled);
        EXPECT_EQ(chip.tooltip, c.tip);
    }
    struct SuspendCase {
        std::optional<bool> suspended;
        std::string label;
        bool on;
        std::string tip;
    };
    const std::string standDown =
        "stand this device down for tonight \u2014 it keeps its address, nothing dials it, and a cue that fires at it "
        "says so instead of faulting";
    // These are the three values an optional bool can have. Absent and false must look alike,
    // because a show may hold either for a device in use.
    const std::vector<SuspendCase> suspends = {
        {std::nullopt, "\u2014", false, standDown},
        {false, "\u2014", false, standDown},
        {true, "Susp", true, "stood down: no connection is made and nothing is red. Click to bring it back"},
    };
    for (const auto& c : suspends) {
        const auto chip = DeviceSwitchesUI::suspendChip(c.suspended);
        EXPECT_EQ(chip.label, c.label);
        EXPECT_EQ(chip.on, c.on);
        // The chip is made from the stored value alone, with no host passed in, so a device
        // addressed by name can still be suspended.
        EXPECT_TRUE(chip.enabled);
        EXPECT_EQ(chip.tooltip, c.tip);
    }
}

}  // namespace
