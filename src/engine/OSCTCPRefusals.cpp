#include "engine/OSCTCPRefusals.h"

#include <algorithm>

namespace {

const std::string refusedMark = " refused \u2014 ";

std::string notePrefix(const std::string& label) { return "OSC-in TCP " + label + ": "; }

// What a reason says without its numbers ("bad packet length "): the
// refusals of one kind fold together, whatever length or bytes each met.
std::string kindOf(const std::string& reason) { return reason.substr(0, reason.find_first_of("0123456789(")); }

}  // namespace

std::optional<OSCTCPRefusals::Refusal> OSCTCPRefusals::read(const std::string& label, const std::string& note) {
    const std::string prefix = notePrefix(label);
    if (!note.starts_with(prefix)) return std::nullopt;
    const auto mark = note.find(refusedMark, prefix.size());
    if (mark == std::string::npos) return std::nullopt;
    return Refusal{note.substr(prefix.size(), mark - prefix.size()), note.substr(mark + refusedMark.size())};
}

void OSCTCPRefusals::Hosts::add(const std::string& host) {
    if (std::find(named.begin(), named.end(), host) != named.end()) return;
    if (named.size() < hostsNamed) named.push_back(host);
    else ++more;
}

std::string OSCTCPRefusals::Hosts::take(const std::string& label, const std::string& reason) {
    std::string hosts;
    for (const auto& host : named) hosts += (hosts.empty() ? "" : ", ") + host;
    if (more > 0) hosts += " and " + std::to_string(more) + (more == 1 ? " more host" : " more hosts");
    named.clear();
    more = 0;
    return notePrefix(label) + hosts + refusedMark + reason;
}

std::optional<std::string> OSCTCPRefusals::fold(LogThrottle& throttle, const std::string& label,
                                                 const Refusal& refusal, platform::MonoTime now) {
    const std::string key = "osc-tcp/" + label + "/refused/" + kindOf(refusal.reason);
    auto& hosts = held_[key];
    if (!hosts) hosts = std::make_shared<Hosts>();
    hosts->add(refusal.host);
    // The held row is made when it is shown, with every host refused
    // since the last row of its kind.
    const auto decision = throttle.decideLazily(key, now, false, [hosts, label, reason = refusal.reason] {
        return LogThrottle::row("\u2014", "system", hosts->take(label, reason));
    });
    if (!decision.show) return std::nullopt;
    return hosts->take(label, refusal.reason) + LogThrottle::note(decision.stands);
}
