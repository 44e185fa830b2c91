/*
 * Turns the evidence about one interface into dots and sentences. activity() judges each
 * protocol's last arrival against a time window, rx() picks a sentence to suit that dot, and
 * detail() joins the receive lines, a heading drawn from their dots and the sent counts into one
 * text. No function reads a clock or keeps state, so the same input gives the same report. The
 * protocol order OSC, Art-Net, sACN is shared by the flag vectors, the name table and the receive
 * lines, and must change in all of them together.
 */
#include "model/WireReport.h"

#include <algorithm>
#include <cmath>

namespace {

std::string num(std::int64_t n) { return std::to_string(n); }

std::string plural(std::int64_t n, const std::string& word) {
    return num(n) + " " + word + (n == 1 ? "" : "s");
}

std::string join(const std::vector<std::string>& parts, const std::string& sep) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += sep;
        out += parts[i];
    }
    return out;
}

// now - then in seconds; a "distant past" time (the first value of many
// "last heard" fields) saturates instead of overflowing.
double secondsSince(platform::MonoTime then, platform::MonoTime now) {
    // Subtracts the raw tick counts with an overflow check, because now minus a time near the
    // clock's minimum may not fit the type. The infinite result keeps its sign, so activity()
    // reads such a time as quiet and ago() as over an hour old.
    platform::MonoClock::rep diff = 0;
    if (__builtin_sub_overflow(now.time_since_epoch().count(), then.time_since_epoch().count(), &diff))
        return then < now ? HUGE_VAL : -HUGE_VAL;
    return platform::seconds(platform::MonoClock::duration(diff));
}

// An index past the end counts as off, so a short vector is never read out of bounds.
bool flagAt(const std::vector<bool>& flags, std::size_t i) { return i < flags.size() && flags[i]; }

// Indexed by the same position as txOn, so the order here must stay that of the flags.
const char* const kProtocolNames[3] = {"OSC", "Art-Net", "sACN"};
// The kinds txLines() puts first, in this order. They are compared with the keys of the sent map,
// so the spelling must match exactly.
const char* const kKnownKinds[2] = {"sACN levels", "ArtDmx levels"};

} // namespace

std::string rawValue(WireActivity a) {
    switch (a) {
    case WireActivity::off: return "off";
    case WireActivity::quiet: return "quiet";
    case WireActivity::live: return "live";
    }
    // Reached only by a value outside the three enumerators, which then reads as off.
    return "off";
}

// Tries each enumerator through rawValue(), so the words are spelled in one place. The match is
// exact and case-sensitive; a new enumerator must be added to this list too.
std::optional<WireActivity> wireActivityFromRaw(const std::string& raw) {
    for (auto a : {WireActivity::off, WireActivity::quiet, WireActivity::live})
        if (rawValue(a) == raw) return a;
    return std::nullopt;
}

std::string glyph(WireActivity a) {
    switch (a) {
    case WireActivity::off: return "\u25CB";
    case WireActivity::quiet: return "\u25CC";
    case WireActivity::live: return "\u25C9";
    }
    return "\u25CB";
}

namespace WireReport {

// The window is open at its far end: with 3 seconds, an age of 2.9 is live and 3.0 is quiet. An
// arrival later than now has a negative age and counts as quiet. The switch is tested first, so a
// protocol turned off shows off however recent its last arrival.
WireActivity activity(bool on, std::optional<platform::MonoTime> last, platform::MonoTime now,
                      double windowSeconds) {
    if (!on) return WireActivity::off;
    if (!last) return WireActivity::quiet;
    double age = secondsSince(*last, now);
    return (age >= 0 && age < windowSeconds) ? WireActivity::live : WireActivity::quiet;
}

// Seconds are rounded but never shown as 0, so 0.2 gives "1 s ago". Minutes are cut down, so 119
// seconds gives "1 min ago".
std::string ago(platform::MonoTime then, platform::MonoTime now) {
    double d = secondsSince(then, now);
    if (d < 0) return "just now";
    if (d < 60) return num(std::max<std::int64_t>(1, std::llround(d))) + " s ago";
    if (d < 3600) return num(static_cast<std::int64_t>(d / 60)) + " min ago";
    return "over an hour ago";
}

// Four or more numbers without a gap become a span, so 1, 2, 3, 4 gives "u1-4" while 1, 2, 3 is
// listed as "u1, 2, 3". From seven numbers on, only the two ends are shown, gaps or not, which
// keeps the line short. The set is sorted, so its first and last elements are the ends.
std::string universes(const std::set<int>& set) {
    if (set.empty()) return "";
    const auto n = static_cast<long long>(set.size());
    const long long first = *set.begin(), last = *set.rbegin();
    if (n >= 4 && (last - first == n - 1 || n >= 7)) return std::string("u") + num(first) + "-" + num(last);
    std::vector<std::string> parts;
    for (int u : set) parts.push_back(num(u));
    return std::string("u") + join(parts, ", ");
}

// Splits the port address into its net (the bits above the low eight), sub-net (the next four) and
// universe (the low four). 291 gives "u291 (net 1·sub 2·uni 3)". Up to 15 the net and sub-net are
// both zero, so the number alone says it all.
std::string artAddress(int a) {
    if (a <= 15) return std::string("u") + num(a);
    return std::string("u") + num(a) + " (net " + num(a >> 8) + "\u00B7sub " + num((a >> 4) & 15) + "\u00B7uni " +
           num(a & 15) + ")";
}

std::vector<Line> rx(const Input& in) {
    const bool on[3] = {flagAt(in.rxOn, 0), flagAt(in.rxOn, 1), flagAt(in.rxOn, 2)};
    // A switched-off interface overrides the three protocol flags and whatever was heard earlier.
    if (!in.ifaceOn) {
        const std::string off = "the interface is off";
        return {{"OSC", WireActivity::off, off},
                {"ART-NET", WireActivity::off, off},
                {"SACN", WireActivity::off, off}};
    }

    std::optional<platform::MonoTime> oscLast;
    if (in.osc) oscLast = in.osc->last;
    const WireActivity oscDot = activity(on[0], oscLast, in.now, liveWindow);
    const WireActivity artDot = activity(on[1], in.artLast, in.now, liveWindow);
    const WireActivity sacnDot = activity(on[2], in.sacnLast, in.now, liveWindow);
    // Announcements have their own, longer window but share the sACN receive flag. This dot only
    // chooses the sentence; the line itself shows sacnDot.
    const WireActivity announceDot = activity(on[2], in.sacnAnnounce, in.now, announceWindow);

    std::string oscText;
    if (!on[0]) {
        oscText = "off \u2014 not listening for OSC here";
    } else if (oscDot == WireActivity::live) {
        // A live dot needs a last time, and that comes from in.osc, so the entry is present here.
        const auto& from = in.osc->from;
        // At most three senders are named; with five, the text ends in "and 2 more".
        std::vector<std::string> firstThree(from.begin(), from.begin() + std::min<std::size_t>(3, from.size()));
        oscText = std::string("receiving \u2014 ") + plural(in.osc->count, "message") + " from " +
                  join(firstThree, ", ");
        if (from.size() >= 4)
            oscText += std::string(" and ") + num(static_cast<std::int64_t>(from.size() - 3)) + " more";
    } else if (!in.osc) {
        oscText = "on, nothing heard yet";
    } else {
        oscText = std::string("on, quiet \u2014 last heard ") + ago(in.osc->last, in.now);
    }

    std::string artText;
    if (!on[1]) {
        artText = "off \u2014 not listening for Art-Net here";
    } else if (artDot == WireActivity::live) {
        std::vector<std::string> addresses;
        for (int a : in.artUniverses) addresses.push_back(artAddress(a));
        artText = std::string("receiving ") +
                  plural(static_cast<std::int64_t>(in.artUniverses.size()), "universe") + " " + join(addresses, ", ");
        if (!in.artSources.empty()) {
            std::vector<std::string> sources(in.artSources.begin(), in.artSources.end());
            artText += std::string(" from ") + join(sources, ", ");
        }
    } else if (!in.artLast) {
        artText = "on, nothing heard yet";
    } else {
        artText = std::string("on, quiet \u2014 last heard ") + ago(*in.artLast, in.now);
    }

    std::string sacnText;
    if (!on[2]) {
        sacnText = "off \u2014 not listening for sACN here";
    } else if (sacnDot == WireActivity::live) {
        sacnText = std::string("receiving ") +
                   plural(static_cast<std::int64_t>(in.sacnUniverses.size()), "universe") + " " +
                   universes(in.sacnUniverses);
    } else if (announceDot == WireActivity::live) {
        // Discovery was heard within its window but no levels within theirs, so the dot beside
        // this text stays quiet.
        sacnText = std::string("announced only: ") + universes(in.sacnUniverses) +
                   " \u2014 levels arrive once a cue names one";
    } else if (!in.sacnLast && !in.sacnAnnounce) {
        sacnText = "on, nothing heard yet";
    } else {
        // At least one of the two times is set here. The distant past stands in for a missing one,
        // so the maximum picks the time that exists.
        const platform::MonoTime latest = std::max(in.sacnLast.value_or(platform::distantPastMono()),
                                                   in.sacnAnnounce.value_or(platform::distantPastMono()));
        sacnText = std::string("on, quiet \u2014 last heard ") + ago(latest, in.now);
    }

    return {{"OSC", oscDot, oscText}, {"ART-NET", artDot, artText}, {"SACN", sacnDot, sacnText}};
}

// The strongest dot decides: one live line is enough for HEARD, and one quiet line for LISTENING.
// An empty list gives NOT LISTENING.
std::string heardHeading(const std::vector<Line>& lines) {
    auto any = [&](WireActivity a) {
        return std::any_of(lines.begin(), lines.end(), [a](const Line& l) { return l.dot == a; });
    };
    if (any(WireActivity::live)) return "HEARD";
    if (any(WireActivity::quiet)) return "LISTENING";
    return "NOT LISTENING";
}

std::vector<std::string> txLines(const Input& in) {
    if (in.sent.empty()) return {"nothing sent on this interface"};
    std::vector<std::string> out;
    for (const char* kind : kKnownKinds) {
        auto it = in.sent.find(kind);
        if (it != in.sent.end()) out.push_back(num(it->second) + " " + it->first);
    }
    for (const auto& kv : in.sent) {  // the map is already sorted by name
        // Known kinds were written above; skipping them keeps each kind to one line.
        if (std::find(std::begin(kKnownKinds), std::end(kKnownKinds), kv.first) != std::end(kKnownKinds)) continue;
        out.push_back(num(kv.second) + " " + kv.first);
    }
    return out;
}

std::string detail(const Input& in) {
    std::vector<std::string> lines;
    lines.push_back(in.display.empty() ? in.iface : in.iface + " \u2014 " + in.display);
    if (!in.ifaceOn) lines.push_back("This interface is switched OFF: Parlane neither hears nor sends here.");
    lines.push_back("");
    const auto received = rx(in);
    lines.push_back(heardHeading(received));
    for (const auto& l : received) lines.push_back(std::string("  ") + glyph(l.dot) + " " + l.chip + "  " + l.text);
    lines.push_back("");
    lines.push_back("SENT BY PARLANE");
    for (const auto& t : txLines(in)) lines.push_back(std::string("  ") + t);
    // Built from txOn alone, so it can appear whether or not the interface is on.
    std::vector<std::string> txOff;
    for (std::size_t i = 0; i < 3; ++i)
        if (!flagAt(in.txOn, i)) txOff.push_back(kProtocolNames[i]);
    if (!txOff.empty()) lines.push_back(std::string("  TX is off for ") + join(txOff, ", "));
    return join(lines, "\n");
}

} // namespace WireReport
