/*
 * Picks one banner from a snapshot of the show's state. The checks run in a fixed order and the
 * first that applies returns at once, so a lower problem stays hidden until those above it are
 * cleared. Each result pairs a long text for the label with a shorter fault, plus a fix that
 * fixTitle and fixTip turn into the button's words. Nothing is remembered between calls.
 */
#include "shell/BannerChoice.h"

namespace BannerChoice {

namespace {

// The first item is recognised by its address, not its value, so equal names still get a
// separator: {"A", "A"} gives "A · A". The loop must therefore bind by reference. An empty list
// gives an empty string, and front() is then never reached.
std::string joined(const std::vector<std::string>& items, const std::string& by) {
    std::string out;
    for (const auto& item : items) out += (&item == &items.front() ? "" : by) + item;
    return out;
}

} // namespace

Banner choose(const Inputs& in) {
    // A new show with nothing in it passes without a file, as there is nothing to lose yet.
    if (!in.hasFile && !in.showIsEmpty)
        return {"NOT SAVED: no show file yet", "show not saved", Fix::saveAs, Tone::alarm};
    if (in.saveFailure) {
        return {"NOT SAVING: " + in.saveFailureFile.value_or("show") + " — " + *in.saveFailure,
                "not saving: " + *in.saveFailure, Fix::saveAs, Tone::alarm};
    }
    // A universe that is silent while the show is still settling may only be
    // late: the problems below are still looked for.
    if (!in.silentSlots.empty() && !in.settling) {
        // With silentSlots {A, B} and hostless {C}, the banner reads "NO HOST SET: C" while
        // settling, and "NOTHING ARRIVING ON: A · B" afterwards.
        return {"NOTHING ARRIVING ON: " + joined(in.silentSlots, " · "),
                "nothing arriving on " + joined(in.silentSlots, ", "), Fix::networkSettings, Tone::alarm};
    }
    if (!in.missingIfaces.empty()) {
        return {"MISSING NETWORK INTERFACE: " + joined(in.missingIfaces, " · "),
                "missing interface " + joined(in.missingIfaces, ", "), Fix::networkSettings, Tone::alarm};
    }
    // A cue's send that cannot leave at all: nothing to switch on, only a
    // field to fill in.
    if (!in.hostless.empty()) {
        return {"NO HOST SET: " + joined(in.hostless, " · "), "no host set: " + joined(in.hostless, ", "),
                Fix::aliasSettings, Tone::alarm};
    }
    // The one problem given the warn tone instead of alarm, and the last looked for, so it never
    // covers an alarm.
    if (!in.silenced.empty()) {
        return {"SILENCED IN SETTINGS: " + joined(in.silenced, " · "),
                "silenced in settings: " + joined(in.silenced, ", "), Fix::networkSettings, Tone::warn};
    }
    // The default banner has neither text nor fault, which is what makes label() and tooltip()
    // fall back to their all-well words.
    return {};
}

std::string Banner::label() const { return text.value_or("SYSTEM NORMAL"); }

// With a problem showing, this is the same full text as the label.
std::string Banner::tooltip() const {
    return text.value_or(
        "nothing to report: the show is saved, every universe it needs is arriving, and no interface it uses is "
        "missing or switched off");
}

std::string fixTitle(Fix fix) {
    switch (fix) {
        case Fix::saveAs:
            return "Save As…";
        // Both settings fixes share one title; only fixTip tells the two pages apart.
        case Fix::networkSettings:
        case Fix::aliasSettings:
            return "Open Settings";
        case Fix::none:
            break;
    }
    return {};
}

std::string fixTip(Fix fix) {
    switch (fix) {
        case Fix::saveAs:
            return "save this show to a file";
        case Fix::networkSettings:
            return "open Settings → network, where this is fixed";
        case Fix::aliasSettings:
            return "open Settings → aliases, where this is fixed";
        case Fix::none:
            break;
    }
    return {};
}

} // namespace BannerChoice
