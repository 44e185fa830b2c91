/*
 * Builds text from actions and words from text, two paths that share no state. On the first,
 * text() passes each action to line(), which visits the variant and lets one lambda per case put
 * the line together. The small helpers above it supply the parts that may be absent, each with its
 * own leading blank, so a missing part leaves no gap. On the second, tokenizeQuoted() does the
 * splitting in one pass and tokenize() only strips the marks from its result.
 */
#include "model/ActionDSL.h"
#include "model/Overload.h"

#include "model/DMXLevel.h"
#include "model/DeckRecordText.h"
#include "model/GPIOPulse.h"
#include "model/NumberText.h"

#include <charconv>

namespace ActionDSL {

namespace {

using NumberText::integer;

// " -> Desk" whenever the device is present, also when it is "".
std::string arrow(const std::optional<std::string>& device) {
    return device ? " -> " + *device : std::string();
}
std::string arrow(const std::string& device) { return " -> " + device; }

std::string number(const std::optional<std::int64_t>& n) { return n ? " " + integer(*n) : std::string(); }

bool endsWith(std::string_view s, std::string_view tail) {
    // The size test must come first: with a tail longer than s the subtraction would wrap and
    // substr would throw.
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// An optional "+" or "-" and ASCII digits only, within the 64-bit range.
std::optional<std::int64_t> signedDecimal(std::string_view s) {
    std::string_view digits = s;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    // Checking the digits by hand refuses a second sign: for "+-5" one sign is dropped, "-5"
    // remains and its minus ends the attempt.
    for (char c : digits)
        if (c < '0' || c > '9') return std::nullopt;
    // std::from_chars takes a leading minus but no plus, so only the plus is cut from the text it
    // gets.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// The channel of a GALAXY path ending in `tail` ("/mute", "/gain"): the
// piece before the last, when the path has at least two pieces and that
// piece is a decimal integer.
std::optional<std::int64_t> galaxyChannel(std::string_view path, std::string_view tail) {
    if (!endsWith(path, tail)) return std::nullopt;
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    // Empty pieces are dropped, so leading, doubled and trailing slashes do not count. The loop
    // ends because the last round sets slash to the size and start to one past it.
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) slash = path.size();
        if (slash > start) pieces.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    if (pieces.size() < 2) return std::nullopt;
    // For "/input/3/mute" the pieces are input, 3 and mute, and the result is 3.
    return signedDecimal(pieces[pieces.size() - 2]);
}

std::string galaxyLine(const action::GalaxyControl& a) {
    const std::string side = a.path.find("/input/") != std::string::npos ? "in" : "out";
    // Only the exact text "true" reads as on; "1" or "TRUE" shows off.
    if (auto ch = galaxyChannel(a.path, "/mute"))
        return "gal " + a.device + " mute " + side + " " + integer(*ch) + " " + (a.value == "true" ? "on" : "off");
    if (auto ch = galaxyChannel(a.path, "/gain"))
        return "gal " + a.device + " gain " + side + " " + integer(*ch) + " " + a.value;
    // Also reached by mute and gain paths whose channel piece is no integer; these keep their full
    // path.
    return "gal " + a.device + " set " + a.path + " " + a.value;
}

std::string line(const Action& action) {
    using namespace action;
    // std::visit needs a match for every alternative and one common return type. None of the
    // lambdas is generic, so a new case in Action needs its own lambda here before this builds.
    return std::visit(
        Overload{
            [](const OscSend& a) {
                std::string s = "osc " + a.dest + " " + a.address;
                for (const auto& arg : a.args) s += " " + arg.display();
                return s;
            },
            [](const MscGo& a) { return "msc " + a.cue + arrow(a.device); },
            [](const MscGoList& a) { return "msc " + a.cue + " " + a.list + arrow(a.device); },
            [](const MscCommand& a) { return "msccmd " + a.cmd + arrow(a.device); },
            [](const MscFire& a) { return "mscfire " + integer(a.macro) + arrow(a.device); },
            [](const MidiNoteOut& a) {
                return "note " + integer(a.note) + " " + integer(a.velocity) + " " + integer(a.channel) +
                       arrow(a.device);
            },
            [](const MidiNoteOn& a) {
                return "noteon " + integer(a.note) + " " + integer(a.velocity) + " " + integer(a.channel) +
                       arrow(a.device);
            },
            [](const MidiNoteOff& a) {
                return "noteoff " + integer(a.note) + " " + integer(a.channel) + arrow(a.device);
            },
            [](const MidiCCOut& a) {
                return "cc " + integer(a.cc) + " " + integer(a.value) + " " + integer(a.channel) + arrow(a.device);
            },
            [](const MidiPCOut& a) { return "pc " + integer(a.program) + " " + integer(a.channel) + arrow(a.device); },
            [](const MidiATOut& a) {
                return "at " + integer(a.note) + " " + integer(a.value) + " " + integer(a.channel) + arrow(a.device);
            },
            [](const DmxSet& a) {
                return "dmx " + a.slot + " " + integer(a.channel) + " " + integer(a.value) + "   \u00B7 " +
                       integer(DMXLevel::percent(a.value)) + "%";
            },
            [](const VideohubRoute& a) {
                return "vh " + integer(a.output) + " " + integer(a.input) + arrow(a.device);
            },
            [](const HyperDeck& a) {
                // Absent options are passed on as false and "", so the line does not tell an
                // absent option from one set to that value.
                return "hdk " + a.cmd + number(a.number) +
                       DeckRecord::optionsText(a.stampTimeOfDay.value_or(false), a.nameClip.value_or(false),
                                               a.namePrefix.value_or(std::string())) +
                       arrow(a.device);
            },
            [](const Ptz& a) { return "ptz " + a.cmd + number(a.number) + arrow(a.device); },
            [](const Wait& a) { return "wait " + integer(a.ms); },
            [](const LogMessage& a) { return "log " + a.text; },
            [](const GalaxyControl& a) { return galaxyLine(a); },
            [](const GalaxyRecall& a) {
                return "gal " + a.device + " recall " + integer(a.snapshot) + number(a.exclusion);
            },
            [](const GpioRelay& a) {
                std::string s = "gpio " + integer(a.relay) + " " + a.cmd;
                // The duration appears for a pulse alone; a missing one is shown as the default,
                // while ms stored with another command is left out.
                if (a.cmd == "pulse") s += " " + integer(a.ms.value_or(GPIOPulse::defaultMs));
                return s + arrow(a.device);
            },
            [](const Helo& a) { return "helo " + a.cmd + arrow(a.device); },
        },
        static_cast<const Action::JsonCases&>(action));
}

} // namespace

std::string text(const std::vector<Action>& actions) {
    std::string out;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        if (i > 0) out += '\n';
        out += line(actions[i]);
    }
    return out;
}

std::vector<Token> tokenizeQuoted(std::string_view line) {
    std::vector<Token> out;
    Token word;
    bool insideQuotes = false;
    // Stores the current word if it has text or had quotes, so a run of blanks adds nothing while
    // "" still gives a word. The reset clears the quoted mark along with the moved-from text.
    auto endWord = [&] {
        if (!word.text.empty() || word.quoted) out.push_back(std::move(word));
        word = Token{};
    };
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        // A quote switches the mode without ending the word: a"b c"d comes out as the single
        // quoted word ab cd.
        if (c == '"') {
            insideQuotes = !insideQuotes;
            word.quoted = true;
        } else if (c == '\\' && insideQuotes && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
            word.text += line[++i];
        } else if (c == ' ' && !insideQuotes) {
            endWord();
        } else {
            word.text += c;
        }
    }
    endWord();
    return out;
}

std::vector<std::string> tokenize(std::string_view line) {
    std::vector<std::string> out;
    for (auto& t : tokenizeQuoted(line)) out.push_back(std::move(t.text));
    return out;
}

} // namespace ActionDSL
