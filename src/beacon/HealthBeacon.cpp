#include "beacon/HealthBeacon.h"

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

namespace {

// The length of the horizontal white space at `at` (a tab, or a Unicode
// space such as the no-break space a pasted name can carry), 0 for none.
std::size_t horizontalSpaceAt(const std::string& s, std::size_t at) {
    const auto byte = [&](std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
    const unsigned b0 = byte(at), b1 = byte(at + 1), b2 = byte(at + 2);
    if (b0 == '\t') return 1;
    if (b0 == 0xC2 && b1 == 0xA0) return 2;                                // U+00A0
    if (b0 == 0xE1 && b1 == 0x9A && b2 == 0x80) return 3;                  // U+1680
    if (b0 == 0xE2 && b1 == 0x80 && (b2 <= 0x8A || b2 == 0xAF)) return 3;  // U+2000–200A, U+202F
    if (b0 == 0xE2 && b1 == 0x81 && b2 == 0x9F) return 3;                  // U+205F
    if (b0 == 0xE3 && b1 == 0x80 && b2 == 0x80) return 3;                  // U+3000
    return 0;
}

std::string trimmedHorizontally(const std::string& piece) {
    std::size_t begin = 0;
    while (std::size_t n = horizontalSpaceAt(piece, begin)) begin += n;
    std::size_t end = piece.size();
    // Trailing spaces: walk back over whole characters that are spaces.
    for (bool again = true; again && end > begin;) {
        again = false;
        for (std::size_t len = 1; len <= 3 && len <= end - begin; ++len) {
            if (horizontalSpaceAt(piece, end - len) == len) {
                end -= len;
                again = true;
                break;
            }
        }
    }
    return piece.substr(begin, end - begin);
}

}  // namespace

std::vector<std::string> HealthBeacon::interfaceNames(const std::optional<std::string>& text) {
    std::vector<std::string> names;
    if (!text) return names;
    std::string piece;
    auto flush = [&] {
        if (auto name = trimmedHorizontally(piece); !name.empty()) names.push_back(std::move(name));
        piece.clear();
    };
    for (char c : *text) {
        if (c == ',' || c == ' ') flush();
        else piece += c;
    }
    flush();
    return names;
}
