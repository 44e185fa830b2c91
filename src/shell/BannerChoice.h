#pragma once
// What the one-line banner under the header says, apart from its widgets:
// the single most urgent problem of the running show, the short fault text
// the health beacon carries, the fix button and the colour; "SYSTEM
// NORMAL" when nothing is wrong.
#include <optional>
#include <string>
#include <vector>

namespace BannerChoice {

struct Inputs {
    bool hasFile = false;
    bool showIsEmpty = true;  // no cue entry and no alias or device defined
    std::optional<std::string> saveFailure;
    std::optional<std::string> saveFailureFile;
    std::vector<std::string> silentSlots;  // depended-on DMX aliases that are silent
    bool settling = true;                  // within the first 30 seconds after launch
    std::vector<std::string> missingIfaces;
    std::vector<std::string> hostless;  // destinations a cue sends to that have no host
    std::vector<std::string> silenced;  // needed interfaces or sends switched off in Settings
};

enum class Fix { none, saveAs, networkSettings, aliasSettings };
enum class Tone { faint, warn, alarm };

struct Banner {
    std::optional<std::string> text;   // none when all is well
    std::optional<std::string> fault;  // for the beacon; none when all is well
    Fix fix = Fix::none;
    Tone tone = Tone::faint;

    bool warn() const { return tone == Tone::warn; }
    // What the label reads: the text, or "SYSTEM NORMAL".
    std::string label() const;
    std::string tooltip() const;
    bool operator==(const Banner&) const = default;
};

// The first problem, in order: not saved, not saving, DMX not arriving
// (after the settling time), a missing interface, a destination a cue sends
// to with no host, something silenced in Settings.
Banner choose(const Inputs& in);

// The fix button's title and tooltip (none for Fix::none).
std::string fixTitle(Fix fix);
std::string fixTip(Fix fix);

} // namespace BannerChoice
