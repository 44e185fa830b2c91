#pragma once
// The health beacon that the monitoring companion listens for. Until its
// sender is built this holds the values the rest of the program reports to
// it, so every caller already speaks to it through its final interface.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class HealthBeacon {
public:
    struct Fields {
        bool enabled = false;
        std::string lastIn;
        std::string lastOut;
        std::string doc;
        int count = 0;
        std::string decks;
        std::optional<std::string> fault;  // the running show's problem, none when all is well
    };

    // What the settings last asked of the beacon: on or off, the UDP port its
    // messages go to, the interfaces it is limited to (the text as stored)
    // and whether virtual networks may carry it. Off on port 57131 until the
    // first configure().
    struct Config {
        bool enabled = false;
        std::uint16_t port = 57131;
        std::optional<std::string> interfaces;
        bool virtualNetworks = false;
        bool operator==(const Config&) const = default;
    };
    // Switches the beacon on or off with its port, interface limit and
    // virtual-network switch. Sends nothing itself. Any thread.
    void configure(bool enabled, std::uint16_t port, std::optional<std::string> interfaces, bool virtualNetworks);
    Config config() const;

    // The interfaces the last message went out on (the empty name: through
    // the system route); empty while nothing has been sent. Any thread.
    std::set<std::string> wires() const;
    // Told the new set whenever it changes, always on the main queue; set and
    // read on the main thread only.
    std::function<void(const std::set<std::string>&)> onWires;
    // The operator's line for a set of interfaces: off, the interfaces other
    // than the loopback by name, the system route, this computer only, or
    // nothing sent yet.
    static std::string wireWords(bool enabled, const std::set<std::string>& wires);

    // Stores each field given; absent ones keep their value. Any thread.
    void update(std::optional<bool> enabled = std::nullopt, std::optional<std::string> lastIn = std::nullopt,
                std::optional<std::string> lastOut = std::nullopt, std::optional<std::string> doc = std::nullopt,
                std::optional<int> count = std::nullopt, std::optional<std::string> decks = std::nullopt,
                bool pokeNow = false);

    // The interfaces a beacon interface limit names: the text split at
    // every "," and blank, each piece trimmed of tabs and the like, empty
    // pieces dropped; order and repeats kept. None for no text.
    static std::vector<std::string> interfaceNames(const std::optional<std::string>& text);

    // The fault text the companion sees in place of the gate's state; none
    // clears it. A change is sent at once. Any thread.
    void setFault(std::optional<std::string> fault);

    Fields fields() const;
    int pokes() const;

    // The health message ("/parlane/health", ",sisssssiiis") built from the
    // values held now: the status is "FAULT: " and the fault text while one
    // is set. Until the beacon's own sender exists, the host name is this
    // machine's and the times are not known yet (0).
    std::vector<std::uint8_t> payload() const;
    // Builds the health message and hands its bytes to `done` on the main
    // queue. Returns at once.
    void payloadBytes(std::function<void(std::vector<std::uint8_t>)> done) const;
    // Sends the health message as one datagram to host:port (a dotted IPv4
    // address), answering a status query. Until the beacon has its own
    // socket, it answers from a socket of its own kept for these replies.
    void reply(const std::string& host, std::uint16_t port);

    ~HealthBeacon();
    HealthBeacon() = default;
    HealthBeacon(const HealthBeacon&) = delete;
    HealthBeacon& operator=(const HealthBeacon&) = delete;

private:
    mutable std::mutex lock_;
    int replyFD_ = -1;
    Fields fields_;
    Config config_;
    std::set<std::string> wires_;
    int pokes_ = 0;
};
