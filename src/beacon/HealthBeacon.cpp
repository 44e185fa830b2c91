#include "beacon/HealthBeacon.h"

#include "model/WhiteSpace.h"
#include "platform/Dispatch.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

void HealthBeacon::update(std::optional<bool> enabled, std::optional<std::string> lastIn,
                          std::optional<std::string> lastOut, std::optional<std::string> doc, std::optional<int> count,
                          std::optional<std::string> decks, bool pokeNow) {
    std::lock_guard l(lock_);
    if (enabled) fields_.enabled = *enabled;
    if (lastIn) fields_.lastIn = std::move(*lastIn);
    if (lastOut) fields_.lastOut = std::move(*lastOut);
    if (doc) fields_.doc = std::move(*doc);
    if (count) fields_.count = *count;
    if (decks) fields_.decks = std::move(*decks);
    if (pokeNow) ++pokes_;
}

void HealthBeacon::setFault(std::optional<std::string> fault) {
    std::lock_guard l(lock_);
    if (fields_.fault == fault) return;
    fields_.fault = std::move(fault);
    ++pokes_;
}

void HealthBeacon::configure(bool enabled, std::uint16_t port, std::optional<std::string> interfaces,
                             bool virtualNetworks) {
    std::lock_guard l(lock_);
    config_ = Config{enabled, port, std::move(interfaces), virtualNetworks};
}

HealthBeacon::Config HealthBeacon::config() const {
    std::lock_guard l(lock_);
    return config_;
}

std::set<std::string> HealthBeacon::wires() const {
    std::lock_guard l(lock_);
    return wires_;
}

std::string HealthBeacon::wireWords(bool enabled, const std::set<std::string>& wires) {
    const std::string head = "Watchkeep beacon: ";
    if (!enabled) return head + "off";
    // The set is already in plain ascending byte order.
    std::string named;
    for (const auto& name : wires) {
        if (name.empty() || name == "lo") continue;
        named += (named.empty() ? "" : ", ") + name;
    }
    if (!named.empty()) return head + "sent via " + named;
    if (wires.contains("")) return head + "sent via the system route";
    if (!wires.empty()) return head + "this computer only \u2014 no other machine can hear it";
    return head + "nothing sent yet";
}

HealthBeacon::Fields HealthBeacon::fields() const {
    std::lock_guard l(lock_);
    return fields_;
}

int HealthBeacon::pokes() const {
    std::lock_guard l(lock_);
    return pokes_;
}

namespace {

void putString(std::vector<std::uint8_t>& out, const std::string& text) {
    // An OSC string ends in a zero byte and is padded to four bytes.
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
    while (out.size() % 4 != 0) out.push_back(0);
}

void putInt(std::vector<std::uint8_t>& out, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(u >> shift));
}

// A zero byte inside a field would end its string early and shift every
// field after it.
std::string withoutZeros(std::string text) {
    std::erase(text, '\0');
    return text;
}

std::string thisHostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;
}

}  // namespace

std::vector<std::uint8_t> HealthBeacon::payload() const {
    const Fields f = fields();
    std::vector<std::uint8_t> out;
    putString(out, "/parlane/health");
    putString(out, ",sisssssiiis");
    putString(out, "0.3");
    putInt(out, f.enabled ? 1 : 0);
    putString(out, f.fault ? "FAULT: " + withoutZeros(*f.fault) : std::string(f.enabled ? "ENABLED" : "DISABLED"));
    putString(out, withoutZeros(f.lastIn));
    putString(out, withoutZeros(f.lastOut));
    putString(out, withoutZeros(f.doc));
    putString(out, withoutZeros(thisHostName()));
    putInt(out, f.count);
    putInt(out, 0);
    putInt(out, 0);
    putString(out, withoutZeros(f.decks));
    return out;
}

void HealthBeacon::payloadBytes(std::function<void(std::vector<std::uint8_t>)> done) const {
    auto bytes = payload();
    platform::DispatchQueue::main()->async(
        [done = std::move(done), bytes = std::move(bytes)]() mutable { done(std::move(bytes)); });
}

void HealthBeacon::reply(const std::string& host, std::uint16_t port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    if (::inet_pton(AF_INET, host.c_str(), &to.sin_addr) != 1) return;
    const auto bytes = payload();
    std::lock_guard l(lock_);
    if (replyFD_ < 0) replyFD_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (replyFD_ < 0) return;
    (void)::sendto(replyFD_, bytes.data(), bytes.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to),
                   sizeof to);
}

HealthBeacon::~HealthBeacon() {
    if (replyFD_ >= 0) ::close(replyFD_);
}

std::vector<std::string> HealthBeacon::interfaceNames(const std::optional<std::string>& text) {
    std::vector<std::string> names;
    if (!text) return names;
    std::string piece;
    auto flush = [&] {
        if (auto name = WhiteSpace::trimmedBlanks(piece); !name.empty()) names.emplace_back(name);
        piece.clear();
    };
    for (char c : *text) {
        if (c == ',' || c == ' ') flush();
        else piece += c;
    }
    flush();
    return names;
}
