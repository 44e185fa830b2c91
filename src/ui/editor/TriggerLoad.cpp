/*
 * Turns a stored trigger into control values that TriggerRead can turn back into a trigger. The
 * show's settings become plain choices, the choices become pick lists, and only then are the
 * trigger's own fields laid over them, because choosing a stored name searches or extends a list
 * that must already be filled. The GPIO inputs come last, since their number and names depend on
 * the box.
 */
#include "ui/editor/TriggerLoad.h"

#include "model/EosCueText.h"
#include "model/NumberText.h"
#include "model/Overload.h"

#include <algorithm>

TriggerChoices TriggerChoices::of(const Settings& settings) {
    TriggerChoices c;
    for (const auto& a : settings.dmxAliases) c.dmxAliases.push_back(a.name);
    // An absent list counts as an empty one; the copy made by value_or lives until the loop ends.
    for (const auto& e : settings.eosConsoles.value_or(std::vector<EosDef>{})) c.eosConsoles.push_back(e.name);
    c.gpioBoxes = settings.gpioBoxes.value_or(std::vector<GPIOBoxDef>{});
    for (const auto& m : settings.midiAliases) c.midiAliases.push_back(m.name);
    return c;
}

namespace {

// Item 0 always exists, because "＋ New…" is added even when there are no names. It is `first` when
// one is given, otherwise the first name.
PickList pickListOf(const std::optional<PickItem>& first, const std::vector<std::string>& names) {
    PickList list;
    if (first) list.items.push_back(*first);
    for (const auto& n : names) appendPick(list, n, n);
    list.items.push_back(newPickEntry());
    list.selected = 0;
    return list;
}

// A stored name: its item when the show has one, else an item of its own
// saying the show lacks it, so opening and saving never loses the name.
void chooseStored(PickList& list, const std::string& name) {
    // Only the title carries the remark; the value stays the bare name, so reading the list back
    // stores the name unchanged.
    if (!selectPick(list, name)) insertPickBeforeNew(list, name + TriggerTitles::notInThisShow, name);
}

// The MIDI port a trigger listens on; absent leaves "any port".
void chooseMIDIPort(PickList& list, const std::optional<std::string>& device) {
    if (!device) return;
    // Neither text is a port name. The item that replaces it has no value, so note, program and CC
    // triggers are refused until a port is picked.
    if (*device == "\uFF0B" || *device == newPickItem) insertPickBeforeNew(list, TriggerTitles::pickPort, std::nullopt);
    else chooseStored(list, *device);
}

// A stored MIDI channel: its item for 1–16, "any channel" for none, and an
// item of its own for any other number.
void chooseChannel(TriggerControls& c, const std::optional<std::int64_t>& channel) {
    if (!channel) return;
    if (*channel >= 1 && *channel <= 16) {
        c.channel = int(*channel);
    } else {
        // Channel 20, for example, becomes item 17 with 20 kept beside it, and commonReadings
        // marks it unusable.
        c.extraChannel = *channel;
        c.channel = 17;
    }
}

std::string textOrEmpty(const std::optional<std::string>& s) { return s.value_or(""); }
std::string numberOrEmpty(const std::optional<std::int64_t>& n) { return n ? NumberText::integer(*n) : ""; }

void loadDmx(TriggerControls& c, const trigger::DmxLevel& t) {
    if (t.slot == TriggerTitles::noDMXAliasYet) insertPickBeforeNew(c.dmxAlias, TriggerTitles::pickDMXAlias, std::nullopt);
    else chooseStored(c.dmxAlias, t.slot);
    c.p2 = NumberText::integer(t.channel);
    using namespace TriggerTitles;
    // The reverse of the switch in readDmxLevel. No hi means exactly; 128…255 is at or above 128;
    // 0…100 is at or below 100; 50…200 is within. The full span 0…255 fails both middle tests and
    // shows as within, which reads back to the same bounds. The test for a missing hi must stay
    // first, as the others dereference it.
    if (!t.hi) {
        c.condition = exactly;
        c.level = NumberText::integer(t.lo);
    } else if (*t.hi == 255 && t.lo >= 1) {
        c.condition = atOrAbove;
        c.level = NumberText::integer(t.lo);
    } else if (t.lo == 0 && *t.hi <= 254) {
        c.condition = atOrBelow;
        c.level = NumberText::integer(*t.hi);
    } else {
        c.condition = within;
        c.level = NumberText::integer(t.lo);
        c.high = NumberText::integer(*t.hi);
    }
}

}  // namespace

TriggerControls initialControls(const TriggerChoices& choices) {
    TriggerControls c;
    const auto placeholder = [](const std::vector<std::string>& names, const std::string& title) {
        return names.empty() ? std::optional<PickItem>(PickItem{title, std::nullopt}) : std::nullopt;
    };
    std::vector<std::string> boxNames;
    for (const auto& b : choices.gpioBoxes) boxNames.push_back(b.name);
    c.dmxAlias = pickListOf(placeholder(choices.dmxAliases, TriggerTitles::noDMXAliasYet), choices.dmxAliases);
    // The empty value is a real choice, unlike a placeholder's missing one: it reads back as a
    // trigger without a console.
    c.eosConsole = pickListOf(PickItem{TriggerTitles::anyConsole, std::string()}, choices.eosConsoles);
    c.gpioBox = pickListOf(placeholder(boxNames, TriggerTitles::noGPIOBoxYet), boxNames);
    c.midiPort = pickListOf(PickItem{TriggerTitles::anyPort, std::string()}, choices.midiAliases);
    return c;
}

TriggerControls loadTrigger(const Trigger& trigger, const TriggerChoices& choices) {
    TriggerControls c = initialControls(choices);
    // The case's position doubles as the pop-up index, so Trigger's cases and TriggerTitles::types
    // must keep the same order.
    c.type = int(trigger.index());
    std::visit(
        Overload{
            [&](const trigger::MscExact& t) {
                c.p1 = t.number;
                c.cueList = textOrEmpty(t.list);
                c.deviceID = numberOrEmpty(t.deviceID);
                chooseMIDIPort(c.midiPort, t.device);
            },
            [&](const trigger::MscRange& t) {
                c.p1 = NumberText::shortest(t.lo);
                c.p2 = NumberText::shortest(t.hi);
                c.cueList = textOrEmpty(t.list);
                c.deviceID = numberOrEmpty(t.deviceID);
                c.rangeMode = t.every.value_or(false) ? 1 : 0;
                chooseMIDIPort(c.midiPort, t.device);
            },
            [&](const trigger::MidiNote& t) {
                c.p1 = NumberText::integer(t.note);
                chooseChannel(c, t.channel);
                chooseMIDIPort(c.midiPort, t.device);
            },
            [&](const trigger::MidiProgram& t) {
                c.p1 = NumberText::integer(t.program);
                chooseChannel(c, t.channel);
                chooseMIDIPort(c.midiPort, t.device);
            },
            [&](const trigger::MidiCC& t) {
                c.p1 = NumberText::integer(t.cc);
                c.p2 = numberOrEmpty(t.value);
                chooseChannel(c, t.channel);
                chooseMIDIPort(c.midiPort, t.device);
            },
            [&](const trigger::OscAddress& t) { c.p1 = t.address; },
            [&](const trigger::VideohubRoute& t) {
                c.vhTriggerDevice = t.device;
                c.p1 = NumberText::integer(t.output);
                c.p2 = numberOrEmpty(t.input);
                c.externalOnly = t.externalOnly.value_or(true);
            },
            [&](const trigger::DmxLevel& t) { loadDmx(c, t); },
            [&](const trigger::EosCue& t) {
                c.cueList = numberOrEmpty(t.list);
                c.p1 = t.lo ? EosCue::text(*t.lo) : "";
                c.p2 = t.hi ? EosCue::text(*t.hi) : "";
                if (t.device) chooseStored(c.eosConsole, *t.device);
            },
            [&](const trigger::GpioInput& t) {
                if (t.device) chooseStored(c.gpioBox, *t.device);
                // Filled from the stored box name, even one the show lacks; that gives the 8
                // unnamed inputs.
                fillGPIOInputs(c.gpioInput, t.device, t.input, choices.gpioBoxes);
                // Only an explicit false means "open"; an absent value shows as index 0.
                c.metWhen = t.closed == false ? 1 : 0;
            },
            [&](const trigger::Manual&) {},
        },
        static_cast<const Trigger::JsonCases&>(trigger));
    // For the other trigger types the inputs are still empty here. They are filled for the
    // preselected box, so the list is ready if the operator switches to GPIO input.
    if (c.gpioInput.items.empty()) fillGPIOInputs(c.gpioInput, c.gpioBox.selectedValue(), 1, choices.gpioBoxes);
    return c;
}

void fillGPIOInputs(PickList& inputs, const std::optional<std::string>& box, std::optional<std::int64_t> keep,
                    const std::vector<GPIOBoxDef>& boxes) {
    // List positions start at 0 and input numbers at 1, hence the added 1.
    const std::int64_t kept = keep ? *keep : inputs.selected >= 0 ? inputs.selected + 1 : 1;
    const GPIOBoxDef* found = nullptr;
    if (box)
        for (const auto& b : boxes)
            if (b.name == *box) {
                found = &b;
                break;
            }
    const std::int64_t count = found ? found->effInputs() : 8;
    inputs.items.clear();
    for (std::int64_t n = 1; n <= count; ++n)
        appendPick(inputs, GPIOBoxDef::label(n, found ? found->inputName(n) : std::nullopt), NumberText::integer(n));
    // Input 12 on a box with 8 inputs selects input 8, at position 7. The stored 12 still survives
    // an unchanged save, because readTriggerKeeping then returns the stored trigger.
    inputs.selected = int(std::clamp<std::int64_t>(kept, 1, count) - 1);
}
