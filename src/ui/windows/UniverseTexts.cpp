/*
 * Words a Universe window's title and status line from what the DMX receiver observed. The status
 * joins its parts with dots and leaves out those with nothing to tell. Its frame rate needs memory
 * between calls, which the caller keeps in a Rate and passes in each time.
 */
#include "ui/windows/UniverseTexts.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace UniverseTexts {

std::string entryTitle(const DMXReceiver::Observed& e) {
    const std::string u = std::to_string(e.universe);
    if (e.net == "sacn") return "sACN universe " + u + " \u00B7 " + e.iface;
    std::string t = "Art-Net universe " + u;
    // Below 16 the net and sub are both 0 and are left out. Universe 291 gives net 1, sub 2, uni
    // 3: 291 >> 8, then the next four bits, then the lowest four.
    if (e.universe >= 16)
        t += " (net " + std::to_string(e.universe >> 8) + "\u00B7sub " + std::to_string((e.universe >> 4) & 15) +
             "\u00B7uni " + std::to_string(e.universe & 15) + ")";
    return t + " \u00B7 " + e.iface;
}

std::string windowTitle(const std::optional<DMXReceiver::Observed>& current) {
    if (!current) return "Universe";
    return "Universe \u2014 " + entryTitle(*current);
}

std::string wholeNumber(double value) {
    if (!std::isfinite(value)) return "0";
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 0);
    // A number too long for the buffer also reads "0".
    if (r.ec != std::errc()) return "0";
    std::string s(buf, r.ptr);
    // A small negative such as -0.4 rounds to "-0", which loses its sign here.
    return s == "-0" ? "0" : s;
}

namespace {

// A source name comes from the network: one line of plain text, whatever it
// holds.
std::string universeOneLine(const std::string& name) {
    std::string out = name;
    // The unsigned cast keeps bytes from 0x80 up out of the control range, so UTF-8 letters
    // survive.
    std::replace_if(
        out.begin(), out.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }, ' ');
    return out;
}

}  // namespace

std::string status(const DMXReceiver::Frame& f, platform::MonoTime now, Rate& rate) {
    std::string out;
    const auto part = [&](const std::string& p) {
        if (!out.empty()) out += "  \u00B7  ";
        out += p;
    };
    const double age = platform::seconds(now - f.lastFrame);
    if (age >= 2.0) {
        part("last frame " + wholeNumber(age) + " s ago");
        // Counting restarts from the present total, which keeps the silent seconds out of the next
        // rate.
        rate = {f.frames, now, 0};
    } else {
        const double elapsed = platform::seconds(now - rate.lastRateAt);
        // The rate is renewed after at least a second and held in between: 44 new frames in 1.1 s
        // show as 40 Hz.
        if (elapsed >= 1.0) {
            rate.shownRate = static_cast<double>(f.frames - rate.lastFrames) / elapsed;
            rate.lastFrames = f.frames;
            rate.lastRateAt = now;
        }
        part(rate.shownRate <= 0 ? std::string("live") : "live \u00B7 " + wholeNumber(rate.shownRate) + " Hz");
    }
    if (f.seqGaps > 0) part(std::to_string(f.seqGaps) + " missed packet" + (f.seqGaps == 1 ? "" : "s"));
    if (!f.sourceName.empty()) part("source \u201C" + universeOneLine(f.sourceName) + "\u201D");
    if (f.priority > 0) part("priority " + std::to_string(f.priority));
    const auto up = std::count_if(f.levels.begin(), f.levels.end(), [](auto l) { return l != 0; });
    part(std::to_string(up) + " channel" + (up == 1 ? "" : "s") + " above zero");
    part("right-click a channel to make a cue from it");
    return out;
}

}  // namespace UniverseTexts
