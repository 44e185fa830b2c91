#include "devices/discovery/BonjourResolver.h"

#include <QObject>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <mutex>
#include <utility>

// The way back to the thread that started the resolver: a context object
// living there. The lookup's thread posts through it under the mutex; the
// resolver forgets it under the same mutex before deleting it, so a late
// report is dropped instead of reaching a resolver that is gone.
struct BonjourResolver::Hop {
    std::mutex mutex;
    QObject* context = nullptr;

    void post(std::function<void()> work) {
        std::lock_guard lock(mutex);
        if (context) QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
    }
};

BonjourResolver::Lookup BonjourResolver::throughAvahi(std::shared_ptr<platform::AvahiSession> session) {
    return [session = std::move(session)](const std::string& name, const std::string& type, const std::string& domain,
                                          platform::AvahiHop hop, Reports report) {
        return session->resolveService(name, type, domain, std::move(hop), std::move(report));
    };
}

BonjourResolver::BonjourResolver(std::string name, std::string type, std::string domain, Done done, Lookup lookup,
                                 Timing timing)
    : name_(std::move(name)),
      type_(std::move(type)),
      domain_(std::move(domain)),
      done_(std::move(done)),
      lookup_(std::move(lookup)),
      timing_(timing) {
    if (domain_.empty()) domain_ = "local.";
    if (type_.empty() || type_.back() != '.') type_ += '.';
}

BonjourResolver::~BonjourResolver() {
    if (request_) request_->cancel();
    if (hop_) {
        QObject* context = nullptr;
        {
            std::lock_guard lock(hop_->mutex);
            std::swap(context, hop_->context);
        }
        delete context;  // on its own thread: reports still queued for it go with it
    }
}

void BonjourResolver::start() {
    if (started_) return;
    started_ = true;
    hop_ = std::make_shared<Hop>();
    hop_->context = new QObject();
    QTimer::singleShot(timing_.limit, hop_->context, [this] { finish(std::nullopt); });
    platform::AvahiHop hop = [h = hop_](std::function<void()> work) { h->post(std::move(work)); };
    auto request = lookup_(name_, type_, domain_, std::move(hop),
                           [this](std::optional<std::vector<platform::AvahiAddress>> report) {
                               finish(report ? dialable(*report) : std::nullopt);
                           });
    // A lookup that answered at once (through the hop, so never inside this
    // call) may not be kept when it already ended.
    if (!finished_) request_ = std::move(request);
}

std::optional<std::string> BonjourResolver::dialable(const std::vector<platform::AvahiAddress>& report) {
    for (const auto& address : report) {
        if (address.family != AF_INET || address.bytes.size() != 4) continue;
        char text[INET_ADDRSTRLEN] = {};
        if (!::inet_ntop(AF_INET, address.bytes.data(), text, sizeof text)) continue;
        const std::string dotted = text;
        if (dotted.rfind("169.254.", 0) == 0) continue;
        return dotted;
    }
    return std::nullopt;
}

void BonjourResolver::finish(std::optional<std::string> address) {
    if (finished_) return;
    finished_ = true;
    if (request_) request_->cancel();
    // The completion may drop this very resolver: nothing of it is touched
    // after the call.
    Done done = std::move(done_);
    done_ = nullptr;
    if (done) done(std::move(address), this);
}
