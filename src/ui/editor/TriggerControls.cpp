/*
 * Holds the fixed titles of the trigger controls and the helpers that add, insert and select items
 * in a pick list. A selection is an index into the items, so whatever changes the list must keep
 * that index in step.
 */
#include "ui/editor/TriggerControls.h"

#include "model/NumberText.h"

namespace TriggerTitles {
// typeTitle looks titles up by position, so the order here fixes what each type number means: 0 is
// mscExact and 7 is dmxLevel.
const std::array<std::string, 11> types = {mscExact,      mscRange, midiNote, midiProgram, midiCC, oscAddress,
                                           videohubRoute, dmxLevel, eosCue,   gpioInput,   manual};
const std::array<std::string, 2> rangeModes = {"fires once, on entry", "fires on every cue in range"};
const std::array<std::string, 4> conditions = {"at or above", "at or below", "within", "exactly"};
const std::array<std::string, 2> metWhen = {"closed", "open"};
}  // namespace TriggerTitles

PickItem newPickEntry() { return PickItem{NEW_ALIAS_ITEM, newPickItem}; }

void appendPick(PickList& list, const std::string& title, const std::optional<std::string>& value) {
    list.items.push_back(PickItem{title, value});
}

void insertPickBeforeNew(PickList& list, const std::string& title, const std::optional<std::string>& value) {
    // Without a new-alias item in the list, the insertion point stays at the end.
    std::size_t at = list.items.size();
    for (std::size_t i = 0; i < list.items.size(); ++i)
        if (list.items[i].value == newPickItem) {
            at = i;
            break;
        }
    list.items.insert(list.items.begin() + std::ptrdiff_t(at), PickItem{title, value});
    // Moves the selection to the inserted item; a caller that wants the old choice must restore
    // it.
    list.selected = int(at);
}

// The first match wins, and an item without a value never matches, not even an empty string.
bool selectPick(PickList& list, const std::string& value) {
    for (std::size_t i = 0; i < list.items.size(); ++i)
        if (list.items[i].value == value) {
            list.selected = int(i);
            return true;
        }
    return false;
}

std::string TriggerControls::typeTitle() const {
    return type >= 0 && std::size_t(type) < TriggerTitles::types.size() ? TriggerTitles::types[std::size_t(type)]
                                                                         : std::string();
}

std::vector<std::string> channelItems(const TriggerControls& controls) {
    std::vector<std::string> items{"any channel"};
    // "any channel" takes index 0, so channels 1 to 16 sit at the index equal to their number, and
    // an extra channel lands at 17.
    for (int ch = 1; ch <= 16; ++ch) items.push_back("ch " + NumberText::integer(ch));
    if (controls.extraChannel)
        items.push_back("ch " + NumberText::integer(*controls.extraChannel) + "  (outside 1\u201316)");
    return items;
}
