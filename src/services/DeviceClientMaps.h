#pragma once
// The live device clients by device name, one map per client type: the
// device clients' registry (orchestration/DeviceKindRegistry.h) names each
// kind's client, and its map is made here the first time it is asked for,
// so a kind added there needs no line here. Main thread only, not locked.
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

template <class Client>
using ClientMap = std::map<std::string, std::shared_ptr<Client>>;

class DeviceClientMaps {
public:
    DeviceClientMaps() = default;
    DeviceClientMaps(const DeviceClientMaps&) = delete;
    DeviceClientMaps& operator=(const DeviceClientMaps&) = delete;
    // The maps end in the reverse of the order they were made, as members
    // declared one after the other would.
    ~DeviceClientMaps() {
        while (!maps_.empty()) maps_.pop_back();
    }

    // The map of one client type, made empty when first asked for; it stays
    // where it is for as long as this object lives.
    template <class Client>
    ClientMap<Client>& of() {
        const std::type_index type(typeid(ClientMap<Client>));
        for (const Slot& slot : maps_)
            if (slot.type == type) return *static_cast<ClientMap<Client>*>(slot.map.get());
        auto map = std::make_shared<ClientMap<Client>>();
        ClientMap<Client>& made = *map;
        maps_.push_back(Slot{type, std::move(map)});
        return made;
    }

private:
    struct Slot {
        std::type_index type;
        std::shared_ptr<void> map;
    };
    std::vector<Slot> maps_;
};
