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
