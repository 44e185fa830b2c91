#pragma once
// The operator's connection names per interface, read from the system at most
// every 10 s: the interface list is built on every configuration pass and
// supervision tick, and asking NetworkManager each time would be wasteful.
// A failed read is not kept, so the next call asks again.
#include "net/NetworkManagerNames.h"
#include "platform/Clock.h"

#include <functional>
#include <mutex>
#include <optional>
#include <utility>

class ServiceNameCache {
public:
    using Fetch = std::function<std::optional<NetIfaces::NameMap>()>;
    static constexpr double trustSeconds = 10.0;

    // The cached map while it is younger than trustSeconds at `now`, else
    // what `fetch` gives (empty when it fails). Safe from any thread; the
    // lock is not held while fetching.
    NetIfaces::NameMap get(platform::MonoTime now, const Fetch& fetch);
    // Drops the cached map: the next get fetches.
    void clear();

private:
    std::mutex mutex_;
    std::optional<std::pair<platform::MonoTime, NetIfaces::NameMap>> cache_;
};
