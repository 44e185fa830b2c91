#include "net/NetIfaces.h"

#include "net/ZeroTierNames.h"

#include <mutex>
#include <utility>

namespace NetIfaces {

namespace {

struct Source {
    std::mutex mutex;
    std::shared_ptr<ZeroTierNames> names;
};

// Lives as long as the process: the DMX queues may still build the interface
// list while statics are torn down.
Source& source() {
    static auto* s = new Source;
    return *s;
}

std::shared_ptr<ZeroTierNames> current() {
    auto& s = source();
    std::lock_guard lock(s.mutex);
    if (!s.names) s.names = ZeroTierNames::create();
    return s.names;
}

} // namespace

NameMap zeroTierNames() { return current()->names(); }

bool zeroTierNamesKnown() { return current()->known(); }

void refreshZeroTierNames(std::function<void()> done) { current()->refresh(std::move(done)); }

void useZeroTierNames(std::shared_ptr<ZeroTierNames> names) {
    auto& s = source();
    std::shared_ptr<ZeroTierNames> old;
    {
        std::lock_guard lock(s.mutex);
        old = std::exchange(s.names, std::move(names));
    }
    // `old` goes here, outside the lock: its queue is stopped and waited for.
}

} // namespace NetIfaces
