#include "net/ZeroTierNames.h"

#include "net/ZeroTierRequest.h"

#include <QCoreApplication>

std::shared_ptr<ZeroTierNames> ZeroTierNames::create(std::optional<ZeroTierFiles::Paths> files, Timing timing) {
    return std::shared_ptr<ZeroTierNames>(new ZeroTierNames(std::move(files), timing));
}

ZeroTierNames::ZeroTierNames(std::optional<ZeroTierFiles::Paths> files, Timing timing)
    : files_(std::move(files)), timing_(timing), state_(std::make_shared<State>()),
      queue_(platform::DispatchQueue::create("parlane.zerotier")) {}

// The queue goes with the object: a question still under way is dropped and
// its callbacks are not called.
ZeroTierNames::~ZeroTierNames() = default;

NetIfaces::NameMap ZeroTierNames::names() {
    NetIfaces::NameMap last;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->cache) {
            const auto age = platform::monoNow() - state_->cache->first;
            if (age >= platform::MonoClock::duration::zero() && platform::seconds(age) < timing_.trustSeconds)
                return state_->cache->second;
            last = state_->cache->second;
        }
    }
    refresh();
    return last;
}

bool ZeroTierNames::known() const {
    std::lock_guard lock(state_->mutex);
    return state_->cache && !state_->cache->second.empty();
}

void ZeroTierNames::refresh(std::function<void()> done) {
    {
        std::lock_guard lock(state_->mutex);
        if (done) state_->waiters.push_back(std::move(done));
        if (state_->fetching) return;
        state_->fetching = true;
    }
    QObject* context = queue_->context();
    queue_->async([state = state_, files = files_ ? *files_ : ZeroTierFiles::system(), timing = timing_, context] {
        ask(state, files, timing, context);
    });
}

void ZeroTierNames::ask(const std::shared_ptr<State>& state, const ZeroTierFiles::Paths& files, const Timing& timing,
                        QObject* queueContext) {
    // No service installed, or its files unreadable or holding something
    // else: nothing to ask, and that answer is kept like any other.
    const auto token = ZeroTierFiles::readToken(files.tokens);
    const auto port = ZeroTierFiles::readPort(files.port);
    if (!token || !port) {
        answered(state, {});
        return;
    }
    ZeroTierRequest::send(queueContext, *port, *token, timing.requestSeconds, timing.answerSeconds,
                          [state](NetIfaces::NameMap names) { answered(state, std::move(names)); });
}

void ZeroTierNames::answered(const std::shared_ptr<State>& state, NetIfaces::NameMap names) {
    {
        std::lock_guard lock(state->mutex);
        state->cache.emplace(platform::monoNow(), std::move(names));
    }
    auto end = [state] {
        std::vector<std::function<void()>> waiters;
        {
            std::lock_guard lock(state->mutex);
            state->fetching = false;
            waiters.swap(state->waiters);
        }
        for (auto& waiter : waiters) waiter();
    };
    // The end of a question belongs to the main queue; without an
    // application object there is none, and it ends here.
    if (QCoreApplication::instance()) platform::DispatchQueue::main()->async(std::move(end));
    else end();
}
