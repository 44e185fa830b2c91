/*
 * Builds a trigger's one-line text, and reads or replaces the alias name it carries. Each of the
 * three operations visits the variant with one handler per case, or a generic one for the cases
 * that keep the name in device. The text is joined from small pieces that bring their own leading
 * separator, so an absent piece leaves no gap. Retargeting edits a copy, never the trigger itself.
 */
#include "model/Trigger.h"
#include "model/Overload.h"

#include "model/DMXLevel.h"
#include "model/EosCueText.h"
#include "model/NumberText.h"

namespace {

using NumberText::integer;

std::string channelPiece(const std::optional<std::int64_t>& channel) {
    return channel ? " ch " + integer(*channel) : std::string();
}

} // namespace

// Presence decides, not content: a name that is set but empty still yields " from ".
std::string Trigger::from(const std::optional<std::string>& name) { return name ? " from " + *name : std::string(); }

std::string Trigger::list(const std::optional<std::string>& list) {
    return list ? " \u00B7 list " + *list : std::string();
}

std::string Trigger::dev(const std::optional<std::int64_t>& deviceID) {
    return deviceID ? " \u00B7 dev " + integer(*deviceID) : std::string();
}

std::string Trigger::summary() const {
    using namespace trigger;
    return std::visit(
        Overload{
            [](const MscExact& t) {
                return "MSC GO " + t.number + list(t.list) + dev(t.deviceID) + from(t.device);
            },
            [](const MscRange& t) {
                // Comparing the optional with true is false both when every is absent and when it
                // holds false, so only an explicit true adds the mark.
                return "MSC in [" + NumberText::wholeOrShortest(t.lo) + "\u2026" + NumberText::wholeOrShortest(t.hi) +
                       "]" + list(t.list) + dev(t.deviceID) + (t.every == true ? " \u00B7 every" : "") +
                       from(t.device);
            },
            [](const MidiNote& t) { return "note " + integer(t.note) + channelPiece(t.channel) + from(t.device); },
            [](const MidiProgram& t) {
                return "PC " + integer(t.program) + channelPiece(t.channel) + from(t.device);
            },
            [](const MidiCC& t) {
                // The test is for a value being set, so controller 7 with value 0 reads "CC 7=0",
                // not "CC 7".
                return "CC " + integer(t.cc) + (t.value ? "=" + integer(*t.value) : std::string()) +
                       channelPiece(t.channel) + from(t.device);
            },
            [](const OscAddress& t) { return "OSC " + t.address; },
            [](const VideohubRoute& t) {
                // An absent externalOnly counts as true and is shown: output 3 with nothing else
                // set reads "VH out 3 (any) · external".
                return "VH" + (t.device ? " " + *t.device : std::string()) + " out " + integer(t.output) +
                       (t.input ? " \u2190 in " + integer(*t.input) : std::string(" (any)")) +
                       (t.externalOnly.value_or(true) ? " \u00B7 external" : "");
            },
            [](const DmxLevel& t) {
                // Without hi the range runs from lo to lo, a single level.
                return "DMX " + t.slot + " ch" + integer(t.channel) + " \u2208 " + DMXLevel::range(t.lo, t.hi.value_or(t.lo));
            },
            [](const trigger::EosCue& t) { return ::EosCue::summary(t.list, t.lo, t.hi, t.device); },
            [](const GpioInput& t) {
                return "GPIO" + (t.device ? " " + *t.device : std::string()) + " in " + integer(t.input) + " " +
                       (t.closed.value_or(true) ? "closed" : "open");
            },
            [](const Manual&) { return std::string("manual only"); },
        },
        static_cast<const JsonCases&>(*this));
}

std::optional<std::string> Trigger::aliasName() const {
    // The named handlers win over the generic one, which compiles only for cases with a device
    // field; a new case without one needs its own handler here and in retargeted.
    return std::visit(
        Overload{
            [](const trigger::DmxLevel& t) -> std::optional<std::string> { return t.slot; },
            [](const trigger::OscAddress&) -> std::optional<std::string> { return std::nullopt; },
            [](const trigger::Manual&) -> std::optional<std::string> { return std::nullopt; },
            [](const auto& t) -> std::optional<std::string> { return t.device; },
        },
        static_cast<const JsonCases&>(*this));
}

Trigger Trigger::retargeted(const std::string& name) const {
    return std::visit(
        Overload{
            [&](trigger::DmxLevel t) -> Trigger {
                t.slot = name;
                return t;
            },
            [](const trigger::OscAddress& t) -> Trigger { return t; },
            [](const trigger::Manual& t) -> Trigger { return t; },
            [&](auto t) -> Trigger {
                // Set even where it was absent, so a trigger that took any device becomes tied to
                // one: "note 60" turns into "note 60 from Desk".
                t.device = name;
                return t;
            },
        },
        static_cast<const JsonCases&>(*this));
}
