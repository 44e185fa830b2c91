// The DMX alias rows' and the OSC destination table's decisions without a
// widget: what each control shows for a stored alias, destination and pin,
// the names new entries get beside the show's other names, the removal
// questions and their checks at confirmation, and the pins two kinds of
// entry share.
#include "ui/settings/ColumnTips.h"
#include "ui/settings/DMXAliasRowsUI.h"
#include "ui/settings/DestinationTableUI.h"
#include "ui/settings/InterfacePinUI.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<NetInterface> dmxDestInterfaces() {
    return {{"lo", "lo", "127.0.0.1", "255.0.0.0"}, {"enp3s0", "Booth LAN", "", ""}};
}

// The name is what ties an alias to its pin, because the rows look it up as the key in
// MachineConfig::slotInterfaces.
DMXAlias dmxDestAlias(const std::string& name, const std::string& net, std::int64_t universe = 1) {
    DMXAlias a;
    a.name = name;
    a.net = net;
    a.universe = universe;
    return a;
}

OSCDestination dmxDestDestination(const std::string& name, const std::string& host = "127.0.0.1",
                                  std::uint16_t port = 53000) {
    OSCDestination d;
    d.name = name;
    d.host = host;
    d.port = port;
    return d;
}

}  // namespace

TEST(DMXAliasRowsUI, ANewAliasTakesTheFirstUniverseNameNoEntryOfTheShowHas) {
    struct Case {
        std::size_t aliases;
        std::set<std::string> known;
        std::string expected;
    };
    // The expected names fit a search that starts at aliases + 1 and counts up past taken names.
    // With 2 aliases it tries "universe 3", then "universe 4", both taken, and settles on
    // "universe 5".
    const Case cases[] = {
        {0, {}, "universe 1"},
        // A device already named universe 1, no DMX alias yet.
        {0, {"universe 1"}, "universe 2"},
        // One alias named universe 1 and a camera named universe 2.
        {1, {"universe 1", "universe 2"}, "universe 3"},
        // The count leads: a gap below it is not filled.
        {2, {"FOH", "universe 3", "universe 4"}, "universe 5"},
        {3, {"a", "b", "c"}, "universe 4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DMXAliasRowsUI::newName(c.aliases, c.known), c.expected) << c.aliases << " aliases";
}

TEST(DMXAliasRowsUI, TheNetworkPopupShowsWhatTheDMXPartRunsAndAPickStoresItsWord) {
    struct Case {
        const char* stored;
        int shown;
    };
    // "sacn" in any case is sACN; every other word is sent as Art-Net, so
    // that is what the pop-up says.
    const Case cases[] = {{"sacn", 0}, {"SACN", 0}, {"sACN", 0}, {"artnet", 1}, {"ArtNet", 1}, {"e131", 1}, {"", 1}};
    for (const auto& c : cases) {
        const auto row = DMXAliasRowsUI::row(dmxDestAlias("FOH", c.stored), {}, {});
        EXPECT_EQ(row.net.items, (std::vector<std::string>{"sACN", "Art-Net"}));
        EXPECT_EQ(row.net.selected, c.shown) << '"' << c.stored << '"';
    }
    // The index handed to netWord is the position in the items checked above, so the order of the
    // items and these words must change together. An alias stored as "e131" shows index 1, and
    // picking that entry would store "artnet".
    EXPECT_EQ(DMXAliasRowsUI::netWord(0), "sacn");
    EXPECT_EQ(DMXAliasRowsUI::netWord(1), "artnet");
}

TEST(DMXAliasRowsUI, ARowShowsTheAliasAndItsPin) {
    MachineConfig machine;
    // Pins are keyed by alias name. The three entries stand for an interface in the list, one that
    // is not in it, and an empty pin.
    machine.slotInterfaces["FOH"] = "enp3s0";
    machine.slotInterfaces["Stage"] = "eth9";
    machine.slotInterfaces["Empty"] = "";
    const auto foh = DMXAliasRowsUI::row(dmxDestAlias("FOH", "artnet", 7), machine, dmxDestInterfaces());
    EXPECT_EQ(foh.name.text, "FOH");
    EXPECT_EQ(foh.name.placeholder, "alias name");
    EXPECT_EQ(foh.name.width, 150);
    EXPECT_EQ(foh.universe.text, "7");
    EXPECT_EQ(foh.universe.placeholder, "1");
    EXPECT_EQ(foh.universe.width, 70);
    EXPECT_EQ(foh.iface.popup.items,
              (std::vector<std::string>{"default route", "lo \u2014 127.0.0.1", "enp3s0 \u2014 Booth LAN"}));
    // The values run parallel to the items, with the stored interface name at the same index as
    // its label. The empty string at index 0 belongs to "default route".
    EXPECT_EQ(foh.iface.values, (std::vector<std::string>{"", "lo", "enp3s0"}));
    EXPECT_EQ(foh.iface.popup.selected, 2);
    // The tooltip is a fixed sentence, a blank line and then the same items one per line, so a
    // change to how interfaces are labelled shows up here as well as in the items.
    EXPECT_EQ(foh.iface.popup.tooltip,
              "which network carries this universe \u2014 that interface's own TX switch still decides\n\n"
              "default route\nlo \u2014 127.0.0.1\nenp3s0 \u2014 Booth LAN");

    // A pin this machine lacks stays, shown as not present and selected;
    // picking it stores the same pin.
    const auto stage = DMXAliasRowsUI::row(dmxDestAlias("Stage", "sacn"), machine, dmxDestInterfaces());
    // The missing pin is appended after the three regular entries, which puts it at index 3 and
    // leaves the indexes of the others as they were.
    EXPECT_EQ(stage.iface.popup.items.back(), "eth9  (not present)");
    EXPECT_EQ(stage.iface.popup.selected, 3);
    EXPECT_EQ(InterfacePinUI::choice(stage.iface, 3), "eth9");
    EXPECT_EQ(InterfacePinUI::choice(stage.iface, 1), "lo");
    EXPECT_EQ(InterfacePinUI::choice(stage.iface, 0), std::nullopt) << "default route unpins";
    // An index past the four entries is answered like the default route, with no value, instead of
    // reading beyond the list.
    EXPECT_EQ(InterfacePinUI::choice(stage.iface, 9), std::nullopt);

    // An empty stored pin and no stored pin must look the same. The size of 3 shows that neither
    // adds a "(not present)" entry.
    for (const char* name : {"Empty", "Unpinned"}) {
        const auto row = DMXAliasRowsUI::row(dmxDestAlias(name, "sacn"), machine, dmxDestInterfaces());
        EXPECT_EQ(row.iface.popup.selected, 0) << name;
        EXPECT_EQ(row.iface.popup.items.size(), 3u) << name;
    }
}

TEST(DMXAliasRowsUI, AStoredPinIsShownWithItsControlCharactersEscaped) {
    MachineConfig machine;
    // No interfaces are passed below, so this pin is a missing one and sits at index 1, directly
    // after the default route.
    machine.slotInterfaces["FOH"] = "eth\n9";
    const auto row = DMXAliasRowsUI::row(dmxDestAlias("FOH", "sacn"), machine, {});
    EXPECT_EQ(row.iface.popup.items.back().find('\n'), std::string::npos) << row.iface.popup.items.back();
    // The choice has to come from the stored values and not from the visible label; otherwise
    // picking the entry would replace the pin with its escaped spelling.
    EXPECT_EQ(InterfacePinUI::choice(row.iface, 1), "eth\n9") << "the pin itself is kept as stored";
}

TEST(DMXAliasRowsUI, TheRemovalAsksByNameAndGoesOnlyWhileThatPlaceHoldsIt) {
    EXPECT_EQ(DMXAliasRowsUI::removalMessage("FOH"),
              "DMX alias \u201cFOH\u201d \u2014 cues that target it will fault until another alias takes the name");
    const std::vector<DMXAlias> list{dmxDestAlias("A", "sacn"), dmxDestAlias("B", "sacn")};
    // The question is answered later than it is asked, so both the index and the name are compared
    // again. The index alone could by then point at another alias.
    EXPECT_TRUE(DMXAliasRowsUI::stillHolds(list, 1, "B"));
    EXPECT_FALSE(DMXAliasRowsUI::stillHolds(list, 1, "C")) << "renamed meanwhile";
    EXPECT_FALSE(DMXAliasRowsUI::stillHolds(list, 2, "B")) << "the list shrank";
    EXPECT_FALSE(DMXAliasRowsUI::stillHolds({}, 0, "A"));
}

TEST(DestinationTableUI, TheCellsShowTheDestinationAndItsPin) {
    Settings s;
    s.oscDestinations = {dmxDestDestination("Desk", "127.0.0.5", 8000), dmxDestDestination("Lost", "127.0.0.6", 9)};
    MachineConfig machine;
    machine.slotInterfaces["Desk"] = "lo";
    machine.slotInterfaces["Lost"] = "wlan4";
    struct Case {
        int row;
        const char* column;
        const char* text;
        const char* tip;
    };
    // Host, port and name differ between the two rows, so a cell read from the wrong row or field
    // fails. In the last case the text falls through to the port while the tip stays empty.
    const Case cases[] = {
        {0, "d-name", "Desk", "the alias name cues use \u2014 rename it here and every cue that uses it follows"},
        {0, "d-host", "127.0.0.5",
         "IPv4 address; the port is the next column. A name works, but cannot be checked against virtual networks"},
        {0, "d-port", "8000", "port number"},
        {1, "d-port", "9", "port number"},
        // A column no other matches shows the port.
        {1, "", "9", ""},
    };
    for (const auto& c : cases) {
        const auto cell = DestinationTableUI::cell(s, machine, dmxDestInterfaces(), c.row, c.column);
        ASSERT_TRUE(cell) << c.column;
        EXPECT_FALSE(cell->isPopup) << c.column;
        EXPECT_EQ(cell->text, c.text) << c.column;
        EXPECT_EQ(cell->tooltip, c.tip) << c.column;
    }
    // The interface column is the one that yields a pop-up cell. Its first entry reads "auto",
    // where the alias rows say "default route", and the pin "lo" selects index 1.
    const auto desk = DestinationTableUI::cell(s, machine, dmxDestInterfaces(), 0, "d-iface");
    ASSERT_TRUE(desk && desk->isPopup);
    EXPECT_EQ(desk->iface.popup.items,
              (std::vector<std::string>{"auto", "lo \u2014 127.0.0.1", "enp3s0 \u2014 Booth LAN"}));
    EXPECT_EQ(desk->iface.popup.selected, 1);
    EXPECT_EQ(desk->tooltip, "send this destination's traffic out a specific interface (auto = system routing)");
    const auto lost = DestinationTableUI::cell(s, machine, dmxDestInterfaces(), 1, "d-iface");
    ASSERT_TRUE(lost);
    EXPECT_EQ(lost->iface.popup.title(), "wlan4  (not present)");
    // The cell is built from the machine's pins at the call, so clearing them is enough for the
    // same row to show "auto" and to lose its "(not present)" entry.
    machine.slotInterfaces.clear();
    EXPECT_EQ(DestinationTableUI::cell(s, machine, dmxDestInterfaces(), 1, "d-iface")->iface.popup.title(), "auto");

    EXPECT_FALSE(DestinationTableUI::cell(s, machine, {}, 2, "d-name")) << "a row past the list has no cell";
    // Rows are signed, so a negative one has to be refused before it is used as an index into the
    // destinations.
    EXPECT_FALSE(DestinationTableUI::cell(s, machine, {}, -1, "d-name"));
}

TEST(DestinationTableUI, TheColumnsAreNamedSizedAndTippedAsTheTablesShare) {
    const std::vector<std::pair<std::string_view, double>> expected{
        {"d-name", 190}, {"d-host", 170}, {"d-port", 70}, {"d-iface", 150}};
    // This has to stop the test on a mismatch, because the loop below indexes both lists with the
    // same counter.
    ASSERT_EQ(DestinationTableUI::columns.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(DestinationTableUI::columns[i].id, expected[i].first);
        EXPECT_EQ(DestinationTableUI::columns[i].width, expected[i].second);
    }
    EXPECT_EQ(ColumnTips::columnTip("d-iface"), "") << "the pop-up has a tip of its own";
    EXPECT_EQ(ColumnTips::columnTip("vh-name"), ColumnTips::columnTip("d-name"));
    EXPECT_EQ(ColumnTips::columnTip("g-host"), ColumnTips::columnTip("d-host"));
    EXPECT_EQ(ColumnTips::columnTip("D-NAME"), "") << "identifiers are compared as written";
}

TEST(DestinationTableUI, NewDestinationsGetNamesNoEntryOfTheShowHas) {
    const auto first = DestinationTableUI::newDestination({"FOH"});
    EXPECT_EQ(first.name, "new");
    EXPECT_EQ(first.host, "127.0.0.1");
    EXPECT_EQ(first.port, 53000);
    EXPECT_FALSE(first.interface);
    EXPECT_EQ(DestinationTableUI::newDestination({"new"}).name, "new 2");
    // The first try is the bare "new", then numbers from 2 upwards, so the gap at 3 is filled.
    // Universe names differ, since their search starts from the alias count.
    EXPECT_EQ(DestinationTableUI::newDestination({"new", "new 2", "new 4"}).name, "new 3");
}

TEST(DestinationTableUI, TheRemovalAsksByNameAndGoesOnlyWhileTheRowHoldsIt) {
    EXPECT_EQ(DestinationTableUI::removalMessage("Desk"),
              "OSC destination \u201cDesk\u201d \u2014 cue actions that send to it will fault");
    EXPECT_EQ(DestinationTableUI::removedMessage("Desk"), "removed OSC destination 'Desk'");
    const std::vector<OSCDestination> list{dmxDestDestination("A"), dmxDestDestination("B")};
    EXPECT_TRUE(DestinationTableUI::stillHolds(list, 0, "A"));
    EXPECT_FALSE(DestinationTableUI::stillHolds(list, 0, "B")) << "the rows moved";
    EXPECT_FALSE(DestinationTableUI::stillHolds(list, 2, "A"));
    // A row of -1 must be answered with false before the list is indexed, just like row 2, which
    // is one past the end.
    EXPECT_FALSE(DestinationTableUI::stillHolds(list, -1, "A"));
}

TEST(InterfacePinUI, APinStaysInUseWhileAnEntryOfEitherKindHasItsName) {
    Settings s;
    // The pins live in one map keyed by name alone, so an alias and a destination with the same
    // name share a pin. It counts as unused once neither list has the name.
    s.dmxAliases = {dmxDestAlias("Shared", "sacn")};
    s.oscDestinations = {dmxDestDestination("Desk")};
    EXPECT_TRUE(InterfacePinUI::nameInUse(s, "Shared"));
    EXPECT_TRUE(InterfacePinUI::nameInUse(s, "Desk"));
    EXPECT_FALSE(InterfacePinUI::nameInUse(s, "Gone"));
}
