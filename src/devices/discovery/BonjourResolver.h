#pragma once
// Turns one Bonjour service (name, type, domain) into one IPv4 address that
// can be dialled, and says so exactly once. Discovery makes one for every new
// service of a catalogue type and holds it until its completion comes.
//
// The first report of addresses decides: the first IPv4 address of it that
// is not link-local (169.254.x.x) is the answer; a report without one (IPv6
// only, link-local only, none) finishes with nothing, and whatever is
// reported later is ignored. A service that gives no report within the time
// limit (5 s) finishes with nothing. The completion runs on the thread that
// called start(), which must run a Qt event loop; the resolver has no lock and
// is used from that one thread only.
#include "platform/AvahiSession.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QObject;

class BonjourResolver {
public:
    struct Timing {
        std::chrono::milliseconds limit{5000};  // no report by then: nothing
    };

    // How the addresses of a service are asked for: each report goes to
    // `report` through `hop` (a failed lookup reports std::nullopt), until
    // the returned request is cancelled.
    using Reports = std::function<void(std::optional<std::vector<platform::AvahiAddress>>)>;
    using Lookup = std::function<std::unique_ptr<platform::AvahiRequest>(
        const std::string& name, const std::string& type, const std::string& domain, platform::AvahiHop hop,
        Reports report)>;
    // The result (dotted decimal, or nothing) and the resolver itself, so the
    // owner can drop that very object; the completion may destroy it.
    using Done = std::function<void(std::optional<std::string> address, const BonjourResolver* resolver)>;

    // Looks services up through the Avahi daemon of `session`.
    static Lookup throughAvahi(std::shared_ptr<platform::AvahiSession> session);

    // An empty domain is "local."; a type gets the trailing dot of a full
    // DNS name when it has none. Resolves nothing yet.
    BonjourResolver(std::string name, std::string type, std::string domain, Done done, Lookup lookup, Timing timing);
    BonjourResolver(std::string name, std::string type, std::string domain, Done done, Lookup lookup)
        : BonjourResolver(std::move(name), std::move(type), std::move(domain), std::move(done), std::move(lookup),
                          Timing{}) {}
    ~BonjourResolver();
    BonjourResolver(const BonjourResolver&) = delete;
    BonjourResolver& operator=(const BonjourResolver&) = delete;

    // Asks for the addresses, with the time limit running from now. Once
    // only; later calls do nothing.
    void start();

    const std::string& name() const { return name_; }
    const std::string& type() const { return type_; }
    const std::string& domain() const { return domain_; }
    bool finished() const { return finished_; }

    // The address a report gives: its first IPv4 address that is not
    // link-local, in dotted decimal; nothing when it has none.
    static std::optional<std::string> dialable(const std::vector<platform::AvahiAddress>& report);

private:
    struct Hop;
    void finish(std::optional<std::string> address);

    std::string name_;
    std::string type_;
    std::string domain_;
    Done done_;
    Lookup lookup_;
    Timing timing_;
    bool started_ = false;
    bool finished_ = false;
    std::shared_ptr<Hop> hop_;
    std::unique_ptr<platform::AvahiRequest> request_;
};
