#pragma once
// Everything the cue editor's action rows need from the open show, handed to
// them in one value when the editor opens: the alias and device names, the
// Videohub port titles, the MIDI aliases, the GPIO relay titles, the live
// Test Mode switch, a way to create a missing alias on the spot and a way to
// fire a step by hand. Names created inline while the editor is open go into
// one shared CreatedAliases record, so every row offers them at once.
//
// Alias kind codes, the words by which the editor names what a pop-up lists:
// osc, dmx, midi, and each device kind's own (vh, hdk, ptz, helo, gpio, gal,
// eos), as its file in ui/kinds writes it.
#include "model/ActionDSL.h"
#include "model/DeviceKinds.h"
#include "model/MIDIAlias.h"
#include "ui/kinds/DeviceKindsUI.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// What an alias pop-up of the editor lists, and so what "＋ New…" in it
// makes: the show's OSC destinations, MIDI aliases, DMX aliases, or its
// devices of one kind.
struct AliasSort {
    enum class Of { osc, midi, dmx, device };
    Of of;
    DeviceKind device = DeviceKind::videohub;  // with Of::device

    static constexpr AliasSort devices(DeviceKind kind) { return AliasSort{Of::device, kind}; }

    // Its kind code: a device kind's is the code of its inline dialog
    // (empty for a kind that has none).
    constexpr std::string_view code() const {
        switch (of) {
            case Of::osc:
                return "osc";
            case Of::midi:
                return "midi";
            case Of::dmx:
                return "dmx";
            case Of::device:
                break;
        }
        return deviceKindUI(device).dialog.code;
    }
    constexpr bool operator==(const AliasSort&) const = default;
};

// The last item of every alias pop-up of the editor: choosing it creates an
// alias of that pop-up's kind.
inline constexpr const char* NEW_ALIAS_ITEM = "\uFF0B New\u2026";

// One router's port titles, and whether its client was connected when they
// were taken.
struct VideohubPorts {
    std::vector<std::string> out;
    std::vector<std::string> ins;
    bool connected = false;
    bool operator==(const VideohubPorts&) const = default;
};

// The names created inline during one opening of the editor, per kind code,
// in creation order. Shared by reference between every copy of a context.
class CreatedAliases {
public:
    // An empty name, or one already under the code, changes nothing.
    void add(const std::string& kind, const std::string& name);
    std::vector<std::string> names(const std::string& kind) const;

private:
    std::map<std::string, std::vector<std::string>> byKind;
};

// A step or a list built for a test run, or why it could not be built.
using BuiltActions = std::variant<std::vector<Action>, DSLError>;

struct ActionEditorContext {
    std::function<std::optional<std::string>(const std::string& kind)> createAlias;
    std::shared_ptr<CreatedAliases> created = std::make_shared<CreatedAliases>();
    std::vector<std::string> destNames;
    std::vector<std::string> vhOutTitles;
    std::vector<std::string> vhInTitles;
    std::map<std::string, VideohubPorts> vhPorts;
    // The show's device names, by kind.
    std::array<std::vector<std::string>, deviceKindCount> deviceNames;
    std::vector<MIDIAlias> midiAliases;
    std::vector<std::string> dmxAliasNames;
    std::map<std::string, std::vector<std::string>> gpioRelays;
    bool testMode = false;
    std::function<bool()> testModeNow;
    std::function<void(const BuiltActions&, const std::string& label)> runTest;

    std::vector<std::string>& namesOf(DeviceKind kind) { return deviceNames[std::size_t(kind)]; }

    // The names a pop-up of the kind code offers: the show's own, then
    // those created inline that the show's list does not hold yet.
    std::vector<std::string> aliasNames(const std::string& kind) const;

    // The live Test Mode switch when there is one, else the state the
    // editor opened with. Asked afresh each time a row is configured.
    bool isTesting() const { return testModeNow ? testModeNow() : testMode; }
};
