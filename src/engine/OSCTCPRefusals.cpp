#include "engine/OSCTCPRefusals.h"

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

std::string OSCTCPRefusals::take(HostTally& hosts, const std::string& label, const std::string& reason) {
    return notePrefix(label) + hosts.take() + refusedMark + reason;
}

std::optional<std::string> OSCTCPRefusals::fold(LogThrottle& throttle, const std::string& label,
                                                 const Refusal& refusal, platform::MonoTime now) {
    const std::string key = "osc-tcp/" + label + "/refused/" + kindOf(refusal.reason);
    auto& hosts = held_[key];
    if (!hosts) hosts = std::make_shared<HostTally>();
    hosts->add(refusal.host);
    // The held row is made when it is shown, with every host refused
    // since the last row of its kind.
    const auto decision = throttle.decideLazily(key, now, false, [hosts, label, reason = refusal.reason] {
        return LogThrottle::row("\u2014", "system", take(*hosts, label, reason));
    });
    if (!decision.show) return std::nullopt;
    return take(*hosts, label, refusal.reason) + LogThrottle::note(decision.stands);
}
