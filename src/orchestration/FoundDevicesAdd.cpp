// What a found device becomes when the operator adds it: which definition
// already uses its address, its name, its definition and its row.
#include "orchestration/FoundDevices.h"

#include "devices/show/EosCue.h"
#include "devices/show/HELOAnswer.h"
#include "devices/video/VISCA.h"
#include "model/MACFollowing.h"

#include <algorithm>

namespace FoundDevices {

namespace {

// Returns the first definition in list order whose host matches. The stored host goes through
// ipOnly before the comparison but `ip` is compared as it stands, so callers pass a bare address.
// `what` becomes the word that rows show for this kind.
template <typename D>
std::optional<AliasUse> usedIn(const std::optional<std::vector<D>>& list, std::string_view ip, const char* what) {
    // An absent list counts as one without a match.
    if (!list) return std::nullopt;
    for (const auto& def : *list)
        if (ipOnly(def.host) == ip) return AliasUse{what, def.name};
    return std::nullopt;
}

// Blanks and tabs off both ends; line breaks are gone already.
std::string trimBlanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace

// The lists are asked in a fixed order and the first match ends the search: an address held by
// both an OSC destination and a camera is reported as the OSC destination.
std::optional<AliasUse> aliasAt(const Settings& s, std::string_view ip) {
    // This list is a plain vector rather than an optional one, so it can't go through usedIn.
    for (const auto& d : s.oscDestinations)
        if (ipOnly(d.host) == ip) return AliasUse{"OSC destination", d.name};
    if (auto u = usedIn(s.cameras, ip, "camera")) return u;
    if (auto u = usedIn(s.hyperdecks, ip, "HyperDeck")) return u;
    if (auto u = usedIn(s.videohubs, ip, "Videohub")) return u;
    // Asked after the Videohub list, so a listed hub at the same address is the one named.
    if (const auto legacy = s.legacyVideohub(); legacy && ipOnly(legacy->host) == ip)
        return AliasUse{"Videohub", legacy->name};
    if (auto u = usedIn(s.ptzCameras, ip, "PTZ camera")) return u;
    if (auto u = usedIn(s.helos, ip, "HELO")) return u;
    if (auto u = usedIn(s.galaxies, ip, "GALAXY")) return u;
    if (auto u = usedIn(s.eosConsoles, ip, "Eos console")) return u;
    return std::nullopt;
}

std::string alreadyRow(std::string_view host, const AliasUse& use) {
    return std::string(host) + " is already " + use.what + " '" + use.name + "'";
}

// Turns a reported name into a first proposal: "Blackmagic HyperDeck Studio" gives "HyperDeck
// Studio". A name with nothing left falls back to the catalogue's noun for the kind, so an empty
// text is not passed on as a name.
std::string baseName(AliasKind kind, std::string_view name) {
    std::string text = clean(name);
    static constexpr std::string_view maker = "Blackmagic ";
    // Each cut moves the rest of the text to `at`, so the search resumes there and not behind it.
    for (auto at = text.find(maker); at != std::string::npos; at = text.find(maker, at)) text.erase(at, maker.size());
    // Trimmed after the cuts because they can expose a blank: with two blanks after the maker, one
    // is left in front.
    text = trimBlanks(text);
    return text.empty() ? std::string(DeviceCatalog::noun(kind)) : text;
}

// With "Camera" and "Camera 2" taken, the result is "Camera 3"; the first number tried is 2.
std::string uniqueName(const std::string& base, const std::function<std::set<std::string>()>& known) {
    std::string candidate = base;
    // `known` is asked again for every candidate, so it should be cheap to call. The number is put
    // on `base`, not on the last candidate, or suffixes would pile up as "Camera 2 3".
    for (long n = 2; known().count(candidate) != 0; ++n) candidate = base + " " + std::to_string(n);
    return candidate;
}

// Both append and addedRow take the port from here, which keeps the row in step with what was
// stored.
std::uint16_t controlPort(AliasKind kind, std::optional<int> port) {
    const int fallback = kind == AliasKind::galaxy ? GalaxyDevice::defaultPort : 53000;
    // The clamp comes before the narrowing: 70000 becomes 65535 instead of wrapping to 4464, and
    // -1 becomes 0.
    return static_cast<std::uint16_t>(std::clamp(port.value_or(fallback), 0, 65535));
}

namespace {

// The first device of a kind turns an absent list into a list of one.
template <typename D>
void appendTo(std::optional<std::vector<D>>& list, D def) {
    if (!list) list.emplace();
    list->push_back(std::move(def));
}

// Fields other than these three keep the defaults of D; a kind that needs more sets it afterwards,
// as the GALAXY case does with its port.
template <typename D>
D plainDef(const std::string& name, const std::string& host, const std::optional<std::string>& mac) {
    D def;
    def.name = name;
    def.host = host;
    def.mac = mac;
    return def;
}

}  // namespace

// Adds without looking for duplicates, so address and name are settled beforehand with aliasAt and
// uniqueName. `port` matters only to OSC destinations and GALAXY devices.
void append(Settings& s, AliasKind kind, const std::string& name, const std::string& host,
            const std::optional<std::string>& mac, std::optional<int> port) {
    switch (kind) {
        case AliasKind::oscDestination:
            // `mac` is not stored for an OSC destination.
            s.oscDestinations.push_back(OSCDestination{name, host, controlPort(kind, port), std::nullopt});
            return;
        case AliasKind::videohub:
            return appendTo(s.videohubs, plainDef<VideohubDef>(name, host, mac));
        case AliasKind::hyperDeck:
            return appendTo(s.hyperdecks, plainDef<HyperDeckDef>(name, host, mac));
        case AliasKind::camera:
            return appendTo(s.cameras, plainDef<CameraDef>(name, host, mac));
        case AliasKind::ptz:
            return appendTo(s.ptzCameras, plainDef<PTZDef>(name, host, mac));
        case AliasKind::helo:
            return appendTo(s.helos, plainDef<HeloDef>(name, host, mac));
        case AliasKind::galaxy: {
            auto def = plainDef<GalaxyDevice>(name, host, mac);
            def.port = controlPort(kind, port);
            return appendTo(s.galaxies, std::move(def));
        }
        case AliasKind::eos:
            return appendTo(s.eosConsoles, plainDef<EosDef>(name, host, mac));
    }
}

std::string addedRow(AliasKind kind, const std::string& name, const std::string& host, std::optional<int> port) {
    const std::string quoted = "'" + name + "' at " + host;
    switch (kind) {
        case AliasKind::oscDestination:
            return "added OSC destination " + quoted + ":" + std::to_string(controlPort(kind, port));
        case AliasKind::videohub:
            return "added Videohub " + quoted + " \u2014 connecting on TCP 9990";
        case AliasKind::hyperDeck:
            return "added HyperDeck " + quoted +
                   " \u2014 connecting now (a deck accepts one client, and this is it); its MAC is learned once it "
                   "answers";
        case AliasKind::camera:
            return "added camera " + quoted + " \u2014 its MAC is learned once it answers";
        case AliasKind::ptz:
            return "added PTZ camera " + quoted + " \u2014 connecting on VISCA TCP " +
                   std::to_string(VISCA::defaultPort);
        case AliasKind::helo:
            return "added HELO " + quoted + " \u2014 asking it on HTTP " + std::to_string(HELO::defaultPort) +
                   "; nothing is sent until it answers as a HELO";
        case AliasKind::galaxy:
            return "added GALAXY " + quoted + " \u2014 connecting on TCP " + std::to_string(controlPort(kind, port));
        case AliasKind::eos:
            return "added Eos console " + quoted + " \u2014 connecting on TCP " + std::to_string(EosCue::defaultPort) +
                   " (Third Party OSC)";
    }
    return {};
}

}  // namespace FoundDevices
