#pragma once
// The eight kinds of network device the show declares in the Settings tab's
// tables, and the words each kind's table, cells and rows are known by.
// Plain data: the tables, their cells and their commits all read it.
#include "model/AliasReferences.h"

#include <array>
#include <string_view>

enum class DeviceKind { videohub, hyperdeck, ptz, helo, gpio, eos, camera, galaxy };

struct DeviceKindWords {
    std::string_view key;         // the table key: "vh", "hdk", …; the GALAXY table has none of its own
    std::string_view prefix;      // its columns' identifiers start with this and a hyphen
    std::string_view cellID;      // the editable cells' identifier
    std::string_view followKey;   // the follow chips' key; empty: the kind has no follow column
    std::string_view suspendKey;  // the suspend chips' key
    std::string_view macWord;     // the source of a refused MAC's row; empty: the kind has no MAC
    AliasReferences::NameKind nameKind;
};

// In the order the tab makes their sections.
inline constexpr std::array<DeviceKind, 8> allDeviceKinds = {
    DeviceKind::videohub, DeviceKind::hyperdeck, DeviceKind::ptz,    DeviceKind::helo,
    DeviceKind::gpio,     DeviceKind::eos,       DeviceKind::camera, DeviceKind::galaxy};

constexpr DeviceKindWords deviceKindWords(DeviceKind kind) {
    using N = AliasReferences::NameKind;
    switch (kind) {
        case DeviceKind::videohub:
            return {"vh", "vh", "vhcell", "vhfollow", "vhsusp", "videohub", N::videohub};
        case DeviceKind::hyperdeck:
            return {"hdk", "hdk", "hdkcell", "hdkfollow", "hdksusp", "hyperdeck", N::hyperDeck};
        case DeviceKind::ptz:
            return {"ptz", "ptz", "ptzcell", "ptzfollow", "ptzsusp", "ptz camera", N::ptzCamera};
        case DeviceKind::helo:
            return {"helo", "helo", "helocell", "helofollow", "helosusp", "helo", N::helo};
        case DeviceKind::gpio:
            return {"gpio", "gpio", "gpiocell", "", "gpiosusp", "", N::gpioBox};
        case DeviceKind::eos:
            return {"eos", "eos", "eoscell", "eosfollow", "eossusp", "eos console", N::eosConsole};
        case DeviceKind::camera:
            return {"cam", "cam", "camcell", "camfollow", "camsusp", "camera", N::camera};
        case DeviceKind::galaxy:
            return {"", "g", "galcell", "galfollow", "galsusp", "galaxy", N::galaxy};
    }
    return {};
}

// Hands the show's list of a kind (a `Settings` list, absent or not, as it
// is stored) to `use` and gives back what it returns; the lists are of
// different types.
template <class S, class Use>
decltype(auto) withDeviceList(S& settings, DeviceKind kind, Use&& use) {
    switch (kind) {
        case DeviceKind::videohub:
            return use(settings.videohubs);
        case DeviceKind::hyperdeck:
            return use(settings.hyperdecks);
        case DeviceKind::ptz:
            return use(settings.ptzCameras);
        case DeviceKind::helo:
            return use(settings.helos);
        case DeviceKind::gpio:
            return use(settings.gpioBoxes);
        case DeviceKind::eos:
            return use(settings.eosConsoles);
        case DeviceKind::camera:
            return use(settings.cameras);
        case DeviceKind::galaxy:
            break;
    }
    return use(settings.galaxies);
}
