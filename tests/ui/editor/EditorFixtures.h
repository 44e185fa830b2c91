#pragma once
// A small show for the editor's tests: one name of every kind, a MIDI alias
// that counts programs from 1 on channel 5, a hub with twelve outputs and
// eight inputs, and a GPIO box with named relays.
#include "ui/editor/ActionRowUI.h"

#include <memory>
#include <string>

// Failures name the step by its summary, not its bytes.
inline void PrintTo(const Action& a, std::ostream* os) { *os << a.summary(); }

namespace editortest {

inline ActionEditorContext showContext() {
    ActionEditorContext ctx{.destNames = {"Lights"}, .vhOutTitles = {}, .vhInTitles = {}, .vhPorts = {}};
    ctx.namesOf(DeviceKind::galaxy) = {"Gal"};
    ctx.midiAliases = {MIDIAlias{.name = "Desk", .pcBase1 = true, .defaultChannel = 5}, MIDIAlias{.name = "Keys"}};
    ctx.dmxAliasNames = {"house"};
    ctx.namesOf(DeviceKind::videohub) = {"Hub"};
    VideohubPorts hub;
    for (int i = 1; i <= 12; ++i) hub.out.push_back(std::to_string(i) + " Out");
    for (int i = 1; i <= 8; ++i) hub.ins.push_back(std::to_string(i) + " In");
    hub.connected = true;
    ctx.vhPorts = {{"Hub", hub}};
    ctx.namesOf(DeviceKind::hyperdeck) = {"Deck"};
    ctx.namesOf(DeviceKind::ptz) = {"Cam"};
    ctx.namesOf(DeviceKind::helo) = {"Helo"};
    ctx.namesOf(DeviceKind::gpio) = {"Box"};
    ctx.gpioRelays = {{"Box", {"1 · Door", "2", "3 · Fan (NC)", "4", "5", "6", "7", "8"}}};
    return ctx;
}

// A show that defines nothing.
inline ActionEditorContext emptyContext() {
    return ActionEditorContext{.destNames = {}, .vhOutTitles = {}, .vhInTitles = {}, .vhPorts = {}};
}

// What the operator chose and typed in one row. A pop-up choice is an
// item's title, or "@" and an index; empty leaves the pop-up as it is.
struct RowInput {
    std::string kind, a = {}, b = {}, c = {}, d = {}, f1 = {}, f2 = {}, f3 = {}, dF = {};
};

inline void choose(RowPopup& popup, const std::string& choice) {
    if (choice.empty()) return;
    if (choice.front() == '@') popup.selectIndex(std::stoi(choice.substr(1)));
    else popup.select(choice);
}

inline std::unique_ptr<ActionRowUI> rowWith(const ActionEditorContext& ctx, const RowInput& in) {
    auto row = std::make_unique<ActionRowUI>(ctx);
    if (in.kind == "(none)") row->kindPopup.selected = -1;
    else row->setKind(in.kind);
    row->configure();
    for (auto [popup, choice] : {std::pair{&row->popupA, in.a}, std::pair{&row->popupB, in.b},
                                 std::pair{&row->popupC, in.c}, std::pair{&row->popupD, in.d}}) {
        choose(*popup, choice);
        row->configure();
    }
    // A choice of nothing holds only after the last refill.
    for (auto [popup, choice] : {std::pair{&row->popupA, in.a}, std::pair{&row->popupB, in.b},
                                 std::pair{&row->popupC, in.c}, std::pair{&row->popupD, in.d}})
        if (choice.rfind("@-", 0) == 0) choose(*popup, choice);
    row->f1.text = in.f1;
    row->f2.text = in.f2;
    row->f3.text = in.f3;
    row->dF.text = in.dF;
    return row;
}

inline std::string messageOf(const std::variant<Action, DSLError>& built) {
    const auto* failed = std::get_if<DSLError>(&built);
    return failed ? failed->message : "(built)";
}

}  // namespace editortest
