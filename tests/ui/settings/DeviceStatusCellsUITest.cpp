// The state cell's decision with a running client's own words: they show in
// the ink the status pass gave them, with the whole words as the tip; a
// suspended device, one without an address and one without a client say so
// instead, whatever words a client would give.
#include "ui/settings/DeviceCellsUI.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using DeviceCellsUI::Ink;

TEST(DeviceStatusCellsUI, ARunningClientsWordsShowInTheirInkUnlessTheRowSaysOtherwise) {
    Settings s;
    s.hyperdecks = std::vector<HyperDeckDef>{
        HyperDeckDef{.name = "Deck", .host = "127.0.0.5"},
        HyperDeckDef{.name = "Spare", .host = "127.0.0.6", .suspended = true}, HyperDeckDef{.name = "New", .host = ""},
        HyperDeckDef{.name = "Later", .host = "127.0.0.7"}, HyperDeckDef{.name = "Quiet", .host = "127.0.0.8"}};
    DeviceCellsUI::Live live;
    live.clients = {"Deck", "Spare", "New", "Quiet"};
    live.stateOf = [](const std::string& name) -> std::optional<DeviceCellsUI::StateWords> {
        if (name == "Quiet") return std::nullopt;  // a client with nothing to say yet
        return DeviceCellsUI::StateWords{"stopped \u00b7 card full", Ink::warn};
    };
    struct Case {
        int row;
        std::string text;
        Ink ink;
    };
    for (const auto& c : std::vector<Case>{{0, "stopped \u00b7 card full", Ink::warn},
                                           {1, "suspended", Ink::inkFaint},
                                           {2, "no address", Ink::inkFaint},
                                           {3, "starting\u2026", Ink::inkFaint},  // no client
                                           {4, "starting\u2026", Ink::inkFaint}}) {
        const auto cell = DeviceCellsUI::cell(DeviceKind::hyperdeck, s, c.row, "hdk-state", live);
        ASSERT_TRUE(cell) << c.row;
        EXPECT_EQ(cell->kind, DeviceCellsUI::CellKind::stateText) << c.row;
        EXPECT_EQ(cell->text, c.text) << c.row;
        EXPECT_EQ(cell->ink, c.ink) << c.row;
        EXPECT_EQ(cell->tooltip, c.text) << c.row;
    }
    // A running camera says its client's words too.
    s.cameras = std::vector<CameraDef>{CameraDef{.name = "Deck", .host = "127.0.0.9"}};
    EXPECT_EQ(DeviceCellsUI::cell(DeviceKind::camera, s, 0, "cam-state", live)->text, "stopped \u00b7 card full");
}

// A camera's row: without a client it says only whether it has an address;
// with one, what the client sees: looking while it looks (and while a
// failure falls in the settling after launch), its detail once connected,
// when unreachable and when the device is not a camera.
TEST(DeviceStatusCellsUI, ACameraRowSaysWhatItsClientSees) {
    using Seen = DeviceCellsUI::CameraSeen;
    const std::string detail = "URSA Broadcast G2 \u00b7 8.6";
    struct Case {
        Seen seen;
        bool settling;
        std::string text;
        Ink ink;
    };
    for (const auto& c : std::vector<Case>{{Seen::connecting, false, "looking\u2026", Ink::inkFaint},
                                           {Seen::connecting, true, "looking\u2026", Ink::inkFaint},
                                           {Seen::connected, false, detail, Ink::ok},
                                           {Seen::failed, true, "looking\u2026", Ink::inkFaint},
                                           {Seen::failed, false, detail, Ink::alarm},
                                           {Seen::notACamera, true, detail, Ink::alarm}}) {
        const auto words = DeviceCellsUI::cameraStateWords(c.seen, detail, c.settling);
        EXPECT_EQ(words.text, c.text) << int(c.seen) << c.settling;
        EXPECT_EQ(words.ink, c.ink) << int(c.seen) << c.settling;
    }

    Settings s;
    s.cameras = std::vector<CameraDef>{CameraDef{.name = "A", .host = "127.0.0.9"}, CameraDef{.name = "B", .host = ""},
                                       CameraDef{.name = "C", .host = "127.0.0.10"},
                                       CameraDef{.name = "D", .host = "127.0.0.11", .suspended = true}};
    DeviceCellsUI::Live live;
    live.clients = {"A", "D"};
    live.stateOf = [](const std::string&) -> std::optional<DeviceCellsUI::StateWords> {
        return DeviceCellsUI::StateWords{"unreachable", Ink::alarm};
    };
    struct Row {
        int row;
        std::string text;
        Ink ink;
    };
    for (const auto& r : std::vector<Row>{{0, "unreachable", Ink::alarm},
                                          {1, "no address yet", Ink::inkFaint},
                                          {2, "\u2014", Ink::inkFaint},
                                          {3, "suspended", Ink::inkFaint}}) {
        const auto cell = DeviceCellsUI::cell(DeviceKind::camera, s, r.row, "cam-state", live);
        ASSERT_TRUE(cell) << r.row;
        EXPECT_EQ(cell->text, r.text) << r.row;
        EXPECT_EQ(cell->ink, r.ink) << r.row;
        EXPECT_EQ(cell->tooltip, r.text) << r.row;
    }
}

}  // namespace
