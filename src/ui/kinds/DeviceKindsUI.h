#pragma once
// The registry of what the Settings tab and the cue editor know of each
// device kind: one line per kind, the include of its file. Everything in
// the tab and the editor that must name every kind walks `deviceKindUIs`
// or asks `deviceKindUI`; a kind whose file is not included here fails to
// compile (its `KindUI` is incomplete), and the checks below hold every
// entry to its kind.
#include "ui/kinds/DeviceKindUI.h"

// One line per kind.
#include "ui/kinds/CameraUI.h"
#include "ui/kinds/EosConsoleUI.h"
#include "ui/kinds/GPIOBoxUI.h"
#include "ui/kinds/GalaxyUI.h"
#include "ui/kinds/HeloUI.h"
#include "ui/kinds/HyperDeckUI.h"
#include "ui/kinds/PTZCameraUI.h"
#include "ui/kinds/VideohubUI.h"

#include <array>
#include <cstddef>
#include <utility>

namespace DeviceKindsUIGather {

template <std::size_t... K>
constexpr std::array<DeviceKindUI, deviceKindCount> entries(std::index_sequence<K...>) {
    return {KindUI<DeviceKind(K)>::entry...};
}

}  // namespace DeviceKindsUIGather

// In the kinds' order (`allDeviceKinds`).
inline constexpr std::array<DeviceKindUI, deviceKindCount> deviceKindUIs =
    DeviceKindsUIGather::entries(std::make_index_sequence<deviceKindCount>{});

constexpr const DeviceKindUI& deviceKindUI(DeviceKind kind) { return kindEntry(deviceKindUIs, kind); }

// The kinds in the order of a place each kind's file gives it (checked
// below to be 0 … count-1, each once).
template <class Place>
constexpr std::array<DeviceKind, deviceKindCount> deviceKindsByPlace(Place place) {
    std::array<DeviceKind, deviceKindCount> order{};
    for (const DeviceKindUI& ui : deviceKindUIs) order[std::size_t(place(ui))] = ui.kind;
    return order;
}

namespace DeviceKindsUIChecks {

// Each kind's file writes its own kind's entry.
constexpr bool eachEntryItsKind() {
    for (std::size_t k = 0; k < deviceKindCount; ++k)
        if (deviceKindUIs[k].kind != DeviceKind(k)) return false;
    return true;
}

// No two kinds share what tells their tables, cells, chips, buttons or
// dialogs apart.
template <class Field>
constexpr bool distinct(Field field, bool emptyAllowed = false) {
    for (std::size_t a = 0; a < deviceKindCount; ++a) {
        const std::string_view x = field(deviceKindUIs[a]);
        if (x.empty()) {
            if (!emptyAllowed) return false;
            continue;
        }
        for (std::size_t b = a + 1; b < deviceKindCount; ++b)
            if (field(deviceKindUIs[b]) == x) return false;
    }
    return true;
}

// A kind's places in an order are 0 … count-1, each once.
template <class Place>
constexpr bool placesOrderTheKinds(Place place) {
    for (std::size_t at = 0; at < deviceKindCount; ++at) {
        int seen = 0;
        for (const DeviceKindUI& ui : deviceKindUIs) seen += place(ui) == int(at) ? 1 : 0;
        if (seen != 1) return false;
    }
    return true;
}

// Each column's identifier is the kind's prefix, a hyphen and a word, and
// the kind has a name, host, suspend and state column, and a follow column
// exactly when it has a follow key and is followed by MAC, and a MAC column
// exactly when it is followed by MAC.
constexpr bool columnsOfTheKind(const DeviceKindUI& ui) {
    int name = 0, host = 0, suspend = 0, state = 0, follow = 0, mac = 0;
    for (const DeviceColumnDef& c : ui.columns) {
        if (c.id.size() <= ui.prefix.size() + 1 || !c.id.starts_with(ui.prefix) || c.id[ui.prefix.size()] != '-')
            return false;
        name += c.role == DeviceColumnRole::name;
        host += c.role == DeviceColumnRole::host;
        suspend += c.role == DeviceColumnRole::suspend;
        state += c.role == DeviceColumnRole::state;
        follow += c.role == DeviceColumnRole::follow;
        mac += c.role == DeviceColumnRole::mac;
    }
    const int followed = followsMAC(ui.kind) ? 1 : 0;
    return name == 1 && host == 1 && suspend == 1 && state == 1 && mac == followed &&
           follow == (ui.followKey.empty() ? 0 : 1) && follow == followed;
}
constexpr bool everyKindsColumns() {
    for (const DeviceKindUI& ui : deviceKindUIs)
        if (!columnsOfTheKind(ui)) return false;
    return true;
}

}  // namespace DeviceKindsUIChecks

static_assert(coversEveryKind(deviceKindUIs));
static_assert(DeviceKindsUIChecks::eachEntryItsKind(), "a kind's file writes its own kind's entry");
static_assert(DeviceKindsUIChecks::distinct([](const DeviceKindUI& ui) { return ui.key; }, true));
static_assert(DeviceKindsUIChecks::distinct([](const DeviceKindUI& ui) { return ui.prefix; }));
static_assert(DeviceKindsUIChecks::distinct([](const DeviceKindUI& ui) { return ui.cellID; }));
static_assert(DeviceKindsUIChecks::distinct([](const DeviceKindUI& ui) { return ui.suspendKey; }));
static_assert(DeviceKindsUIChecks::distinct([](const DeviceKindUI& ui) { return ui.followKey; }, true));
static_assert(DeviceKindsUIChecks::distinct([](const DeviceKindUI& ui) { return ui.sectionKey; }));
static_assert(DeviceKindsUIChecks::distinct([](const DeviceKindUI& ui) { return ui.tableName; }));
static_assert(DeviceKindsUIChecks::distinct([](const DeviceKindUI& ui) { return ui.add.objectName; }));
static_assert(DeviceKindsUIChecks::distinct([](const DeviceKindUI& ui) { return ui.removeName; }));
static_assert(DeviceKindsUIChecks::distinct([](const DeviceKindUI& ui) { return ui.namePrefix; }));
static_assert(DeviceKindsUIChecks::distinct([](const DeviceKindUI& ui) { return ui.noun; }));
static_assert(DeviceKindsUIChecks::distinct([](const DeviceKindUI& ui) { return ui.definedNoun; }));
static_assert(DeviceKindsUIChecks::distinct([](const DeviceKindUI& ui) { return ui.caption; }));
static_assert(DeviceKindsUIChecks::distinct([](const DeviceKindUI& ui) { return ui.dialog.code; }, true));
static_assert(DeviceKindsUIChecks::placesOrderTheKinds([](const DeviceKindUI& ui) { return ui.namesPlace; }));
static_assert(DeviceKindsUIChecks::placesOrderTheKinds([](const DeviceKindUI& ui) { return ui.suspendReloadPlace; }));
static_assert(DeviceKindsUIChecks::everyKindsColumns());
