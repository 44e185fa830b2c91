#pragma once
// The health beacon that the monitoring companion, Watchkeep, listens for.
// While it is switched on it multicasts one health message to 239.192.83.67
// on the show's beacon port (TTL 1, looped back to this machine too) on
// every suitable IPv4 interface: first 0.5 s after it is switched on, then
// every 2 s, and at once when the deck list, the fault or the gate changes.
// The same message answers "/parlane/status" queries.
//
// All its work runs on its own serial queue, "parlane.beacon"; callers hand
// it values and return at once. Its timer and queued work hold its state
// weakly, so a beacon that is gone sends nothing more.
#include "beacon/HealthMessage.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class HyperDeckClient;
namespace platform {
class DispatchQueue;
}  // namespace platform

class HealthBeacon {
public:
    static constexpr const char* group = "239.192.83.67";
    static constexpr std::uint16_t defaultPort = 57131;
    // The name sent when the system gives this computer none.
    static constexpr const char* fallbackHostName = "mac";

    // The beacon's times; tests shorten them.
    struct Timing {
        std::chrono::milliseconds firstPass{500};  // after each configure() that switches it on
        std::chrono::milliseconds every{2000};
    };

    // One IPv4 address of one interface, as the system lists them.
    struct InterfaceAddress {
        std::string name;
        std::uint32_t address = 0;  // network byte order
        bool up = false;
        bool multicast = false;
        bool loopback = false;
    };
    // The machine's interface addresses in the system's order; none when the
    // list cannot be read.
    using InterfaceReader = std::function<std::optional<std::vector<InterfaceAddress>>()>;
    // The system's list (getifaddrs), IPv4 entries only.
    static std::optional<std::vector<InterfaceAddress>> systemInterfaces();
    // The reader of every beacon made after this call with no reader of its
    // own; the system's list until changed. The test executables keep the
    // application's beacon on the loopback with it, so no test sends off
    // this machine.
    static void setDefaultInterfaceReader(InterfaceReader reader);
    static InterfaceReader defaultInterfaceReader();

    // One HyperDeck of the deck list. Optional fields are left out of its
    // JSON when absent.
    struct BeaconDeck {
        std::string host;
        std::optional<std::string> model;
        std::string link;
        std::string transport = "-";
        std::optional<std::string> timecode;
        std::optional<std::string> clip;
        std::optional<std::string> slot;
        std::optional<std::int64_t> recordingTime;
        std::optional<std::string> slotStatus;
        std::optional<std::string> fault;
        std::int64_t at = 0;
        bool operator==(const BeaconDeck&) const = default;
    };

    // The values the message is built from, as the beacon holds them now.
    struct Fields {
        bool enabled = false;  // the show is ENABLED
        std::string lastIn = "-";
        std::string lastOut = "-";
        std::string doc = "-";
        std::int64_t count = 0;
        std::string decks = "-";
        std::optional<std::string> fault;  // the running show's problem, none when all is well
        std::int64_t lastInAt = 0;         // seconds since 1970 when lastIn was set
        std::int64_t lastOutAt = 0;
    };

    // What the settings last asked of the beacon: on or off, the UDP port its
    // messages go to, the interfaces it is limited to (the text as stored)
    // and whether virtual networks may carry it. Off on port 57131 until the
    // first configure().
    struct Config {
        bool enabled = false;
        std::uint16_t port = defaultPort;
        std::optional<std::string> interfaces;
        bool virtualNetworks = false;
        bool operator==(const Config&) const = default;
    };

    HealthBeacon();
    explicit HealthBeacon(Timing timing, InterfaceReader reader = {});
    ~HealthBeacon();
    HealthBeacon(const HealthBeacon&) = delete;
    HealthBeacon& operator=(const HealthBeacon&) = delete;

    // Switches the beacon on or off with its port, interface limit and
    // virtual-network switch. Every call, even with the values unchanged,
    // closes the socket and stops the timer; switched on, it opens a new
    // socket and the next message goes 0.5 s later. Sends nothing itself.
    void configure(bool enabled, std::uint16_t port, std::optional<std::string> interfaces, bool virtualNetworks);

    // Stores each value given, in this order: the gate; a changed deck list,
    // which sends at once, before the rest of this call is stored; the last
    // input line and the last sent line, each with the time now; the
    // document's name; the message count. pokeNow then sends at once.
    void update(std::optional<bool> enabled = std::nullopt, std::optional<std::string> lastIn = std::nullopt,
                std::optional<std::string> lastOut = std::nullopt, std::optional<std::string> doc = std::nullopt,
                std::optional<std::int64_t> count = std::nullopt, std::optional<std::string> decks = std::nullopt,
                bool pokeNow = false);

    // The fault text the companion sees in place of the gate's state; none
    // clears it. A change is sent at once; the same fault again sends
    // nothing.
    void setFault(std::optional<std::string> fault);

    // Builds the health message on the beacon's queue, whether it is on or
    // not, and hands its bytes to `done` on the main queue. Returns at once.
    void payloadBytes(std::function<void(std::vector<std::uint8_t>)> done) const;
    // Answers a status query that came over UDP: the health message as one
    // datagram to host:port (a dotted IPv4 address) from the beacon's own
    // socket. Does nothing while the beacon is off.
    void reply(const std::string& host, std::uint16_t port);

    // The interfaces the last pass went out on (the empty name: the fallback
    // send); empty while nothing has been sent. Any thread.
    std::set<std::string> wires() const;
    // Told the new set whenever it changes, always on the main queue; set and
    // read on the main thread only.
    std::function<void(const std::set<std::string>&)> onWires;

    const std::string& hostName() const { return hostName_; }
    static constexpr const char* version() { return HealthMessage::version; }

    // What the beacon holds, read once the work handed to it so far has run
    // (these wait for its queue).
    Fields fields() const;
    Config config() const;
    // How many passes were asked for at once (a changed deck list or fault,
    // pokeNow), not counting the timer's.
    int pokes() const;
    // The message built from what the beacon holds now.
    std::vector<std::uint8_t> payload() const;

    // The operator's line for a set of interfaces: off, the interfaces other
    // than the loopback by name, the system route, this computer only, or
    // nothing sent yet.
    static std::string wireWords(bool enabled, const std::set<std::string>& wires);
    // The interfaces a beacon interface limit names: the text split at
    // every "," and blank, each piece trimmed of tabs and the like, empty
    // pieces dropped; order and repeats kept. None for no text.
    static std::vector<std::string> interfaceNames(const std::optional<std::string>& text);
    // Whether a pass may send on an interface: a loopback always; a virtual
    // network's never while virtual networks are off; else any when the
    // limit is empty, or those it names (exactly).
    static bool beaconMay(const std::string& name, bool loopback, const std::set<std::string>& only,
                          bool virtualNetworks);

    // The deck list: "-" for no decks, else the JSON array of one BeaconDeck
    // per client, by the clients' names in code-point order after canonical
    // normalisation, each stamped with the time now.
    static std::string decksField(const std::vector<std::shared_ptr<HyperDeckClient>>& clients);
    static std::string decksField(const std::vector<std::shared_ptr<HyperDeckClient>>& clients, std::int64_t at);
    // One client's entry, from its host and snapshot.
    static BeaconDeck deckOf(const HyperDeckClient& client, std::int64_t at);
    // The JSON of entries already in order: compact, keys sorted, "/"
    // written "\/"; "-" when empty or when a text is not UTF-8.
    static std::string decksJSON(const std::vector<BeaconDeck>& decks);

    // The computer's name: PRETTY_HOSTNAME of the machine-info text, else the
    // host name, else "mac".
    static std::string hostNameFrom(const std::optional<std::string>& machineInfo,
                                    const std::optional<std::string>& systemHostName);
    // This computer's name by that rule, from /etc/machine-info and
    // gethostname(). Read once, when a beacon is made.
    static std::string computerName();

private:
    struct State;
    std::string hostName_;
    std::shared_ptr<platform::DispatchQueue> queue_;
    std::shared_ptr<State> state_;
    // Held by the main queue's work that calls onWires: gone with the beacon.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
