/*
 * Keeps open source ports in one list and recently closed ones, with their closing time, in
 * another; a port in either is ours. Each method locks, because sender and receiver call from
 * different queues.
 */
#include "dmx/DMXOwnOutput.h"

#include <algorithm>

void DMXOwnOutput::artPortOpened(std::uint16_t port) {
    if (port == 0) return;
    std::lock_guard l(lock_);
    std::erase_if(closed_, [&](const Closed& c) { return c.port == port; });
    if (std::find(open_.begin(), open_.end(), port) == open_.end()) open_.push_back(port);
}

void DMXOwnOutput::artPortClosed(std::uint16_t port, platform::MonoTime now) {
    std::lock_guard l(lock_);
    const auto it = std::find(open_.begin(), open_.end(), port);
    // A repeated close ends here, so it cannot lengthen the hold.
    if (it == open_.end()) return;
    open_.erase(it);
    std::erase_if(closed_, [&](const Closed& c) { return now - c.at >= closedPortHeld; });
    closed_.push_back({port, now});
}

bool DMXOwnOutput::isArtPort(std::uint16_t port, platform::MonoTime now) const {
    std::lock_guard l(lock_);
    if (std::find(open_.begin(), open_.end(), port) != open_.end()) return true;
    // Expired entries go before the search: a port closed at 10 s still matches at 11.9 s, but not
    // at 12 s.
    std::erase_if(closed_, [&](const Closed& c) { return now - c.at >= closedPortHeld; });
    return std::any_of(closed_.begin(), closed_.end(), [&](const Closed& c) { return c.port == port; });
}
