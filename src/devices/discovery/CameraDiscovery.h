#pragma once
// Finds devices on the local network that a show can drive and hands each
// find to the application:
// - Bonjour browsing while the operator looks at the Settings tab: services
//   of "_blackmagic._tcp" and "_http._tcp" are looked up by name and probed
//   over the Blackmagic REST API; services of the catalogue's Bonjour types
//   are resolved and reported as catalogue devices;
// - a subnet sweep on demand: every address of a list (one interface's
//   subnet, see subnetHosts) probed over the same REST API, at most 16 at
//   once, with a start and a finish line for the operator.
//
// A probe asks "system/product", then "camera/id", one request after the
// other, each bounded by `Timing`, with at most four requests to one host at
// once, bodies bounded and no redirect followed. A host the send gate
// refuses is not asked at all. Every host is reported at most once between
// resets of `seen` (each sweep's start, stopBrowsing()), whatever found it.
//
// Threads: the serial queue "parlane.camera.discovery" holds the browsers'
// handlers, the probes' requests and answers, `seen` and the sweeping flag;
// onFound and onService run on the main queue, onStatus on whatever thread
// the sweep is on (the caller's for the start line, the discovery's queue or
// the caller's for the finish line). No callback is called with a lock of
// the discovery held. Work handed to the queue holds the discovery weakly:
// make it with std::make_shared.
#include "model/DeviceCatalog.h"
#include "platform/Dispatch.h"

#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class BonjourResolver;
class HttpRequests;
namespace platform {
class AvahiRequest;
class AvahiSession;
}  // namespace platform

class CameraDiscovery : public std::enable_shared_from_this<CameraDiscovery> {
public:
    enum class Kind { camera, hyperDeck, videohub, ptzOptics, other };

    // One device found: a host that answered the REST API, a Blackmagic
    // service that named itself a Videohub or HyperDeck (a named find), or a
    // record the application builds from the ARP table. Memberwise.
    struct Found {
        std::string host;       // IPv4 address, dotted decimal
        std::string model;      // what the device gave, the advertised name of a named find, or "Blackmagic device"
        std::string firmware;   // what the device gave, "?" when nothing, empty for a named find
        bool isCamera = false;  // the camera identity answered
        std::string via;        // "Bonjour", "Bonjour (named)", "scan" ("ARP" from the application)
        std::optional<std::string> advertisedName;  // the Bonjour service name; none for a scan
        std::optional<std::string> mac;             // discovery itself never sets it
        bool operator==(const Found&) const = default;

        // A PTZOptics MAC wins over everything; else kindOf of the rest.
        Kind kind() const;
        // The advertised name without blanks and tabs at either end, when
        // something is left; else the model. Never the address: a device
        // named by its address keeps that name after it moves (and MAC
        // following takes it to its new address), which then reads false.
        std::string bestName() const;
    };

    // The kind rule without the MAC: `camera` when the camera identity
    // answered, else what the catalogue's Blackmagic product named by
    // "<model> <advertised>" becomes (a Videohub, a HyperDeck), else other.
    static Kind kindOf(const std::string& model, const std::optional<std::string>& advertised, bool isCamera);

    // The probes' limits in seconds; tests shorten them.
    struct Timing {
        double request = 2.0;  // a request with no byte moving
        double whole = 3.0;    // a request from its start to its end
    };
    static constexpr int connectionsPerHost = 4;
    static constexpr std::size_t defaultCap = 512;
    static constexpr int defaultInFlight = 16;

    CameraDiscovery();
    explicit CameraDiscovery(Timing timing);
    virtual ~CameraDiscovery();
    CameraDiscovery(const CameraDiscovery&) = delete;
    CameraDiscovery& operator=(const CameraDiscovery&) = delete;

    // Replaced whole by the application before anything starts.
    std::function<void(const Found&)> onFound;          // on the main queue
    std::function<void(const FoundDevice&)> onService;  // on the main thread
    std::function<void(const std::string&)> onStatus;   // sweep progress, see above

    // When false, browsers leave virtual-network interfaces out; read by the
    // next startBrowsing().
    std::atomic<bool> allowVirtual{false};

    // Every host address of the IPv4 subnet of `ip` under `netmask`, from the
    // bottom of the subnet up, at most `cap` of them; empty when either text
    // is not four numbers 0-255 or the subnet has no host addresses.
    static std::vector<std::string> subnetHosts(const std::string& ip, const std::string& netmask,
                                                std::size_t cap = defaultCap);
    // The MAC's catalogue maker is PTZOptics.
    static bool isPTZOpticsMAC(const std::string& mac);

    bool isSweeping() const;
    // Probes every address once, in order, at most `inFlight` at once (at
    // least 1). Returns after launching the first probes. An empty list, or
    // a call while a sweep runs, does nothing and says nothing.
    void sweep(const std::vector<std::string>& hosts, int inFlight = defaultInFlight);

protected:
    // Declared before everything that runs on it, so it goes last.
    const platform::QueuePtr queue = platform::DispatchQueue::create("parlane.camera.discovery");

public:
    // ---- browsing (CameraDiscoveryBrowse.cpp) ----
    // The constructors and the destructor are defined there too, where the
    // browsing types are whole; everything of the sweep and the probe is
    // initialised in this declaration.

    // Starts one browser per service type; nothing while browsers run. Main
    // thread. Virtual so a test can watch browsing start and stop.
    virtual void startBrowsing();
    // Cancels every browser and forgets what was reported (`seen`,
    // `servicesSeen`); probes and resolvers under way finish on their own.
    // Main thread.
    virtual void stopBrowsing();

    // How the browse side waits for things; tests shorten it. Set before
    // startBrowsing().
    struct BrowseSetup {
        std::chrono::milliseconds resolverLimit{5000};  // a catalogue service's resolving
    };
    void setBrowseSetup(std::shared_ptr<BrowseSetup> setup);

private:
    // Looks a fixed-type service up by name (through the daemon of the
    // browsing that saw it) and probes it. On `queue`.
    void resolve(const std::shared_ptr<platform::AvahiSession>& avahi, const std::string& service,
                 const std::string& type, const std::string& domain);
    // Resolves a catalogue service once per browsing and reports it through
    // onService.
    void resolveCatalogService(const std::string& name, const std::string& type, const std::string& domain);

    std::vector<std::unique_ptr<BonjourResolver>> resolvers;        // main thread
    std::set<std::string> servicesSeen;                             // main thread
    std::shared_ptr<platform::AvahiSession> avahi_;                 // main thread; the daemon browsed through
    std::vector<std::unique_ptr<platform::AvahiRequest>> browsers;  // main thread
    std::shared_ptr<BrowseSetup> browseSetup_;
    // Host-name lookups under way; cancelled when the discovery goes.
    struct HostLookups;
    std::shared_ptr<HostLookups> hostLookups_;
    // ---- end of browsing ----

protected:
    // The two-request REST probe of one host. `completion` (when given) is
    // called exactly once, whatever happens: at once on the calling thread
    // when the host is refused, else on the discovery's queue.
    void probe(const std::string& host, const std::string& via, const std::optional<std::string>& advertised,
               bool reportIfSilent, std::function<void()> completion = {});
    // One GET of a REST path under "http://<host>/control/api/v1/": the JSON
    // object of a 2xx answer, or nothing. `done` runs at once on the calling
    // thread when the gate refuses the host or it is no IPv4 address, else on
    // the discovery's queue.
    void get(const std::string& host, const std::string& path, std::function<void(std::optional<nlohmann::json>)> done);
    // Reports a find unless its host was reported already.
    void report(const Found& found);

private:
    struct Sweep;
    void launch(const std::shared_ptr<Sweep>& sweep);
    void finished(const std::shared_ptr<Sweep>& sweep);
    HttpRequests& requestsFor(const std::string& host);
    void requestEnded(const std::string& host);

    const Timing timing_;
    // On `queue`.
    bool sweeping_ = false;
    std::set<std::string> seen;
    // Each host's requests, made on first use; whole only in
    // CameraDiscovery.cpp, so the file that ends the discovery needs none of
    // the request layer.
    struct ProbeHosts;
    std::shared_ptr<ProbeHosts> probeHosts_;
};
