// What the device tables' and the camera-link sheet's cells show, without a
// widget: each (table, row, column) of a small show
// with its kind of cell, text, ink, tag and identifier; the columns told
// apart by ending or by whole identifier; the follow and suspend chips'
// faces; the links button's count; the GPIO unit's placeholder; the link
// pop-ups keeping a value that is gone; the tips by column.
#include "model/CameraParams.h"
#include "ui/settings/CameraLinkCellsUI.h"
#include "ui/settings/ColumnTips.h"
#include "ui/settings/DeviceCellsUI.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using DeviceCellKind = DeviceCellsUI::CellKind;
using DeviceCellInk = DeviceCellsUI::Ink;

// Works for any definition with a name and a host. Everything else keeps its default, so a test
// that needs a flag sets it on the result and the rest of the row stays neutral.
template <class Def>
Def deviceCellsDef(const std::string& name, const std::string& host) {
    Def d;
    d.name = name;
    d.host = host;
    return d;
}

// The channel is fixed at 12, which is the text the channel cell is checked for. The range and the
// value on loss are left unset, so those cells have to fall back to the parameter's own.
CameraLink deviceCellsLink(const std::string& camera, const std::string& param, const std::string& slot) {
    CameraLink l;
    l.camera = camera;
    l.param = param;
    l.slot = slot;
    l.channel = 12;
    return l;
}

// A show with a row of every kind in each state its cells tell apart.
Settings deviceCellsShow() {
    // The cases below name rows by number, so a new definition belongs at the end of its list; one
    // put in front would shift every expectation after it.
    Settings s;
    // An IPv4 address with a port still counts as an address that can be followed: this row's
    // follow chip is on and live.
    auto stage = deviceCellsDef<VideohubDef>("Stage", "127.0.0.5:9990");
    stage.mac = "e8:9f:80:01:f9:69";
    auto spare = deviceCellsDef<VideohubDef>("Spare", "127.0.0.6");
    spare.suspended = true;
    // The only row with followMAC written. It separates a chip that is off by choice, which stays
    // clickable, from one that is off because there is nothing to follow.
    auto pinned = deviceCellsDef<VideohubDef>("Pinned", "127.0.0.7");
    pinned.followMAC = false;
    // "hub.local" is a name and not an IPv4 address, which is the case where the follow chip goes
    // dead although a host is given.
    s.videohubs = {stage, spare, pinned, deviceCellsDef<VideohubDef>("Named", "hub.local")};
    s.hyperdecks = {deviceCellsDef<HyperDeckDef>("Deck", "")};
    s.ptzCameras = {deviceCellsDef<PTZDef>("ptz 1", "127.0.0.9")};
    s.helos = {deviceCellsDef<HeloDef>("helo 1", "127.0.0.10")};
    s.eosConsoles = {deviceCellsDef<EosDef>("eos 1", "")};
    // Suspended and without an address at once, so its state cell shows which of the two is told
    // first.
    auto off = deviceCellsDef<CameraDef>("camera 3", "");
    off.suspended = true;
    s.cameras = {deviceCellsDef<CameraDef>("camera 1", ""), deviceCellsDef<CameraDef>("camera 2", "127.0.0.20"), off};
    // Gives the three cameras 0, 1 and 2 links, one for each wording of the button: "Link…", "1
    // link…" and "2 links…".
    s.cameraLinks = {deviceCellsLink("camera 2", "gain", "Desk"), deviceCellsLink("camera 3", "wb", "Desk"),
                     deviceCellsLink("camera 3", "tint", "Desk")};
    auto galaxy = deviceCellsDef<GalaxyDevice>("galaxy1", "127.0.0.1");
    // A galaxy keeps its port in a field of its own, so its host cell shows the bare address and
    // the port has a separate cell.
    galaxy.port = 25003;
    s.galaxies = {galaxy};
    auto g = deviceCellsDef<GPIOBoxDef>("g", "127.0.0.30");
    // The first box names its profile and leaves the unit unset; the second does the reverse. Each
    // gpio column thus has one row with a stored value and one with the default, and the kind chip
    // reads "Waveshare" when no profile is stored.
    g.profile = "standard";
    auto g2 = deviceCellsDef<GPIOBoxDef>("g2", "127.0.0.31");
    g2.unit = 7;
    s.gpioBoxes = {g, g2};
    return s;
}

// One expected cell. The row does double duty: it picks the definition and is also the tag the
// cell must carry.
struct DeviceCellCase {
    DeviceKind kind;
    int row;
    std::string column;
    DeviceCellKind cell;
    std::string text;
    DeviceCellInk ink;
    std::string identifier;
};

// Runs every case through the one function that describes a cell, with no widget made.
TEST(DeviceCellsUI, EachCellOfTheShowIsItsKindWithItsTextInkAndTag) {
    const Settings s = deviceCellsShow();
    // The chip texts here are "On", "Off" and "Susp" in mixed case; the widget test sees "ON" and
    // "SUSP" on the chips themselves. State cells have an empty identifier and faint ink, whatever
    // they say.
    const std::vector<DeviceCellCase> cases = {
        // Editable fields: the definition's own values, the kind's cell identifier.
        {DeviceKind::videohub, 0, "vh-name", DeviceCellKind::editableText, "Stage", DeviceCellInk::ink, "vhcell"},
        {DeviceKind::videohub, 0, "vh-host", DeviceCellKind::editableText, "127.0.0.5:9990", DeviceCellInk::ink,
         "vhcell"},
        {DeviceKind::videohub, 0, "vh-mac", DeviceCellKind::editableText, "e8:9f:80:01:f9:69", DeviceCellInk::ink,
         "vhcell"},
        {DeviceKind::videohub, 1, "vh-mac", DeviceCellKind::editableText, "", DeviceCellInk::ink, "vhcell"},
        {DeviceKind::galaxy, 0, "g-host", DeviceCellKind::editableText, "127.0.0.1", DeviceCellInk::ink, "galcell"},
        {DeviceKind::galaxy, 0, "g-port", DeviceCellKind::portText, "25003", DeviceCellInk::ink, "galcell"},
        {DeviceKind::gpio, 0, "gpio-unit", DeviceCellKind::unitField, "", DeviceCellInk::ink, "gpiocell"},
        {DeviceKind::gpio, 1, "gpio-unit", DeviceCellKind::unitField, "7", DeviceCellInk::ink, "gpiocell"},
        {DeviceKind::gpio, 1, "gpio-host", DeviceCellKind::editableText, "127.0.0.31", DeviceCellInk::ink, "gpiocell"},
        // State: suspended before anything, then no address, then no client.
        {DeviceKind::videohub, 0, "vh-state", DeviceCellKind::stateText, "starting\u2026", DeviceCellInk::inkFaint, ""},
        {DeviceKind::videohub, 1, "vh-state", DeviceCellKind::stateText, "suspended", DeviceCellInk::inkFaint, ""},
        {DeviceKind::hyperdeck, 0, "hdk-state", DeviceCellKind::stateText, "no address", DeviceCellInk::inkFaint, ""},
        {DeviceKind::eos, 0, "eos-state", DeviceCellKind::stateText, "no address", DeviceCellInk::inkFaint, ""},
        {DeviceKind::ptz, 0, "ptz-state", DeviceCellKind::stateText, "starting\u2026", DeviceCellInk::inkFaint, ""},
        {DeviceKind::helo, 0, "helo-state", DeviceCellKind::stateText, "starting\u2026", DeviceCellInk::inkFaint, ""},
        {DeviceKind::galaxy, 0, "g-state", DeviceCellKind::stateText, "starting\u2026", DeviceCellInk::inkFaint, ""},
        {DeviceKind::gpio, 0, "gpio-state", DeviceCellKind::stateText, "starting\u2026", DeviceCellInk::inkFaint, ""},
        // A camera's own state words.
        {DeviceKind::camera, 0, "cam-state", DeviceCellKind::stateText, "no address yet", DeviceCellInk::inkFaint, ""},
        {DeviceKind::camera, 1, "cam-state", DeviceCellKind::stateText, "\u2014", DeviceCellInk::inkFaint, ""},
        {DeviceKind::camera, 2, "cam-state", DeviceCellKind::stateText, "suspended", DeviceCellInk::inkFaint, ""},
        // The links button counts the camera's links.
        {DeviceKind::camera, 0, "cam-links", DeviceCellKind::linksButton, "Link\u2026", DeviceCellInk::ink, "camlinks"},
        {DeviceKind::camera, 1, "cam-links", DeviceCellKind::linksButton, "1 link\u2026", DeviceCellInk::ink,
         "camlinks"},
        {DeviceKind::camera, 2, "cam-links", DeviceCellKind::linksButton, "2 links\u2026", DeviceCellInk::ink,
         "camlinks"},
        // Chips: follow by MAC needs an IPv4 address; suspend shows the flag.
        {DeviceKind::videohub, 0, "vh-follow", DeviceCellKind::followChip, "On", DeviceCellInk::ink, "vhfollow"},
        {DeviceKind::videohub, 2, "vh-follow", DeviceCellKind::followChip, "Off", DeviceCellInk::ink, "vhfollow"},
        {DeviceKind::videohub, 3, "vh-follow", DeviceCellKind::followChip, "\u2014", DeviceCellInk::ink, "vhfollow"},
        {DeviceKind::hyperdeck, 0, "hdk-follow", DeviceCellKind::followChip, "\u2014", DeviceCellInk::ink, "hdkfollow"},
        {DeviceKind::videohub, 1, "vh-susp", DeviceCellKind::suspendChip, "Susp", DeviceCellInk::ink, "vhsusp"},
        {DeviceKind::gpio, 0, "gpio-susp", DeviceCellKind::suspendChip, "\u2014", DeviceCellInk::ink, "gpiosusp"},
        {DeviceKind::galaxy, 0, "g-follow", DeviceCellKind::followChip, "On", DeviceCellInk::ink, "galfollow"},
        // The GPIO box's kind chip.
        {DeviceKind::gpio, 0, "gpio-kind", DeviceCellKind::kindChip, "Standard", DeviceCellInk::ink, "gpiokindcell"},
        {DeviceKind::gpio, 1, "gpio-kind", DeviceCellKind::kindChip, "Waveshare", DeviceCellInk::ink, "gpiokindcell"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column + " row " + std::to_string(c.row));
        // The empty last argument means that no client is running, so an addressed device that is
        // not suspended reads "starting".
        const auto cell = DeviceCellsUI::cell(c.kind, s, c.row, c.column, {});
        // Stops the whole test at the first case without a cell, as the lines below dereference
        // it; the trace names the column and row.
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->kind, c.cell);
        EXPECT_EQ(cell->text, c.text);
        EXPECT_EQ(cell->ink, c.ink);
        EXPECT_EQ(cell->identifier, c.identifier);
        EXPECT_EQ(cell->tag, c.row);
    }
}

// For videohubs and HyperDecks the ending decides, so "legacy-follow" is a follow column. For a
// PTZ camera "ptz-state" is the state column but "x-state" is not, and it drops to that kind's
// fallback.
TEST(DeviceCellsUI, VideohubAndHyperDeckColumnsMatchByEndingTheOthersByWholeIdentifier) {
    using DeviceCellsUI::Column;
    struct Case {
        DeviceKind kind;
        std::string column;
        Column is;
    };
    // An identifier that matches nothing still gets a column, and which one depends on the kind:
    // host for videohub, ptz and gpio, mac for a camera, port for a galaxy. "gpio-follow" lands on
    // host this way, since it is no column of the GPIO table.
    const std::vector<Case> cases = {
        {DeviceKind::videohub, "vh-follow", Column::follow},
        {DeviceKind::videohub, "legacy-follow", Column::follow},
        {DeviceKind::hyperdeck, "x-susp", Column::suspend},
        {DeviceKind::hyperdeck, "deck-state", Column::state},
        {DeviceKind::videohub, "x-name", Column::host},
        {DeviceKind::videohub, "", Column::host},
        {DeviceKind::ptz, "x-state", Column::host},
        {DeviceKind::ptz, "ptz-state", Column::state},
        {DeviceKind::helo, "helo-mac", Column::mac},
        {DeviceKind::eos, "eos-follow", Column::follow},
        {DeviceKind::camera, "cam-mac", Column::mac},
        {DeviceKind::camera, "", Column::mac},
        {DeviceKind::camera, "cam-host", Column::host},
        {DeviceKind::camera, "cam-links", Column::links},
        {DeviceKind::galaxy, "g-mac", Column::mac},
        {DeviceKind::galaxy, "", Column::port},
        {DeviceKind::gpio, "", Column::host},
        {DeviceKind::gpio, "gpio-follow", Column::host},
        {DeviceKind::gpio, "gpio-kind", Column::gpioKind},
        {DeviceKind::gpio, "gpio-unit", Column::unit},
    };
    // The quotes in the message keep the cases with an empty identifier readable when they fail.
    for (const auto& c : cases)
        EXPECT_EQ(DeviceCellsUI::columnOf(c.kind, c.column), c.is) << "column '" << c.column << "'";
}

// The unit's tip belongs to the cell itself: ColumnTips has an empty string for "gpio-unit", as
// its own test states. A cell that merely asked the column tips would show none.
TEST(DeviceCellsUI, OnlyTheUnitFieldHasAPlaceholderAndItsOwnTip) {
    const Settings s = deviceCellsShow();
    const auto unit = DeviceCellsUI::cell(DeviceKind::gpio, s, 0, "gpio-unit", {});
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->placeholder, "1");
    EXPECT_EQ(unit->tooltip,
              "the Modbus unit id the box answers to (Waveshare calls it the device address). Blank = 1");
    // The plain fields of the same table are the contrast: no placeholder, and whatever tip the
    // column has.
    for (const std::string column : {"gpio-name", "gpio-host"}) {
        const auto c = DeviceCellsUI::cell(DeviceKind::gpio, s, 0, column, {});
        ASSERT_TRUE(c);
        EXPECT_EQ(c->placeholder, "") << column;
        EXPECT_EQ(c->tooltip, ColumnTips::columnTip(column)) << column;
    }
    // The links button is another cell with a tip of its own, since "cam-links" has no column tip
    // either.
    const auto links = DeviceCellsUI::cell(DeviceKind::camera, s, 1, "cam-links", {});
    ASSERT_TRUE(links);
    EXPECT_EQ(links->tooltip, "which DMX channels drive this camera's settings");
}

// A row may go stale when its list shrinks or disappears, and the answer then is an empty
// optional, not a cell with blank text.
TEST(DeviceCellsUI, ARowOutsideItsListOrAnAbsentListGetsNoCell) {
    Settings s = deviceCellsShow();
    // The show has a single HyperDeck, so row 1 is the first one past the end; -1 checks the other
    // side.
    EXPECT_FALSE(DeviceCellsUI::cell(DeviceKind::hyperdeck, s, 1, "hdk-name", {}));
    EXPECT_FALSE(DeviceCellsUI::cell(DeviceKind::hyperdeck, s, -1, "hdk-name", {}));
    s.helos.reset();
    EXPECT_FALSE(DeviceCellsUI::cell(DeviceKind::helo, s, 0, "helo-name", {}));
    // Links are looked up from the camera's row, so their absence does not remove the cell. Camera
    // 3 had two links and now counts none, which gives the bare "Link…".
    s.cameraLinks.reset();
    const auto links = DeviceCellsUI::cell(DeviceKind::camera, s, 2, "cam-links", {});
    ASSERT_TRUE(links);
    EXPECT_EQ(links->text, "Link\u2026");
}

// Clients are listed by device name. Stage reads "starting" with a client just as it does without
// one, because here the live data holds nothing beyond the name. Spare is listed too, and its
// suspension still comes first.
TEST(DeviceCellsUI, ASuspendedDeviceSaysSoWhetherOrNotAClientRunsAndARunningOneStillStarts) {
    const Settings s = deviceCellsShow();
    DeviceCellsUI::Live live;
    live.clients = {"Stage", "Spare"};
    const auto running = DeviceCellsUI::cell(DeviceKind::videohub, s, 0, "vh-state", live);
    const auto stood = DeviceCellsUI::cell(DeviceKind::videohub, s, 1, "vh-state", live);
    ASSERT_TRUE(running && stood);
    EXPECT_EQ(running->text, "starting\u2026");
    EXPECT_EQ(stood->text, "suspended");
}

// The flag and the ability to take a click are separate answers. Pinned is off but live, Named is
// off and not live, so a test of the flag alone would not tell them apart.
TEST(DeviceCellsUI, ChipsShowTheStoredFlagAndWhetherTheDeviceCouldTakeAClick) {
    const Settings s = deviceCellsShow();
    // The live member is compared with the cell's chipLive, not with the running clients, which
    // are empty in this test.
    struct Case {
        DeviceKind kind;
        int row;
        std::string column;
        bool on, live;
        std::string tip;
    };
    // The same tip serves the chip when on and when off. Only a chip that cannot be clicked swaps
    // it for the reason: no address at all, or a name where an IPv4 address is needed.
    const std::string followTip = "follow this device by MAC when DHCP moves it. Off pins it to the address as typed";
    const std::vector<Case> cases = {
        {DeviceKind::videohub, 0, "vh-follow", true, true, followTip},
        {DeviceKind::videohub, 2, "vh-follow", false, true, followTip},
        {DeviceKind::videohub, 3, "vh-follow", false, false,
         "addressed by name, so there is no address for the ARP table to match \u2014 use an IPv4 address to "
         "follow it by MAC"},
        {DeviceKind::hyperdeck, 0, "hdk-follow", false, false, "give this device an address first"},
        {DeviceKind::videohub, 1, "vh-susp", true, true,
         "stood down: no connection is made and nothing is red. Click to bring it back"},
        {DeviceKind::videohub, 0, "vh-susp", false, true,
         "stand this device down for tonight \u2014 it keeps its address, nothing dials it, and a cue that fires "
         "at it says so instead of faulting"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column + " row " + std::to_string(c.row));
        const auto cell = DeviceCellsUI::cell(c.kind, s, c.row, c.column, {});
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->on, c.on);
        EXPECT_EQ(cell->chipLive, c.live);
        EXPECT_EQ(cell->tooltip, c.tip);
    }
}

// ---- The camera-link sheet's cells.

Settings cameraLinkCellsShow() {
    // Three links, addressed by index below: 0 leaves its values to the parameter, 1 points at a
    // slot and a parameter that do not exist, 2 has its own range and value on loss.
    Settings s;
    DMXAlias desk;
    desk.name = "Desk";
    DMXAlias wall;
    wall.name = "Wall";
    s.dmxAliases = {desk, wall};
    auto plain = deviceCellsLink("camera 1", "gain", "Desk");
    auto gone = deviceCellsLink("camera 1", "nosuch", "Removed");
    auto own = deviceCellsLink("camera 1", "gain", "Wall");
    own.lo = 0;  // the neutral point is now the range's end
    own.hi = 24.5;
    // Written out so that the cell shows -6 while the suggestion stays "hold"; the other two links
    // leave this unset.
    own.onLost = -6;
    s.cameraLinks = {plain, gone, own};
    return s;
}

// Each text cell carries two values: what applies now and what the parameter would suggest. They
// agree while the link stores nothing, and part once it does, as with link 2's low end of 0
// against a suggested -12.
TEST(CameraLinkCellsUI, TextCellsShowTheLinksValuesOrSuggestTheSettingsOwn) {
    const Settings s = cameraLinkCellsShow();
    struct Case {
        std::size_t link;
        std::string column, text;
        std::optional<std::string> suggested;
    };
    // Link 1's parameter is unknown, so there is no range to show or suggest and its low end is
    // blank, yet "hold" needs no parameter and remains. The channel has no suggestion at all. An
    // empty column identifier falls through to the high end, hence "36".
    const std::vector<Case> cases = {
        {0, "cl-channel", "12", std::nullopt},
        {0, "cl-lo", "-12", "-12"},
        {0, "cl-hi", "36", "36"},
        {0, "", "36", "36"},
        {0, "cl-lost", "hold", "hold"},
        {2, "cl-lo", "0", "-12"},
        {2, "cl-hi", "24.5", "36"},
        {2, "cl-lost", "-6", "hold"},
        {1, "cl-lo", "", std::nullopt},
        {1, "cl-lost", "hold", "hold"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column + " of link " + std::to_string(c.link));
        // Row 4 is passed for every link, though the links are 0 to 2, so the tag check below
        // proves that the tag comes from the row and not from the link's index.
        const auto cell = CameraLinkCellsUI::cell(s, c.link, 4, c.column);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->kind, CameraLinkCellsUI::CellKind::editable);
        EXPECT_EQ(cell->identifier, "clcell");
        EXPECT_EQ(cell->text, c.text);
        EXPECT_EQ(cell->suggestedValue, c.suggested);
        EXPECT_EQ(cell->tag, 4);
        EXPECT_EQ(cell->tooltip, ColumnTips::columnTip(c.column));
    }
}

// A pop-up can only show a value that is among its entries, so a value that is gone is added at
// the end and selected. Without that entry the sheet could not show what the link still holds.
TEST(CameraLinkCellsUI, ASlotOrParameterThatIsGoneStaysSelectedAsMissingAfterTheOthers) {
    const Settings s = cameraLinkCellsShow();
    const auto slot = CameraLinkCellsUI::cell(s, 1, 0, "cl-slot");
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->kind, CameraLinkCellsUI::CellKind::popup);
    EXPECT_EQ(slot->identifier, "cl-slot");
    EXPECT_EQ(slot->popup.titles, (std::vector<std::string>{"Desk", "Wall", "\uff0b New\u2026", "Removed  (missing)"}));
    // The entries are Desk 0, Wall 1, New 2 and the missing slot 3. Its title carries the
    // "(missing)" mark, while its value remains the plain stored name.
    EXPECT_EQ(slot->popup.selected, 3);
    EXPECT_EQ(slot->popup.values[3], "Removed");
    // "New" stands for a value no alias can be named.
    EXPECT_EQ(slot->popup.values[2].size(), 4u);
    // The length has to be given: the text starts with a null character, and a string built from
    // the bare literal would end there and be empty.
    EXPECT_EQ(slot->popup.values[2], std::string("\0new", 4));
    EXPECT_EQ(slot->tooltip, "the DMX alias \u2014 the universe \u2014 this link reads its channel from");

    // A slot that exists adds nothing: three entries, with Wall selected at 1.
    const auto present = CameraLinkCellsUI::cell(s, 2, 0, "cl-slot");
    ASSERT_TRUE(present);
    EXPECT_EQ(present->popup.titles.size(), 3u);
    EXPECT_EQ(present->popup.selected, 1);

    const auto param = CameraLinkCellsUI::cell(s, 1, 0, "cl-param");
    ASSERT_TRUE(param);
    const auto& all = CameraParams::all();
    // The parameter pop-up has no "New" entry, so the missing one comes directly after the known
    // parameters and its index equals their number.
    ASSERT_EQ(param->popup.titles.size(), all.size() + 1);
    EXPECT_EQ(param->popup.titles.front(), all.front().label);
    EXPECT_EQ(param->popup.values.front(), all.front().id);
    EXPECT_EQ(param->popup.titles.back(), "nosuch  (missing)");
    EXPECT_EQ(param->popup.selected, int(all.size()));
    EXPECT_EQ(param->tooltip, "the camera setting this channel drives");
    // For a known parameter the cell's text is the label "Gain", although the link stores the
    // identifier "gain".
    const auto gain = CameraLinkCellsUI::cell(s, 0, 0, "cl-param");
    ASSERT_TRUE(gain);
    EXPECT_EQ(gain->popup.titles.size(), all.size());
    EXPECT_EQ(gain->text, "Gain");
}

// The ink grades the three outcomes: faint for an ordinary centre, context when the range leaves
// none, alarm when the parameter is unknown and no value can be worked out.
TEST(CameraLinkCellsUI, TheMidValueWarnsWhenTheRangeHasNoCentreAndAlarmsWithoutAParameter) {
    const Settings s = cameraLinkCellsShow();
    const auto& links = *s.cameraLinks;
    const auto centred = CameraLinkCellsUI::cell(s, 0, 0, "cl-mid");
    ASSERT_TRUE(centred);
    EXPECT_EQ(centred->kind, CameraLinkCellsUI::CellKind::midText);
    // The range is -12 to 36, whose arithmetic middle would be 12. The cell says 0 dB, because the
    // setting's neutral point is used when it lies inside the range.
    EXPECT_EQ(centred->text, "0 dB");
    EXPECT_EQ(centred->ink, DeviceCellInk::inkFaint);

    const auto edge = CameraLinkCellsUI::cell(s, 2, 0, "cl-mid");
    ASSERT_TRUE(edge);
    // The number is taken from the link itself, so this pins only the suffix and the formatting.
    // Link 2 has a known parameter, which is why both results can be dereferenced here.
    EXPECT_EQ(edge->text, links[2].parameter()->text(*links[2].midValue()) + "  (no centre)");
    EXPECT_EQ(edge->ink, DeviceCellInk::context);

    const auto unknown = CameraLinkCellsUI::cell(s, 1, 0, "cl-mid");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->text, "\u2014");
    EXPECT_EQ(unknown->ink, DeviceCellInk::alarm);
}

// Two ways to have no link: the row maps to none, or the index is stale, as 3 is with links 0 to
// 2. A valid link in the manual column gets a cell of its own kind.
TEST(CameraLinkCellsUI, ARowWithoutALinkGetsNoCell) {
    const Settings s = cameraLinkCellsShow();
    EXPECT_FALSE(CameraLinkCellsUI::cell(s, std::nullopt, 0, "cl-channel"));
    EXPECT_FALSE(CameraLinkCellsUI::cell(s, 3, 0, "cl-channel"));
    const auto manual = CameraLinkCellsUI::cell(s, 0, 0, "cl-manual");
    ASSERT_TRUE(manual);
    EXPECT_EQ(manual->kind, CameraLinkCellsUI::CellKind::manual);
}

// Host, name and mac tips go by the column's ending, while the sheet's columns must match whole:
// "cl-lost" has a tip and "x-cl-lost" has none. Matching also minds case, so "VH-HOST" gets
// nothing.
TEST(ColumnTips, TheGalaxyHostIsToldBeforeEveryOtherHostAndSheetColumnsHaveTheirOwn) {
    // Two host tips, because a table with a separate port column must not invite address:port in
    // the host field.
    const std::string hostPort =
        "IPv4 address; the port is the next column. A name works, but cannot be checked against virtual networks";
    const std::string hostAny =
        "IPv4 address, or address:port. A name works, but cannot be followed by MAC or checked against virtual "
        "networks";
    const std::string name = "the alias name cues use \u2014 rename it here and every cue that uses it follows";
    const std::string mac =
        "the device's MAC address, learned when it answers. Follow uses it when DHCP moves the "
        "device";
    // "g-host" ends like every other host column, so it has to be tested first or it would get the
    // general tip. Columns with an empty string here either have no tip or, like "gpio-unit" and
    // "cam-links", get one from their cell.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"g-host", hostPort},
        {"d-host", hostPort},
        {"vh-host", hostAny},
        {"gpio-host", hostAny},
        {"g-port", "port number"},
        {"gpio-unit", ""},
        {"helo-name", name},
        {"ptz-mac", mac},
        {"g-mac", mac},
        {"vh-state", ""},
        {"cam-links", ""},
        {"cl-channel", "the DMX channel that drives this setting, 1\u2013512"},
        {"cl-lo", "the setting's value when the channel is at 0 %"},
        {"cl-hi", "the setting's value when the channel is at 100 %"},
        {"cl-mid", "the setting's value at 50 % \u2014 the camera's own default when that is inside the range"},
        {"cl-lost", "what to send once if this universe stops arriving. Blank holds the last value"},
        {"x-cl-lost", ""},
        {"VH-HOST", ""},
    };
    for (const auto& [column, tip] : cases) EXPECT_EQ(ColumnTips::columnTip(column), tip) << column;
}

}  // namespace
