#pragma once
// Counts every datagram the program sends, per interface and kind, so the
// settings window can show what goes out where. Senders on any queue note;
// the window takes a snapshot once a second and compares it with the last.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

class TxLedger {
public:
    using Counts = std::map<std::string, std::map<std::string, std::int64_t>>;

    static TxLedger& shared();
    TxLedger() = default;

    // One more datagram of `kind` sent on `iface` ("" when the system chose
    // the route). Count a datagram only once the socket took it.
    void note(const std::string& iface, const std::string& kind);
    Counts snapshot() const;

private:
    mutable std::mutex lock_;
    Counts counts_;
};

// The kind words the senders count under; the settings window shows them.
namespace TxKind {
inline constexpr const char* osc = "OSC";
inline constexpr const char* beacon = "beacon";
inline constexpr const char* artPollReply = "ArtPollReply";
inline constexpr const char* artPoll = "ArtPoll";
inline constexpr const char* artDmxLevels = "ArtDmx levels";
inline constexpr const char* sacnLevels = "sACN levels";
inline constexpr const char* sacnTerminated = "sACN-terminated";
inline constexpr const char* sacnDiscovery = "sACN discovery";
} // namespace TxKind
