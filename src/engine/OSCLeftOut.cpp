#include "engine/OSCLeftOut.h"

std::string OSCLeftOut::take(Tally& tally, const std::string& iface, int handedOn) {
    const bool several = tally.packets > 1;
    std::string text = std::string(several ? "packets from " : "a packet from ") + tally.hosts.take() + " on " + iface +
                       " held more than " + std::to_string(handedOn) + " messages" + (several ? " each" : "") +
                       " \u2014 " + std::to_string(tally.messages) + " more left out" + (several ? " in all" : "");
    tally = {};
    return text;
}

std::optional<std::string> OSCLeftOut::fold(LogThrottle& throttle, const std::string& iface, const std::string& host,
                                            std::size_t leftOut, platform::MonoTime now) {
    auto& tally = tallies_[iface];
    if (!tally) tally = std::make_shared<Tally>();
    tally->hosts.add(host);
    tally->messages += leftOut;
    ++tally->packets;
    // The messages left out fire nothing: the row that says so tells a
    // state and is always shown, its latest within a window of the packet,
    // made then with everything the packets it stands for left out.
    const auto decision =
        throttle.decideStateLazily("osc-bundle/" + iface, now, false, [tally, iface, handedOn = handedOn_] {
            return LogThrottle::row("osc-in", "OSC", take(*tally, iface, handedOn));
        });
    if (!decision.show) return std::nullopt;
    return take(*tally, iface, handedOn_) + LogThrottle::note(decision.stands);
}
