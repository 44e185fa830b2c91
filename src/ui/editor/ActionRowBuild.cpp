// Turning a row back into a step: the only place a step of a cue is
// validated. Checks run in order and the first that fails gives the one
// message the operator reads.
#include "devices/video/VISCA.h"
#include "model/DeckRecordText.h"
#include "model/NumberText.h"
#include "ui/editor/ActionRowUI.h"
#include "ui/editor/FieldReading.h"

#include <algorithm>

namespace {

using FieldReading::trimmed;
using FieldReading::wholeNumber;
using Built = std::variant<Action, DSLError>;

// Built is the same type that build() returns, so a check can return this directly.
Built fail(std::string message) { return DSLError{std::move(message)}; }

// Both bounds are included. Text that is no whole number and a number out of range come back alike
// as empty, which is why one message covers both.
std::optional<std::int64_t> inRange(const std::string& text, std::int64_t lo, std::int64_t hi) {
    const auto v = wholeNumber(text);
    if (!v || *v < lo || *v > hi) return std::nullopt;
    return v;
}

// The whole number of a field, or the default when it holds none.
std::int64_t intOr(const std::string& text, std::int64_t fallback) { return wholeNumber(text).value_or(fallback); }

// Changes ASCII letters alone, so the result does not depend on the locale: "ON" becomes "on".
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return s;
}

// Looks at the characters, not at where the dots stand: "12.5" passes, "12a" and an empty text do
// not.
bool digitsAndDots(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

// The first word of a title, leading blanks skipped.
std::string firstWord(const std::string& title) {
    const auto start = title.find_first_not_of(' ');
    if (start == std::string::npos) return "";
    // For "  3 Lamp" the word starts at 2 and the next blank is at 3, so one character, "3", is
    // taken. With no further blank the length comes out larger than what is left, and substr stops
    // at the end.
    return title.substr(start, title.find(' ', start) - start);
}

std::string withoutMs(std::string text) {
    // Each search starts again from the front, so an "ms" that an erasure brings together goes
    // too. "250 ms" leaves "250 " with its blank, which the caller trims.
    for (auto at = text.find("ms"); at != std::string::npos; at = text.find("ms")) text.erase(at, 2);
    return text;
}

}  // namespace

// Reads the pop-ups and fields without changing them, so it can be run for the preview as often as
// needed. The kind's title picks the branch, and the same field means different things from branch
// to branch.
std::variant<Action, DSLError> ActionRowUI::build() const {
    // Done before any branch, so that the "New" item can never be taken for an alias name. A
    // pop-up that is not shown cannot block the row.
    for (const RowPopup* popup : {&popupA, &popupB, &popupC})
        if (popup->shown && popup->title() == NEW_ALIAS_ITEM)
            return fail("no alias selected — use ＋ New… to create one, or add it in Settings → Aliases");

    // The titles are the keys here: renaming a kind in its pop-up without changing the text below
    // sends its rows to the failure at the end.
    const std::string kind = kindTitle();
    if (kind == "OSC send") {
        const auto dest = aliasValue(popupA);
        if (!dest) return fail("OSC: no destination — add one in Settings, or ＋ New… here");
        // The address is not trimmed, so a blank in front of the slash fails as well.
        if (f1.text.empty() || f1.text.front() != '/') return fail("OSC: address must start with /");
        return action::OscSend{*dest, f1.text, FieldReading::oscArgs(f2.text)};
    }
    if (kind == "MSC GO") {
        const std::string cue = trimmed(f1.text);
        if (!digitsAndDots(cue)) return fail("MSC GO: cue must be digits/dots");
        const std::string list = trimmed(f2.text);
        // Without a list the step is a different action, not one that carries an empty list.
        if (list.empty()) return action::MscGo{cue, midiDevName()};
        // The send would refuse this list at every firing: say so while the
        // cue is being written, not in the middle of the show.
        if (!digitsAndDots(list)) return fail("MSC GO: cue list must be digits/dots");
        return action::MscGoList{cue, list, midiDevName()};
    }
    if (kind == "MSC command") {
        std::optional<std::string> device;
        // The device stays empty for an index below 1, a missing title or the broadcast entry.
        if (popupB.selected >= 1 && popupB.title() && *popupB.title() != "(broadcast)") device = popupB.title();
        return action::MscCommand{popupA.title().value_or("ALL_OFF"), device};
    }
    if (kind == "MSC fire macro") {
        const auto macro = inRange(f1.text, 0, 127);
        if (!macro) return fail("MSC fire: macro 0–127");
        return action::MscFire{*macro, midiDevName()};
    }
    if (kind == "Note (on+off)" || kind == "Note on") {
        const auto note = inRange(f1.text, 0, 127);
        if (!note) return fail(kind + ": note 0–127");
        // The note number is refused when out of range, but the velocity is pulled into it: 200
        // becomes 127, -5 becomes 0, and an empty field gives 100.
        const std::int64_t velocity = std::clamp<std::int64_t>(intOr(f2.text, 100), 0, 127);
        if (kind == "Note on") return action::MidiNoteOn{*note, velocity, midiChannelValue(), midiDevName()};
        return action::MidiNoteOut{*note, velocity, midiChannelValue(), midiDevName()};
    }
    if (kind == "Note off") {
        const auto note = inRange(f1.text, 0, 127);
        if (!note) return fail("Note off: note 0–127");
        return action::MidiNoteOff{*note, midiChannelValue(), midiDevName()};
    }
    if (kind == "CC") {
        const auto cc = inRange(f1.text, 0, 127);
        const auto value = inRange(f2.text, 0, 127);
        if (!cc || !value) return fail("CC: number and value 0–127");
        return action::MidiCCOut{*cc, *value, midiChannelValue(), midiDevName()};
    }
    if (kind == "Program change") {
        const auto dev = midiDev();
        const bool base1 = dev && dev->pcBase1;
        // The number is checked in the device's own count and stored as typed, with no shift: on a
        // device that counts from 1, "1" stays 1 and "0" is refused. With no device found the
        // count starts at 0.
        const auto program = base1 ? inRange(f1.text, 1, 128) : inRange(f1.text, 0, 127);
        if (!program)
            return fail(std::string("PC: program ") + (base1 ? "1–128 (this device counts from 1)" : "0–127"));
        return action::MidiPCOut{*program, midiChannelValue(), midiDevName()};
    }
    if (kind == "Aftertouch") {
        // The wire carries 7 bits: a larger number would go out as another.
        const auto note = inRange(f1.text, 0, 127);
        const auto value = inRange(f2.text, 0, 127);
        if (!note || !value) return fail("Aftertouch: note and value 0–127");
        return action::MidiATOut{*note, *value, midiChannelValue(), midiDevName()};
    }
    if (kind == "Videohub route") {
        const auto hub = aliasValue(popupA);
        if (!hub) return fail("Videohub route: no videohub defined (Settings → Aliases)");
        const std::int64_t output = selectedPort(popupB, true);
        const std::int64_t input = selectedPort(popupC, false);
        // Port 0 would go out as -1 on the wire.
        if (output < 1 || input < 1) return fail("Videohub route: choose an output and an input");
        return action::VideohubRoute{output, input, hub};
    }
    if (kind == "GALAXY mute" || kind == "GALAXY gain") {
        const auto device = aliasValue(popupA);
        if (!device) return fail(kind + ": no GALAXY defined (Settings)");
        // Any other title, or none, counts as an output. That decides the limit too: channel 12
        // passes for an output and fails for an input.
        const bool input = popupB.title() == "in";
        const std::string side = input ? "input" : "output";
        const std::int64_t count = input ? 8 : 16;
        const auto channel = inRange(f1.text, 1, count);
        if (!channel) return fail(kind + ": " + side + " channel 1–" + NumberText::integer(count));
        // Input channel 3 gives "/processing/input/3", to which "/mute" or "/gain" is added.
        const std::string base = "/processing/" + side + "/" + NumberText::integer(*channel);
        if (kind == "GALAXY mute") {
            // Case does not matter: "ON" is stored as "true". An empty field fails, so there is no
            // default state.
            const std::string v = lower(f2.text);
            if (v != "on" && v != "off") return fail("GALAXY mute: on or off");
            return action::GalaxyControl{*device, base + "/mute", v == "on" ? "true" : "false"};
        }
        if (!FieldReading::isFiniteDecimal(f2.text)) return fail("GALAXY gain: dB value");
        // The text is checked as a number but passed on as typed, so no digits are lost to a
        // conversion.
        return action::GalaxyControl{*device, base + "/gain", f2.text};
    }
    if (kind == "GALAXY recall") {
        const auto device = aliasValue(popupA);
        if (!device) return fail("GALAXY recall: no GALAXY defined");
        const auto snapshot = inRange(f1.text, 0, 255);
        if (!snapshot) return fail("GALAXY recall: snapshot 0–255");
        const std::string excl = trimmed(f2.text);
        // An empty field means 9; a mask of 0 has to be typed.
        std::int64_t exclusion = 9;
        if (!excl.empty()) {
            const auto v = inRange(excl, 0, 511);
            if (!v) return fail("GALAXY recall: exclusion mask 0–511 (9 = keep mutes)");
            exclusion = *v;
        }
        return action::GalaxyRecall{*device, *snapshot, exclusion};
    }
    if (kind == "GALAXY set path") {
        const auto device = aliasValue(popupA);
        if (!device) return fail("GALAXY set: no GALAXY defined");
        if (f1.text.empty() || f1.text.front() != '/') return fail("GALAXY set: path starts with /");
        // The value goes out as typed, with no check, since the path may name a setting of any
        // type.
        return action::GalaxyControl{*device, f1.text, f2.text};
    }
    if (kind == "DMX set") {
        const auto slot = aliasValue(popupA);
        if (!slot) return fail("DMX set: no DMX alias defined (Settings → Aliases)");
        const auto channel = inRange(f2.text, 1, 512);
        if (!channel) return fail("DMX set: channel 1–512");
        const auto value = inRange(trimmed(f3.text), 0, 255);
        if (!value) return fail("DMX set: value 0–255");
        return action::DmxSet{*slot, *channel, *value};
    }
    if (kind == "HyperDeck") {
        const auto device = aliasValue(popupA);
        if (!device) return fail("HyperDeck: none defined (Settings → Aliases)");
        const std::string cmd = popupB.title().value_or("stop");
        // The options beyond device and command start empty and are filled in when chosen; an
        // option left off stays empty and is not set to false.
        action::HyperDeck deck{*device, cmd, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
        // Recording returns before the number is read, because f1 holds the clip's name prefix
        // here and a number for the other commands.
        if (cmd == "record") {
            if (popupC.title() == tcTimeOfDay) deck.stampTimeOfDay = true;
            if (popupD.title() == nameWithTime) {
                deck.nameClip = true;
                // If nothing is left of the prefix after cleaning, the clip is still named, with
                // the prefix left empty.
                if (auto prefix = DeckRecord::sanitizePrefix(f1.text); !prefix.empty()) deck.namePrefix = prefix;
            }
            return deck;
        }
        deck.number = wholeNumber(f1.text);
        // These two commands need a target, so an empty field fails; for the others the number is
        // optional and may stay empty.
        if ((cmd == "goto" || cmd == "slot") && (!deck.number || *deck.number < 1))
            return fail("HyperDeck " + cmd + ": a number ≥ 1 is required");
        return deck;
    }
    if (kind == "GPIO relay") {
        const auto box = aliasValue(popupA);
        if (!box) return fail("GPIO relay: no GPIO box defined (Settings → GPIO)");
        // The relay's number is read from the front of its title: "3 Lamp" gives 3. A title that
        // starts with anything else is refused below, so titles must keep the number first.
        const auto relay = popupB.title() ? wholeNumber(firstWord(*popupB.title())) : std::nullopt;
        if (!relay || *relay < 1) return fail("GPIO relay: choose a relay");
        const std::string cmd = popupC.title().value_or("on");
        // Stays empty for every command but pulse, and for a pulse whose field is blank, so that
        // no length is made up here.
        std::optional<std::int64_t> ms;
        if (cmd == "pulse") {
            // "250 ms" loses its unit and then its blank, and reads as 250.
            const std::string text = trimmed(withoutMs(f1.text));
            if (!text.empty()) {
                ms = inRange(text, 1, 600000);
                if (!ms) return fail("GPIO relay pulse: 1 ms to 10 minutes");
            }
        }
        return action::GpioRelay{*box, *relay, cmd, ms};
    }
    if (kind == "PTZ camera") {
        const auto camera = aliasValue(popupA);
        if (!camera) return fail("PTZ camera: none defined (Settings → Aliases)");
        const std::string cmd = popupB.title().value_or("recall");
        // Home takes no preset, so it returns before the field is read and leftover text there
        // cannot fail it.
        if (cmd == "home") return action::Ptz{*camera, "home", std::nullopt};
        const auto n = wholeNumber(trimmed(f1.text));
        if (!n) return fail("PTZ " + cmd + ": a preset number is required");
        // The preset's range is kept with the protocol code; a result that holds something is the
        // refusal, and its text goes into the message.
        if (const auto fault = VISCA::checkPreset(*n)) return fail("PTZ " + cmd + ": " + fault->said());
        return action::Ptz{*camera, cmd, n};
    }
    if (kind == "HELO") {
        const auto device = aliasValue(popupA);
        if (!device) return fail("HELO: none defined (Settings → Aliases)");
        return action::Helo{*device, popupB.title().value_or("record")};
    }
    if (kind == "Log message") {
        std::string text = trimmed(f1.text);
        if (text.empty()) return fail("Log message: nothing to write");
        return action::LogMessage{std::move(text)};
    }
    if (kind == "Wait") {
        // The same bounds as a row's delay, so a Wait row that is later folded into the next
        // step's delay field is still accepted there.
        const auto ms = inRange(f1.text, 1, 10000);
        if (!ms) return fail("Wait: 1–10000 ms");
        return action::Wait{*ms};
    }
    return fail("unknown action kind");
}

// Empty both for a blank field and for a bad one; buildTimed looks at the text to tell them apart.
std::optional<std::int64_t> ActionRowUI::preDelayMS() const { return inRange(dF.text, 1, 10000); }

// The step's own failure is reported before that of its delay, so a row wrong in both shows the
// step's message first.
BuiltActions ActionRowUI::buildTimed() const {
    auto built = build();
    if (auto* failed = std::get_if<DSLError>(&built)) return *failed;
    auto& step = std::get<Action>(built);
    // A Wait row ignores its delay field, even one with bad text; two waits in a row would not
    // fold back into one row.
    if (std::holds_alternative<action::Wait>(step)) return std::vector<Action>{step};
    // A delay of 250 on an OSC row gives Wait 250 and then the send, the pair that foldWaits turns
    // back into one row.
    if (const auto d = preDelayMS()) return std::vector<Action>{action::Wait{*d}, step};
    // Reached when no delay could be read: "0" or "abc" is an error, while a blank field falls
    // through to the step alone.
    if (!dF.text.empty()) return DSLError{"delay must be 1–10000 ms"};
    return std::vector<Action>{step};
}
