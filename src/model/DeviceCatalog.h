#pragma once
// What the program knows about the devices it can recognise on the network:
// makers with the MAC address prefixes assigned to them, and products with
// their control port, the Bonjour service types they announce, the words
// that name them in a device name, and the kind of alias each becomes when
// the operator adds it.
//
// Discovery asks which Bonjour types to browse and whether a name may be a
// known product; the orchestration turns the ARP table into found devices
// and merges the finds of every source into one record per host; the
// settings list products per category.
//
// The tables are built once, on first use, and never change; every function
// here is pure and may be called from any thread.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DeviceCatalog {

// The kind of alias (device definition or OSC destination) a product becomes.
enum class AliasKind { oscDestination, videohub, hyperDeck, camera, ptz, helo, galaxy, eos };

inline constexpr std::array<AliasKind, 8> allAliasKinds{
    AliasKind::oscDestination, AliasKind::videohub, AliasKind::hyperDeck, AliasKind::camera,
    AliasKind::ptz,            AliasKind::helo,     AliasKind::galaxy,    AliasKind::eos};

// The kind's text value, its case name: "oscDestination", "hyperDeck", ...
std::string_view text(AliasKind kind);
// The kind of a text value; nothing for any other text.
std::optional<AliasKind> aliasKind(std::string_view text);
// The word the operator sees: "OSC destination", "Blackmagic camera", ...
std::string_view noun(AliasKind kind);

struct Maker {
    std::string name;
    std::vector<std::string> ouis;  // "7c:2e:0d": three lowercase two-digit octets
    std::string source;             // where the row's facts come from
    bool operator==(const Maker&) const = default;
};

struct Product {
    std::string id;        // unique in the table
    std::string maker;     // a maker's name
    std::string name;      // display name
    std::string category;  // "OSC", "Video", "Audio", "Lighting"
    AliasKind becomes = AliasKind::oscDestination;
    std::optional<int> port;             // the control port an added alias gets
    std::vector<std::string> bonjour;    // service types it announces
    std::vector<std::string> nameWords;  // lowercase words that name it inside a device name
    std::string source;
    bool operator==(const Product&) const = default;
};

} // namespace DeviceCatalog

// One device seen on the network, with the catalogue products it may be:
// one when the find names the product, all of a maker's products when only
// the maker is known.
struct FoundDevice {
    std::string host;      // IPv4 address as text
    std::string name;
    std::optional<std::string> mac;  // as it was learned
    std::string evidence;  // how it was found: "MAC maker" from the ARP table, else discovery's words
    std::vector<DeviceCatalog::Product> products;
    bool operator==(const FoundDevice&) const = default;
};

namespace DeviceCatalog {

// The evidence of a find made from the ARP table.
inline constexpr std::string_view macMakerEvidence = "MAC maker";

const std::vector<Maker>& makers();
const std::vector<Product>& products();

// The maker whose prefix the MAC starts with. The MAC must be six
// colon-separated parts of one or two hexadecimal digits (any case);
// anything else has no maker.
std::optional<Maker> makerOfMAC(std::string_view mac);
// The products of the maker of that exact name, in table order.
std::vector<Product> productsOfMaker(std::string_view maker);
// The products that announce exactly that service type (case matters).
std::vector<Product> productsForBonjour(std::string_view type);
// The first product, of the given maker when one is named, one of whose
// name words occurs inside the lowercased device name.
std::optional<Product> productNamed(std::string_view name, const std::optional<std::string>& maker = std::nullopt);
std::optional<Product> productWithID(std::string_view id);
// Whether a device name may be a known product: it holds a product's name
// word, a maker's name, or a word Blackmagic devices are known by.
bool couldBeAProduct(std::string_view name);
// Every Bonjour type of the products, once each, in ascending text order.
const std::vector<std::string>& bonjourTypes();

// Finds in an ARP table (IPv4 address text → MAC text): one per entry whose
// MAC belongs to a maker with products, in ascending text order of address.
std::vector<FoundDevice> foundInARP(const std::map<std::string, std::string>& arp);

// The finds of several sources as one record per host, in order of first
// appearance. Of two finds for one host the record with strictly fewer
// candidate products wins (a tie keeps the earlier); a name made from the
// MAC maker gives way to the name of any other kind of find; a MAC once
// known stays with the record.
std::vector<FoundDevice> merged(const std::vector<std::vector<FoundDevice>>& lists);

} // namespace DeviceCatalog
