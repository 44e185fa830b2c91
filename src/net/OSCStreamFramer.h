#pragma once
// OSC over a byte stream (TCP). Senders frame packets in one of three ways:
// SLIP (RFC 1055), a 4-byte big-endian length before each packet, or no
// framing at all (packets back to back, cut by their own sizes). One framer
// serves one connection: it detects the framing from the first bytes when
// the setting says auto, cuts whole packets out of what arrives, and frames
// outbound packets the same way. It reports only through two texts for the
// operator: the refusal (the stream cannot be framed; final) and a one-time
// advice when the framing in force is going to lose packets.
//
// A plain value: no I/O, no locking; its owner feeds it on one queue.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class OSCStreamFramer {
public:
    using Bytes = std::vector<std::uint8_t>;

    // The largest packet, in bytes, that any framing accepts.
    static constexpr std::size_t maxPacket = 65536;

    // The framing setting; the settings window offers these in this order.
    // Raw values: "auto", "slip", "lengthPrefixed", "unframed".
    enum class Mode { automatic, slip, lengthPrefixed, unframed };
    static std::optional<Mode> modeFromRaw(std::string_view raw);
    static std::string_view rawValue(Mode mode);

    // The framing in force.
    struct Refused {
        std::string reason;
        bool operator==(const Refused&) const = default;
    };
    struct Undecided { bool operator==(const Undecided&) const = default; };
    struct LengthPrefixed { bool operator==(const LengthPrefixed&) const = default; };
    struct Slip { bool operator==(const Slip&) const = default; };
    struct Unframed { bool operator==(const Unframed&) const = default; };
    using Framing = std::variant<Refused, Undecided, LengthPrefixed, Slip, Unframed>;

    explicit OSCStreamFramer(Mode mode = Mode::automatic) : mode_(mode) {}

    // Takes the next bytes of the stream and returns the packets they
    // completed, in stream order. May decide or refuse the framing and set
    // the advice; read both after each call. Packets cut before a refusal in
    // the same call are still returned; a refused framer returns nothing
    // for ever and its owner closes the connection.
    std::vector<Bytes> feed(std::span<const std::uint8_t> bytes);

    const Framing& framing() const { return framing_; }
    const std::optional<std::string>& advice() const { return advice_; }
    Mode mode() const { return mode_; }
    // Received bytes held for a packet not yet whole (never more than
    // maxPacket + 4 between calls).
    std::size_t pending() const { return buf_.size() - readPos_; }

    // One outbound packet framed for the stream: SLIP with END before and
    // after, or the 4-byte length first; unchanged for any other framing.
    static Bytes encode(std::span<const std::uint8_t> packet, const Framing& as);

    // True when the bytes are whole OSC packets each ended, but not begun,
    // by a SLIP END: a sender that unframed detection would stall on.
    static bool looksTerminateOnlySLIP(std::span<const std::uint8_t> bytes);

private:
    std::span<const std::uint8_t> unread() const {
        return std::span<const std::uint8_t>(buf_).subspan(readPos_);
    }
    void refuse(std::string reason);
    bool decide();
    void cutLengthPrefixed(std::vector<Bytes>& out);
    void cutSlip(std::vector<Bytes>& out);
    void cutUnframed(std::vector<Bytes>& out);

    Framing framing_ = Undecided{};
    std::optional<std::string> advice_;
    Mode mode_;
    // Received bytes; those before readPos_ are consumed. Packets are cut by
    // moving readPos_, and the consumed front is dropped only once it is at
    // least as large as what is left, so a burst of small packets costs no
    // copying per packet.
    Bytes buf_;
    std::size_t readPos_ = 0;
    Bytes cur_;        // the SLIP frame being assembled
    bool esc_ = false; // the last SLIP byte was ESC
};
