/*
 * Translates between a stored remote trigger and the state of one row's pop-ups and fields. load
 * writes a trigger into that state, trigger checks the state and builds a trigger from it, and
 * both call updateVisibility so the shown controls follow the kind. The two directions agree
 * through pop-up indexes: kind 0 is off and kind i is allKinds[i - 1]; channel 0 is any, 1 to 16
 * stand for themselves, and 17 is a stored channel outside that range.
 */
#include "ui/settings/RemoteRowUI.h"

#include "ui/editor/FieldReading.h"

#include <algorithm>

namespace {

bool isMIDIKind(RemoteTrigger::Kind k) {
    using K = RemoteTrigger::Kind;
    return k == K::note || k == K::cc || k == K::pc || k == K::aftertouch;
}

// Notes, controllers and values are 7-bit; a program may also be given as
// 128 (counted from 1 by many desks).
bool numberFits(RemoteTrigger::Kind k, std::int64_t n) {
    return n >= 0 && n <= (k == RemoteTrigger::Kind::pc ? 128 : 127);
}

// An empty string passes, since all_of holds for an empty range; that lets an empty cue list
// through as any list. "1.5" passes, "1a" does not.
bool digitsAndPoints(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

}  // namespace

// Entry i + 1 names allKinds[i], the offset kind() takes off again. The array has room for "Off"
// and six kinds, so a seventh kind needs a larger array.
const std::array<std::string, 7> RemoteRowUI::kindItems = [] {
    std::array<std::string, 7> items{"Off"};
    for (std::size_t i = 0; i < RemoteTrigger::allKinds.size(); ++i)
        items[i + 1] = std::string(RemoteTrigger::label(RemoteTrigger::allKinds[i]));
    return items;
}();

RemoteRowUI::RemoteRowUI(std::string caption_) : caption(std::move(caption_)) {
    kindPopup.items.assign(kindItems.begin(), kindItems.end());
    kindPopup.selected = 0;
    kindPopup.shown = true;
    kindPopup.tooltip = "what kind of MIDI message flips this switch: note, CC, program, aftertouch, an MSC GO cue "
                        "or an MSC command. Off = none";
    resetCommands();
    cmdPopup.selected = 0;
    cmdPopup.tooltip = "the MSC command";
    resetChannels();
    chPopup.selected = 0;
    chPopup.tooltip = "the MIDI channel it must arrive on";
    numField.placeholder = "number";
    numField.tooltip = "the note, program or controller number";
    valField.placeholder = "value\u00b7any";
    valField.tooltip = "the value that counts";
    listField.placeholder = "list\u00b7any";
    listField.tooltip = "the MSC cue list the GO must name \u2014 empty = any list";
    cueField.placeholder = "cue number";
    cueField.tooltip = "the MSC cue number the GO must carry";
    updateVisibility();
}

void RemoteRowUI::resetCommands() {
    cmdPopup.items.clear();
    for (auto c : RemoteTrigger::mscCommands) cmdPopup.items.emplace_back(c);
    // Dropping an extra command can leave the selection past the end; -1 then stands for no
    // choice.
    if (cmdPopup.selected >= int(cmdPopup.items.size())) cmdPopup.selected = -1;
}

void RemoteRowUI::resetChannels() {
    chPopup.items = {"Any ch"};
    for (int ch = 1; ch <= 16; ++ch) chPopup.items.push_back("ch " + std::to_string(ch));
    // Index 17 exists only while an extra channel is listed, so a selection there falls back to
    // "Any ch".
    if (chPopup.selected >= channelItems) chPopup.selected = 0;
    extraChannel.reset();
}

std::optional<RemoteTrigger::Kind> RemoteRowUI::kind() const {
    const int i = kindPopup.selected;
    // Rejects "Off", a pop-up with nothing selected (-1) and an index past the list before it is
    // used to look up a kind.
    if (i < 1 || i > int(RemoteTrigger::allKinds.size())) return std::nullopt;
    return RemoteTrigger::allKinds[std::size_t(i - 1)];
}

void RemoteRowUI::updateVisibility() {
    using K = RemoteTrigger::Kind;
    const auto k = kind();
    const bool midi = k && isMIDIKind(*k);
    numField.shown = midi;
    chPopup.shown = midi;
    // k may be empty here: an empty optional equals no kind, so "Off" hides these controls too.
    valField.shown = k == K::cc;
    cueField.shown = cueCapShown = listField.shown = listCapShown = k == K::mscGo;
    cmdPopup.shown = k == K::mscCmd;
}

void RemoteRowUI::load(const std::optional<RemoteTrigger>& t) {
    // Only the kind goes to "Off"; the texts and other selections stay as they were.
    if (!t) {
        kindPopup.selected = 0;
        updateVisibility();
        return;
    }
    const auto at = std::find(RemoteTrigger::allKinds.begin(), RemoteTrigger::allKinds.end(), t->kind);
    kindPopup.selected = int(at - RemoteTrigger::allKinds.begin()) + 1;
    numField.text = std::to_string(t->number);
    valField.text = t->value ? std::to_string(*t->value) : "";
    cueField.text = t->cue.value_or("");
    listField.text = t->list.value_or("");
    if (t->cmd) {
        // Rebuilding first removes the extra item of an earlier load, so at most one unknown
        // command is listed.
        resetCommands();
        if (cmdPopup.indexOf(*t->cmd) < 0) cmdPopup.items.push_back(*t->cmd);
        cmdPopup.selected = cmdPopup.indexOf(*t->cmd);
    }
    resetChannels();
    if (!t->channel) {
        chPopup.selected = 0;
    } else if (*t->channel >= 1 && *t->channel <= 16) {
        chPopup.selected = int(*t->channel);
    } else {
        // Channel 20, for example, becomes the item at index 17; the number kept here lets trigger
        // give back 20 instead of the index.
        extraChannel = *t->channel;
        chPopup.items.push_back("ch " + std::to_string(*t->channel));
        chPopup.selected = channelItems;
    }
    updateVisibility();
}

std::optional<RemoteTrigger> RemoteRowUI::trigger() {
    using K = RemoteTrigger::Kind;
    updateVisibility();
    const auto k = kind();
    if (!k) return std::nullopt;
    const auto number = FieldReading::wholeNumber(numField.text);
    const auto value = FieldReading::wholeNumber(valField.text);
    const std::string cue = FieldReading::trimmed(cueField.text);
    const std::string list = FieldReading::trimmed(listField.text);
    // Only the chosen kind's fields are checked, so leftover text in a hidden field cannot turn
    // the row off.
    if (isMIDIKind(*k) && (!number || !numberFits(*k, *number))) return std::nullopt;
    // Only an empty value means any value: a value that does not read would
    // otherwise let every move of that controller flip the gate.
    if (*k == K::cc && !valField.text.empty() && (!value || *value < 0 || *value > 127)) return std::nullopt;
    if (*k == K::mscGo && (cue.empty() || !digitsAndPoints(list))) return std::nullopt;

    RemoteTrigger t;
    t.kind = *k;
    // A MIDI kind has a valid number by now; the 0 serves MSC kinds, whose hidden number text may
    // not read.
    t.number = number.value_or(0);
    t.value = value;
    // The extra item is tested first, because its index is also above 0 and would otherwise be
    // stored as channel 17.
    if (chPopup.selected >= channelItems && extraChannel)
        t.channel = extraChannel;
    else if (chPopup.selected > 0)
        t.channel = chPopup.selected;
    if (*k == K::mscGo) {
        t.cue = cue;
        if (!list.empty()) t.list = list;
    }
    if (*k == K::mscCmd) t.cmd = cmdPopup.title();
    return t;
}
