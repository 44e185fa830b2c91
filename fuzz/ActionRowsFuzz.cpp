// Every step of a cue entry read from any bytes loads into an action row and
// builds again without a crash, and to the same step (or the same message)
// after a change in the row; no pop-up grows past the port cap however large
// a stored number is. The entry's trigger loads into the trigger controls
// and, saved unchanged, comes back as stored or refused with a message:
// never changed behind the operator's back.
#include "model/CueEntry.h"
#include "model/JsonCodec.h"
#include "ui/editor/ActionRowUI.h"
#include "ui/editor/TriggerLoad.h"
#include "ui/editor/TriggerRead.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

ActionEditorContext fuzzContext() {
    ActionEditorContext ctx{.destNames = {"Lights"}, .vhOutTitles = {"1", "2"}, .vhInTitles = {"1"}, .vhPorts = {}};
    ctx.namesOf(DeviceKind::galaxy) = {"Gal"};
    ctx.midiAliases = {MIDIAlias{.name = "Desk", .pcBase1 = true, .defaultChannel = 5}};
    ctx.namesOf(DeviceKind::videohub) = {"Hub"};
    ctx.vhPorts = {{"Hub", VideohubPorts{{"A", "B"}, {"C"}, true}}};
    ctx.namesOf(DeviceKind::gpio) = {"Box"};
    ctx.gpioRelays = {{"Box", {"1 · Door", "2"}}};
    return ctx;
}

std::variant<Action, DSLError> checkRow(const ActionRowUI& row) {
    for (const RowPopup* p : {&row.kindPopup, &row.popupA, &row.popupB, &row.popupC, &row.popupD})
        if (p->items.size() > std::size_t(ActionRowUI::maxPortItems) + 8) std::abort();
    (void)row.buildTimed();
    return row.build();
}

void rowsOf(const std::vector<Action>& actions, const ActionEditorContext& ctx) {
    for (const auto& a : actions) {
        ActionRowUI row(ctx);
        row.load(a);
        const auto loaded = checkRow(row);
        // A change elsewhere in the row never changes what it builds.
        row.changed();
        if (!(checkRow(row) == loaded)) std::abort();
    }
}

TriggerChoices fuzzChoices() {
    TriggerChoices c;
    c.dmxAliases = {"house"};
    c.eosConsoles = {"Desk"};
    GPIOBoxDef box{.name = "Box", .host = "127.0.0.1"};
    box.inputs = 4;
    c.gpioBoxes = {box};
    c.midiAliases = {"Desk"};
    return c;
}

void triggerOf(const Trigger& stored, const TriggerChoices& choices) {
    const auto loaded = loadTrigger(stored, choices);
    const auto saved = readTriggerKeeping(loaded, stored, loaded);
    if (const auto* t = std::get_if<Trigger>(&saved); t && !(*t == stored)) std::abort();
    if (const auto* m = std::get_if<std::string>(&saved); m && m->empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto r = jsonio::decodeText<CueEntry>(text);
    if (!r.ok()) return 0;
    static const ActionEditorContext ctx = fuzzContext();
    rowsOf(r.value->actions, ctx);
    rowsOf(r.value->exitActions, ctx);
    static const TriggerChoices choices = fuzzChoices();
    triggerOf(r.value->trigger, choices);
    return 0;
}
