// The deck list the beacon carries: one JSON object per HyperDeck, read from
// each client's published snapshot.
#include "beacon/HealthBeacon.h"

#include "devices/video/HyperDeckClient.h"

#include <QString>

#include <algorithm>
#include <array>
#include <chrono>

namespace {

std::optional<std::string> deckText(const std::string& value) {
    if (value.empty() || value == "-") return std::nullopt;
    return value;
}

// The length of the UTF-8 sequence that begins at `at`, or 0 when the bytes
// there are not one (overlong forms and surrogates included).
std::size_t deckUtf8Length(std::string_view text, std::size_t at) {
    const auto c = static_cast<unsigned char>(text[at]);
    std::size_t more = 0;
    char32_t cp = 0;
    if ((c & 0xE0) == 0xC0) {
        more = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        more = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        more = 3;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (at + more >= text.size()) return 0;
    for (std::size_t k = 1; k <= more; ++k) {
        const auto b = static_cast<unsigned char>(text[at + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    static constexpr char32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (cp < least[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return more + 1;
}

// A JSON string as the companion's decoder expects it: quotes, backslashes
// and slashes escaped, control characters as escapes, the rest as UTF-8.
// False when the text is not UTF-8, which the list cannot carry.
bool deckJSONString(std::string& out, std::string_view text) {
    out += '"';
    std::size_t run = 0;  // where the bytes that go out as they are begin
    std::size_t i = 0;
    // The bytes that need a second look: controls, '"', '/', '\\' and every
    // byte of a multi-byte character.
    static constexpr auto plain = [] {
        std::array<bool, 256> t{};
        for (int c = 0x20; c < 0x80; ++c) t[static_cast<std::size_t>(c)] = c != '"' && c != '/' && c != '\\';
        return t;
    }();
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (plain[c]) {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            const auto n = deckUtf8Length(text, i);
            if (n == 0) return false;
            i += n;
            continue;
        }
        const char* escape = nullptr;
        switch (c) {
            case '"':
                escape = "\\\"";
                break;
            case '\\':
                escape = "\\\\";
                break;
            case '/':
                escape = "\\/";
                break;
            case '\b':
                escape = "\\b";
                break;
            case '\f':
                escape = "\\f";
                break;
            case '\n':
                escape = "\\n";
                break;
            case '\r':
                escape = "\\r";
                break;
            case '\t':
                escape = "\\t";
                break;
            default:
                break;
        }
        if (!escape && c >= 0x20) {
            ++i;
            continue;
        }
        out.append(text.substr(run, i - run));
        if (escape) {
            out += escape;
        } else {
            static constexpr const char* hex = "0123456789abcdef";
            out += "\\u00";
            out += hex[(c >> 4) & 0xF];
            out += hex[c & 0xF];
        }
        run = ++i;
    }
    out.append(text.substr(run));
    out += '"';
    return true;
}

// The name in its canonical composed form, so a name typed with a combining
// accent sorts with the same name typed precomposed.
std::string deckSortKey(const std::string& name) {
    // Plain ASCII is its own composed form: most names never reach Qt.
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return name;
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))
        .normalized(QString::NormalizationForm_C)
        .toStdString();
}

}  // namespace

HealthBeacon::BeaconDeck HealthBeacon::deckOf(const HyperDeckClient& client, std::int64_t at) {
    auto snap = client.snapshot();
    const bool connected = snap.state == HyperDeckClient::State::connected;
    BeaconDeck d;
    d.host = client.host;
    d.model = deckText(snap.model);
    d.link = HyperDeckClient::rawValue(snap.state);
    if (connected) d.transport = std::move(snap.transport);  // else "-"
    d.timecode = deckText(snap.timecode);
    d.clip = deckText(snap.clip);
    d.slot = deckText(snap.slot);
    d.recordingTime = snap.recordingTime;
    if (connected) {
        d.slotStatus = std::move(snap.slotStatus);
        d.fault = std::move(snap.fault);
    }
    d.at = at;
    return d;
}

std::string HealthBeacon::decksJSON(const std::vector<BeaconDeck>& decks) {
    if (decks.empty()) return "-";
    std::string out = "[";
    out.reserve(decks.size() * 256);
    for (const auto& d : decks) {
        if (out.size() > 1) out += ',';
        bool first = true;
        auto key = [&](const char* name) {
            out += first ? "{\"" : ",\"";
            out += name;
            out += "\":";
            first = false;
        };
        bool utf8 = true;
        auto text = [&](const char* name, const std::optional<std::string>& value) {
            if (!value || !utf8) return;
            key(name);
            utf8 = deckJSONString(out, *value);
        };
        // Keys in sorted order.
        key("at");
        out += std::to_string(d.at);
        text("clip", d.clip);
        text("fault", d.fault);
        text("host", d.host);
        text("link", d.link);
        text("model", d.model);
        if (d.recordingTime) {
            key("recordingTime");
            out += std::to_string(*d.recordingTime);
        }
        text("slot", d.slot);
        text("slotStatus", d.slotStatus);
        text("timecode", d.timecode);
        text("transport", d.transport);
        // Texts a deck sent that are not UTF-8 cannot be encoded: no list.
        if (!utf8) return "-";
        out += '}';
    }
    out += ']';
    return out;
}

std::string HealthBeacon::decksField(const std::vector<std::shared_ptr<HyperDeckClient>>& clients, std::int64_t at) {
    struct Keyed {
        std::string key;
        const HyperDeckClient* client;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(clients.size());
    for (const auto& c : clients)
        if (c) keyed.push_back({deckSortKey(c->name), c.get()});
    // UTF-8 bytes compare in code-point order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    std::vector<BeaconDeck> decks;
    decks.reserve(keyed.size());
    for (const auto& k : keyed) decks.push_back(deckOf(*k.client, at));
    return decksJSON(decks);
}

std::string HealthBeacon::decksField(const std::vector<std::shared_ptr<HyperDeckClient>>& clients) {
    return decksField(
        clients,
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count());
}
