#pragma once
// One network interface's permissions on this machine, by the interface's
// own name (eth0, wg0; never a display name): a master switch, what may be
// heard (OSC, Art-Net, sACN) and what may be sent.
//
// An interface's rule is the first rule of its name. Two questions are asked
// of a list of rules:
//   - may this interface be used for a protocol? (asked of the effective
//     rules by everything that listens or sends pinned to an interface): no
//     rule means no, so a new interface starts with everything off;
//   - is this interface switched off? (asked of the stored rules for
//     traffic the system routes): only a rule with `enabled` false says yes.
//
// `rxOnly` is an older receive-only flag: it only supplies the default of
// the three TX switches when they are not set.
//
// JSON (lenient): name, osc, artnet, sacn and rxOnly always written;
// enabled and the TX switches only when set. {"name": "eth0"} is ON, hears
// everything and sends everything.
#include "model/JsonFields.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class IfaceProtocol { osc, artnet, sacn };

struct IfaceRule {
    std::string name;
    std::optional<bool> enabled;  // absent counts as on
    bool osc = true;              // RX
    bool artnet = true;
    bool sacn = true;
    bool rxOnly = false;
    std::optional<bool> txOsc;
    std::optional<bool> txArtnet;
    std::optional<bool> txSacn;

    bool effEnabled() const { return enabled.value_or(true); }
    bool effTxOsc() const { return txOsc.value_or(!rxOnly); }
    bool effTxArtnet() const { return txArtnet.value_or(!rxOnly); }
    bool effTxSacn() const { return txSacn.value_or(!rxOnly); }

    bool receives(IfaceProtocol p) const;
    bool sends(IfaceProtocol p) const;

    // The first rule of that name, or nothing.
    static const IfaceRule* find(const std::vector<IfaceRule>& rules, std::string_view name);
    // Whether the interface may hear / send the protocol under these rules:
    // it needs a rule, switched on, with that protocol's switch on.
    static bool mayReceive(const std::vector<IfaceRule>& rules, std::string_view name, IfaceProtocol p);
    static bool maySend(const std::vector<IfaceRule>& rules, std::string_view name, IfaceProtocol p);
    // Whether the operator switched the interface off: only a rule with
    // `enabled` false does; no rule leaves it on.
    static bool switchedOff(const std::vector<IfaceRule>& rules, std::string_view name);

    static constexpr jsonio::Reading jsonReading = jsonio::Reading::lenient;
    static constexpr auto jsonFields() {
        using jsonio::field;
        return std::make_tuple(field("name", &IfaceRule::name), field("enabled", &IfaceRule::enabled),
                               field("osc", &IfaceRule::osc), field("artnet", &IfaceRule::artnet),
                               field("sacn", &IfaceRule::sacn), field("rxOnly", &IfaceRule::rxOnly),
                               field("txOsc", &IfaceRule::txOsc), field("txArtnet", &IfaceRule::txArtnet),
                               field("txSacn", &IfaceRule::txSacn));
    }
    bool operator==(const IfaceRule&) const = default;
};
