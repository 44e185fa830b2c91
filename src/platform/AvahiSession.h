#pragma once
// Bonjour (mDNS/DNS-SD) through the machine's Avahi daemon: browsing one
// service type, resolving a service to its addresses, and resolving a
// "<name>.local" host name to an IPv4 address with the daemon's own resolver
// (so nothing depends on nss-mdns). One session is one connection to the
// daemon with a thread of its own (Avahi's threaded poll), on which every
// answer of the daemon arrives; each answer leaves that thread at once by the
// hop its caller gave, so none of our work runs under the session's lock.
//
// Without a daemon (none installed, or not running) the connection fails at
// once: the session is unusable, says so in one log line, and every browse
// and lookup on it finds nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {

// Moves a piece of work to the thread or queue that should run it.
using AvahiHop = std::function<void(std::function<void()>)>;

// Where the session's one line about an unreachable daemon goes (stderr
// unless set). Called from the thread that opened the session, or from the
// session's own thread when the daemon goes away later. Setting it starts
// afresh: the next failure is said even when it was said before.
void setAvahiLog(std::function<void(const std::string&)> log);

// One service seen by a browser.
struct AvahiService {
    std::string name;
    std::string type;
    std::string domain;
    bool operator==(const AvahiService&) const = default;
    auto operator<=>(const AvahiService&) const = default;
};

// One address of a resolved service, as the daemon gave it: the address
// family (AF_INET or AF_INET6) and the address's bytes in network order.
struct AvahiAddress {
    int family = 0;
    std::vector<std::uint8_t> bytes;
    bool operator==(const AvahiAddress&) const = default;
};

// A browse or a lookup under way. Cancelling it (from any thread) frees the
// daemon's side and guarantees that no hop of it runs its work afterwards;
// destroying the handle cancels it.
class AvahiRequest {
public:
    virtual ~AvahiRequest() = default;
    virtual void cancel() = 0;
};

class AvahiSession : public std::enable_shared_from_this<AvahiSession> {
public:
    // Connects to the daemon of the system bus (DBUS_SYSTEM_BUS_ADDRESS when
    // set). Never fails: without a daemon the session is unusable.
    static std::shared_ptr<AvahiSession> open();
    ~AvahiSession();
    AvahiSession(const AvahiSession&) = delete;
    AvahiSession& operator=(const AvahiSession&) = delete;

    // Whether the daemon answered and still does.
    bool usable() const;
    // Why not, in the daemon's words; empty while usable.
    std::string failure() const;

    // Browses `type` in the default domain on every interface but those
    // whose index is in `leftOut`. After every change the whole current set
    // of services (each once, whatever interfaces it is seen on, in a stable
    // order) is handed to `onResults` through `hop`; changes that come while
    // a set is on its way are handed on together, as the newest set.
    // Nothing when unusable.
    std::unique_ptr<AvahiRequest> browse(const std::string& type, std::set<int> leftOut, AvahiHop hop,
                                         std::function<void(std::vector<AvahiService>)> onResults);

    // Resolves one service. Each report of the daemon (one or more IPv4
    // addresses of the service) goes to `onReport` through `hop`; a failure
    // of the daemon's resolver, or of the session, reports nothing with
    // `std::nullopt`, once, and ends the request.
    std::unique_ptr<AvahiRequest> resolveService(
        const std::string& name, const std::string& type, const std::string& domain, AvahiHop hop,
        std::function<void(std::optional<std::vector<AvahiAddress>>)> onReport);

    // Resolves a host name ("Studio-Camera-4K.local") to one IPv4 address
    // in dotted decimal, or nothing, exactly once through `hop`.
    std::unique_ptr<AvahiRequest> resolveHost(const std::string& hostName, AvahiHop hop,
                                              std::function<void(std::optional<std::string>)> done);

    struct Impl;

private:
    AvahiSession();
    std::shared_ptr<Impl> impl_;
};

}  // namespace platform
