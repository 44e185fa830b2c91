// What the settings keep from being sent, and the missing interfaces, as
// rows and as the banner's list.
#include "dmx/DMXGlue.h"

#include <algorithm>

// Gives at most one text per pin, for the first reason that applies: no rule, then the interface
// off, then its kind of sending off. A pin on a disabled "en5" reports only that en5 is OFF,
// whatever its sACN switch says.
std::vector<std::string> DMXGlue::silencedBySettings(const std::vector<Pinned>& pinned,
                                                     const std::vector<IfaceRule>& rules,
                                                     const std::set<std::string>& present) {
    std::vector<std::string> texts;
    for (const auto& p : pinned) {
        // An absent interface is reported as missing instead.
        if (!present.contains(p.iface)) continue;
        const IfaceRule* rule = IfaceRule::find(rules, p.iface);
        if (!rule) {
            texts.push_back(p.iface + " has never been enabled \u2014 " + p.what);
            continue;
        }
        if (!rule->effEnabled()) {
            texts.push_back(p.iface + " is OFF \u2014 " + p.what);
            continue;
        }
        bool sends = true;
        std::string proto;
        switch (p.kind) {
            case TxKind::osc:
                sends = rule->effTxOsc(), proto = "OSC";
                break;
            case TxKind::artnet:
                sends = rule->effTxArtnet(), proto = "Art-Net";
                break;
            case TxKind::sacn:
                sends = rule->effTxSacn(), proto = "sACN";
                break;
        }
        if (!sends) texts.push_back("TX " + proto + " is off on " + p.iface + " \u2014 " + p.what);
    }
    return texts;
}

namespace {
std::string joined(const std::vector<std::string>& entries) {
    std::string s;
    // The separator is left out while the text is still empty: "en0" and "en5" give "en0 · en5".
    for (const auto& e : entries) s += (s.empty() ? "" : " \u00b7 ") + e;
    return s;
}
}  // namespace

void DMXGlue::updateIfaceBanner(const std::vector<std::string>& missing, const std::vector<std::string>& silenced) {
    // Not held back while settling: the operator's own switches are known
    // from the start.
    if (silenced != lastSilenced) {
        auto has = [](const std::vector<std::string>& list, const std::string& t) {
            return std::find(list.begin(), list.end(), t) != list.end();
        };
        // Only differences make rows. From {A, B} to {B, C}, C gets a fault, A is resolved and B
        // stays quiet; a mere change of order writes nothing.
        for (const auto& t : silenced)
            if (!has(lastSilenced, t)) addRow("\u2014", "FAULT", "silenced in Settings: " + t);
        for (const auto& t : lastSilenced)
            if (!has(silenced, t)) addRow("\u2014", "system", "resolved: silenced in Settings: " + t);
        // Replaced only after both loops, which compare against the old list.
        lastSilenced = silenced;
    }
    // Interfaces that come up late at boot are not missing yet.
    if (settling() && !missing.empty()) {
        // Emptied so that an interface still missing after settling differs from the remembered
        // list and gets its row then.
        lastMissingIfaces.clear();
        refreshBanner();
        return;
    }
    if (!missing.empty() && missing != lastMissingIfaces)
        addRow("\u2014", "FAULT", "missing network interface: " + joined(missing));
    // Resolved only once none is missing. Going from {en0, en5} to {en5} writes a new fault row
    // for en5 instead.
    if (missing.empty() && !lastMissingIfaces.empty())
        addRow("\u2014", "system", "resolved: network interface present again: " + joined(lastMissingIfaces));
    // Stored before the refresh, because the banner reads this list.
    lastMissingIfaces = missing;
    refreshBanner();
}
