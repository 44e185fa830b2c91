/*
 * Turns a received byte stream into whole packets. feed() appends to buf_, has decide() settle the
 * framing while it is still undecided, then runs the cutter for that framing, which moves readPos_
 * past the bytes it has taken. Only SLIP carries state between calls outside buf_, in cur_ and
 * esc_. refuse() ends it all: held bytes are dropped and later feeds return nothing. encode()
 * works from its arguments alone and touches none of this state.
 */
#include "net/OSCStreamFramer.h"

#include "net/OSCPacket.h"

#include <array>
#include <cstdio>

namespace {

constexpr std::uint8_t slipEnd = 0xC0;
constexpr std::uint8_t slipEsc = 0xDB;
constexpr std::uint8_t slipEscEnd = 0xDC;
constexpr std::uint8_t slipEscEsc = 0xDD;

constexpr std::size_t maxPacket = OSCStreamFramer::maxPacket;

// Needs at least four bytes, which both callers check first. 00 00 00 14 gives 20. Each byte is
// widened to unsigned 32 bits before the shift, so a top byte of 80 or more never reaches a sign
// bit.
std::uint32_t be32(std::span<const std::uint8_t> b) {
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) |
           std::uint32_t{b[3]};
}

// OSC packets are multiples of four bytes long, so the smallest length that passes is 4; 65536
// itself still passes.
bool plausibleLength(std::uint32_t n) { return n % 4 == 0 && n >= 1 && n <= maxPacket; }

// A byte after ESC that is neither of the two codes stands for itself, so DB 41 gives 41.
std::uint8_t unescaped(std::uint8_t b) {
    if (b == slipEscEnd) return slipEnd;
    if (b == slipEscEsc) return slipEsc;
    return b;
}

} // namespace

// Compares with rawValue(), so each text is spelled in one place only. The match is exact, and a
// new mode must be added to this list to be found.
std::optional<OSCStreamFramer::Mode> OSCStreamFramer::modeFromRaw(std::string_view raw) {
    for (Mode m : {Mode::automatic, Mode::slip, Mode::lengthPrefixed, Mode::unframed})
        if (rawValue(m) == raw) return m;
    return std::nullopt;
}

std::string_view OSCStreamFramer::rawValue(Mode mode) {
    switch (mode) {
    case Mode::automatic: return "auto";
    case Mode::slip: return "slip";
    case Mode::lengthPrefixed: return "lengthPrefixed";
    case Mode::unframed: return "unframed";
    }
    return "auto";
}

// Clearing buf_ invalidates spans taken from unread(), so the cutters return straight after
// calling this.
void OSCStreamFramer::refuse(std::string reason) {
    framing_ = Refused{std::move(reason)};
    buf_.clear();
    readPos_ = 0;
    cur_.clear();
    esc_ = false;
}

// Takes the framing once, from the bytes buffered now. False when no
// framing is in force afterwards (too few bytes yet, or refused).
bool OSCStreamFramer::decide() {
    // A pinned mode is taken without looking at the bytes.
    switch (mode_) {
    case Mode::slip: framing_ = Slip{}; return true;
    case Mode::lengthPrefixed: framing_ = LengthPrefixed{}; return true;
    case Mode::unframed: framing_ = Unframed{}; return true;
    case Mode::automatic: break;
    }
    // feed() calls this only with something unread, so b[0] exists.
    const auto b = unread();
    // A bundle starts with "#bundle" and a message address with "/", so one byte settles it. As
    // the top byte of a length, "#" (23) would mean over 587 million bytes, far above maxPacket.
    if (b[0] == '#' || b[0] == '/') {
        // A bare packet leads; a sender that only ends packets with END
        // still needs SLIP to be heard past its first packet.
        if (looksTerminateOnlySLIP(b)) framing_ = Slip{};
        else framing_ = Unframed{};
        return true;
    }
    if (b[0] == slipEnd) {
        framing_ = Slip{};
        return true;
    }
    // Too short to test as a length: the framing stays undecided and the bytes wait in buf_ for
    // the next feed.
    if (b.size() < 4) return false;
    if (plausibleLength(be32(b))) {
        framing_ = LengthPrefixed{};
        return true;
    }
    char text[64];
    std::snprintf(text, sizeof text, "unrecognised framing (first bytes %02X %02X %02X %02X)", b[0], b[1], b[2], b[3]);
    refuse(text);
    return false;
}

void OSCStreamFramer::cutLengthPrefixed(std::vector<Bytes>& out) {
    while (pending() >= 4) {
        const auto b = unread();
        const std::uint32_t n = be32(b);
        if (!plausibleLength(n)) {
            refuse("bad packet length " + std::to_string(n) + " mid-stream");
            return;
        }
        // The loop condition guarantees four bytes, so the subtraction cannot wrap. The header
        // stays unread too and is parsed again next time.
        if (b.size() - 4 < n) return;  // wait for the rest
        out.emplace_back(b.begin() + 4, b.begin() + 4 + n);
        // With 00 00 00 08 in front, bytes 4 to 11 are the packet and readPos_ moves on by 12.
        readPos_ += 4 + n;
    }
}

void OSCStreamFramer::cutSlip(std::vector<Bytes>& out) {
    // Reads all unread bytes in one go; an unfinished frame goes on in cur_, and an ESC at the
    // very end is remembered in esc_ for the next call.
    const auto b = unread();
    std::size_t i = 0;
    while (i < b.size()) {
        const std::uint8_t byte = b[i];
        if (!esc_ && byte == slipEsc) {
            esc_ = true;
            ++i;
            continue;
        }
        if (!esc_ && byte == slipEnd) {
            // END both before and after each packet puts two in a row between packets; the empty
            // frame between them is dropped.
            if (!cur_.empty()) {
                out.push_back(std::move(cur_));
                // A moved-from vector has no guaranteed content, so the next frame starts from a
                // fresh one.
                cur_ = Bytes();
            }
            ++i;
            continue;
        }
        // Data: one escaped byte, or a run of plain bytes taken at once.
        std::size_t j = i + 1;
        // After an ESC, j stays at i + 1, so just the escaped byte is taken, even if its value is
        // END or ESC.
        if (!esc_)
            while (j < b.size() && b[j] != slipEnd && b[j] != slipEsc) ++j;
        // cur_ never grows past maxPacket, so the subtraction cannot wrap. A frame of exactly
        // 65536 bytes still fits, since END and ESC are not counted.
        if (j - i > maxPacket - cur_.size()) {
            refuse("SLIP packet exceeded " + std::to_string(maxPacket) + " bytes with no delimiter");
            return;
        }
        if (esc_) cur_.push_back(unescaped(byte));
        else cur_.insert(cur_.end(), b.begin() + static_cast<std::ptrdiff_t>(i), b.begin() + static_cast<std::ptrdiff_t>(j));
        esc_ = false;
        i = j;
    }
    // Every byte is now in out, in cur_ or acted on, so nothing stays pending under SLIP.
    readPos_ = buf_.size();
}

void OSCStreamFramer::cutUnframed(std::vector<Bytes>& out) {
    for (;;) {
        const auto b = unread();
        // The view is taken anew each round because readPos_ has moved; the packet's own content
        // gives its size.
        const auto n = OSCPacket::length(b);
        // A packet over maxPacket is left uncut, like one that never ends:
        // the stream is refused once that much is waiting.
        if (!n || *n < 1 || *n > b.size() || *n > maxPacket) break;
        out.emplace_back(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(*n));
        readPos_ += *n;
    }
    // The advice is set at most once, and only from bytes left over after cutting.
    if (advice_ || pending() == 0) return;
    const auto b = unread();
    if (b[0] == slipEnd) {
        advice_ = mode_ == Mode::automatic
            ? "this sender terminates with SLIP but does not lead with it — pin framing = SLIP in Settings, "
              "or its cues will stop after the first"
            : "this sender terminates with SLIP, but framing is pinned unframed — its cues will stop after the first";
        return;
    }
    // Only an unsizeable remainder earns advice; another result, such as a packet still arriving,
    // leaves it unset.
    const OSCPacket::Measure m = OSCPacket::measure(b);
    if (const auto* u = std::get_if<OSCPacket::Unsizeable>(&m))
        advice_ = "cannot delimit this stream (" + u->reason +
                  ") — cues will stall. Frame the sender, or pin a framing it really uses";
}

std::vector<OSCStreamFramer::Bytes> OSCStreamFramer::feed(std::span<const std::uint8_t> bytes) {
    std::vector<Bytes> out;
    if (std::holds_alternative<Refused>(framing_)) return out;

    // Drops the consumed front once it is at least as long as the rest: with 100 bytes held and 60
    // consumed, 40 are moved; with 30 consumed, nothing is.
    if (readPos_ > 0 && readPos_ >= buf_.size() - readPos_) {
        buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(readPos_));
        readPos_ = 0;
    }
    buf_.insert(buf_.end(), bytes.begin(), bytes.end());

    if (std::holds_alternative<Undecided>(framing_)) {
        // decide() reads the first byte, so an empty feed must stop here.
        if (pending() == 0 || !decide()) return out;
    }

    if (std::holds_alternative<LengthPrefixed>(framing_)) cutLengthPrefixed(out);
    else if (std::holds_alternative<Slip>(framing_)) cutSlip(out);
    else if (std::holds_alternative<Unframed>(framing_)) cutUnframed(out);

    // Measured after cutting, so that a large read full of whole packets is
    // never taken for a stream without one.
    if (!std::holds_alternative<Refused>(framing_) && pending() > maxPacket + 4) {
        // SLIP does not get here, as it leaves nothing pending; cutSlip() keeps its own limit on
        // cur_.
        refuse("stream exceeded " + std::to_string(maxPacket) + " bytes with no complete packet");
        return out;
    }
    if (readPos_ == buf_.size()) {
        buf_.clear();
        readPos_ = 0;
    }
    return out;
}

OSCStreamFramer::Bytes OSCStreamFramer::encode(std::span<const std::uint8_t> packet, const Framing& as) {
    Bytes out;
    if (std::holds_alternative<Slip>(as)) {
        // Room for one escape in eight bytes plus the two ENDs; more escapes only make the vector
        // grow.
        out.reserve(packet.size() + packet.size() / 8 + 2);
        out.push_back(slipEnd);
        for (std::uint8_t b : packet) {
            // C0 becomes DB DC and DB becomes DB DD, so an END on the wire is always a delimiter.
            if (b == slipEnd) {
                out.push_back(slipEsc);
                out.push_back(slipEscEnd);
            } else if (b == slipEsc) {
                out.push_back(slipEsc);
                out.push_back(slipEscEsc);
            } else {
                out.push_back(b);
            }
        }
        out.push_back(slipEnd);
    } else if (std::holds_alternative<LengthPrefixed>(as)) {
        const auto n = static_cast<std::uint32_t>(packet.size());
        out = {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
               static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
        out.insert(out.end(), packet.begin(), packet.end());
    } else {
        out.assign(packet.begin(), packet.end());
    }
    return out;
}

// Unescapes frame by frame and requires each to be exactly one OSC packet long. A leading END
// gives an empty frame and so false, which leaves ordinary SLIP to the END test in decide().
bool OSCStreamFramer::looksTerminateOnlySLIP(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 2 || bytes.back() != slipEnd) return false;
    Bytes frame;
    bool esc = false;
    bool sawFrame = false;
    for (std::uint8_t byte : bytes) {
        if (esc) {
            frame.push_back(unescaped(byte));
            esc = false;
        } else if (byte == slipEsc) {
            esc = true;
        } else if (byte == slipEnd) {
            // An unknown length is an empty optional, which compares unequal to any size and so
            // also fails.
            if (frame.empty() || OSCPacket::length(frame) != frame.size()) return false;
            sawFrame = true;
            frame.clear();
        } else {
            frame.push_back(byte);
        }
    }
    // Bytes after the last END, or an escape left open, mean the stream does
    // not end on a frame boundary.
    return sawFrame && !esc && frame.empty();
}
