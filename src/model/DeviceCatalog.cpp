/*
 * Identifies network devices from fixed tables of makers, products and alias kinds, using a MAC
 * prefix, a Bonjour service type or a word in the announced name. Makers and products are joined
 * by the text of the maker's name. `foundInARP` goes from a MAC to its maker and on to that
 * maker's products, and `merged` then reduces several result lists to one record per host,
 * preferring the record with fewer candidate products. The product and maker tables are built on
 * first use and stay unchanged; lookups return copies, or nothing when no row matches.
 */
#include "model/DeviceCatalog.h"

#include "platform/Text.h"

#include <algorithm>

namespace DeviceCatalog {

namespace {

struct KindText {
    AliasKind kind;
    std::string_view text;
    std::string_view noun;
};

// `aliasKind` reads this table backwards by exact match on `text`, so those texts must stay
// unique, and a changed one is no longer recognised in its old form.
constexpr KindText kindTexts[] = {
    {AliasKind::oscDestination, "oscDestination", "OSC destination"},
    {AliasKind::videohub, "videohub", "Videohub"},
    {AliasKind::hyperDeck, "hyperDeck", "HyperDeck"},
    {AliasKind::camera, "camera", "Blackmagic camera"},
    {AliasKind::ptz, "ptz", "PTZ camera"},
    {AliasKind::helo, "helo", "HELO"},
    {AliasKind::galaxy, "galaxy", "GALAXY"},
    {AliasKind::eos, "eos", "Eos console"},
};

const KindText& textsOf(AliasKind kind) {
    for (const auto& t : kindTexts) {
        if (t.kind == kind) return t;
    }
    // A kind without a row borrows the OSC destination's texts, so a new kind needs a row above to
    // show its own.
    return kindTexts[0];
}

// Words Blackmagic devices go by in their announced names, besides the
// product name words.
constexpr std::string_view blackmagicWords[] = {"studio camera", "micro studio", "blackmagic", "hyperdeck",
                                                "videohub"};

// Capital digits are refused, so the text has to go through `asciiLower` first.
bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

std::string asciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool contains(std::string_view haystack, std::string_view needle) {
    return haystack.find(needle) != std::string_view::npos;
}

} // namespace

std::string_view text(AliasKind kind) { return textsOf(kind).text; }
std::string_view noun(AliasKind kind) { return textsOf(kind).noun; }

std::optional<AliasKind> aliasKind(std::string_view text) {
    for (const auto& t : kindTexts) {
        if (t.text == text) return t.kind;
    }
    return std::nullopt;
}

// `makerOfMAC` compares prefixes as text, so they must be written in lower case with two digits
// per octet and colons between. The names are repeated in `products()` and must match there to the
// letter, or a maker loses its products. A maker with an empty prefix list cannot be found by MAC.
const std::vector<Maker>& makers() {
    static const std::vector<Maker> table{
        {"Blackmagic Design", {"7c:2e:0d"}, "IEEE MA-L registry: 7C-2E-0D is assigned to Blackmagic Design"},
        {"PTZOptics", {"dc:ed:84"}, "IEEE MA-L registry entry DC-ED-84, the prefix PTZOptics cameras carry"},
        {"AJA Video Systems", {"00:0c:17"}, "IEEE MA-L registry: 00-0C-17 is assigned to AJA Video Systems"},
        {"Meyer Sound", {"00:1c:ab"}, "IEEE MA-L registry: 00-1C-AB is assigned to Meyer Sound Laboratories"},
        {"ETC", {"00:c0:16"}, "IEEE MA-L registry: 00-C0-16 is assigned to Electronic Theatre Controls"},
        {"Figure 53", {}, "no MAC prefix: QLab runs on ordinary computers, found only by its Bonjour service"},
    };
    return table;
}

// Order matters where several rows could match, because `productNamed` returns the first. Name
// words must be in lower case, since they are searched for in lowercased names. A row with neither
// Bonjour types nor name words is still reached through its maker or its id.
const std::vector<Product>& products() {
    static const std::vector<Product> table{
        {"qlab", "Figure 53", "QLab", "OSC", AliasKind::oscDestination, 53000, {"_qlab._tcp"}, {},
         "QLab's OSC dictionary: OSC on port 53000, announced over Bonjour as _qlab._tcp"},
        {"bmd-videohub", "Blackmagic Design", "Videohub", "Video", AliasKind::videohub, 9990, {}, {"videohub"},
         "Blackmagic Videohub Ethernet protocol: text commands on TCP port 9990"},
        {"bmd-hyperdeck", "Blackmagic Design", "HyperDeck", "Video", AliasKind::hyperDeck, 9993, {}, {"hyperdeck"},
         "Blackmagic HyperDeck Ethernet protocol: text commands on TCP port 9993"},
        {"bmd-camera", "Blackmagic Design", "camera", "Video", AliasKind::camera, 80, {}, {},
         "Blackmagic camera control REST API over HTTP on port 80"},
        {"ptzoptics", "PTZOptics", "PTZ camera", "Video", AliasKind::ptz, 5678, {}, {},
         "PTZOptics camera manual: VISCA over TCP on port 5678"},
        {"aja-helo", "AJA Video Systems", "HELO", "Video", AliasKind::helo, 80, {}, {},
         "AJA HELO parameter API over HTTP on port 80"},
        {"meyer-galaxy", "Meyer Sound", "GALAXY", "Audio", AliasKind::galaxy, 25003, {}, {"galaxy"},
         "Meyer Sound GALAXY ASCII control protocol on TCP port 25003"},
        {"etc-eos", "ETC", "Eos console", "Lighting", AliasKind::eos, 3037, {}, {},
         "ETC Eos show control: OSC over TCP on port 3037"},
    };
    return table;
}

// Expects six colon-separated parts of one or two hex digits in either case; anything else gives
// no maker. Only the first three parts decide the result, but all six must be well formed.
std::optional<Maker> makerOfMAC(std::string_view mac) {
    std::string lower = asciiLower(mac);
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t colon = lower.find(':', start);
        parts.push_back(lower.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        // A seventh part already proves the text is no MAC, so splitting stops there however long
        // the text is.
        if (colon == std::string::npos || parts.size() > 6) break;
        start = colon + 1;
    }
    if (parts.size() != 6) return std::nullopt;
    for (const auto& p : parts) {
        // Empty parts come from doubled, leading or trailing colons.
        if (p.empty() || p.size() > 2 || !std::all_of(p.begin(), p.end(), isHexDigit)) return std::nullopt;
    }
    std::string prefix;
    for (std::size_t i = 0; i < 3; ++i) {
        if (i > 0) prefix += ':';
        // Restores a leading zero left out by the source, so that "0:C:17", lowercased above,
        // becomes "00:0c:17" and matches the table.
        if (parts[i].size() == 1) prefix += '0';
        prefix += parts[i];
    }
    for (const auto& m : makers()) {
        if (std::find(m.ouis.begin(), m.ouis.end(), prefix) != m.ouis.end()) return m;
    }
    return std::nullopt;
}

std::vector<Product> productsOfMaker(std::string_view maker) {
    std::vector<Product> out;
    for (const auto& p : products()) {
        if (p.maker == maker) out.push_back(p);
    }
    return out;
}

std::vector<Product> productsForBonjour(std::string_view type) {
    std::vector<Product> out;
    for (const auto& p : products()) {
        // The type is compared whole and case-sensitively, so it must arrive exactly as
        // "_qlab._tcp", without a domain or a final dot.
        if (std::find(p.bonjour.begin(), p.bonjour.end(), type) != p.bonjour.end()) out.push_back(p);
    }
    return out;
}

std::optional<Product> productNamed(std::string_view name, const std::optional<std::string>& maker) {
    std::string lower = platform::text::lowercase(name);
    for (const auto& p : products()) {
        // Without a maker all rows are tried; a given maker must equal the table's spelling, while
        // the name itself is matched without regard to case.
        if (maker && p.maker != *maker) continue;
        for (const auto& word : p.nameWords) {
            // A word may stand anywhere in the name, so "Stage HyperDeck 2" finds the HyperDeck
            // row.
            if (contains(lower, word)) return p;
        }
    }
    return std::nullopt;
}

std::optional<Product> productWithID(std::string_view id) {
    for (const auto& p : products()) {
        if (p.id == id) return p;
    }
    return std::nullopt;
}

// Looser than `productNamed`: a maker's name or one of the extra Blackmagic words is enough, so
// true does not mean that a product can be named. "Micro Studio 4K" passes here but matches no
// product's name words.
bool couldBeAProduct(std::string_view name) {
    std::string lower = platform::text::lowercase(name);
    for (const auto& p : products()) {
        for (const auto& word : p.nameWords) {
            if (contains(lower, word)) return true;
        }
    }
    for (const auto& m : makers()) {
        if (contains(lower, platform::text::lowercase(m.name))) return true;
    }
    for (auto word : blackmagicWords) {
        if (contains(lower, word)) return true;
    }
    return false;
}

const std::vector<std::string>& bonjourTypes() {
    static const std::vector<std::string> types = [] {
        std::vector<std::string> all;
        for (const auto& p : products()) all.insert(all.end(), p.bonjour.begin(), p.bonjour.end());
        // `unique` removes only neighbouring duplicates, so the sort has to come first.
        std::sort(all.begin(), all.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
        return all;
    }();
    return types;
}

std::vector<FoundDevice> foundInARP(const std::map<std::string, std::string>& arp) {
    std::vector<FoundDevice> out;
    // std::map keeps its keys in ascending byte order: 10.0.0.10 before 10.0.0.2.
    for (const auto& entry : arp) {
        // The map's key is the host and its value the MAC. Hosts whose MAC is malformed or belongs
        // to no listed maker are left out of the result.
        auto maker = makerOfMAC(entry.second);
        if (!maker) continue;
        std::vector<Product> candidates = productsOfMaker(maker->name);
        if (candidates.empty()) continue;
        // A single candidate gives its own name, as in "PTZOptics PTZ camera". Blackmagic Design
        // has three products, so the MAC cannot tell them apart and the name stays "Blackmagic
        // Design device".
        std::string name = maker->name + " " + (candidates.size() == 1 ? candidates.front().name : "device");
        out.push_back(FoundDevice{entry.first, std::move(name), entry.second, std::string(macMakerEvidence),
                                  std::move(candidates)});
    }
    return out;
}

std::vector<FoundDevice> merged(const std::vector<std::vector<FoundDevice>>& lists) {
    std::vector<FoundDevice> out;  // in order of first appearance
    // Holds positions in `out`, not pointers, because `out` may reallocate as it grows.
    std::map<std::string, std::size_t> indexOfHost;
    for (const auto& list : lists) {
        for (const auto& later : list) {
            auto known = indexOfHost.find(later.host);
            if (known == indexOfHost.end()) {
                indexOfHost.emplace(later.host, out.size());
                out.push_back(later);
                continue;
            }
            // This refers into `out`, so the merged record has to be complete before it replaces
            // that element.
            const FoundDevice& earlier = out[known->second];
            // Fewer candidates means a more specific identification. On a tie the earlier record
            // stays, so the order of the lists matters.
            const FoundDevice& winner = later.products.size() < earlier.products.size() ? later : earlier;
            FoundDevice record{winner.host, winner.name, std::nullopt, winner.evidence, winner.products};
            // A name derived from the MAC's maker gives way to the later record's name when that
            // rests on other evidence, even though the winner's products are kept.
            if (winner.evidence == macMakerEvidence && later.evidence != macMakerEvidence) record.name = later.name;
            // The winner's MAC comes first, then whichever record has one, so a MAC once known for
            // a host is not lost in merging.
            record.mac = winner.mac ? winner.mac : later.mac ? later.mac : earlier.mac;
            out[known->second] = std::move(record);
        }
    }
    return out;
}

} // namespace DeviceCatalog
