#pragma once
// What the settings window says about one network interface: a dot per
// protocol (off, quiet, live) on the interface's chips, and a plain-text
// report of what was heard there and what Parlane sent there. Pure: the
// evidence, the current time included, comes in as one value.
#include "model/OSCArrivals.h"
#include "platform/Clock.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

enum class WireActivity {
    off,    // not listening (switched off)
    quiet,  // listening, nothing within the window
    live,   // something arrived within the window
};

// "off", "quiet", "live"; and back (no value for any other text).
std::string rawValue(WireActivity a);
std::optional<WireActivity> wireActivityFromRaw(const std::string& raw);
// The report's glyph of a dot: ○ ◌ ◉.
std::string glyph(WireActivity a);

namespace WireReport {

// Seconds within which an arrival makes a dot live.
inline constexpr double liveWindow = 3.0;
inline constexpr double announceWindow = 25.0;

// The evidence about one interface.
struct Input {
    std::string iface;                                // BSD name
    std::string display;                              // may be empty
    bool ifaceOn = true;                              // the interface's rule is not OFF
    std::vector<bool> rxOn{true, true, true};         // OSC, Art-Net, sACN; missing = false
    std::vector<bool> txOn{true, true, true};         // same order; missing = false
    std::optional<OSCArrivals::Entry> osc;
    std::optional<platform::MonoTime> artLast;        // last ArtDmx levels
    std::set<int> artUniverses;                       // 15-bit port addresses heard
    std::set<std::string> artSources;
    std::optional<platform::MonoTime> sacnLast;       // last sACN levels
    std::optional<platform::MonoTime> sacnAnnounce;   // last universe discovery
    std::set<int> sacnUniverses;
    std::map<std::string, std::int64_t> sent;         // kind -> packets sent here
    platform::MonoTime now;
};

// One receive line of the report.
struct Line {
    std::string chip;  // "OSC", "ART-NET" or "SACN"
    WireActivity dot = WireActivity::off;
    std::string text;

    bool operator==(const Line&) const = default;
};

WireActivity activity(bool on, std::optional<platform::MonoTime> last, platform::MonoTime now,
                      double windowSeconds);
// The three receive lines, in the order OSC, Art-Net, sACN.
std::vector<Line> rx(const Input& input);
// "HEARD", "LISTENING" or "NOT LISTENING".
std::string heardHeading(const std::vector<Line>& lines);
std::vector<std::string> txLines(const Input& input);
// The whole report, lines joined with a line feed, none at the end.
std::string detail(const Input& input);

std::string ago(platform::MonoTime then, platform::MonoTime now);
std::string universes(const std::set<int>& set);
std::string artAddress(int address);

} // namespace WireReport
