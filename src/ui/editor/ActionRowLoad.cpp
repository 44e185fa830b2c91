// Filling a new row from a stored step, so that opening a cue shows each
// step as the row that builds it again. Stored names, commands and ports the
// row's lists lack are added and chosen, never replaced by the first item.
#include "devices/show/HELOCommand.h"
#include "model/NumberText.h"
#include "model/Overload.h"
#include "ui/editor/ActionRowUI.h"
#include "ui/editor/FieldReading.h"

#include <algorithm>

namespace {

using NumberText::integer;

// Turns the stored arguments back into the one line of text that the arguments field holds, using
// each argument's display() form with a space between them. An empty list leaves the field empty.
std::string joinedArgs(const std::vector<OSCArg>& args) {
    std::string text;
    for (const auto& arg : args) {
        if (!text.empty()) text += ' ';
        text += arg.display();
    }
    return text;
}

// The row a GALAXY control loads into: a mute or gain only when the path is
// exactly one the row builds again unchanged (a side, a channel of that side
// in plain decimal, mute with "true" or "false", gain with a finite decimal);
// anything else is a set path, which saves the path and value as stored.
struct GalaxyShape {
    // Because this is the default, every `return {}` in galaxyShape means a set path, with side
    // and channel left empty.
    std::string kind = "GALAXY set path";
    std::string side, channel;
};
// Splits the path at its first two slashes after the prefix and checks each piece. For
// "/processing/input/3/mute" with value "true", rest is "input/3/mute", the slashes are at 5 and
// 7, and the result is GALAXY mute, side "input", channel "3".
GalaxyShape galaxyShape(const action::GalaxyControl& a) {
    const std::string prefix = "/processing/";
    if (a.path.compare(0, prefix.size(), prefix) != 0) return {};
    const auto rest = a.path.substr(prefix.size());
    const auto s1 = rest.find('/');
    if (s1 == std::string::npos) return {};
    const auto s2 = rest.find('/', s1 + 1);
    if (s2 == std::string::npos) return {};
    // The leaf takes everything after the second slash, so a deeper path such as "input/3/eq/gain"
    // gives "eq/gain", matches neither name and stays a set path.
    const std::string side = rest.substr(0, s1), channel = rest.substr(s1 + 1, s2 - s1 - 1), leaf = rest.substr(s2 + 1);
    if (side != "input" && side != "output") return {};
    const auto n = NumberText::parseInt64(channel);
    // Printing the number and comparing it with the text turns away spellings such as "03", which
    // the row would rebuild as "3". Inputs run from 1 to 8 and outputs from 1 to 16.
    if (!n || integer(*n) != channel || *n < 1 || *n > (side == "input" ? 8 : 16)) return {};
    if (leaf == "mute" && (a.value == "true" || a.value == "false")) return {"GALAXY mute", side, channel};
    if (leaf == "gain" && FieldReading::isFiniteDecimal(a.value)) return {"GALAXY gain", side, channel};
    return {};
}

}  // namespace

// Each alternative of the stored action has its own lambda, which sets the row kind first and the
// choices and texts after it, because configure() decides what the pop-ups list. Where one choice
// decides what another pop-up lists, configure() runs again in between.
void ActionRowUI::load(const Action& stored) {
    // configure() reads the kind from the row, so the kind has to be set before it runs.
    auto start = [this](const std::string& kind) {
        setKind(kind);
        configure();
    };
    // Shared by the six kinds that have a channel pop-up. Item 0 there is the device default, so
    // channel 10 sits at index 10. The clamp to 1–16 means a loaded step shows an explicit channel
    // and never the default item.
    auto midi = [this, &start](const std::string& kind, const std::optional<std::string>& device,
                               std::int64_t channel) {
        start(kind);
        popupA.ensure(device.value_or("(broadcast)"));
        popupB.selectIndex(int(std::clamp<std::int64_t>(channel, 1, 16)));
    };
    std::visit(
        Overload{
            [&](const action::OscSend& a) {
                start("OSC send");
                popupA.ensure(a.dest);
                f1.text = a.address;
                f2.text = joinedArgs(a.args);
            },
            [&](const action::MscGo& a) {
                start("MSC GO");
                popupA.ensure(a.device.value_or("(broadcast)"));
                f1.text = a.cue;
            },
            [&](const action::MscGoList& a) {
                // Both GO forms load into the same row kind; this one also fills the list field.
                start("MSC GO");
                popupA.ensure(a.device.value_or("(broadcast)"));
                f1.text = a.cue;
                f2.text = a.list;
            },
            [&](const action::MscCommand& a) {
                start("MSC command");
                // In this kind pop-up A holds the command and pop-up B the alias, the other way
                // round from the other MIDI rows.
                popupA.ensure(a.cmd);
                popupB.ensure(a.device.value_or("(broadcast)"));
            },
            [&](const action::MscFire& a) {
                start("MSC fire macro");
                popupA.ensure(a.device.value_or("(broadcast)"));
                f1.text = integer(a.macro);
            },
            [&](const action::MidiNoteOut& a) {
                midi("Note (on+off)", a.device, a.channel);
                f1.text = integer(a.note);
                f2.text = integer(a.velocity);
            },
            [&](const action::MidiNoteOn& a) {
                midi("Note on", a.device, a.channel);
                f1.text = integer(a.note);
                f2.text = integer(a.velocity);
            },
            [&](const action::MidiNoteOff& a) {
                midi("Note off", a.device, a.channel);
                f1.text = integer(a.note);
            },
            [&](const action::MidiCCOut& a) {
                midi("CC", a.device, a.channel);
                f1.text = integer(a.cc);
                f2.text = integer(a.value);
            },
            [&](const action::MidiPCOut& a) {
                midi("Program change", a.device, a.channel);
                f1.text = integer(a.program);
            },
            [&](const action::MidiATOut& a) {
                midi("Aftertouch", a.device, a.channel);
                f1.text = integer(a.note);
                f2.text = integer(a.value);
            },
            [&](const action::DmxSet& a) {
                start("DMX set");
                popupA.ensure(a.slot);
                f2.text = integer(a.channel);
                f3.text = integer(a.value);
                // configure() worked out the percent label before f3 had its new text, so it has
                // to be worked out again here.
                refreshPercent();
            },
            [&](const action::VideohubRoute& a) {
                start("Videohub route");
                if (a.device && !a.device->empty()) popupA.ensure(*a.device);
                // The port lists belong to the hub chosen in pop-up A, so they are refilled once
                // that choice is made.
                configure();
                // extendPorts counts items to number the ports. A "—" left in place would count as
                // port 1, and the list would go on with "out 2".
                if (popupB.items.size() == 1 && popupB.items.front() == "—") popupB.items.clear();
                if (popupC.items.size() == 1 && popupC.items.front() == "—") popupC.items.clear();
                extendPorts(popupB, a.output, true);
                extendPorts(popupC, a.input, false);
                // extendPorts adds nothing for a port below 1, so a cleared list can still be
                // empty and gets its placeholder back.
                if (popupB.items.empty()) popupB.items.push_back("—");
                if (popupC.items.empty()) popupC.items.push_back("—");
                if (a.output < 1) popupB.selected = 0;
                if (a.input < 1) popupC.selected = 0;
            },
            [&](const action::HyperDeck& a) {
                start("HyperDeck");
                popupA.ensure(a.device);
                popupB.ensure(a.cmd);
                // The timecode and naming pop-ups are filled only once pop-up B says "record", so
                // they can't be selected before this call.
                configure();
                if (a.cmd == "record") {
                    // A flag missing from the stored step counts as false, which selects the
                    // tcAsIs and deckNames items.
                    popupC.select(a.stampTimeOfDay.value_or(false) ? tcTimeOfDay : tcAsIs);
                    popupD.select(a.nameClip.value_or(false) ? nameWithTime : deckNames);
                    // The name field is shown only while nameWithTime is chosen, so the row is
                    // laid out again after that choice.
                    configure();
                    f1.text = a.namePrefix.value_or("");
                } else {
                    f1.text = a.number ? integer(*a.number) : "";
                }
            },
            [&](const action::Ptz& a) {
                start("PTZ camera");
                popupA.ensure(a.device);
                popupB.ensure(a.cmd);
                f1.text = a.number ? integer(*a.number) : "";
            },
            [&](const action::Wait& a) {
                start("Wait");
                f1.text = integer(a.ms);
            },
            [&](const action::LogMessage& a) {
                start("Log message");
                f1.text = a.text;
            },
            [&](const action::GalaxyControl& a) {
                const auto shape = galaxyShape(a);
                start(shape.kind);
                popupA.ensure(a.device);
                if (shape.kind == "GALAXY set path") {
                    f1.text = a.path;
                    f2.text = a.value;
                    return;
                }
                // The path spells the sides "input" and "output", while the pop-up lists "in" and
                // "out".
                popupB.select(shape.side == "input" ? "in" : "out");
                f1.text = shape.channel;
                if (shape.kind == "GALAXY mute") f2.text = a.value == "true" ? "on" : "off";
                else f2.text = a.value;
            },
            [&](const action::GalaxyRecall& a) {
                start("GALAXY recall");
                popupA.ensure(a.device);
                f1.text = integer(a.snapshot);
                f2.text = a.exclusion ? integer(*a.exclusion) : "";
            },
            [&](const action::GpioRelay& a) {
                start("GPIO relay");
                popupA.ensure(a.device);
                // Fills pop-up B with the relays of the box just chosen, so that the index below
                // refers to that box's list.
                configure();
                // Relays count from 1 and items from 0, so relay 3 selects index 2, whatever name
                // that item has. A number past the list, such as 12 among 8 items, gets an item of
                // its own.
                if (a.relay >= 1 && a.relay <= std::int64_t(popupB.items.size())) popupB.selectIndex(int(a.relay - 1));
                else popupB.ensure(integer(a.relay));
                popupC.ensure(a.cmd);
                // Shows the pulse length field if the command is "pulse". The refill keeps a relay
                // added past the end of the list.
                configure();
                f1.text = a.ms ? integer(*a.ms) + " ms" : "";
            },
            [&](const action::Helo& a) {
                // Must come before start(): configure() appends the unknown command to the list,
                // and the select() below can only then find it. A known command clears what an
                // earlier load left behind.
                if (HELO::command(a.cmd)) heloUnknownCmd.reset();
                else heloUnknownCmd = a.cmd;
                start("HELO");
                popupA.ensure(a.device);
                popupB.select(a.cmd);
            },
        },
        stored);
}
