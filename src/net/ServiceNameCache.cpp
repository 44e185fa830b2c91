/*
 * Keeps one name map with the time it was asked for, under a mutex that is released during the
 * fetch, so two threads may fetch at once.
 */
#include "net/ServiceNameCache.h"

NetIfaces::NameMap ServiceNameCache::get(platform::MonoTime now, const Fetch& fetch) {
    {
        std::lock_guard lock(mutex_);
        // A `now` earlier than the stored time counts as stale.
        if (cache_ && now >= cache_->first && platform::seconds(now - cache_->first) < trustSeconds)
            return cache_->second;
    }
    auto fetched = fetch();
    if (!fetched) return {};
    std::lock_guard lock(mutex_);
    cache_.emplace(now, *fetched);
    return *fetched;
}

void ServiceNameCache::clear() {
    std::lock_guard lock(mutex_);
    cache_.reset();
}
