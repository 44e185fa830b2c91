/*
 * Builds a trigger from the control values, or gives a message saying why it cannot. readTrigger
 * first takes the readings several types share, then passes them to the reader of the chosen type,
 * which returns the first problem it meets as the string side of the variant. Fields the chosen
 * type does not use are never a reason to refuse. readTriggerKeeping goes on top of this and
 * prefers the stored trigger when the operator changed nothing that matters.
 */
#include "ui/editor/TriggerRead.h"

#include "devices/show/EosCue.h"
#include "ui/editor/FieldReading.h"

#include <charconv>
#include <cmath>

namespace {

using FieldReading::trimmed;
using FieldReading::wholeNumber;
using Read = std::variant<Trigger, std::string>;

const std::string cueNumberMessage = "cue number must be digits and dots";
const std::string listMessage = "cue list must be digits and dots, or empty for any list";
const std::string deviceIDMessage = "device ID must be a whole number 0\u2013127, or empty for any";
const std::string rangeMessage = "range needs at least one numeric bound (single-dot decimals)";
const std::string portMessage = "pick the MIDI port this listens on, or \u201Cany port\u201D";
const std::string channelMessage = "MIDI channel 1\u201316 \u2014 pick one, or \u201Cany channel\u201D";
const std::string ccValueMessage = "CC value 0\u2013127, or empty for any value";
const std::string eosCueMessage = "cue must be a number like 45 or 1.5";

// ASCII digits and dots only (true for the empty text): a cue number or
// list in another script's digits would never equal what a desk sends.
bool asciiDigitsAndDots(std::string_view s) {
    for (const char c : s)
        if (!((c >= '0' && c <= '9') || c == '.')) return false;
    return true;
}
// True for the empty text as well, so a caller that needs a digit has to test for emptiness
// itself.
bool allASCIIDigits(std::string_view s) {
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// A whole number within lo…hi, read from the whole text.
std::optional<std::int64_t> wholeWithin(std::string_view text, std::int64_t lo, std::int64_t hi) {
    const auto n = wholeNumber(text);
    return n && *n >= lo && *n <= hi ? n : std::nullopt;
}

// A finite decimal read from the whole text: "nan", "inf" and "1e999"
// give none, so a saved range always writes as numbers.
std::optional<double> finiteDecimal(std::string_view text) {
    if (!FieldReading::isFiniteDecimal(text)) return std::nullopt;
    const bool negative = text.front() == '-';
    // std::from_chars takes no leading plus, so the sign is cut off here and put back on return:
    // "+5" gives 5 and "-2.5" gives -2.5.
    if (text.front() == '+' || text.front() == '-') text.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return negative ? -v : v;
}

// Read before the type is looked at, so a bad entry is only recorded in a flag. The readers that
// use the field turn the flag into a refusal; a bad device ID left over from an MSC trigger must
// not block an Eos one.
struct Common {
    // The MIDI port: a name, any port (no device), or no usable choice.
    std::optional<std::string> device;
    bool portUsable = true;
    std::optional<std::int64_t> channel;
    bool channelUsable = true;
    std::string list;
    std::optional<std::int64_t> deviceID;
    bool deviceIDValid = true;
};

Common commonReadings(const TriggerControls& c) {
    Common k;
    const auto port = c.midiPort.selectedValue();
    // Three outcomes: a placeholder, no selection or "＋ New…" is unusable, "" leaves the device
    // absent for any port, and anything else is the port's name.
    if (!port || *port == newPickItem) k.portUsable = false;
    else if (!port->empty()) k.device = port;
    if (c.channel >= 1 && c.channel <= 16) k.channel = c.channel;
    else if (c.channel == 17 && c.extraChannel) k.channelUsable = false;
    k.list = trimmed(c.cueList);
    const std::string id = trimmed(c.deviceID);
    if (!id.empty()) {
        // The digit test shuts out signs, so "+5" is invalid although it is a whole number. "127"
        // passes and "128" does not; an empty field skips all this and stays valid.
        k.deviceID = allASCIIDigits(id) ? wholeWithin(id, 0, 127) : std::nullopt;
        k.deviceIDValid = k.deviceID.has_value();
    }
    return k;
}

std::optional<std::string> listOrNone(const std::string& list) {
    return list.empty() ? std::nullopt : std::optional(list);
}

// A name chosen in an alias pick list: none for a placeholder, "any" ("")
// or "＋ New…".
std::optional<std::string> chosenAliasName(const PickList& list) {
    auto v = list.selectedValue();
    return v && !v->empty() && *v != newPickItem ? v : std::nullopt;
}

Read readMscExact(const TriggerControls& c, const Common& k) {
    const std::string cue = trimmed(c.p1);
    // The empty test is needed because asciiDigitsAndDots accepts an empty text. The number stays
    // text, so "1" and "1.0" remain different cues.
    if (cue.empty() || !asciiDigitsAndDots(cue)) return cueNumberMessage;
    if (!asciiDigitsAndDots(k.list)) return listMessage;
    if (!k.deviceIDValid) return deviceIDMessage;
    return Trigger{trigger::MscExact{cue, k.device, listOrNone(k.list), k.deviceID}};
}

Read readMscRange(const TriggerControls& c, const Common& k) {
    if (!asciiDigitsAndDots(k.list)) return listMessage;
    if (!k.deviceIDValid) return deviceIDMessage;
    // An empty bound borrows the other: "10" and "" give 10…10. With both empty there is nothing
    // to read and the range is refused. Bounds typed the wrong way round, "20" and "10", are
    // swapped below to 10…20.
    const auto lo = finiteDecimal(c.p1.empty() ? c.p2 : c.p1);
    const auto hi = finiteDecimal(c.p2.empty() ? c.p1 : c.p2);
    if (!lo || !hi) return rangeMessage;
    trigger::MscRange t;
    t.lo = std::min(*lo, *hi);
    t.hi = std::max(*lo, *hi);
    // Left absent for the other mode, which loadTrigger shows the same way as a stored false.
    if (c.rangeMode == 1) t.every = true;
    t.device = k.device;
    t.list = listOrNone(k.list);
    t.deviceID = k.deviceID;
    return Trigger{t};
}

// Serves note and program triggers. T is filled by position, so both types must keep their members
// in the order number, channel, device.
template <class T>
Read midiNumbered(const TriggerControls& c, const Common& k, std::int64_t top, const std::string& message) {
    if (!k.portUsable) return portMessage;
    const auto n = wholeWithin(c.p1, 0, top);
    if (!n) return message;
    if (!k.channelUsable) return channelMessage;
    return Trigger{T{*n, k.channel, k.device}};
}

Read readMidiCC(const TriggerControls& c, const Common& k) {
    if (!k.portUsable) return portMessage;
    const auto cc = wholeWithin(c.p1, 0, 127);
    if (!cc) return std::string("CC 0\u2013127");
    // Letters mean any value; a number the wire cannot carry is refused,
    // never stored to wait for a value that cannot come.
    const auto value = wholeNumber(c.p2);
    if (value && (*value < 0 || *value > 127)) return ccValueMessage;
    if (!k.channelUsable) return channelMessage;
    return Trigger{trigger::MidiCC{*cc, value, k.channel, k.device}};
}

Read readOscAddress(const TriggerControls& c) {
    // The slash is tested before trimming, so an address with a leading space is refused, while a
    // trailing space is merely dropped.
    if (c.p1.empty() || c.p1.front() != '/') return std::string("OSC address must start with /");
    return Trigger{trigger::OscAddress{trimmed(c.p1)}};
}

Read readVideohubRoute(const TriggerControls& c) {
    const auto output = wholeNumber(c.p1);
    if (!output || *output < 1) return std::string("output number must be \u2265 1");
    std::optional<std::int64_t> input;
    // Unlike a CC value, text that is not a number is refused here; only an empty field means any
    // input.
    if (const std::string in = trimmed(c.p2); !in.empty()) {
        input = wholeNumber(in);
        if (!input || *input < 1) return std::string("input must be a number \u2265 1, or empty for any");
    }
    return Trigger{trigger::VideohubRoute{*output, input, c.externalOnly, c.vhTriggerDevice}};
}

Read readDmxLevel(const TriggerControls& c) {
    const auto slot = chosenAliasName(c.dmxAlias);
    if (!slot) return std::string("pick the DMX alias to watch \u2014 or make one with \uFF0B New\u2026");
    const auto channel = wholeWithin(c.p2, 1, 512);
    if (!channel) return std::string("channel 1\u2013512");
    const auto level = wholeWithin(c.level, 0, 255);
    if (!level) return std::string("level 0\u2013255");
    // Starts out as "exactly": lo is the level and hi is absent. With level 128, at or above makes
    // it 128…255 and at or below 0…128. The default case covers both within and no selection, and
    // accepts a high level equal to the low one.
    trigger::DmxLevel t{*slot, *channel, *level, std::nullopt};
    switch (c.condition) {
        case TriggerTitles::atOrAbove: t.hi = 255; break;
        case TriggerTitles::atOrBelow: t.lo = 0, t.hi = *level; break;
        case TriggerTitles::exactly: break;
        default: {
            const auto high = wholeWithin(c.high, 0, 255);
            if (!high || *high < *level) return std::string("within needs a high level 0\u2013255, \u2265 the low");
            t.hi = *high;
        }
    }
    return Trigger{t};
}

Read readEosCue(const TriggerControls& c) {
    trigger::EosCue t;
    if (const std::string list = trimmed(c.cueList); !list.empty()) {
        t.list = wholeNumber(list);
        if (!t.list || *t.list < 1) return std::string("cue list must be a whole number \u2265 1, or empty for any list");
    }
    const std::string from = trimmed(c.p1), to = trimmed(c.p2);
    if (!from.empty()) {
        t.lo = EosCue::cueValue(from);
        if (!t.lo) return eosCueMessage;
    }
    if (!to.empty()) {
        if (from.empty())
            return std::string("give a CUE FROM before a CUE TO \u2014 or leave both empty for any cue");
        t.hi = EosCue::cueValue(to);
        if (!t.hi) return eosCueMessage;
        // Equal bounds are stored as CUE FROM alone, the same form an empty CUE TO gives for
        // exactly that cue.
        if (t.hi == t.lo) t.hi.reset();
    }
    const auto console = c.eosConsole.selectedValue();
    // chosenAliasName would not do here: it gives none for both "any console" and "＋ New…", but
    // the first is a valid choice and the second must be refused.
    if (console == newPickItem) return std::string("pick a console, or \u201Cany console\u201D");
    if (console && !console->empty()) t.device = console;
    return Trigger{t};
}

Read readGpioInput(const TriggerControls& c) {
    const auto box = chosenAliasName(c.gpioBox);
    if (!box) return std::string("pick a GPIO box (Settings \u2192 GPIO)");
    if (c.gpioInput.selected < 0) return std::string("pick an input");
    // The number comes from the position, not the item's value, which holds because fillGPIOInputs
    // lists the inputs from 1 upwards without gaps.
    trigger::GpioInput t{c.gpioInput.selected + 1, std::nullopt, box};
    if (c.metWhen == 1) t.closed = false;
    return Trigger{t};
}

}  // namespace

std::variant<Trigger, std::string> readTrigger(const TriggerControls& c) {
    const Common k = commonReadings(c);
    using namespace TriggerTitles;
    const std::string type = c.typeTitle();
    if (type == mscExact) return readMscExact(c, k);
    if (type == mscRange) return readMscRange(c, k);
    if (type == midiNote) return midiNumbered<trigger::MidiNote>(c, k, 127, "note 0\u2013127");
    if (type == midiProgram)
        return midiNumbered<trigger::MidiProgram>(c, k, 128, "program 0\u2013128 (device numbering)");
    if (type == midiCC) return readMidiCC(c, k);
    if (type == oscAddress) return readOscAddress(c);
    if (type == videohubRoute) return readVideohubRoute(c);
    if (type == dmxLevel) return readDmxLevel(c);
    if (type == eosCue) return readEosCue(c);
    if (type == gpioInput) return readGpioInput(c);
    // Reached for "Manual only" and also when no type is selected.
    return Trigger{trigger::Manual{}};
}

// `loaded` must be what loadTrigger made of `stored`. Both sets of controls are read and the
// results compared, so edits that do not alter the trigger count as no change. Returning `stored`
// then keeps details a rebuilt trigger would lose, such as an explicit false for `every`, which
// reads back as absent. A refusal is returned first, even when nothing was touched.
std::variant<Trigger, std::string> readTriggerKeeping(const TriggerControls& controls, const Trigger& stored,
                                                      const TriggerControls& loaded) {
    auto now = readTrigger(controls);
    if (std::holds_alternative<std::string>(now)) return now;
    if (readTrigger(loaded) == now) return stored;
    return now;
}
