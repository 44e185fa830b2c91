// Bonjour browsing of the device discovery: one browser per service type
// through the Avahi daemon, every change walked whole, services of the two
// Blackmagic types looked up by name and probed, services of a catalogue
// type resolved and reported as catalogue devices.
#include "devices/discovery/BonjourResolver.h"
#include "devices/discovery/CameraDiscovery.h"
#include "model/VirtualNet.h"
#include "platform/AvahiSession.h"

#include <ifaddrs.h>
#include <net/if.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

namespace {

// The indices of the interfaces that count as virtual networks, as the
// interface list stands now; browsers leave them out.
std::set<int> browseVirtualInterfaces() {
    std::set<int> out;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return out;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_name || !VirtualNet::isVirtual(a->ifa_name)) continue;
        if (const unsigned index = ::if_nametoindex(a->ifa_name); index != 0) out.insert(static_cast<int>(index));
    }
    ::freeifaddrs(list);
    return out;
}

bool browseStartsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// The host name a Blackmagic device announces itself under: its service
// name with every blank as "-", in the ".local" domain.
std::string browseHostName(std::string service) {
    std::replace(service.begin(), service.end(), ' ', '-');
    return service + ".local";
}

}  // namespace

// The host-name lookups under way, each until its answer came (the daemon
// answers every lookup, with nothing at the latest when it goes away). The
// answers hold this weakly, so a discovery that goes cancels what it asked.
struct CameraDiscovery::HostLookups {
    std::mutex mutex;
    std::uint64_t next = 0;
    std::map<std::uint64_t, std::unique_ptr<platform::AvahiRequest>> live;

    ~HostLookups() {
        // Cancelled outside the mutex: a cancel waits for the daemon's thread.
        auto all = std::move(live);
        all.clear();
    }
};

CameraDiscovery::CameraDiscovery() : CameraDiscovery(Timing{}) {}

CameraDiscovery::CameraDiscovery(Timing timing)
    : browseSetup_(std::make_shared<BrowseSetup>()), hostLookups_(std::make_shared<HostLookups>()), timing_(timing) {}

CameraDiscovery::~CameraDiscovery() = default;

void CameraDiscovery::setBrowseSetup(std::shared_ptr<BrowseSetup> setup) {
    if (setup) browseSetup_ = std::move(setup);
}

void CameraDiscovery::startBrowsing() {
    if (!browsers.empty()) return;
    // A daemon that was away at the last start may be there now; the session
    // says once that it is not.
    if (!avahi_ || !avahi_->usable()) avahi_ = platform::AvahiSession::open();
    if (!avahi_->usable()) return;

    const auto& catalogue = DeviceCatalog::bonjourTypes();
    std::vector<std::string> types = {"_blackmagic._tcp", "_http._tcp"};
    types.insert(types.end(), catalogue.begin(), catalogue.end());
    const std::set<int> leftOut = allowVirtual ? std::set<int>{} : browseVirtualInterfaces();

    const std::weak_ptr<CameraDiscovery> weak = weak_from_this();
    const platform::AvahiHop toQueue = [q = queue](std::function<void()> work) { q->async(std::move(work)); };
    for (const auto& type : types) {
        const bool isCatalogueType = std::find(catalogue.begin(), catalogue.end(), type) != catalogue.end();
        // The whole current set comes at every change, and every service in
        // it is handled again: the lookups are cheap, and `seen` and
        // `servicesSeen` keep them from reporting twice.
        auto onResults = [weak, type, isCatalogueType, avahi = avahi_](std::vector<platform::AvahiService> results) {
            const auto self = weak.lock();
            if (!self) return;
            for (const auto& service : results) {
                if (isCatalogueType) {
                    platform::DispatchQueue::main()->async([weak, service, type] {
                        if (const auto owner = weak.lock())
                            owner->resolveCatalogService(service.name, type, service.domain);
                    });
                } else {
                    self->resolve(avahi, service.name, service.type, service.domain);
                }
            }
        };
        browsers.push_back(avahi_->browse(type, leftOut, toQueue, std::move(onResults)));
    }
}

void CameraDiscovery::stopBrowsing() {
    // Cancelled browsers hand nothing more to the queue, even what they had
    // already sent on its way.
    browsers.clear();
    const std::weak_ptr<CameraDiscovery> weak = weak_from_this();
    queue->async([weak] {
        if (const auto self = weak.lock()) self->seen.clear();
    });
    platform::DispatchQueue::main()->async([weak] {
        if (const auto self = weak.lock()) self->servicesSeen.clear();
    });
}

void CameraDiscovery::resolve(const std::shared_ptr<platform::AvahiSession>& avahi, const std::string& service,
                              const std::string& type, const std::string& domain) {
    (void)domain;  // the host name is looked up in ".local", where Blackmagic devices announce it
    const std::weak_ptr<CameraDiscovery> weak = weak_from_this();
    const std::weak_ptr<HostLookups> lookups = hostLookups_;
    std::uint64_t id = 0;
    {
        std::lock_guard lock(hostLookups_->mutex);
        id = hostLookups_->next++;
    }
    auto done = [weak, lookups, id, service, type](std::optional<std::string> address) {
        if (const auto all = lookups.lock()) {
            std::unique_ptr<platform::AvahiRequest> ended;
            {
                std::lock_guard lock(all->mutex);
                if (auto it = all->live.find(id); it != all->live.end()) {
                    ended = std::move(it->second);
                    all->live.erase(it);
                }
            }
        }
        const auto self = weak.lock();
        if (!self || !address) return;
        // Any web server announces "_http._tcp": only a name that may be a
        // Blackmagic product is worth a probe.
        if (browseStartsWith(type, "_http._tcp") &&
            !DeviceCatalog::productNamed(service, std::string("Blackmagic Design")) &&
            !DeviceCatalog::couldBeAProduct(service))
            return;
        self->probe(*address, "Bonjour", service, browseStartsWith(type, "_blackmagic._tcp"));
    };
    // The answer comes through the queue, after this work item: the request
    // is in place before it can be dropped.
    auto request = avahi->resolveHost(
        browseHostName(service), [q = queue](std::function<void()> work) { q->async(std::move(work)); },
        std::move(done));
    std::lock_guard lock(hostLookups_->mutex);
    hostLookups_->live.emplace(id, std::move(request));
}

void CameraDiscovery::resolveCatalogService(const std::string& name, const std::string& type,
                                            const std::string& domain) {
    const std::string key = type + "|" + name;
    if (!servicesSeen.insert(key).second) return;
    if (!avahi_) return;
    auto done = [this, name, type](std::optional<std::string> address, const BonjourResolver* resolver) {
        // The resolvers are this discovery's: while one can call, it is here.
        std::erase_if(resolvers, [resolver](const auto& r) { return r.get() == resolver; });
        if (!address) return;  // the key stays: not tried again until browsing stops
        FoundDevice device;
        device.host = *address;
        device.name = name;
        device.evidence = "Bonjour " + type;
        device.products = DeviceCatalog::productsForBonjour(type);
        if (onService) onService(device);
    };
    resolvers.push_back(std::make_unique<BonjourResolver>(name, type, domain, std::move(done),
                                                          BonjourResolver::throughAvahi(avahi_),
                                                          BonjourResolver::Timing{browseSetup_->resolverLimit}));
    resolvers.back()->start();
}
