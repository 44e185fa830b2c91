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
    // Cameras say their own words from their rows alone.
    s.cameras = std::vector<CameraDef>{CameraDef{.name = "Deck", .host = "127.0.0.9"}};
    EXPECT_EQ(DeviceCellsUI::cell(DeviceKind::camera, s, 0, "cam-state", live)->text, "\u2014");
}

}  // namespace
