#include "orchestration/DeviceStateKey.h"

#include <array>
#include <optional>
#include <string_view>

namespace {

// The text after a client's word for its device ("hyperdeck 'Deck': ")
// when the text begins with that kind of word, else nothing.
std::optional<std::string_view> afterDeviceWord(std::string_view text, std::string_view kindWord) {
    if (!text.starts_with(kindWord)) return std::nullopt;
    const auto at = text.find("': ", kindWord.size());
    if (at == std::string_view::npos) return std::nullopt;
    return text.substr(at + 3);
}

// Lines whose device's words come after a phrase of the client's own: the
// key is the text up to that phrase, so what was asked of which device
// stays in it and what the device answered does not.
constexpr std::array<std::string_view, 5> peerWordsAfter = {
    "' speaks protocol ",             // a hub's protocol version
    ": device reports ",              // a GALAXY's value read back, unlike what was set
    " was refused: ",                 // a deck's answer refusing a cue's command
    " answers as ",                   // what a camera's host says it is
    " is no longer failing \u2014 ",  // a HELO's engines working again
};

}  // namespace

std::string DeviceStateKey::of(const std::string& kind, const std::string& text) {
    const std::string_view t = text;
    // The deck's error reply: its line, beginning with the deck's code.
    const auto deck = afterDeviceWord(t, "hyperdeck '");
    if (deck && !deck->empty() && (*deck)[0] >= '0' && (*deck)[0] <= '9') return "error reply";
    // The HELO's engines as it reports them.
    const auto helo = afterDeviceWord(t, "helo '");
    if (helo && (helo->starts_with("rec ") || helo->starts_with("stream "))) return "engines";
    // What the device says it is: the hub's device block, the camera's
    // model and firmware.
    if ((kind == "system" && t.starts_with("videohub: ")) ||
        (t.starts_with("camera '") && t.find(" (firmware ") != std::string_view::npos))
        return "identity";
    for (const auto phrase : peerWordsAfter)
        if (const auto at = t.find(phrase); at != std::string_view::npos)
            return std::string(t.substr(0, at + phrase.size()));
    return text;
}

std::optional<std::string> DeviceStateKey::ofLogLine(const std::string& text) {
    // A hub's version, said in its session-log line when it is a 2.x.
    const std::string_view t = text;
    constexpr std::string_view version = "' speaks protocol ";
    if (!t.starts_with("videohub '")) return std::nullopt;
    const auto at = t.find(version);
    if (at == std::string_view::npos) return std::nullopt;
    return std::string(t.substr(0, at + version.size()));
}
