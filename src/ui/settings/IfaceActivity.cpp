/*
 * Turns packet counts and arrival times into the dots, label texts and default-route line of the
 * network page. refresh drives it: for each row it gathers Facts, derives the receive dots, feeds
 * the sent counts through TxSeen for the transmit dots, and compares the wanted label with the one
 * on show. Facts can also come from a report's Input, so a label built either way follows the same
 * rules. TxSeen is the only changing state carried between refreshes; the caller owns it and must
 * pass the same one each time.
 */
#include "ui/settings/IfaceActivity.h"

#include "ui/mainwindow/MonRow.h"

#include <algorithm>

namespace {

std::string ifaceActivityJoin(const std::vector<std::string>& parts, const std::string& sep) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += sep;
        out += parts[i];
    }
    return out;
}

// Looks up without inserting: a kind that the ledger lacks counts as 0.
std::int64_t ifaceActivityCount(const IfaceActivity::Sent& sent, const std::string& kind) {
    auto it = sent.find(kind);
    return it == sent.end() ? 0 : it->second;
}

}  // namespace

namespace IfaceActivity {

const std::vector<std::string>& txKinds(std::size_t chip) {
    // Built once and kept until the program ends, so the returned reference stays valid. at()
    // below throws std::out_of_range for a chip above 2.
    static const std::array<std::vector<std::string>, 3> kinds{
        std::vector<std::string>{TxKind::osc},
        std::vector<std::string>{TxKind::artDmxLevels, TxKind::artPoll, TxKind::artPollReply},
        std::vector<std::string>{TxKind::sacnLevels, TxKind::sacnDiscovery, TxKind::sacnTerminated},
    };
    return kinds.at(chip);
}

std::optional<platform::MonoTime> TxSeen::touched(const std::string& iface, const std::vector<std::string>& kinds,
                                                  const Sent& sent, platform::MonoTime now) {
    std::optional<platform::MonoTime> latest;
    // Creates the interface's record on first sight; records are kept per interface and kind, so
    // the same kind on two interfaces is timed separately.
    auto& byKind = seen[iface];
    for (const auto& kind : kinds) {
        const std::int64_t count = ifaceActivityCount(sent, kind);
        auto it = byKind.find(kind);
        if (it == byKind.end()) {
            // Met for the first time: whatever the count, it is old news.
            it = byKind.emplace(kind, Seen{count, platform::distantPastMono()}).first;
        } else if (it->second.count < count) {
            // Only growth moves the time. A count first met as 5 gives the distant past; 8 at the
            // next refresh gives that refresh's now; 8 again after that keeps the earlier time, so
            // the dot can age.
            it->second = Seen{count, now};
        }
        // The newest time among the kinds wins, so one growing kind is enough to light its chip.
        // The result is none only when the list of kinds is empty.
        if (!latest || it->second.at > *latest) latest = it->second.at;
    }
    return latest;
}

WireReport::Input wireInput(const std::string& iface, const std::optional<RowSwitches>& row,
                            const std::vector<NetInterface>& known, const Presences& presence, const OSCArrivals& osc,
                            const Ledger& sent, platform::MonoTime now) {
    using MonitorText::escapeControls;
    WireReport::Input in;
    // Only the copy meant for display is escaped. The lookups below go on using the raw iface,
    // because the interface list and the maps are searched by the unescaped name.
    in.iface = escapeControls(iface);
    auto k = std::find_if(known.begin(), known.end(), [&](const NetInterface& n) { return n.name == iface; });
    if (k != known.end()) in.display = escapeControls(k->display + " \u00B7 " + k->ip);
    const RowSwitches sw = row.value_or(RowSwitches{});
    in.ifaceOn = sw.ifaceOn;
    in.rxOn.assign(sw.rxOn.begin(), sw.rxOn.end());
    in.txOn.assign(sw.txOn.begin(), sw.txOn.end());
    if (auto entry = osc.entry(iface)) {
        for (auto& from : entry->from) from = escapeControls(from);
        in.osc = std::move(entry);
    }
    if (auto p = presence.find(iface); p != presence.end()) {
        in.artLast = p->second.lastArtNet;
        in.artUniverses = p->second.artUniverses;
        for (const auto& s : p->second.artSources) in.artSources.insert(escapeControls(s));
        in.sacnLast = p->second.lastSACN;
        in.sacnAnnounce = p->second.lastSACNAnnounce;
        in.sacnUniverses = p->second.sacnUniverses;
    }
    if (auto s = sent.find(iface); s != sent.end()) in.sent = s->second;
    in.now = now;
    return in;
}

std::int64_t dmxOut(const Sent& sent) {
    return ifaceActivityCount(sent, TxKind::sacnLevels) + ifaceActivityCount(sent, TxKind::artDmxLevels);
}

Facts factsOf(const WireReport::Input& in) {
    Facts f;
    f.ifaceOn = in.ifaceOn;
    for (std::size_t i = 0; i < 3; ++i) {
        // The input's switch lists may be shorter than three; a missing switch reads as off
        // instead of being read past the end.
        f.rxOn[i] = i < in.rxOn.size() && in.rxOn[i];
        f.txOn[i] = i < in.txOn.size() && in.txOn[i];
    }
    if (in.osc) {
        f.oscLast = in.osc->last;
        f.oscCount = in.osc->count;
    }
    f.artLast = in.artLast;
    f.sacnLast = in.sacnLast;
    f.sacnAnnounce = in.sacnAnnounce;
    // These pointers are set even when the containers are empty, while the other overload leaves
    // them null for an interface without a record. Readers therefore have to test for null and for
    // empty.
    f.artUniverses = &in.artUniverses;
    f.sacnUniverses = &in.sacnUniverses;
    f.sent = &in.sent;
    f.now = in.now;
    return f;
}

Facts factsOf(const std::string& iface, const std::optional<RowSwitches>& row, const Presences& presence,
              const OSCArrivals& osc, const Ledger& sent, platform::MonoTime now) {
    Facts f;
    const RowSwitches sw = row.value_or(RowSwitches{});
    f.ifaceOn = sw.ifaceOn;
    f.rxOn = sw.rxOn;
    f.txOn = sw.txOn;
    // An interface without a record here or in the two lookups below keeps the defaults: no times,
    // no count and null pointers.
    if (auto o = osc.byIface.find(iface); o != osc.byIface.end()) {
        f.oscLast = o->second.last;
        f.oscCount = o->second.count;
    }
    if (auto p = presence.find(iface); p != presence.end()) {
        f.artLast = p->second.lastArtNet;
        f.sacnLast = p->second.lastSACN;
        f.sacnAnnounce = p->second.lastSACNAnnounce;
        f.artUniverses = &p->second.artUniverses;
        f.sacnUniverses = &p->second.sacnUniverses;
    }
    if (auto s = sent.find(iface); s != sent.end()) f.sent = &s->second;
    f.now = now;
    return f;
}

std::array<WireActivity, 3> rxDots(const Facts& f) {
    // The interface switch overrides the chips, and must be tested here because the activity call
    // below is given only the chip's own switch.
    if (!f.ifaceOn) return {WireActivity::off, WireActivity::off, WireActivity::off};
    // Same order as rxOn and chipWords: the index ties a time to its switch and its word.
    const std::optional<platform::MonoTime> last[3] = {f.oscLast, f.artLast, f.sacnLast};
    std::array<WireActivity, 3> dots{};
    for (std::size_t i = 0; i < 3; ++i)
        dots[i] = WireReport::activity(f.rxOn[i], last[i], f.now, WireReport::liveWindow);
    return dots;
}

// Works from the dots it is handed, so the words agree with the dots on show; rx must come from
// rxDots on the same facts. An empty result means that nothing counts as heard, and labelLook
// relies on that.
std::vector<std::string> summaryParts(const Facts& f, const std::array<WireActivity, 3>& rx) {
    const std::string live = glyph(WireActivity::live) + " ";
    std::vector<std::string> parts;
    if (rx[0] == WireActivity::live) {
        std::string part = live + chipWords[0];
        if (f.oscCount) part += " " + std::to_string(*f.oscCount);
        parts.push_back(std::move(part));
    }
    if (rx[1] == WireActivity::live) {
        std::string part = live + chipWords[1];
        if (f.artUniverses && !f.artUniverses->empty()) part += " " + WireReport::universes(*f.artUniverses);
        parts.push_back(std::move(part));
    }
    const bool heardUniverses = f.sacnUniverses && !f.sacnUniverses->empty();
    if (rx[2] == WireActivity::live) {
        std::string part = live + chipWords[2];
        if (heardUniverses) part += " " + WireReport::universes(*f.sacnUniverses);
        // Reached whenever the sACN dot is not live, which includes an interface or chip that is
        // switched off, so both switches are tested again. Without that, a switched-off row could
        // still show an announcement.
        parts.push_back(std::move(part));
    } else if (WireReport::activity(f.ifaceOn && f.rxOn[2], f.sacnAnnounce, f.now, WireReport::announceWindow) ==
               WireActivity::live) {
        // Universe announcements alone never light the sACN dot: they show
        // here as announced, for as long as the announcement window lasts.
        std::string part = glyph(WireActivity::quiet) + " " + chipWords[2] + " ";
        if (heardUniverses) part += WireReport::universes(*f.sacnUniverses) + " ";
        parts.push_back(part + "(announced)");
    }
    return parts;
}

LabelLook labelLook(const WireReport::Input& in) {
    const Facts f = factsOf(in);
    return labelLook(f, rxDots(f));
}

LabelLook labelLook(const Facts& f, const std::array<WireActivity, 3>& rx) {
    const auto parts = summaryParts(f, rx);
    // sentAny is about packets of every kind, out only about DMX levels. An interface that heard
    // nothing and sent 3 polls has sentAny true and out 0, so its ink is ok, not faint; a single
    // level packet makes it warning, whatever was heard.
    const bool sentAny = f.sent && !f.sent->empty();
    const std::int64_t out = f.sent ? dmxOut(*f.sent) : 0;
    const std::string body = parts.empty() ? "\u2014 nothing heard" : ifaceActivityJoin(parts, " \u00B7 ");
    const std::string count = std::to_string(out);
    LabelLook look;
    look.text = "\u00BB " + body + "    \u2191 DMX out: " + count;
    if (parts.empty() && !sentAny) look.ink = Ink::faint;
    else if (out == 0) look.ink = Ink::ok;
    else look.ink = Ink::warning;
    look.tooltip = body + "  \u00B7  \u2191 DMX out: " + count + " \u2014 click, or right-click, for the full report";
    return look;
}

std::string defaultRouteText(const Ledger& sent) {
    const std::string head = "sent via the default route: ";
    // The empty name is the ledger's key for packets that left without a pinned interface.
    auto it = sent.find("");
    if (it == sent.end() || it->second.empty()) return head + "nothing";
    std::vector<std::string> parts;
    for (const auto& [kind, count] : it->second) parts.push_back(std::to_string(count) + " " + kind);
    return head + ifaceActivityJoin(parts, " \u00B7 ");
}

std::optional<LabelChange> changeFor(const std::string& iface, const std::optional<LabelLook>& shown,
                                     const LabelLook& wanted) {
    LabelChange change;
    change.iface = iface;
    // A label never written gets all three parts. Otherwise each part is compared alone: when the
    // DMX count goes from 4 to 5, text and tooltip change but the warning ink is not sent again.
    if (!shown || shown->text != wanted.text) change.text = wanted.text;
    if (!shown || shown->ink != wanted.ink) change.ink = wanted.ink;
    if (!shown || shown->tooltip != wanted.tooltip) change.tooltip = wanted.tooltip;
    if (!change.text && !change.ink && !change.tooltip) return std::nullopt;
    return change;
}

Refresh refresh(const std::vector<Row>& rows, const Evidence& evidence, const OSCArrivals& osc,
                const std::optional<std::string>& shownDefaultRoute, TxSeen& seen) {
    Refresh out;
    if (shownDefaultRoute) {
        std::string line = defaultRouteText(evidence.sent);
        if (line != *shownDefaultRoute) out.defaultRoute = std::move(line);
    }
    // Stands in for an interface with no ledger entry, so that touched still runs and notes its
    // kinds at 0. The first packet then counts as growth; without this it would be met for the
    // first time and leave the dot unlit.
    static const Sent noneSent;
    for (const auto& row : rows) {
        const Facts f = factsOf(row.iface, row.switches, evidence.presence, osc, evidence.sent, evidence.now);
        const auto rx = rxDots(f);
        // A row without chips gets no dots and is not noted in seen, but its label is still
        // compared below.
        if (row.switches) {
            Dots dots;
            dots.iface = row.iface;
            dots.rx = rx;
            const Sent& sent = f.sent ? *f.sent : noneSent;
            for (std::size_t i = 0; i < 3; ++i) {
                // The counts are noted before the switches are looked at, so the record stays
                // current while a chip is off and growth from that time keeps its true age.
                const auto last = seen.touched(row.iface, txKinds(i), sent, evidence.now);
                dots.tx[i] = WireReport::activity(f.ifaceOn && f.txOn[i], last, evidence.now, txLiveWindow);
            }
            out.dots.push_back(std::move(dots));
        }
        if (auto change = changeFor(row.iface, row.shown, labelLook(f, rx))) out.labels.push_back(std::move(*change));
    }
    return out;
}

}  // namespace IfaceActivity
