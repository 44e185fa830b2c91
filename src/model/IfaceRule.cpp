/*
 * Decides from a list of rules whether an interface may carry a protocol: the name finds a rule,
 * then the master switch and the protocol's own switch must both be on.
 */
#include "model/IfaceRule.h"

bool IfaceRule::receives(IfaceProtocol p) const {
    switch (p) {
    case IfaceProtocol::osc: return osc;
    case IfaceProtocol::artnet: return artnet;
    case IfaceProtocol::sacn: return sacn;
    }
    return false;
}

bool IfaceRule::sends(IfaceProtocol p) const {
    switch (p) {
    // With rxOnly true, an unset txOsc gives false, but a txOsc of true still sends.
    case IfaceProtocol::osc: return effTxOsc();
    case IfaceProtocol::artnet: return effTxArtnet();
    case IfaceProtocol::sacn: return effTxSacn();
    }
    return false;
}

// The pointer leads into the caller's vector and is valid only while that stays unchanged.
const IfaceRule* IfaceRule::find(const std::vector<IfaceRule>& rules, std::string_view name) {
    for (const auto& r : rules) {
        if (r.name == name) return &r;
    }
    return nullptr;
}

bool IfaceRule::mayReceive(const std::vector<IfaceRule>& rules, std::string_view name, IfaceProtocol p) {
    const IfaceRule* r = find(rules, name);
    return r && r->effEnabled() && r->receives(p);
}

bool IfaceRule::maySend(const std::vector<IfaceRule>& rules, std::string_view name, IfaceProtocol p) {
    const IfaceRule* r = find(rules, name);
    return r && r->effEnabled() && r->sends(p);
}

bool IfaceRule::switchedOff(const std::vector<IfaceRule>& rules, std::string_view name) {
    const IfaceRule* r = find(rules, name);
    // Not the opposite of mayReceive: without a rule both are false.
    return r && !r->effEnabled();
}
