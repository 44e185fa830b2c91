/*
 * Decides what each alias dialog asks, what pressing Create adds to the settings, and how the made
 * name reaches the trigger pop-ups. dialogFor sets the field order, and makeAlias reads the typed
 * texts back by the same positions. On the trigger side, interceptTriggerNewAlias finds a pop-up
 * left on its new-alias item, calls the given create function, and then either enters the name
 * through aliasMade or restores an earlier choice.
 */
#include "ui/editor/InlineAlias.h"

#include "model/DeviceKinds.h"
#include "model/WhiteSpace.h"
#include "ui/editor/FieldReading.h"
#include "ui/kinds/DeviceKindsUI.h"

#include <algorithm>
#include <type_traits>

namespace InlineAlias {

namespace {

const std::string namePlaceholder = "name \u2014 what cues will call it";

bool beginsWith(const std::string& s, std::string_view p) { return s.compare(0, p.size(), p) == 0; }

// Names an action row or a trigger pop-up reads as "no alias": a made alias
// of such a name could never be chosen.
bool readsAsNoAlias(const std::string& name) {
    return name == "(broadcast)" || name == "\u2014" || name == NEW_ALIAS_ITEM || beginsWith(name, "(no ") ||
           beginsWith(name, "(pick ");
}

// Expects a kind already normalised by dialogFor; an unknown code passed straight in would count
// as a network kind and demand a host.
bool isNetworkKind(const std::string& kind) { return kind != "dmx" && kind != "midi"; }

// A position past the end reads as empty, so the MIDI dialog's single text needs no special case
// in makeAlias.
std::string fieldText(const std::vector<std::string>& texts, std::size_t i) { return i < texts.size() ? texts[i] : ""; }

// A port field as typed: empty gives the default; else an optional "+" and
// digits, 1–65535.
std::optional<std::uint16_t> typedPort(const std::string& typed, std::uint16_t fallback) {
    if (typed.empty()) return fallback;
    const auto n = FieldReading::wholeNumber(typed);
    // The range is checked on the 64-bit value before the cast to 16 bits, where 65536 would wrap
    // to 0.
    if (!n || *n < 1 || *n > 65535) return std::nullopt;
    return std::uint16_t(*n);
}

// A device of the kind with only its name and host set.
template <class Def>
Def& appendDef(std::optional<std::vector<Def>>& list, const std::string& name, const std::string& host) {
    // The list is optional and is created with its first device. The returned reference holds
    // until the list next grows, so the caller must finish with it at once.
    if (!list) list.emplace();
    Def& def = list->emplace_back();
    def.name = name;
    def.host = host;
    return def;
}

// A device kind's inline dialog by the editor's code for it, as the kind's
// file writes it: the title, the host field's placeholder and the words
// under the title. A kind with no code has no inline dialog (cameras are
// added in Settings); a dialog that asks a port (GALAXY's) has a third field.
const DeviceKindUI* inlineDeviceDialog(const std::string& code) {
    // Kinds without an inline dialog carry an empty code, so an empty request would otherwise
    // match the first of them.
    if (code.empty()) return nullptr;
    for (const DeviceKindUI& ui : deviceKindUIs)
        if (ui.dialog.code == code) return &ui;
    return nullptr;
}

}  // namespace

// The positions are a contract with makeAlias: 0 is the name, 1 the host or DMX network, 2 the
// port or universe. Reordering fields here means changing the indexes there.
Dialog dialogFor(const std::string& kind) {
    const Field name{namePlaceholder, ""};
    const auto hostOnly = [&](std::string k, std::string message, std::string host, std::string informative = "") {
        return Dialog{std::move(k), std::move(message), std::move(informative), {name, Field{std::move(host), ""}}};
    };
    if (kind == "osc")
        return Dialog{"osc",
                      "New OSC destination",
                      "",
                      {name, Field{"host (the machine that listens)", ""}, Field{"port (QLab listens on 53000)", "53000"}}};
    if (const DeviceKindUI* device = inlineDeviceDialog(kind)) {
        const DeviceKindDialog& d = device->dialog;
        if (d.asksPort)
            return Dialog{std::string(d.code),
                          std::string(d.message),
                          std::string(d.informative),
                          {name, Field{std::string(d.hostField), ""}, Field{"port (25003)", "25003"}}};
        return hostOnly(std::string(d.code), std::string(d.message), std::string(d.hostField),
                        std::string(d.informative));
    }
    if (kind == "dmx")
        return Dialog{"dmx", "New DMX alias", "", {name, Field{"artnet or sacn", "sacn"}, Field{"universe number", "1"}}};
    // Reached by "midi" and by each code not matched above, so the returned kind can differ from
    // the one asked for.
    return Dialog{"midi",
                  "New MIDI alias",
                  "Wire it to a real port afterwards in Settings \u2192 Aliases \u2014 ports are per-machine.",
                  {name}};
}

std::variant<std::string, Refusal> makeAlias(const std::string& kindAsked, const std::vector<std::string>& texts,
                                             const std::set<std::string>& known, Settings& settings) {
    // Going through dialogFor gives the kind of the dialog that was shown, so an unknown code
    // makes a MIDI alias here too.
    const std::string kind = dialogFor(kindAsked).kind;
    const std::string name(WhiteSpace::trimmedBlanks(fieldText(texts, 0)));
    if (name.empty()) return Refusal{"give it a name \u2014 what cues will call it"};
    if (readsAsNoAlias(name))
        return Refusal{"\u201C" + name + "\u201D reads as no alias in a cue \u2014 pick another name"};
    // The lookup uses the trimmed name, so blanks around a name already in use do not get it past
    // this check.
    if (known.count(name) > 0)
        return Refusal{"\u201C" + name + "\u201D already names an alias or device \u2014 pick another name"};
    const std::string host(WhiteSpace::trimmedBlanks(fieldText(texts, 1)));
    if (isNetworkKind(kind) && host.empty()) return Refusal{"give the host it is reached at"};

    if (const DeviceKindUI* device = inlineDeviceDialog(kind)) {
        std::optional<std::uint16_t> port;
        if (device->dialog.asksPort) {
            port = typedPort(fieldText(texts, 2), GalaxyDevice::defaultPort);
            if (!port)
                return Refusal{"port 1\u201365535, or empty for " + std::to_string(GalaxyDevice::defaultPort)};
        }
        // The port was settled before this point, so a refusal cannot leave a half-filled device
        // in the list.
        withDeviceList(settings, device->kind, [&](auto& list) {
            auto& def = appendDef(list, name, host);
            // The device types differ per list, so the port is assigned at compile time for
            // GalaxyDevice alone. Its dialog entry must have asksPort set, or the optional
            // dereferenced here would be empty.
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(def)>, GalaxyDevice>) def.port = *port;
        });
    } else if (kind == "osc") {
        const auto port = typedPort(fieldText(texts, 2), 53000);
        if (!port) return Refusal{"port 1\u201365535, or empty for " + std::to_string(53000)};
        settings.oscDestinations.push_back(OSCDestination{name, host, *port, std::nullopt});
    } else if (kind == "dmx") {
        std::string net = fieldText(texts, 1);
        std::transform(net.begin(), net.end(), net.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        // Any text containing "art" in any letter case selects Art-Net, such as "ArtNet" or
        // "art-net"; all other text, empty included, means sACN.
        const bool artnet = net.find("art") != std::string::npos;
        // The universes the sender can address on each network.
        const std::int64_t lo = artnet ? 0 : 1, hi = artnet ? 32767 : 63999;
        // An empty universe field gives 1, which lies within both ranges. Universe 0 passes for
        // Art-Net and is refused for sACN.
        std::int64_t universe = 1;
        if (const std::string typed = fieldText(texts, 2); !typed.empty()) {
            const auto n = FieldReading::wholeNumber(typed);
            if (!n || *n < lo || *n > hi)
                return Refusal{artnet ? "Art-Net universe 0\u201332767" : "sACN universe 1\u201363999"};
            universe = *n;
        }
        settings.dmxAliases.push_back(DMXAlias{name, artnet ? "artnet" : "sacn", universe, std::nullopt});
    } else {
        settings.midiAliases.emplace_back().name = name;  // programs counted from 0
    }
    return name;
}

std::string monitorText(const std::string& name, const std::string& kind) {
    return "alias created inline: " + name + " (" + kind + ")";
}

// The pointer leads into the caller's controls, so changes made through it show there, and it must
// not outlive them.
PickList* triggerPopup(TriggerControls& controls, const std::string& kind) {
    if (kind == "dmx") return &controls.dmxAlias;
    if (kind == "eos") return &controls.eosConsole;
    if (kind == "gpio") return &controls.gpioBox;
    if (kind == "midi") return &controls.midiPort;
    return nullptr;
}

void aliasMade(TriggerControls& controls, const std::string& kind, const std::string& name) {
    PickList* list = triggerPopup(controls, kind);
    if (!list) return;
    if (std::any_of(list->items.begin(), list->items.end(), [&](const PickItem& i) { return i.value == name; })) return;
    // insertPickBeforeNew selects what it inserts, so the earlier choice is saved and put back. An
    // insertion at index 2 moves a choice of 2 to 3, while a choice of 0, or -1 for none, stays.
    const int kept = list->selected;
    insertPickBeforeNew(*list, name, name);
    const int inserted = list->selected;
    list->selected = kept >= inserted ? kept + 1 : kept;
    const std::string from = kind == "dmx" ? TriggerTitles::noDMXAliasYet
                             : kind == "gpio" ? TriggerTitles::noGPIOBoxYet
                                              : std::string();
    // The eos and midi pop-ups have no placeholder to retitle.
    if (from.empty()) return;
    // Requiring an item without a value keeps a real alias that happens to bear the placeholder's
    // title from being renamed.
    for (auto& item : list->items)
        if (!item.value && item.title == from) {
            item.title = kind == "dmx" ? TriggerTitles::pickDMXAlias : TriggerTitles::pickGPIOBox;
            break;
        }
}

void interceptTriggerNewAlias(TriggerControls& controls, TriggerLast& last,
                              const std::function<std::optional<std::string>(const std::string& kind)>& create) {
    for (const auto& kind : triggerKinds) {
        PickList* list = triggerPopup(controls, kind);
        const auto value = list->selectedValue();
        if (value != newPickItem) {
            // A placeholder is remembered as an empty optional, which replaces any earlier real
            // choice; the fallback below tests for that.
            last[kind] = value;
            continue;
        }
        // A missing create function counts as a cancelled dialog.
        const auto name = create ? create(kind) : std::nullopt;
        if (name && !name->empty()) {
            aliasMade(controls, kind, *name);
            // aliasMade leaves the pop-up on its new-alias item, so the made name has to be chosen
            // explicitly. Otherwise the next call would ask again.
            selectPick(*list, *name);
            last[kind] = name;
            continue;
        }
        const auto remembered = last.find(kind);
        // selectPick fails when the remembered alias is no longer in the list, and control then
        // falls through to the placeholder.
        if (remembered != last.end() && remembered->second && selectPick(*list, *remembered->second)) continue;
        const auto placeholder = std::find_if(list->items.begin(), list->items.end(),
                                              [](const PickItem& i) { return !i.value; });
        list->selected = placeholder != list->items.end() ? int(placeholder - list->items.begin()) : 0;
        if (list->items.empty()) list->selected = -1;
    }
}

}  // namespace InlineAlias
