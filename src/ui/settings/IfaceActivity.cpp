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

std::int64_t ifaceActivityCount(const IfaceActivity::Sent& sent, const std::string& kind) {
    auto it = sent.find(kind);
    return it == sent.end() ? 0 : it->second;
}

}  // namespace

namespace IfaceActivity {

const std::vector<std::string>& txKinds(std::size_t chip) {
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
    auto& byKind = seen[iface];
    for (const auto& kind : kinds) {
        const std::int64_t count = ifaceActivityCount(sent, kind);
        auto it = byKind.find(kind);
        if (it == byKind.end()) {
            // Met for the first time: whatever the count, it is old news.
            it = byKind.emplace(kind, Seen{count, platform::distantPastMono()}).first;
        } else if (it->second.count < count) {
            it->second = Seen{count, now};
        }
        if (!latest || it->second.at > *latest) latest = it->second.at;
    }
    return latest;
}

WireReport::Input wireInput(const std::string& iface, const std::optional<RowSwitches>& row,
                            const std::vector<NetInterface>& known, const Presences& presence, const OSCArrivals& osc,
                            const Ledger& sent, platform::MonoTime now) {
    using MonitorText::escapeControls;
    WireReport::Input in;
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

std::vector<std::string> summaryParts(const WireReport::Input& in, const std::vector<WireReport::Line>& lines) {
    const std::string live = glyph(WireActivity::live) + " ";
    std::vector<std::string> parts;
    bool sacnLive = false;
    for (const auto& line : lines) {
        if (line.dot != WireActivity::live) continue;
        std::string part = live + line.chip;
        if (line.chip == "ART-NET" && !in.artUniverses.empty()) part += " " + WireReport::universes(in.artUniverses);
        if (line.chip == "SACN") {
            sacnLive = true;
            if (!in.sacnUniverses.empty()) part += " " + WireReport::universes(in.sacnUniverses);
        }
        if (line.chip == "OSC" && in.osc) part += " " + std::to_string(in.osc->count);
        parts.push_back(std::move(part));
    }
    // Universe announcements alone never light the sACN dot: they show here
    // as announced, for as long as the announcement window lasts.
    const bool sacnOn = in.ifaceOn && in.rxOn.size() > 2 && in.rxOn[2];
    if (!sacnLive &&
        WireReport::activity(sacnOn, in.sacnAnnounce, in.now, WireReport::announceWindow) == WireActivity::live) {
        std::string part = glyph(WireActivity::quiet) + " SACN ";
        if (!in.sacnUniverses.empty()) part += WireReport::universes(in.sacnUniverses) + " ";
        parts.push_back(part + "(announced)");
    }
    return parts;
}

LabelLook labelLook(const WireReport::Input& in) { return labelLook(in, WireReport::rx(in)); }

LabelLook labelLook(const WireReport::Input& in, const std::vector<WireReport::Line>& lines) {
    const auto parts = summaryParts(in, lines);
    const std::int64_t out = dmxOut(in.sent);
    const std::string body = parts.empty() ? "\u2014 nothing heard" : ifaceActivityJoin(parts, " \u00B7 ");
    LabelLook look;
    look.text = "\u00BB " + body + "    \u2191 DMX out: " + std::to_string(out);
    if (parts.empty() && in.sent.empty()) look.ink = Ink::faint;
    else if (out == 0) look.ink = Ink::ok;
    else look.ink = Ink::warning;
    look.tooltip = body + "  \u00B7  \u2191 DMX out: " + std::to_string(out) +
                   " \u2014 click, or right-click, for the full report";
    return look;
}

std::string defaultRouteText(const Ledger& sent) {
    const std::string head = "sent via the default route: ";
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
    if (!shown || shown->text != wanted.text) change.text = wanted.text;
    if (!shown || shown->ink != wanted.ink) change.ink = wanted.ink;
    if (!shown || shown->tooltip != wanted.tooltip) change.tooltip = wanted.tooltip;
    if (!change.text && !change.ink && !change.tooltip) return std::nullopt;
    return change;
}

Refresh refresh(const std::vector<Row>& rows, const Evidence& evidence, const std::vector<NetInterface>& known,
                const OSCArrivals& osc, const std::optional<std::string>& shownDefaultRoute, TxSeen& seen) {
    Refresh out;
    if (shownDefaultRoute) {
        std::string line = defaultRouteText(evidence.sent);
        if (line != *shownDefaultRoute) out.defaultRoute = std::move(line);
    }
    for (const auto& row : rows) {
        const auto in = wireInput(row.iface, row.switches, known, evidence.presence, osc, evidence.sent, evidence.now);
        const auto lines = WireReport::rx(in);
        if (row.switches) {
            Dots dots;
            dots.iface = row.iface;
            for (std::size_t i = 0; i < 3; ++i) {
                dots.rx[i] = lines[i].dot;
                const auto last = seen.touched(row.iface, txKinds(i), in.sent, evidence.now);
                dots.tx[i] = WireReport::activity(row.switches->ifaceOn && row.switches->txOn[i], last, evidence.now,
                                                  txLiveWindow);
            }
            out.dots.push_back(std::move(dots));
        }
        if (auto change = changeFor(row.iface, row.shown, labelLook(in, lines)))
            out.labels.push_back(std::move(*change));
    }
    return out;
}

}  // namespace IfaceActivity
