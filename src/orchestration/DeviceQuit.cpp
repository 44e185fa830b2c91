// The device clients at quit. Once the quit is said nothing queued before
// it may reach a device: every client stops at once, its queued commands
// dropped, except that a GPIO box's client first switches off the relays
// its pulses left on (and the offs it owed), waiting a short bounded time
// for the box's answer. A box's client still ending from an edit made just
// before the quit is waited for the same way. The main thread is not held
// meanwhile.
#include "orchestration/DeviceKindClients.h"

#include "platform/Dispatch.h"

#include <memory>
#include <set>
#include <type_traits>

namespace {
// Beyond every box's own wait for its answer: a box's queue that never
// reports back does not hold the quit.
constexpr double quitBoxesBound = 3;
}  // namespace

void DeviceOrchestration::endClientsForQuit(std::function<void()> ended) {
    std::vector<std::shared_ptr<ModbusClient>> boxes;
    for (const DeviceKind kind : applyOrder) {
        withClientMap(*this, kind, [&](auto& map) {
            using Client = typename std::remove_reference_t<decltype(map)>::mapped_type::element_type;
            for (auto& [name, client] : map) {
                if (!client) continue;
                if constexpr (std::is_same_v<Client, ModbusClient>) boxes.push_back(client);
                else client->haltForQuit();
            }
        });
    }
    // Those out of the map, still switching their relays off: their end is
    // under way, and the one asked here waits for it.
    std::set<const ModbusClient*> inMap;
    for (const auto& box : boxes) inMap.insert(box.get());
    for (const auto& made : gpioClientsMade)
        if (auto box = made.lock(); box && !inMap.contains(box.get())) boxes.push_back(std::move(box));
    if (boxes.empty()) {
        ended();
        return;
    }
    const auto once = std::make_shared<std::function<void()>>(std::move(ended));
    const auto finish = [once, alive = lifetime()] {
        if (alive.expired() || !*once) return;
        auto call = std::move(*once);
        *once = nullptr;
        call();
    };
    const auto left = std::make_shared<std::size_t>(boxes.size());
    for (const auto& box : boxes) {
        box->end(ModbusClient::Ending::quitting, {}, [left, finish] {
            platform::DispatchQueue::main()->async([left, finish] {
                if (--*left == 0) finish();
            });
        });
    }
    platform::DispatchQueue::main()->after(platform::fromSeconds(quitBoxesBound), finish);
}
