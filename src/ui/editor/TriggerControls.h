#pragma once
// The trigger controls of the cue editor sheet as plain values: which type is
// chosen, what each field holds, which item each pop-up shows. Loading a
// trigger fills them, the layout decides what shows from them, and reading
// them back builds the trigger; the sheet's widgets only show them and hand
// the operator's changes back.
//
// Alias pop-ups (DMX alias, Eos console, GPIO box, MIDI port) are pick lists:
// each item has a title and, apart from placeholders, a value, the name that
// is stored when it is chosen. Their last item is "＋ New…", whose value is
// newPickItem; pick lists are matched on the value, never on the title.
#include "ui/editor/ActionEditorContext.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The value of every "＋ New…" item of a trigger pop-up: U+0000 and "new",
// which no name the operator types can equal.
inline const std::string newPickItem{"\0new", 4};

struct PickItem {
    std::string title;
    std::optional<std::string> value;  // absent: a placeholder that stores nothing
    bool operator==(const PickItem&) const = default;
};

struct PickList {
    std::vector<PickItem> items;
    int selected = -1;  // -1: nothing selected
    bool operator==(const PickList&) const = default;

    const PickItem* selectedItem() const {
        return selected >= 0 && std::size_t(selected) < items.size() ? &items[std::size_t(selected)] : nullptr;
    }
    // The value of the selected item; none without a selection or a value.
    std::optional<std::string> selectedValue() const {
        const auto* item = selectedItem();
        return item ? item->value : std::nullopt;
    }
};

// The "＋ New…" item: titled NEW_ALIAS_ITEM, valued newPickItem.
PickItem newPickEntry();
// Adds an item at the end.
void appendPick(PickList& list, const std::string& title, const std::optional<std::string>& value);
// Adds an item just before the first "＋ New…" item (at the end when there
// is none) and selects it.
void insertPickBeforeNew(PickList& list, const std::string& title, const std::optional<std::string>& value);
// Selects the first item whose value equals `value`; false, and the
// selection left alone, when none does. Placeholders never match.
bool selectPick(PickList& list, const std::string& value);

namespace TriggerTitles {

// The trigger-type pop-up, in the order of Trigger's cases: index 0 is
// "MSC cue number", index 10 "Manual only".
extern const std::array<std::string, 11> types;
inline const std::string mscExact = "MSC cue number", mscRange = "MSC range", midiNote = "MIDI note",
                         midiProgram = "MIDI program change", midiCC = "MIDI CC", oscAddress = "OSC address",
                         videohubRoute = "Videohub route", dmxLevel = "DMX level", eosCue = "Eos cue",
                         gpioInput = "GPIO input", manual = "Manual only";

// The FIRES pop-up: index 1 fires on every cue inside the range.
extern const std::array<std::string, 2> rangeModes;
// The CONDITION pop-up of a DMX level trigger.
extern const std::array<std::string, 4> conditions;
inline constexpr int atOrAbove = 0, atOrBelow = 1, within = 2, exactly = 3;
// The MET WHEN pop-up of a GPIO input trigger: index 1 is "open".
extern const std::array<std::string, 2> metWhen;

// Fixed items of the alias pop-ups.
inline const std::string anyPort = "any port";        // MIDI port, value ""
inline const std::string anyConsole = "any console";  // Eos console, value ""
inline const std::string noDMXAliasYet = "(no DMX alias yet)";
inline const std::string pickDMXAlias = "(pick a DMX alias)";
inline const std::string noGPIOBoxYet = "(no GPIO box yet)";
inline const std::string pickGPIOBox = "(pick a GPIO box)";
inline const std::string pickPort = "(pick a port)";
// Appended to a stored name the show does not define.
inline const std::string notInThisShow = "  (not in this show)";
// The external-only chip's caption.
inline const std::string externalCaption = "only external (not sent by Parlane)";

}  // namespace TriggerTitles

struct TriggerControls {
    // The trigger-type pop-up: an index into TriggerTitles::types, -1 for
    // no selection (read as a manual trigger).
    int type = 10;
    std::string p1;        // value 1, "edit-p1": cue number, CUE FROM, note, program, CC, address, output
    std::string p2;        // value 2, "edit-p2": CUE TO, CC value, DMX channel, input
    std::string cueList;   // CUE LIST of the MSC and Eos types
    std::string deviceID;  // DEVICE ID of the MSC types
    std::string level;     // LEVEL / LOW of a DMX level trigger, "edit-dmxlo"
    std::string high;      // HIGH of a DMX level trigger, "edit-dmxhi"
    // The channel pop-up: 0 "any channel", N "ch N" for 1–16, and 17 the
    // item of a stored channel outside 1–16 (see extraChannel).
    int channel = 0;
    // A MIDI channel a stored trigger carries outside 1–16: shown as an
    // 18th item (channelItems) so the operator sees it; saving with that
    // item chosen is refused rather than widening the trigger to any
    // channel.
    std::optional<std::int64_t> extraChannel;
    int rangeMode = 0;          // FIRES: index into TriggerTitles::rangeModes
    bool externalOnly = true;   // the Videohub route's external-only chip
    int condition = 0;          // CONDITION: index into TriggerTitles::conditions, -1 none
    int metWhen = 0;            // MET WHEN: index into TriggerTitles::metWhen
    PickList dmxAlias;          // ALIAS of a DMX level trigger (kind dmx)
    PickList eosConsole;        // CONSOLE of an Eos cue trigger (kind eos)
    PickList gpioBox;           // BOX of a GPIO input trigger (kind gpio)
    PickList gpioInput;         // INPUT: one item per input, value = the input number in decimal
    PickList midiPort;          // "from" on the Channel row (kind midi)
    // The router a loaded Videohub route trigger names; no control shows or
    // changes it, so saving keeps the router the trigger had.
    std::optional<std::string> vhTriggerDevice;

    bool operator==(const TriggerControls&) const = default;

    // The selected type's title, "" when none.
    std::string typeTitle() const;
};

// The titles of the channel pop-up: "any channel", "ch 1" … "ch 16", and
// for a stored channel outside 1–16 one more, "ch 20  (outside 1–16)".
std::vector<std::string> channelItems(const TriggerControls& controls);
