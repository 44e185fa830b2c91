// The found-on-the-network menus: the devices of every list that may be of
// a category, the items that add them, and what a pick adds.
#include "orchestration/FoundDevices.h"

namespace FoundDevices {

// Ties a probed device to exactly one catalogue product. A kind with no product here, or an id the
// catalogue lacks, gives nothing, and foundDevices then leaves that probe result out.
std::optional<FoundDevice> fromProbe(const Found& found) {
    const char* id = nullptr;
    switch (found.kind()) {
        case CameraDiscovery::Kind::camera:
            id = "bmd-camera";
            break;
        case CameraDiscovery::Kind::hyperDeck:
            id = "bmd-hyperdeck";
            break;
        case CameraDiscovery::Kind::videohub:
            id = "bmd-videohub";
            break;
        case CameraDiscovery::Kind::ptzOptics:
            id = "ptzoptics";
            break;
        case CameraDiscovery::Kind::other:
            return std::nullopt;
    }
    auto product = DeviceCatalog::productWithID(id);
    if (!product) return std::nullopt;
    return FoundDevice{found.host, found.bestName(), found.mac, found.via, {std::move(*product)}};
}

// Merges the three sources first and narrows to the category afterwards, so a device is judged by
// its products from all of them. One that could be of two categories shows in each menu with only
// the products that fit there.
std::vector<FoundDevice> foundDevices(const std::vector<Found>& discovered, const std::vector<FoundDevice>& bonjour,
                                      const std::vector<FoundDevice>& arp, std::string_view category) {
    std::vector<FoundDevice> probed;
    for (const auto& f : discovered)
        if (auto d = fromProbe(f)) probed.push_back(std::move(*d));
    std::vector<FoundDevice> out;
    for (auto& device : DeviceCatalog::merged({probed, bonjour, arp})) {
        std::vector<DeviceCatalog::Product> kept;
        for (auto& p : device.products)
            if (p.category == category) kept.push_back(std::move(p));
        // A device without a product of this category is dropped, so menuItems gets at least one
        // product for each device from here.
        if (kept.empty()) continue;
        // The matching products were moved out of the old list, which is replaced as a whole.
        device.products = std::move(kept);
        out.push_back(std::move(device));
    }
    return out;
}

std::string deviceLabel(const FoundDevice& device) {
    return device.name + " \u2014 " + device.host + " (" + device.evidence + ")";
}

std::string itemKey(std::string_view host, std::string_view productID) {
    return std::string(host) + "|" + std::string(productID);
}

// Splits at the first bar, so the host must not contain one. A key without a bar, or with either
// side empty, is refused.
std::optional<std::pair<std::string, std::string>> splitKey(std::string_view key) {
    const auto bar = key.find('|');
    if (bar == std::string_view::npos) return std::nullopt;
    std::string host(key.substr(0, bar)), id(key.substr(bar + 1));
    if (host.empty() || id.empty()) return std::nullopt;
    return std::pair{std::move(host), std::move(id)};
}

MenuItem MenuItem::text(std::string title) {
    MenuItem item;
    item.title = std::move(title);
    return item;
}

// Unlike a text item, this one is enabled and carries the key that pick understands.
MenuItem MenuItem::add(std::string title, std::string key) {
    MenuItem item;
    item.title = std::move(title);
    item.enabled = true;
    item.key = std::move(key);
    return item;
}

MenuItem MenuItem::line() {
    MenuItem item;
    item.separator = true;
    return item;
}

// Works in two passes because the title, which comes first, counts the devices not yet in use:
// three devices with one in use give "found on the network (2)".
std::vector<MenuItem> menuItems(const std::vector<FoundDevice>& devices,
                                const std::function<std::optional<AliasUse>(const std::string&)>& usedBy) {
    std::vector<std::optional<AliasUse>> uses;
    std::size_t fresh = 0;
    for (const auto& d : devices) {
        // One entry per device, used or not, so that uses[i] belongs to devices[i] below.
        uses.push_back(usedBy(d.host));
        if (!uses.back()) ++fresh;
    }
    std::vector<MenuItem> out;
    out.push_back(MenuItem::text(fresh == 0 ? std::string("found on the network")
                                            : "found on the network (" + std::to_string(fresh) + ")"));
    // Shown only when there are no devices at all; if all are in use, their rows still follow a
    // title without a number.
    if (devices.empty()) out.push_back(MenuItem::text(std::string(nothingFound)));
    for (std::size_t i = 0; i < devices.size(); ++i) {
        const FoundDevice& d = devices[i];
        const std::string label = deviceLabel(d);
        // A device in use gets a row without a key, so it can't be picked a second time.
        if (uses[i]) {
            out.push_back(
                MenuItem::text(label + " \u2014 already " + uses[i]->what + " \u2018" + uses[i]->name + "\u2019"));
        } else if (d.products.size() == 1) {
            out.push_back(
                MenuItem::add("add " + d.products.front().name + ": " + label, itemKey(d.host, d.products.front().id)));
        } else {
            // With several possible products the device itself has no key and only its submenu
            // items can be picked; it is enabled so that the submenu can be reached.
            MenuItem parent = MenuItem::text(label);
            parent.enabled = true;
            for (const auto& p : d.products)
                parent.submenu.push_back(MenuItem::add("add as " + p.name, itemKey(d.host, p.id)));
            out.push_back(std::move(parent));
        }
    }
    out.push_back(MenuItem::line());
    out.push_back(MenuItem::text(std::string(menuClosing)));
    return out;
}

// The key holds only text, so the device is looked up afresh in its product's category. If it has
// left the list since the menu was made, there is no pick.
std::optional<Pick> pick(std::string_view key,
                         const std::function<std::vector<FoundDevice>(std::string_view category)>& devicesIn) {
    const auto parts = splitKey(key);
    if (!parts) return std::nullopt;
    auto product = DeviceCatalog::productWithID(parts->second);
    if (!product) return std::nullopt;
    for (auto& d : devicesIn(product->category))
        if (d.host == parts->first) return Pick{std::move(*product), std::move(d)};
    return std::nullopt;
}

}  // namespace FoundDevices
