// Creating an alias or device from the editor: each kind's dialog, what
// "Create" adds or why it refuses, and how a made name reaches the trigger
// pop-ups.
#include "TriggerFixtures.h"
#include "ui/editor/InlineAlias.h"
#include "ui/editor/TriggerRead.h"
#include "ui/editor/TriggerTypeChange.h"

#include <gtest/gtest.h>

namespace {

using InlineAlias::Refusal;

// The tables leave out the name field, which comes first in every dialog, so each dialog must have
// one field more than its placeholders.
TEST(InlineAlias, EachKindAsksForWhatItNeeds) {
    struct Case {
        // The kind asked for and the kind made can differ: "cam" opens the MIDI alias dialog and
        // reports "midi".
        std::string kind, made, message;
        std::vector<std::string> placeholders, initial;
        bool informative;
    } cases[] = {
        {"osc", "osc", "New OSC destination", {"host (the machine that listens)", "port (QLab listens on 53000)"}, {"", "53000"}, false},
        {"vh", "vh", "New Videohub", {"host, or host:port (TCP 9990)"}, {""}, false},
        {"hdk", "hdk", "New HyperDeck", {"host, or host:port (TCP 9993)"}, {""}, false},
        {"gal", "gal", "New GALAXY", {"host", "port (25003)"}, {"", "25003"}, false},
        {"ptz", "ptz", "New PTZ camera", {"host, or host:port (VISCA TCP 5678)"}, {""}, false},
        {"helo", "helo", "New HELO", {"host, or host:port (HTTP 80)"}, {""}, true},
        {"gpio", "gpio", "New GPIO box", {"host, or host:port (Modbus TCP 502)"}, {""}, true},
        {"eos", "eos", "New Eos console", {"host, or host:port (TCP 3037)"}, {""}, true},
        {"dmx", "dmx", "New DMX alias", {"artnet or sacn", "universe number"}, {"sacn", "1"}, false},
        {"midi", "midi", "New MIDI alias", {}, {}, true},
        {"cam", "midi", "New MIDI alias", {}, {}, true},
    };
    for (const auto& c : cases) {
        const auto d = InlineAlias::dialogFor(c.kind);
        // Only the presence of the informative text is compared here; the MIDI wording is checked
        // after the loop.
        EXPECT_EQ(std::tuple(d.kind, d.message, !d.informative.empty()), std::tuple(c.made, c.message, c.informative))
            << c.kind;
        // This has to be an assert, since the checks below index the fields by position.
        ASSERT_EQ(d.fields.size(), c.placeholders.size() + 1) << c.kind;
        EXPECT_EQ(d.fields[0], (InlineAlias::Field{"name — what cues will call it", ""}));
        for (std::size_t i = 0; i < c.placeholders.size(); ++i)
            EXPECT_EQ(d.fields[i + 1], (InlineAlias::Field{c.placeholders[i], c.initial[i]})) << c.kind;
    }
    EXPECT_EQ(InlineAlias::dialogFor("midi").informative,
              "Wire it to a real port afterwards in Settings → Aliases — ports are per-machine.");
}

TEST(InlineAlias, CreateAddsTheDefinitionWithItsDefaults) {
    // The same settings collect every definition in this test, so later checks rely on the
    // positions left by earlier calls.
    Settings s;
    // The caller supplies the names already taken. This set stays the same throughout, so names
    // made here are not added to it.
    const std::set<std::string> known{"Stage"};
    // Name and host are trimmed, and an empty port becomes 53000.
    EXPECT_EQ(InlineAlias::makeAlias("osc", {" Desk\t", " 127.0.0.1 ", ""}, known, s), (std::variant<std::string, Refusal>{"Desk"}));
    EXPECT_EQ(s.oscDestinations, (std::vector<OSCDestination>{{"Desk", "127.0.0.1", 53000, std::nullopt}}));
    // A leading plus sign is accepted, so "+80" is stored as 80.
    EXPECT_EQ(InlineAlias::makeAlias("gal", {"G1", "127.0.0.9", "+80"}, known, s), (std::variant<std::string, Refusal>{"G1"}));
    EXPECT_EQ(InlineAlias::makeAlias("gal", {"G2", "127.0.0.9", ""}, known, s), (std::variant<std::string, Refusal>{"G2"}));
    // The list may be absent, so it is checked before being dereferenced.
    ASSERT_TRUE(s.galaxies);
    EXPECT_EQ(s.galaxies->at(0).port, 80);
    EXPECT_EQ(s.galaxies->at(1).port, 25003);
    // The protocol may be typed in several ways but is stored in one spelling: "Art-Net" becomes
    // "artnet" and "E1.31" becomes "sacn". An empty universe becomes 1.
    EXPECT_EQ(InlineAlias::makeAlias("dmx", {"FOH", "Art-Net", ""}, known, s), (std::variant<std::string, Refusal>{"FOH"}));
    EXPECT_EQ(InlineAlias::makeAlias("dmx", {"Wash", "E1.31", "63999"}, known, s), (std::variant<std::string, Refusal>{"Wash"}));
    EXPECT_EQ(s.dmxAliases, (std::vector<DMXAlias>{{"FOH", "artnet", 1, std::nullopt}, {"Wash", "sacn", 63999, std::nullopt}}));
    EXPECT_EQ(InlineAlias::makeAlias("ptz", {"Cam", "cam.local"}, known, s), (std::variant<std::string, Refusal>{"Cam"}));
    // The dialog never asks for a pan speed, so the new camera must get its default.
    EXPECT_EQ(s.ptzCameras->at(0).panSpeed, 12);
    // "cam" adds a MIDI alias, and "stage" is free because it differs from "Stage" in letter case.
    EXPECT_EQ(InlineAlias::makeAlias("cam", {"stage"}, known, s), (std::variant<std::string, Refusal>{"stage"}));
    ASSERT_EQ(s.midiAliases.size(), 1u);
    EXPECT_FALSE(s.midiAliases[0].pcBase1);
    for (const std::string kind : {"vh", "hdk", "helo", "gpio", "eos"})
        EXPECT_EQ(InlineAlias::makeAlias(kind, {"n-" + kind, "h"}, known, s), (std::variant<std::string, Refusal>{"n-" + kind}));
    EXPECT_EQ(s.videohubs->at(0).host, "h");
    EXPECT_EQ(s.gpioBoxes->at(0).name, "n-gpio");
    // The input count is left unset; the last test in this file shows that such a box offers eight
    // inputs.
    EXPECT_FALSE(s.gpioBoxes->at(0).inputs);
    EXPECT_EQ(InlineAlias::monitorText("Stage", "vh"), "alias created inline: Stage (vh)");
}

// The reserved names are texts the pop-ups use for no choice or for "＋ New…", so an alias with
// such a name could not be told from an empty choice. Port text is not trimmed, so " 80" is
// refused. The universe limits depend on the protocol: 64000 is one too many for sACN, and 32768
// one too many for Art-Net.
TEST(InlineAlias, ARefusalSaysWhyAndAddsNothing) {
    struct Case {
        std::string kind;
        std::vector<std::string> texts;
        std::string message;
    } cases[] = {
        {"osc", {"  ", "h"}, "give it a name — what cues will call it"},
        {"midi", {"(broadcast)"}, "“(broadcast)” reads as no alias in a cue — pick another name"},
        {"midi", {"—"}, "“—” reads as no alias in a cue — pick another name"},
        {"dmx", {"＋ New…"}, "“＋ New…” reads as no alias in a cue — pick another name"},
        {"gpio", {"(no GPIO box yet)", "h"}, "“(no GPIO box yet)” reads as no alias in a cue — pick another name"},
        {"dmx", {"(pick a DMX alias)"}, "“(pick a DMX alias)” reads as no alias in a cue — pick another name"},
        {"eos", {"Stage", "h"}, "“Stage” already names an alias or device — pick another name"},
        {"vh", {"Hub", " \t"}, "give the host it is reached at"},
        {"osc", {"Desk", "h", "0"}, "port 1–65535, or empty for 53000"},
        {"osc", {"Desk", "h", "70000"}, "port 1–65535, or empty for 53000"},
        {"gal", {"G", "h", "-5"}, "port 1–65535, or empty for 25003"},
        {"gal", {"G", "h", " 80"}, "port 1–65535, or empty for 25003"},
        {"dmx", {"U", "sacn", "0"}, "sACN universe 1–63999"},
        {"dmx", {"U", "sACN", "64000"}, "sACN universe 1–63999"},
        {"dmx", {"U", "artnet", "32768"}, "Art-Net universe 0–32767"},
        {"dmx", {"U", "ART", "x"}, "Art-Net universe 0–32767"},
    };
    for (const auto& c : cases) {
        // Fresh settings for each case, compared whole with a copy, would show a definition that
        // was added before the refusal.
        Settings s;
        const Settings before = s;
        EXPECT_EQ(InlineAlias::makeAlias(c.kind, c.texts, {"Stage"}, s), (std::variant<std::string, Refusal>{Refusal{c.message}}))
            << c.texts[0];
        EXPECT_EQ(s, before);
    }
    // Letter case makes another name; an Art-Net universe may be 0.
    Settings s;
    EXPECT_EQ(InlineAlias::makeAlias("dmx", {"stage", "artnet", "0"}, {"Stage"}, s), (std::variant<std::string, Refusal>{"stage"}));
}

TEST(InlineAlias, AMadeNameJoinsItsTriggerPopUpWithoutChangingItsChoice) {
    // With no choices, the alias pop-ups start on a "no … yet" placeholder. The first made name
    // also turns it into "(pick a …)", as the expected items below show.
    TriggerControls c = initialControls(TriggerChoices{});
    InlineAlias::aliasMade(c, "gpio", "Box");
    InlineAlias::aliasMade(c, "dmx", "FOH");
    InlineAlias::aliasMade(c, "dmx", "FOH");  // already there: nothing more
    InlineAlias::aliasMade(c, "osc", "Desk");  // no trigger pop-up of that kind
    // The new name goes between the placeholder and "＋ New…", which stays last.
    EXPECT_EQ(c.gpioBox.items, (std::vector<PickItem>{{"(pick a GPIO box)", std::nullopt}, {"Box", "Box"}, newPickEntry()}));
    EXPECT_EQ(c.dmxAlias.items, (std::vector<PickItem>{{"(pick a DMX alias)", std::nullopt}, {"FOH", "FOH"}, newPickEntry()}));
    EXPECT_EQ(c.gpioBox.selected, 0);
    // a choice after the insertion point stays on the same item
    selectPick(c.midiPort, newPickItem);
    // "Keys" is inserted before the selected "＋ New…", so the selected index has to move up by one
    // to stay on it.
    InlineAlias::aliasMade(c, "midi", "Keys");
    EXPECT_EQ(c.midiPort.selectedValue(), newPickItem);
}

TEST(InlineAlias, NewInATriggerPopUpCreatesOrGoesBackToTheLastRealChoice) {
    const auto choices = triggertest::showChoices();
    // Holds the last real choice for each kind, which a cancelled dialog falls back to.
    InlineAlias::TriggerLast last;
    std::vector<std::string> asked;
    std::optional<std::string> answer;
    // Stands in for the dialog: it records the kind asked for and returns the current answer,
    // where no value means cancelled.
    const auto create = [&](const std::string& kind) {
        asked.push_back(kind);
        return answer;
    };

    TriggerControls c = initialControls(choices);
    selectPick(c.midiPort, "Keys");
    // No pop-up is on "＋ New…", so create is not called; the exact content of asked further down
    // confirms it.
    InlineAlias::interceptTriggerNewAlias(c, last, create);  // remembers the real choices
    EXPECT_EQ(last["midi"], "Keys");

    // made: chosen and remembered
    selectPick(c.gpioBox, newPickItem);
    // The show only has "Box", so "Box 2" must be added to the pop-up before it can be chosen.
    answer = "Box 2";
    InlineAlias::interceptTriggerNewAlias(c, last, create);
    EXPECT_EQ(asked, (std::vector<std::string>{"gpio"}));
    EXPECT_EQ(c.gpioBox.selectedItem()->title, "Box 2");
    EXPECT_EQ(last["gpio"], "Box 2");

    // cancelled: back to the remembered choice
    answer.reset();
    selectPick(c.midiPort, newPickItem);
    InlineAlias::interceptTriggerNewAlias(c, last, create);
    EXPECT_EQ(c.midiPort.selectedValue(), "Keys");

    // cancelled with nothing remembered: the placeholder, else the first item
    InlineAlias::TriggerLast fresh;
    TriggerControls empty = initialControls(TriggerChoices{});
    selectPick(empty.dmxAlias, newPickItem);
    selectPick(empty.midiPort, newPickItem);
    // One call settles both pop-ups. The DMX one has a placeholder to return to, while the MIDI
    // port falls back to its first item, "any port".
    InlineAlias::interceptTriggerNewAlias(empty, fresh, create);
    EXPECT_EQ(empty.dmxAlias.selectedItem()->title, "(no DMX alias yet)");
    EXPECT_EQ(empty.midiPort.selectedItem()->title, "any port");
    // One request for the GPIO box, one for the cancelled MIDI port and two from the last call
    // make four.
    EXPECT_EQ(asked.size(), 4u);
}

}  // namespace

namespace {

TEST(InlineAlias, AGPIOBoxMadeFromTheTriggerIsChosenWithItsEightInputs) {
    Settings show;  // no GPIO box yet
    TriggerControls c = initialControls(TriggerChoices::of(show));
    c.type = 9;  // GPIO input
    InlineAlias::TriggerLast last;
    // Nothing is on "＋ New…" yet, so this first call needs no create function.
    triggerTypeChanged(c, last, nullptr, show);
    EXPECT_EQ(c.gpioBox.selectedItem()->title, "(no GPIO box yet)");

    selectPick(c.gpioBox, newPickItem);
    // The box is added to show while triggerTypeChanged is still running, and the input list must
    // then be filled from that new box. A refusal would make std::get throw and fail the test.
    const auto create = [&](const std::string& kind) -> std::optional<std::string> {
        auto made = InlineAlias::makeAlias(kind, {"Rack", "127.0.0.5"}, {}, show);
        return std::get<std::string>(made);
    };
    const auto layout = triggerTypeChanged(c, last, create, show);
    EXPECT_TRUE(layout.gpioColumns);
    EXPECT_EQ(c.gpioBox.items,
              (std::vector<PickItem>{{"(pick a GPIO box)", std::nullopt}, {"Rack", "Rack"}, newPickEntry()}));
    EXPECT_EQ(c.gpioBox.selectedValue(), "Rack");
    EXPECT_EQ(c.gpioInput.items.size(), 8u);
    // No input was picked, so the trigger reads as the first one, numbered from 1.
    EXPECT_EQ(std::get<Trigger>(readTrigger(c)), (Trigger{trigger::GpioInput{.input = 1, .device = "Rack"}}));
}

}  // namespace
