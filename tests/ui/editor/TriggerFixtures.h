#pragma once
// A small show for the trigger controls' tests: a DMX alias "house", an Eos
// console "Desk", a GPIO box "Box" of four inputs (input 3 named Door), and
// the MIDI aliases "Desk" and "Keys". A trigger is typed into the controls
// as the operator would: a type title, texts, pop-up indexes and the value
// of the item chosen in an alias pop-up.
#include "model/Trigger.h"
#include "ui/editor/TriggerLoad.h"

#include <ostream>
#include <string>
#include <variant>

inline void PrintTo(const Trigger& t, std::ostream* os) { *os << t.summary(); }

namespace triggertest {

inline TriggerChoices showChoices() {
    TriggerChoices c;
    c.dmxAliases = {"house"};
    c.eosConsoles = {"Desk"};
    GPIOBoxDef box{.name = "Box", .host = "127.0.0.1"};
    box.inputs = 4;
    box.inputChannels = {GPIOChannel{}, GPIOChannel{}, GPIOChannel{.name = "Door"}};
    c.gpioBoxes = {box};
    c.midiAliases = {"Desk", "Keys"};
    return c;
}

// An alias pop-up choice: "" leaves the pop-up on its first item; "new"
// chooses "＋ New…"; "-" chooses nothing; "ph" the first placeholder; any
// other text the item carrying it as value.
inline void pick(PickList& list, const std::string& choice) {
    if (choice.empty()) return;
    if (choice == "-") {
        list.selected = -1;
    } else if (choice == "new") {
        selectPick(list, newPickItem);
    } else if (choice == "ph") {
        for (std::size_t i = 0; i < list.items.size(); ++i)
            if (!list.items[i].value) {
                list.selected = int(i);
                break;
            }
    } else if (!selectPick(list, choice)) {
        insertPickBeforeNew(list, choice, choice);
    }
}

struct Typed {
    std::string type;
    std::string p1, p2, list, id;
    std::string level = {}, high = {};
    int channel = 0, rangeMode = 0, condition = 0, metWhen = 0, input = 0;
    std::string port = {}, alias = {};  // the MIDI port; the DMX alias, console or GPIO box
    bool externalOnly = true;

    explicit Typed(std::string type, std::string p1 = {}, std::string p2 = {}, std::string list = {},
                   std::string id = {})
        : type(std::move(type)), p1(std::move(p1)), p2(std::move(p2)), list(std::move(list)), id(std::move(id)) {}
    Typed& lvl(std::string l, std::string h = {}) { return level = std::move(l), high = std::move(h), *this; }
    Typed& ch(int c) { return channel = c, *this; }
    Typed& every() { return rangeMode = 1, *this; }
    Typed& cond(int c) { return condition = c, *this; }
    Typed& open() { return metWhen = 1, *this; }
    Typed& in(int i) { return input = i, *this; }
    Typed& from(std::string p) { return port = std::move(p), *this; }
    Typed& on(std::string a) { return alias = std::move(a), *this; }
    Typed& anyRoute() { return externalOnly = false, *this; }
};

inline TriggerControls typed(const Typed& t) {
    TriggerControls c = initialControls(showChoices());
    c.type = -1;
    for (std::size_t i = 0; i < TriggerTitles::types.size(); ++i)
        if (TriggerTitles::types[i] == t.type) c.type = int(i);
    c.p1 = t.p1, c.p2 = t.p2, c.cueList = t.list, c.deviceID = t.id, c.level = t.level, c.high = t.high;
    c.channel = t.channel, c.rangeMode = t.rangeMode, c.condition = t.condition, c.metWhen = t.metWhen;
    c.externalOnly = t.externalOnly;
    pick(c.midiPort, t.port);
    for (PickList* l : {&c.dmxAlias, &c.eosConsole, &c.gpioBox}) pick(*l, t.alias);
    fillGPIOInputs(c.gpioInput, c.gpioBox.selectedValue(), t.input + 1, showChoices().gpioBoxes);
    if (t.input < 0) c.gpioInput.selected = -1;
    return c;
}

inline std::string messageOf(const std::variant<Trigger, std::string>& read) {
    const auto* m = std::get_if<std::string>(&read);
    return m ? *m : "(read: " + std::get<Trigger>(read).summary() + ")";
}

}  // namespace triggertest
