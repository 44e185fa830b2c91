#pragma once
// The eight kinds of network device a show names, and what the show itself
// says of each: the kind's words, the name kind of the cues that name it,
// its list in the show, and the orders in which the program walks the
// kinds. Every list that must name every kind walks `allDeviceKinds` or one
// of the orders below; every table of the kinds is checked against
// `deviceKindCount` where it is made, so a kind added here and missed
// there fails to compile.
//
// The kind's other entries sit with the code they need, each a table by
// this enum: the client map, the reconcile and the state words beside the
// device clients' part (orchestration/DeviceKindClients.h), the Settings
// table's keys, words, columns and buttons beside the Settings tab
// (ui/settings/DeviceKinds.h, DeviceTablesUI.cpp).
#include "model/AliasReferences.h"
#include "model/Settings.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

enum class DeviceKind { videohub, hyperdeck, ptz, helo, gpio, eos, camera, galaxy };

inline constexpr std::size_t deviceKindCount = 8;

// A table with one entry per kind, written as a braced list: a list with
// an entry more or less than there are kinds fails to compile (a
// `std::array` of `deviceKindCount` would quietly fill a missing entry with
// nothing). Entries carry their kind and are looked up by it.
template <class T, std::size_t N>
constexpr std::array<T, N> deviceKindTable(T (&&entries)[N]) {
    static_assert(N == deviceKindCount, "a device kind table has one entry per DeviceKind");
    return std::to_array(std::move(entries));
}

// Whether every kind has exactly one entry in such a table: a constant
// table is `static_assert`ed with it, a table made at run time is checked
// by the kind table's test.
template <class Table>
constexpr bool coversEveryKind(const Table& table) {
    for (std::size_t k = 0; k < deviceKindCount; ++k) {
        std::size_t seen = 0;
        for (const auto& entry : table) seen += std::size_t(entry.kind) == k ? 1 : 0;
        if (seen != 1) return false;
    }
    return true;
}

// The entry of `kind` in such a table (the first entry if it had none,
// which `coversEveryKind` rules out).
template <class Table>
constexpr const auto& kindEntry(const Table& table, DeviceKind kind) {
    for (const auto& entry : table)
        if (entry.kind == kind) return entry;
    return table[0];
}

// What a cue's name field naming a device of the kind is: the kind's own
// value after the alias kinds.
constexpr AliasReferences::NameKind deviceNameKind(DeviceKind kind) {
    return AliasReferences::NameKind(int(AliasReferences::NameKind::oscDestination) + 1 + int(kind));
}

// What the show says of a kind.
struct DeviceKindInfo {
    constexpr DeviceKindInfo(DeviceKind k, std::string_view w, bool follows)
        : kind(k), word(w), followsMAC(follows), nameKind(deviceNameKind(k)) {}

    DeviceKind kind;
    // The kind's word in rows about a definition ("videohub", "ptz camera",
    // "GPIO box"): the source of a refused MAC's row, the MAC-following rows'
    // label, the switches' rows.
    std::string_view word;
    // Whether a definition is followed by its MAC address.
    bool followsMAC;
    // What a cue's name field naming one of these is.
    AliasReferences::NameKind nameKind;
};

// One entry per kind.
inline constexpr auto deviceKindInfos = deviceKindTable<DeviceKindInfo>({
    {DeviceKind::videohub, "videohub", true},
    {DeviceKind::hyperdeck, "hyperdeck", true},
    {DeviceKind::ptz, "ptz camera", true},
    {DeviceKind::helo, "helo", true},
    {DeviceKind::gpio, "GPIO box", false},
    {DeviceKind::eos, "eos console", true},
    {DeviceKind::camera, "camera", true},
    {DeviceKind::galaxy, "galaxy", true},
});
static_assert(coversEveryKind(deviceKindInfos));

// The name kinds the code names are the kinds' own.
static_assert(deviceNameKind(DeviceKind::videohub) == AliasReferences::NameKind::videohub);
static_assert(deviceNameKind(DeviceKind::hyperdeck) == AliasReferences::NameKind::hyperDeck);
static_assert(deviceNameKind(DeviceKind::ptz) == AliasReferences::NameKind::ptzCamera);
static_assert(deviceNameKind(DeviceKind::helo) == AliasReferences::NameKind::helo);
static_assert(deviceNameKind(DeviceKind::gpio) == AliasReferences::NameKind::gpioBox);
static_assert(deviceNameKind(DeviceKind::eos) == AliasReferences::NameKind::eosConsole);
static_assert(deviceNameKind(DeviceKind::camera) == AliasReferences::NameKind::camera);
static_assert(deviceNameKind(DeviceKind::galaxy) == AliasReferences::NameKind::galaxy);

constexpr const DeviceKindInfo& deviceKindInfo(DeviceKind kind) { return kindEntry(deviceKindInfos, kind); }

// Whether a definition of the kind is followed by its MAC address.
constexpr bool followsMAC(DeviceKind kind) { return deviceKindInfo(kind).followsMAC; }

// In the order the Settings tab makes their sections (the enum's order).
inline constexpr std::array<DeviceKind, deviceKindCount> allDeviceKinds = {
    DeviceKind::videohub, DeviceKind::hyperdeck, DeviceKind::ptz,    DeviceKind::helo,
    DeviceKind::gpio,     DeviceKind::eos,       DeviceKind::camera, DeviceKind::galaxy};

// Calls `use.template operator()<K>()` with `kind` as the constant `K`,
// for what is written for each kind as a type of its own (the device
// clients' registry); every kind's call gives the same type back.
template <std::size_t I = 0, class Use>
decltype(auto) withKind(DeviceKind kind, Use&& use) {
    if constexpr (I + 1 >= deviceKindCount) {
        return use.template operator()<DeviceKind(I)>();
    } else {
        if (std::size_t(kind) == I) return use.template operator()<DeviceKind(I)>();
        return withKind<I + 1>(kind, std::forward<Use>(use));
    }
}

// The order an apply reconciles the kinds in, and the supervision tick
// asks their clients in.
inline constexpr std::array<DeviceKind, deviceKindCount> applyOrder = {
    DeviceKind::videohub, DeviceKind::hyperdeck, DeviceKind::galaxy, DeviceKind::ptz,
    DeviceKind::helo,     DeviceKind::eos,       DeviceKind::gpio,   DeviceKind::camera};

// The order MAC following walks the followed kinds in: cameras first, so a
// camera's move is written before any other device's.
inline constexpr std::array<DeviceKind, 7> macFollowOrder = {
    DeviceKind::camera, DeviceKind::videohub, DeviceKind::hyperdeck, DeviceKind::galaxy,
    DeviceKind::ptz,    DeviceKind::eos,      DeviceKind::helo};

namespace DeviceKindChecks {

// Every kind once, and nothing else that `keep` leaves out.
template <std::size_t N, class Keep>
constexpr bool eachKindOnce(const std::array<DeviceKind, N>& order, Keep keep) {
    std::size_t kept = 0;
    for (const DeviceKindInfo& info : deviceKindInfos) {
        std::size_t seen = 0;
        for (const DeviceKind kind : order) seen += kind == info.kind ? 1 : 0;
        if (seen != (keep(info.kind) ? 1u : 0u)) return false;
        kept += seen;
    }
    return kept == N;
}
constexpr bool anyKind(DeviceKind) { return true; }

}  // namespace DeviceKindChecks

static_assert(std::size_t(DeviceKind::galaxy) + 1 == deviceKindCount, "deviceKindCount counts every DeviceKind");
// Whether an order names every kind exactly once: a list of the kinds
// kept in an order of its own is `static_assert`ed with it.
template <std::size_t N>
constexpr bool isKindOrder(const std::array<DeviceKind, N>& order) {
    return DeviceKindChecks::eachKindOnce(order, DeviceKindChecks::anyKind);
}

static_assert(isKindOrder(allDeviceKinds));
static_assert(isKindOrder(applyOrder));
static_assert(DeviceKindChecks::eachKindOnce(macFollowOrder, followsMAC));

// Where the show keeps its list of a kind: `DeviceList<K>::member`, a
// pointer to the `Settings` member, one specialisation per kind (a kind
// without one fails to compile, its `DeviceList` is incomplete). Checked
// below to be a field of `Settings::jsonFields()`: a list left out there
// would never be saved nor loaded, and nothing would say so.
template <DeviceKind K>
struct DeviceList;
template <>
struct DeviceList<DeviceKind::videohub> {
    static constexpr auto member = &Settings::videohubs;
};
template <>
struct DeviceList<DeviceKind::hyperdeck> {
    static constexpr auto member = &Settings::hyperdecks;
};
template <>
struct DeviceList<DeviceKind::ptz> {
    static constexpr auto member = &Settings::ptzCameras;
};
template <>
struct DeviceList<DeviceKind::helo> {
    static constexpr auto member = &Settings::helos;
};
template <>
struct DeviceList<DeviceKind::gpio> {
    static constexpr auto member = &Settings::gpioBoxes;
};
template <>
struct DeviceList<DeviceKind::eos> {
    static constexpr auto member = &Settings::eosConsoles;
};
template <>
struct DeviceList<DeviceKind::camera> {
    static constexpr auto member = &Settings::cameras;
};
template <>
struct DeviceList<DeviceKind::galaxy> {
    static constexpr auto member = &Settings::galaxies;
};

namespace DeviceKindChecks {

template <class A, class B>
constexpr bool sameMember(A a, B b) {
    if constexpr (std::is_same_v<A, B>) return a == b;
    else return false;
}

// The kind's list is exactly one of the fields the show's settings are
// written and read with.
template <DeviceKind K>
constexpr bool listIsStored() {
    return std::apply(
        [](const auto&... field) { return (int(sameMember(field.member, DeviceList<K>::member)) + ...) == 1; },
        Settings::jsonFields());
}
template <std::size_t... K>
constexpr bool everyListStored(std::index_sequence<K...>) {
    return (listIsStored<DeviceKind(K)>() && ...);
}

}  // namespace DeviceKindChecks

static_assert(DeviceKindChecks::everyListStored(std::make_index_sequence<deviceKindCount>{}),
              "every kind's list is saved and loaded with the show: name it in Settings::jsonFields()");

// Hands the show's list of a kind (a `Settings` list, absent or not, as it
// is stored) to `use` and gives back what it returns; the lists are of
// different types. Videohubs: the stored list, not the older shows' single
// hub (see `Settings::effVideohubs`).
template <class S, class Use>
decltype(auto) withDeviceList(S& settings, DeviceKind kind, Use&& use) {
    return withKind(kind, [&settings, &use]<DeviceKind K>() -> decltype(auto) {
        return use(settings.*DeviceList<K>::member);
    });
}

// Hands every definition the show runs of a kind, suspended or not, to
// `use` one by one: the stored list, and for Videohubs the older shows'
// single hub when the list is empty (`Settings::effVideohubs`).
template <class Use>
void forEachDeviceDef(const Settings& settings, DeviceKind kind, Use&& use) {
    if (kind == DeviceKind::videohub) {
        for (const auto& def : settings.effVideohubs()) use(def);
        return;
    }
    withDeviceList(settings, kind, [&use](const auto& list) {
        if (list)
            for (const auto& def : *list) use(def);
    });
}
