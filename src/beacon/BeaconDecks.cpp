// The deck list the beacon carries: one JSON object per HyperDeck, read from
// each client's published snapshot.
#include "beacon/HealthBeacon.h"

#include "devices/video/HyperDeckClient.h"

#include <QString>

#include <algorithm>
#include <chrono>

namespace {

std::optional<std::string> deckText(const std::string& value) {
    if (value.empty() || value == "-") return std::nullopt;
    return value;
}

// A JSON string as the companion's decoder expects it: quotes, backslashes
// and slashes escaped, control characters as escapes, the rest as UTF-8.
void deckJSONString(std::string& out, const std::string& text) {
    out += '"';
    for (const char c : text) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '/':
                out += "\\/";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    static const char* hex = "0123456789abcdef";
                    out += "\\u00";
                    out += hex[(c >> 4) & 0xF];
                    out += hex[c & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

bool deckValidUtf8(const std::string& text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t more = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            more = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + more >= n) return false;
        for (std::size_t k = 1; k <= more; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if ((b & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        static constexpr char32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += more + 1;
    }
    return true;
}

// The name in its canonical composed form, so a name typed with a combining
// accent sorts with the same name typed precomposed.
std::string deckSortKey(const std::string& name) {
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()))
        .normalized(QString::NormalizationForm_C)
        .toStdString();
}

}  // namespace

HealthBeacon::BeaconDeck HealthBeacon::deckOf(const HyperDeckClient& client, std::int64_t at) {
    const auto snap = client.snapshot();
    const bool connected = snap.state == HyperDeckClient::State::connected;
    BeaconDeck d;
    d.host = client.host;
    d.model = deckText(snap.model);
    d.link = HyperDeckClient::rawValue(snap.state);
    d.transport = connected ? snap.transport : "-";
    d.timecode = deckText(snap.timecode);
    d.clip = deckText(snap.clip);
    d.slot = deckText(snap.slot);
    d.recordingTime = snap.recordingTime;
    if (connected) {
        d.slotStatus = snap.slotStatus;
        d.fault = snap.fault;
    }
    d.at = at;
    return d;
}

std::string HealthBeacon::decksJSON(const std::vector<BeaconDeck>& decks) {
    if (decks.empty()) return "-";
    std::string out = "[";
    for (const auto& d : decks) {
        if (out.size() > 1) out += ',';
        bool first = true;
        auto key = [&](const char* name) {
            out += first ? "{\"" : ",\"";
            out += name;
            out += "\":";
            first = false;
        };
        auto text = [&](const char* name, const std::optional<std::string>& value) {
            if (!value) return;
            key(name);
            deckJSONString(out, *value);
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
        out += '}';
    }
    out += ']';
    // Texts a deck sent that are not UTF-8 cannot be encoded: no list.
    if (!deckValidUtf8(out)) return "-";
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
