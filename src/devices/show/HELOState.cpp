/*
 * Turns the state number and name a HELO reports for an engine into a state that can be asked
 * whether it is failing, and into short English. A name from the device wins; the tables fill in
 * when it sent none, and a number they lack is shown as the number itself.
 */
#include "devices/show/HELOState.h"

#include "platform/Text.h"

namespace HELO {

namespace {

std::string_view trimNameBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool isCapital(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const std::map<std::int64_t, std::string>& recordStateNames() {
    static const std::map<std::int64_t, std::string> names = {
        {0, "eRRSUninitialized"}, {1, "eRRSIdle"},           {2, "eRRSRecording"},
        {3, "eRRSFailingInIdle"}, {4, "eRRSFailingInRecord"}, {5, "eRRSShutdown"},
    };
    return names;
}

const std::map<std::int64_t, std::string>& streamStateNames() {
    static const std::map<std::int64_t, std::string> names = {
        {0, "eRSSUninitialized"}, {1, "eRSSIdle"},           {2, "eRSSStreaming"},
        {3, "eRSSFailingInIdle"}, {4, "eRSSFailingInStream"}, {5, "eRSSShutdown"},
    };
    return names;
}

const std::map<std::int64_t, std::string>& stateNames(Engine engine) {
    return engine == Engine::record ? recordStateNames() : streamStateNames();
}

// A blank name gives an empty text, which EngineState::words() relies on to fall back to the
// number.
std::string words(std::string_view name) {
    name = trimNameBlanks(name);
    for (char c : name) {
        const bool plain = isCapital(c) || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!plain) return platform::text::firstGraphemes(name, 40);
    }
    // "eRRSFailingInIdle": the capitals after the "e" are a prefix and the
    // capital that begins the first word, so dropping as many characters as
    // the run is long keeps that capital.
    if (name.starts_with('e')) {
        std::size_t run = 0;
        while (1 + run < name.size() && isCapital(name[1 + run])) ++run;
        // A run of one capital is not taken for a prefix, so "eIdle" becomes "e idle", while
        // "eRSSIdle" loses its first four characters and becomes "idle".
        if (run >= 2) name.remove_prefix(run);
    }
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (isCapital(c)) {
            if (i > 0) out += ' ';
            out += static_cast<char>(c - 'A' + 'a');
        } else {
            out += c;
        }
    }
    return out;
}

EngineState EngineState::from(Engine engine, const Reply& reply) {
    EngineState state{engine, reply.value, reply.valueName};
    if (state.name.empty()) {
        const auto& names = stateNames(engine);
        if (const auto it = names.find(reply.value); it != names.end()) state.name = it->second;
    }
    return state;
}

bool EngineState::isFailing() const {
    // Either the number or the name is enough, so a state id outside the tables still counts as
    // failing when the device's name for it says so.
    return value == 3 || value == 4 || platform::text::lowercase(name).find("failing") != std::string::npos;
}

bool EngineState::isFailingInIdle() const {
    // A value of 4 named "eRRSFailingInRecord" is failing but not failing in idle; the lowercased
    // name must hold "inidle" when the value is not 3.
    return value == 3 || (isFailing() && platform::text::lowercase(name).find("inidle") != std::string::npos);
}

std::string EngineState::words() const {
    // The namespace is spelled out because the member of the same name would hide the free
    // function.
    std::string w = HELO::words(name);
    return w.empty() ? "state " + std::to_string(value) : w;
}

std::string stateText(const std::optional<EngineState>& record, const std::optional<EngineState>& stream) {
    std::string text;
    if (record) text = std::string(shortName(Engine::record)) + " " + record->words();
    if (stream) {
        // The separator goes in only when the record part is there, so a stream read alone does
        // not start with it.
        if (!text.empty()) text += " · ";
        text += std::string(shortName(Engine::stream)) + " " + stream->words();
    }
    return text;
}

}  // namespace HELO
