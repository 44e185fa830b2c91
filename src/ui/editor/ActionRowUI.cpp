/*
 * Lays out one step's editing row: the chosen kind decides which pop-ups and fields show, what
 * they list and what their hints say. One table ties each kind to the sort of alias it names, and
 * both the lists and the creation of new aliases read it. An edit goes through changed(), which
 * first turns a pick of the new-alias item into a real name, then has configure() rebuild the
 * lists, then refreshes the MIDI hints and calls the listener. Rebuilding keeps a choice by its
 * title, helped by a record of what each pop-up last listed and of ports and commands outside the
 * normal lists. Dialogs and listeners can destroy the row, so a false result means it must not be
 * touched again.
 */
#include "ui/editor/ActionRowUI.h"

#include "devices/show/HELOCommand.h"
#include "model/DMXLevel.h"
#include "model/GPIOPulse.h"
#include "model/NumberText.h"
#include "ui/editor/FieldReading.h"

#include <algorithm>
#include <map>

namespace {

// Every kind of row, in the kind pop-up's order, with what its alias
// pop-up lists and its "＋ New…" makes (none: the row names no alias).
// A row kind is added here or not at all, so its pop-up's sort is always
// said: a device kind's row makes a device of that kind, never a MIDI
// alias by default.
struct RowKind {
    std::string_view title;
    std::optional<AliasSort> names;
};
constexpr AliasSort oscNames{AliasSort::Of::osc}, midiNames{AliasSort::Of::midi}, dmxNames{AliasSort::Of::dmx};
constexpr RowKind rowKinds[] = {
    {"OSC send", oscNames},
    {"MSC GO", midiNames},
    {"MSC command", midiNames},
    {"MSC fire macro", midiNames},
    {"Note (on+off)", midiNames},
    {"Note on", midiNames},
    {"Note off", midiNames},
    {"CC", midiNames},
    {"Program change", midiNames},
    {"Aftertouch", midiNames},
    {"Videohub route", AliasSort::devices(DeviceKind::videohub)},
    {"GALAXY mute", AliasSort::devices(DeviceKind::galaxy)},
    {"GALAXY gain", AliasSort::devices(DeviceKind::galaxy)},
    {"GALAXY recall", AliasSort::devices(DeviceKind::galaxy)},
    {"GALAXY set path", AliasSort::devices(DeviceKind::galaxy)},
    {"DMX set", dmxNames},
    {"HyperDeck", AliasSort::devices(DeviceKind::hyperdeck)},
    {"PTZ camera", AliasSort::devices(DeviceKind::ptz)},
    {"HELO", AliasSort::devices(DeviceKind::helo)},
    {"GPIO relay", AliasSort::devices(DeviceKind::gpio)},
    {"Wait", std::nullopt},
    {"Log message", std::nullopt},
};
// The number of kinds is also written out in the definition of `kinds` below, so a row added to
// the table stops the build until that count is changed too.
static_assert(std::size(rowKinds) == std::tuple_size_v<decltype(ActionRowUI::kinds)>,
              "the kind pop-up lists exactly the row kinds");

// A row that names a device makes one of its kind from the editor: the
// kind has an inline dialog, whose code the created names go by.
constexpr bool everyDeviceRowCanMakeItsDevice() {
    // Rows that name no alias are skipped; the OSC, MIDI and DMX sorts are checked along with the
    // device kinds.
    for (const RowKind& row : rowKinds)
        if (row.names && row.names->code().empty()) return false;
    return true;
}
static_assert(everyDeviceRowCanMakeItsDevice(), "a device kind named by a row has an inline dialog");

// Copies the titles in table order, so index i in the kind pop-up is the same kind as rowKinds[i].
std::array<std::string, std::size(rowKinds)> rowTitles() {
    std::array<std::string, std::size(rowKinds)> titles;
    for (std::size_t i = 0; i < titles.size(); ++i) titles[i] = std::string(rowKinds[i].title);
    return titles;
}

}  // namespace

// This is filled at program start, but it reads only a constexpr table, so it doesn't depend on
// another global being ready first.
const std::array<std::string, 22> ActionRowUI::kinds = rowTitles();

// Finds the row by its exact title. An empty result means either a kind without an alias, such as
// "Wait", or a title that isn't in the table.
std::optional<AliasSort> ActionRowUI::namesOf(const std::string& kind) {
    for (const RowKind& row : rowKinds)
        if (row.title == kind) return row.names;
    return std::nullopt;
}

namespace {

// load() looks up a step's stored command by these exact spellings, as it does for the deck,
// camera and relay lists below. Respelling an item would make steps already stored with the old
// word show it as an extra item.
const std::vector<std::string> mscCommands = {"ALL_OFF", "RESTORE", "RESET", "STOP", "RESUME", "GO_OFF"};
const std::vector<std::string> deckCommands = {"record", "stop", "play", "next", "prev", "goto", "slot"};
const std::vector<std::string> ptzCommands = {"recall", "store", "home"};
const std::vector<std::string> relayCommands = {"on", "off", "toggle", "pulse"};
// These are the row's short forms; load() translates the "input" and "output" of a stored path
// into them.
const std::vector<std::string> galaxySides = {"out", "in"};

// Kinds whose pop-up B is the channel list. configure() and refreshMIDIHints() both rely on this
// test, so a new kind with a channel has to be added here as well as to the table.
bool isMIDIChannelKind(const std::string& k) {
    return k == "Note (on+off)" || k == "Note on" || k == "Note off" || k == "CC" || k == "Program change" ||
           k == "Aftertouch";
}
bool isGalaxyKind(const std::string& k) {
    return k == "GALAXY mute" || k == "GALAXY gain" || k == "GALAXY recall" || k == "GALAXY set path";
}
// compare() clips the length to what the string has, so a string shorter than the prefix simply
// gives false.
bool startsWith(const std::string& s, std::string_view p) { return s.compare(0, p.size(), p) == 0; }
// Items that stand for no choice: a pop-up never keeps them across a refill.
bool isPlaceholderItem(const std::string& t) { return t == NEW_ALIAS_ITEM || t == "—" || startsWith(t, "(no "); }

// The tooltips of pop-ups A and B and fields 1–3 per kind.
struct Tips {
    std::string a, b, f1, f2, f3;
};
// Built on the first call and kept. The keys must match the row titles exactly: for a kind without
// an entry, configure() would leave the previous kind's tooltips on A, B and the fields.
const std::map<std::string, Tips>& tipTable() {
    static const std::map<std::string, Tips> table = {
        {"OSC send",
         {"destination alias", "", "OSC address, starts with /",
          "arguments — quote a number to send it as a string (QLab cue numbers)", ""}},
        {"MSC GO", {"MIDI alias to send through — (broadcast) = every TX port", "", "cue number", "cue list (optional)", ""}},
        {"MSC command", {"the MSC command", "MIDI alias — (broadcast) = every TX port", "", "", ""}},
        {"MSC fire macro", {"MIDI alias", "", "macro number 1–127", "", ""}},
        {"Note (on+off)", {"MIDI alias", "channel — device default or 1–16", "note 0–127", "velocity 1–127", ""}},
        {"Note on", {"MIDI alias", "channel", "note 0–127", "velocity 1–127", ""}},
        {"Note off", {"MIDI alias", "channel", "note 0–127", "", ""}},
        {"CC", {"MIDI alias", "channel", "controller number 0–127", "value 0–127", ""}},
        {"Program change", {"MIDI alias", "channel", "program — in the DEVICE's numbering", "", ""}},
        {"Aftertouch", {"MIDI alias", "channel", "note 0–127", "pressure 0–127", ""}},
        {"Videohub route", {"which videohub", "", "", "", ""}},
        {"HyperDeck", {"which deck", "transport command", "clip or slot number where the command takes one", "", ""}},
        {"PTZ camera",
         {"which camera", "recall a preset, store where it is now, or send it home",
          "preset number 0–127; 90–99 are the camera's own and 95 opens its menu", "", ""}},
        {"HELO",
         {"which HELO", "start or stop its recording, or its stream — the two are independent", "", "", ""}},
        {"GPIO relay",
         {"which GPIO box", "which relay — named in the GPIO view",
          "how long the pulse lasts, in ms. Blank = " + NumberText::integer(GPIOPulse::defaultMs) + " ms", "", ""}},
        {"GALAXY mute", {"which GALAXY", "input or output side", "channel number", "on / off", ""}},
        {"GALAXY gain", {"which GALAXY", "input or output side", "channel number", "gain in dB", ""}},
        {"GALAXY recall", {"which GALAXY", "", "snapshot number", "exclusion set (optional)", ""}},
        {"GALAXY set path", {"which GALAXY", "", "control path", "value", ""}},
        {"DMX set", {"DMX alias — Parlane becomes a source on that universe", "", "", "channel 1–512", "value 0–255"}},
        {"Wait", {"", "", "milliseconds before the next action", "", ""}},
        {"Log message", {"", "", "text written to the monitor and session log — sends nothing", "", ""}},
    };
    return table;
}

void showField(RowField& f, std::string placeholder) {
    f.placeholder = std::move(placeholder);
    f.shown = true;
}

}  // namespace

// The kind pop-up needs its items and a selection before configure() runs, since the layout
// follows from it. A new row therefore starts as "OSC send", the first kind.
ActionRowUI::ActionRowUI(ActionEditorContext context) : ctx(std::move(context)) {
    kindPopup.items.assign(kinds.begin(), kinds.end());
    kindPopup.selected = 0;
    kindPopup.shown = true;
    kindPopup.tooltip = "what this step does";
    dF.placeholder = "delay ms";
    dF.tooltip = "delay before this message, in milliseconds";
    configure();
}

// Gives the chosen title unless it is one of the items that stand for no choice. "(broadcast)"
// does pass through, so MIDI rows need midiDevName() to tell it apart.
std::optional<std::string> ActionRowUI::aliasValue(const RowPopup& popup) {
    auto t = popup.title();
    if (!t || *t == NEW_ALIAS_ITEM || *t == "—" || startsWith(*t, "(no ")) return std::nullopt;
    return t;
}

// Index 0 is "(broadcast)" and -1 is no selection, so both give nothing. A name that a loaded step
// brought along but that is not among the known aliases gives nothing too. It reads pop-up A, so
// it has meaning only for kinds that list MIDI aliases there.
std::optional<MIDIAlias> ActionRowUI::midiDev() const {
    if (popupA.selected < 1) return std::nullopt;
    const auto t = popupA.title();
    for (const auto& alias : ctx.midiAliases)
        if (t && alias.name == *t) return alias;
    return std::nullopt;
}

// Unlike midiDev(), this doesn't look the name up, so a step whose alias is no longer known keeps
// the name it was stored with.
std::optional<std::string> ActionRowUI::midiDevName() const {
    if (popupA.selected < 1) return std::nullopt;
    auto t = popupA.title();
    if (!t || *t == "(broadcast)") return std::nullopt;
    return t;
}

// The index in the channel pop-up is the channel number itself, so "ch 10" at index 10 gives 10.
// Item 0 takes the alias's default channel, or 1 if there is no alias or it has no default.
std::int64_t ActionRowUI::midiChannelValue() const {
    if (popupB.selected > 0) return popupB.selected;
    const auto dev = midiDev();
    return dev && dev->defaultChannel ? *dev->defaultChannel : 1;
}

// The new-alias item must stay last: setPopup() recognises an alias list by its last item and
// inserts kept names just before it.
std::vector<std::string> ActionRowUI::aliasItems(const std::string& kind, const std::string& emptyText) const {
    auto items = ctx.aliasNames(kind);
    if (items.empty()) items.push_back(emptyText);
    items.push_back(NEW_ALIAS_ITEM);
    return items;
}

// "(broadcast)" must stay at index 0, because midiDev() and midiDevName() treat that index as no
// particular device. It also means the list needs no note for being empty.
std::vector<std::string> ActionRowUI::midiAliasItems() const {
    std::vector<std::string> items{"(broadcast)"};
    for (auto& name : ctx.aliasNames(std::string(midiNames.code()))) items.push_back(std::move(name));
    items.push_back(NEW_ALIAS_ITEM);
    return items;
}

// Makes 17 items, so that index 0 is the default and indexes 1 to 16 are the channels themselves.
// The first label depends on the alias in pop-up A, which must be chosen before this is called.
std::vector<std::string> ActionRowUI::midiChannelItems() const {
    const auto dev = midiDev();
    const std::int64_t n = dev && dev->defaultChannel ? *dev->defaultChannel : 1;
    std::vector<std::string> items{"device default (ch " + NumberText::integer(n) + ")"};
    for (int ch = 1; ch <= 16; ++ch) items.push_back("ch " + NumberText::integer(ch));
    return items;
}

// Uses the relay names known for the chosen box; without a box, or without names for it, the items
// are the plain numbers 1 to 8.
std::vector<std::string> ActionRowUI::gpioRelayItems() const {
    if (const auto box = aliasValue(popupA)) {
        const auto it = ctx.gpioRelays.find(*box);
        if (it != ctx.gpioRelays.end() && !it->second.empty()) return it->second;
    }
    std::vector<std::string> items;
    for (int r = 1; r <= 8; ++r) items.push_back(NumberText::integer(r));
    return items;
}

// For a hub with no entry of its own this gives the general titles, marked as not connected, which
// is what selects the plain-numbers tooltip in configure().
VideohubPorts ActionRowUI::vhPortsForSelection() const {
    if (const auto t = popupA.title()) {
        const auto it = ctx.vhPorts.find(*t);
        if (it != ctx.vhPorts.end()) return it->second;
    }
    return VideohubPorts{ctx.vhOutTitles, ctx.vhInTitles, false};
}

// Refills a pop-up and finds the earlier choice again by title, since its index may have moved.
// The title has to be read before the items are replaced. With nothing selected, or with a choice
// that can't be kept, the first item is taken. An empty list becomes a single "—".
void ActionRowUI::setPopup(RowPopup& popup, std::vector<std::string> items, bool keepOutside) {
    const auto remembered = popup.title();
    popup.items = items.empty() ? std::vector<std::string>{"—"} : std::move(items);
    popup.selected = 0;
    if (!remembered) return;
    if (const int i = popup.indexOf(*remembered); i >= 0) {
        popup.selected = i;
    } else if (isPlaceholderItem(*remembered)) {
        // stays on the first item
    } else if (popup.items.back() == NEW_ALIAS_ITEM) {
        // Keeps a name the list lacks, just before the new-alias item. With {A, B, New} and X
        // remembered, the list becomes {A, B, X, New}, and size 4 minus 2 selects index 2, which
        // is X.
        popup.items.insert(popup.items.end() - 1, *remembered);
        popup.selected = int(popup.items.size()) - 2;
    } else if (keepOutside) {
        // Lists without a new-alias item keep an unlisted choice only when the caller asks for it,
        // as the command lists do for a stored command they don't know.
        popup.items.push_back(*remembered);
        popup.selected = int(popup.items.size()) - 1;
    }
}

// Gives the port number counted from 1, or 0 when none is chosen.
std::int64_t ActionRowUI::selectedPort(const RowPopup& popup, bool output) const {
    // "—" stands in an empty list: it is no port.
    if (popup.selected < 0 || popup.title() == "—") return 0;
    const auto& extra = output ? outExtra : inExtra;
    // An item at index maxPortItems or above that is also the last one is the single extra item
    // made by extendPorts(). Its position says nothing about its port, so the stored number is
    // returned.
    if (extra && std::size_t(popup.selected) + 1 == popup.items.size() && popup.selected >= maxPortItems)
        return *extra;
    return popup.selected + 1;
}

// Makes a port selectable even if the list is too short. With two items and output 4 it adds "out
// 3" and "out 4" and selects index 3. The caller must remove a "—" first, because each item counts
// as a port.
void ActionRowUI::extendPorts(RowPopup& popup, std::int64_t port, bool output) {
    const std::string word = output ? "out " : "in ";
    auto& extra = output ? outExtra : inExtra;
    // Cleared before any return, so a number from an earlier port can't be read for the new one.
    extra.reset();
    if (port < 1) return;
    // The cap keeps a very large stored port number from creating that many items.
    while (std::int64_t(popup.items.size()) < std::min(port, maxPortItems))
        popup.items.push_back(word + NumberText::integer(std::int64_t(popup.items.size()) + 1));
    if (port <= std::int64_t(popup.items.size())) {
        popup.selected = int(port - 1);
        return;
    }
    // Past the cap, and past every listed port: one item of its own.
    while (std::int64_t(popup.items.size()) < maxPortItems)
        popup.items.push_back(word + NumberText::integer(std::int64_t(popup.items.size()) + 1));
    // The list holds maxPortItems items by now, so this one lands at exactly that index, where
    // selectedPort() looks for the extra port.
    popup.items.push_back(word + NumberText::integer(port));
    popup.selected = int(popup.items.size()) - 1;
    extra = port;
}

// The port is worked out before the refill, because selectedPort() depends on the old items and
// their count.
void ActionRowUI::fillPorts(RowPopup& popup, const std::vector<std::string>& titles, bool output) {
    // A port a loaded step carried beyond the hub's titles stays chosen
    // across a refill, as the load made it.
    const std::int64_t port = selectedPort(popup, output);
    const auto listed = std::int64_t(std::min<std::size_t>(titles.size(), maxPortItems));
    // With 12 titles and port 20 chosen, the port lies outside: after the refill extendPorts()
    // adds items from 13 on and selects 20 again, within the cap.
    const bool outside = popup.selected >= 0 && port > listed;
    std::vector<std::string> items(titles.begin(), titles.begin() + listed);
    setPopup(popup, std::move(items));
    if (outside) {
        // With no titles setPopup() has put in a "—", which extendPorts() would otherwise count as
        // port 1.
        if (popup.items.size() == 1 && popup.items.front() == "—" && listed == 0) popup.items.clear();
        extendPorts(popup, port, output);
    } else {
        (output ? outExtra : inExtra).reset();
    }
}

// Can be run again at any time: it hides all pop-ups and fields, then shows and refills those of
// the current kind. It changes hints and visibility but not the text typed in a field, so load()
// can call it between its steps.
void ActionRowUI::configure() {
    const std::string kind = kindTitle();
    testShown = ctx.isTesting();
    for (auto* p : {&popupA, &popupB, &popupC, &popupD}) p->shown = false;
    for (auto* f : {&f1, &f2, &f3}) f->shown = false;
    // The tip table covers only pop-ups A and B, so the tips of C and D are cleared here and set
    // again by the branches that use them.
    popupC.tooltip.clear();
    popupD.tooltip.clear();
    pctShown = kind == "DMX set";
    // A wait is itself a time, so its row has no separate delay field.
    dF.shown = kind != "Wait";
    // The code of what the row's alias pop-up lists.
    const auto sort = namesOf(kind);
    const std::string names(sort ? sort->code() : std::string_view());

    if (const auto it = tipTable().find(kind); it != tipTable().end()) {
        popupA.tooltip = it->second.a;
        popupB.tooltip = it->second.b;
        f1.tooltip = it->second.f1;
        f2.tooltip = it->second.f2;
        f3.tooltip = it->second.f3;
    }
    // A choice made in another sort of list means nothing here: an OSC
    // destination's name must not become the MIDI alias of a note.
    auto fillAs = [this](RowPopup& p, const std::string& sort, std::vector<std::string> items,
                         bool keepOutside = false) {
        // Slots 0 to 3 of filledAs stand for pop-ups A to D. Taking a reference lets the new sort
        // be recorded in the same slot below.
        auto& last = filledAs[std::size_t(&p == &popupA ? 0 : &p == &popupB ? 1 : &p == &popupC ? 2 : 3)];
        // Going from "Note on" to "CC" keeps the alias, since both list MIDI names. Going from
        // "OSC send" to "CC" changes the sort, and the selection of -1 makes setPopup() start at
        // the first item.
        if (last != sort) p.selected = -1;
        last = sort;
        setPopup(p, std::move(items), keepOutside);
        p.shown = true;
    };

    if (kind == "OSC send") {
        fillAs(popupA, names, aliasItems(names, "(no OSC destination yet)"));
        showField(f1, "/address");
        showField(f2, "args (opt)");
    } else if (kind == "MSC GO") {
        fillAs(popupA, names, midiAliasItems());
        showField(f1, "cue");
        showField(f2, "list (opt)");
    } else if (kind == "MSC command") {
        // Asks for an unlisted command to be kept, so one that load() added is still there after
        // the next refill.
        fillAs(popupA, "msc commands", mscCommands, true);
        fillAs(popupB, names, midiAliasItems());
    } else if (kind == "MSC fire macro") {
        fillAs(popupA, names, midiAliasItems());
        showField(f1, "macro 0-127");
    } else if (isMIDIChannelKind(kind)) {
        fillAs(popupA, names, midiAliasItems());
        // Has to follow the filling of pop-up A, whose alias supplies the default channel shown in
        // the first item.
        fillAs(popupB, "channels", midiChannelItems());
        if (kind == "Note (on+off)" || kind == "Note on") {
            showField(f1, "note");
            showField(f2, "vel 100");
        } else if (kind == "Note off") {
            showField(f1, "note");
        } else if (kind == "CC") {
            showField(f1, "cc");
            showField(f2, "value");
        } else if (kind == "Program change") {
            showField(f1, "program");
        } else {
            showField(f1, "note");
            showField(f2, "value");
        }
    } else if (kind == "Videohub route") {
        fillAs(popupA, names, aliasItems(names, "(no videohub yet)"));
        // Read only after pop-up A is filled, because the ports are looked up by the title chosen
        // there.
        const auto ports = vhPortsForSelection();
        // Does for ports what fillAs does for the other lists. Without the reset, an index left
        // from another list would be read as a port: index 3 of a channel list would become output
        // 4.
        for (auto [index, sort] : {std::pair{1, "outputs"}, std::pair{2, "inputs"}}) {
            if (filledAs[std::size_t(index)] == sort) continue;
            filledAs[std::size_t(index)] = sort;
            (index == 1 ? popupB : popupC).selected = -1;
            (index == 1 ? outExtra : inExtra).reset();
        }
        fillPorts(popupB, ports.out, true);
        fillPorts(popupC, ports.ins, false);
        popupB.shown = popupC.shown = true;
        const std::string tip = ports.connected ? "port names as this hub reports them"
                                                : "this hub has not connected — plain numbers only; its names and "
                                                  "real port count load when it does";
        popupB.tooltip = popupC.tooltip = tip;
    } else if (isGalaxyKind(kind)) {
        fillAs(popupA, names, aliasItems(names, "(no GALAXY yet)"));
        if (kind == "GALAXY mute" || kind == "GALAXY gain") {
            fillAs(popupB, "sides", galaxySides);
            showField(f1, "channel #");
            showField(f2, kind == "GALAXY mute" ? "on/off" : "dB");
        } else if (kind == "GALAXY recall") {
            showField(f1, "snapshot");
            showField(f2, "excl 9");
        } else {
            showField(f1, "/path");
            showField(f2, "value");
        }
    } else if (kind == "DMX set") {
        fillAs(popupA, names, aliasItems(names, "(no DMX alias yet)"));
        showField(f2, "ch 1-512");
        showField(f3, "value 0-255");
    } else if (kind == "HyperDeck") {
        fillAs(popupA, names, aliasItems(names, "(no HyperDeck yet)"));
        fillAs(popupB, "deck commands", deckCommands, true);
        // Read after the refill, since the command decides whether the two recording pop-ups are
        // shown. They keep their items while hidden, so going from "record" to "stop" and back
        // finds the same choices, unless another kind has used the pop-ups in between.
        if (popupB.title() == "record") {
            fillAs(popupC, "timecode", {tcAsIs, tcTimeOfDay});
            fillAs(popupD, "naming", {deckNames, nameWithTime});
            popupC.tooltip =
                "set the deck's timecode from this computer's clock just before recording, so the clip starts at "
                "the real time of day. It switches the deck off external or embedded timecode";
            popupD.tooltip = "name the clip with what you type, then the date and time — e.g. "
                             "Act1_2026-09-14_19-32-05";
            if (popupD.title() == nameWithTime) {
                showField(f1, "name starts with");
                // Replaces the clip or slot tip that the table gave this field; the next
                // configure() starts from the table's text again.
                f1.tooltip = "the start of the clip name (optional). Letters, numbers, - and . are kept; spaces "
                             "become _; anything else is left out";
            }
        } else {
            showField(f1, "clip/slot #");
        }
    } else if (kind == "PTZ camera") {
        fillAs(popupA, names, aliasItems(names, "(no PTZ camera yet)"));
        fillAs(popupB, "ptz commands", ptzCommands, true);
        showField(f1, "preset #");
    } else if (kind == "HELO") {
        fillAs(popupA, names, aliasItems(names, "(no HELO yet)"));
        std::vector<std::string> commands;
        for (auto c : HELO::allCommands) commands.emplace_back(HELO::rawValue(c));
        // Lists a stored command that HELO doesn't know, so that load() can select it. It stays in
        // the list until a known command is loaded.
        if (heloUnknownCmd) commands.push_back(*heloUnknownCmd);
        fillAs(popupB, "helo commands", commands);
    } else if (kind == "GPIO relay") {
        fillAs(popupA, names, aliasItems(names, "(no GPIO box yet)"));
        // A relay a loaded step names past the box's list stays chosen.
        const auto relayTitle = popupB.title();
        const auto items = gpioRelayItems();
        // The old title counts as a relay number only if pop-up B was listing relays, not when it
        // still holds another kind's items. A relay name that isn't a whole number gives nothing.
        const auto relay =
            relayTitle && filledAs[1] == "relays" ? FieldReading::wholeNumber(*relayTitle) : std::nullopt;
        // Relay "12" among 8 items is past the end and stays as an extra item.
        fillAs(popupB, "relays", items, relay && *relay > std::int64_t(items.size()));
        fillAs(popupC, "relay commands", relayCommands, true);
        popupC.tooltip = "on, off, toggle, or pulse — on, then off again after the time given";
        // Only a pulse has a length, and the placeholder shows the time used when the field is
        // left blank.
        if (popupC.title() == "pulse") showField(f1, NumberText::integer(GPIOPulse::defaultMs) + " ms");
    } else if (kind == "Wait") {
        showField(f1, "ms");
    } else if (kind == "Log message") {
        showField(f1, "text for the log");
    }
    if (kind == "DMX set") refreshPercent();
}

// Keeps the channel by index rather than by title, because the first item's text changes with the
// alias's default channel. The clamp turns a missing selection into the default item. It has to
// run after configure(), which puts the plain "program" hint back each time.
void ActionRowUI::refreshMIDIHints() {
    const std::string kind = kindTitle();
    if (!isMIDIChannelKind(kind)) return;
    const int remembered = popupB.selected;
    popupB.items = midiChannelItems();
    popupB.selected = std::clamp(remembered, 0, 16);
    if (kind == "Program change") {
        const auto dev = midiDev();
        // Shows the numbering the alias uses; without an alias the hint is 0-127.
        f1.placeholder = dev && dev->pcBase1 ? "program 1-128" : "program 0-127";
    }
}

// Blank text, text that is not a whole number and values outside 0 to 255, such as 256, all clear
// the label.
void ActionRowUI::refreshPercent() {
    const auto v = FieldReading::wholeNumber(FieldReading::trimmed(f3.text));
    pctLabel = v && *v >= 0 && *v <= 255 ? "= " + NumberText::integer(DMXLevel::percent(*v)) + "%" : "";
}

// Turns a pick of the new-alias item into a created name or, failing that, the first item, so the
// item itself never stays chosen. It returns false only if the row was destroyed while the dialog
// was open.
bool ActionRowUI::interceptNewAlias() {
    const std::string kind = kindTitle();
    const auto sort = namesOf(kind);
    const std::optional<std::string> code =
        sort ? std::optional<std::string>(std::string(sort->code())) : std::nullopt;

    // Both pop-ups are checked because "MSC command" has its aliases in B, while the other kinds
    // have them in A.
    for (RowPopup* popup : {&popupA, &popupB}) {
        if (popup->title() != NEW_ALIAS_ITEM) continue;
        std::optional<std::string> name;
        if (code && ctx.createAlias) {
            // The creation runs a dialog, whose event loop may end this row.
            const std::weak_ptr<int> stillHere = alive;
            // Calls a local copy, since the row's own function object would be destroyed along
            // with the row while it is still running.
            const auto createAlias = ctx.createAlias;
            name = createAlias(*code);
            if (stillHere.expired()) return false;
        }
        if (name && !name->empty()) {
            ctx.created->add(*code, *name);
            // The new-alias item is last in its list, so {A, New} becomes {A, B, New} and size 3
            // minus 2 selects index 1, the new name B.
            popup->items.insert(popup->items.end() - 1, *name);
            popup->selected = int(popup->items.size()) - 2;
        } else {
            // Reached when the dialog gives no name or the kind has nothing to create.
            popup->selected = popup->items.empty() ? -1 : 0;
        }
    }
    return true;
}

// The order matters: configure() must see the created name rather than the new-alias item, and the
// listener must see a finished row. On false the row no longer exists, and the caller must not use
// it.
bool ActionRowUI::changed() {
    if (!interceptNewAlias()) return false;
    configure();
    refreshMIDIHints();
    if (onChange) {
        const std::weak_ptr<int> stillHere = alive;
        // Copied for the same reason as the creation function: the listener may destroy the row,
        // and its own onChange with it.
        const auto notify = onChange;
        notify();
        if (stillHere.expired()) return false;
    }
    return true;
}

// Builds the step from what the row shows at this moment and passes it on with the kind's title.
// The function is copied first and nothing of the row is used after the call, so the test may end
// the row. Without a test function, nothing happens.
void ActionRowUI::testTapped() {
    if (!ctx.runTest) return;
    const std::string label = kindPopup.title().value_or("step");
    const auto runTest = ctx.runTest;
    runTest(buildTimed(), label);
}
