#include "ui/settings/DeviceTablesUI.h"

#include "ui/settings/AliasNamesUI.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>
#include <utility>

namespace DeviceTablesUI {

namespace {

// The columns the Videohub, HyperDeck, PTZ, HELO and Eos tables share,
// under the kind's prefix.
std::vector<Column> deviceTablesSixColumns(std::string_view prefix) {
    const std::string p(prefix);
    return {{p + "-name", "Name", 190},    {p + "-host", "Host (:port)", 170}, {p + "-mac", "MAC", 150},
            {p + "-follow", "Follow", 62}, {p + "-susp", "Suspend", 72},       {p + "-state", "", 230}};
}

std::string deviceTablesCaption(AliasPagesUI::Section section) { return AliasPagesUI::deviceCaption(section); }

std::array<KindWords, deviceKindCount> deviceTablesWords() {
    using S = AliasPagesUI::Section;
    const Button remove{"- Remove", "", ""};
    auto removeButton = [&remove](std::string_view name, std::string_view tip) {
        Button b = remove;
        b.objectName = name;
        b.tip = tip;
        return b;
    };
    using K = DeviceKind;
    return deviceKindTable<KindWords>({
        {K::videohub,
         S::videohubs,
         "videohubs",
         "vhTable",
         deviceTablesSixColumns("vh"),
         "Blackmagic Videohubs: name, address, MAC, follow, suspend, and what each is doing",
         {deviceTablesCaption(S::videohubs)},
         {"+ Add Videohub", "addVideohub",
          "another Blackmagic Videohub \u2014 TCP 9990; routes are trusted only once the hub confirms them"},
         removeButton("removeVideohub", "remove the selected Videohub (asks first)"),
         "hub ",
         "Videohub \u201c",
         "\u201d \u2014 its connection closes and routes naming it will fault",
         "Videohub",
         false,
         false,
         false},
        {K::hyperdeck,
         S::hyperdecks,
         "hyperdecks",
         "hdkTable",
         deviceTablesSixColumns("hdk"),
         "Blackmagic HyperDecks: name, address, MAC, follow, suspend, transport and card",
         {deviceTablesCaption(S::hyperdecks)},
         {"+ Add HyperDeck", "addHyperDeck",
          "a Blackmagic HyperDeck \u2014 TCP 9993; transport state and timecode stream back into the log"},
         removeButton("removeHyperDeck", "remove the selected HyperDeck (asks first)"),
         "deck ",
         "HyperDeck \u201c",
         "\u201d \u2014 its connection closes and actions naming it will fault",
         "HyperDeck",
         true,
         false,
         false},
        {K::ptz,
         S::ptzCameras,
         "ptz-cameras",
         "ptzTable",
         deviceTablesSixColumns("ptz"),
         "PTZOptics cameras: name, address, MAC, follow, suspend, and position",
         {deviceTablesCaption(S::ptzCameras)},
         {"+ Add PTZ Camera", "addPTZCamera",
          "a PTZOptics camera: VISCA over TCP 5678, which the camera calls the PTZ Port. Cues recall and store its "
          "presets"},
         removeButton("removePTZCamera", "remove the selected PTZ camera (asks first)"),
         "ptz ",
         "PTZ camera \u201c",
         "\u201d \u2014 its connection closes and actions naming it will fault",
         "PTZ camera",
         false,
         true,
         true},
        {K::helo,
         S::helos,
         "helos",
         "heloTable",
         deviceTablesSixColumns("helo"),
         "AJA HELO Plus and HELO: name, address, MAC, follow, suspend, and what each is recording and streaming",
         {deviceTablesCaption(S::helos)},
         {"+ Add HELO", "addHELO",
          "an AJA HELO Plus or HELO, on its web port (HTTP 80). Cues start and stop its recording and its stream"},
         removeButton("removeHELO", "remove the selected HELO (asks first)"),
         "helo ",
         "HELO \u201c",
         "\u201d \u2014 Parlane stops asking it, and actions naming it will fault. Whatever it is recording or "
         "streaming carries on",
         "HELO",
         false,
         true,
         true},
        {K::gpio,
         S::gpioBoxes,
         "gpio-boxes",
         "gpioTable",
         {{"gpio-name", "Name", 190},
          {"gpio-host", "Host (:port)", 170},
          {"gpio-kind", "Box", 150},
          {"gpio-unit", "Unit", 62},
          {"gpio-susp", "Suspend", 72},
          {"gpio-state", "", 230}},
         "GPIO boxes: name, address, box type, unit, suspend, and what each is doing",
         {deviceTablesCaption(S::gpioBoxes)},
         {"+ Add GPIO Box", "addGPIOBox",
          "a GPIO box on Modbus TCP, port 502: its inputs fire cues and cues switch its relays"},
         removeButton("removeGPIOBox", "remove the selected GPIO box (asks first)"),
         "gpio ",
         "GPIO box \u201c",
         "\u201d \u2014 its connection closes, its channel names go with it, and cues naming it will fault",
         "GPIO box",
         false,
         true,
         true},
        {K::eos,
         S::eosConsoles,
         "eos-consoles",
         "eosTable",
         deviceTablesSixColumns("eos"),
         "ETC Eos consoles: name, address, MAC, follow, suspend, and the last cue heard",
         {deviceTablesCaption(S::eosConsoles)},
         {"+ Add Eos Console", "addEosConsole",
          "an ETC Eos console (Apex, Ti, Gio, Ion) on TCP 3037. Parlane asks its version, pings every 10 s, and "
          "commands nothing \u2014 it takes cue numbers. In a multi-console session use the session Host\u2019s "
          "address"},
         removeButton("removeEosConsole", "remove the selected Eos console (asks first)"),
         "eos ",
         "Eos console \u201c",
         "\u201d \u2014 its connection closes and triggers naming it will not fire",
         "Eos console",
         false,
         true,
         true},
        {K::camera,
         S::cameras,
         "cameras",
         "camTable",
         {{"cam-name", "Name", 190},
          {"cam-host", "Address", 170},
          {"cam-mac", "MAC", 150},
          {"cam-follow", "Follow", 62},
          {"cam-susp", "Suspend", 72},
          {"cam-links", "DMX", 104},
          {"cam-state", "", 230}},
         "Blackmagic cameras: name, address, MAC, follow, suspend, DMX links, and state",
         {deviceTablesCaption(S::cameras),
          "Follow: the address is a DHCP lease, the MAC is the name \u2014 the camera is followed when it moves"},
         {"+ Add Camera", "addCamera",
          "a Blackmagic camera with network control switched on in Blackmagic Camera Setup: Studio Camera 4K/6K or "
          "Micro Studio Camera 4K G2, firmware 8.4 or later"},
         removeButton("removeCamera", "remove the selected camera (asks first)"),
         "camera ",
         "camera \u201c",
         "\u201d",
         "camera",
         true,
         false,
         false},
        {K::galaxy,
         S::galaxies,
         "galaxies",
         "galTable",
         {{"g-name", "Name", 190},
          {"g-host", "Host", 170},
          {"g-port", "Port", 70},
          {"g-mac", "MAC", 150},
          {"g-follow", "Follow", 62},
          {"g-susp", "Suspend", 72},
          {"g-state", "", 150}},
         "Meyer Sound GALAXY processors: name, address, port, MAC, follow, suspend, and state",
         {deviceTablesCaption(S::galaxies)},
         {"+ Add GALAXY", "addGalaxy", "a Meyer GALAXY processor \u2014 ASCII control, TCP 25003"},
         removeButton("removeGalaxy", "delete the selected GALAXY"),
         "galaxy",
         "GALAXY \u201c",
         "\u201d \u2014 its connection closes and its actions will fault",
         "GALAXY",
         false,
         false,
         false},
    });
}

std::string deviceTablesNumbered(std::string_view prefix, int n) { return std::string(prefix) + std::to_string(n); }

}  // namespace

const KindWords& words(DeviceKind kind) {
    static const std::array<KindWords, deviceKindCount> all = deviceTablesWords();
    return kindEntry(all, kind);
}

std::optional<DeviceKind> kindOf(AliasPagesUI::Section section) {
    for (const DeviceKind kind : allDeviceKinds)
        if (words(kind).section == section) return kind;
    return std::nullopt;
}

int tableHeight(DeviceKind kind, double rowPitch) {
    // 92 points at the normal pitch of 24: the header and three rows and a
    // little, so that a fourth row shows it is there.
    const double height = kind == DeviceKind::galaxy ? 4 * rowPitch : 92 * rowPitch / 24;
    return int(std::lround(height));
}

std::string heloPasswordTip(const std::string& keptWhere) {
    const std::string head = "the selected HELO\u2019s password, for one with User Authentication on. ";
    if (keptWhere.empty()) return head + "Never kept in the show file";
    return head + "Kept " + keptWhere + ", not in the show file";
}

std::vector<std::string> names(const Settings& s, DeviceKind kind) {
    return withDeviceList(s, kind, [](const auto& list) {
        std::vector<std::string> out;
        if (list)
            for (const auto& d : *list) out.push_back(d.name);
        return out;
    });
}

int linksNaming(const Settings& s, const std::string& camera) {
    if (!s.cameraLinks) return 0;
    return int(std::count_if(s.cameraLinks->begin(), s.cameraLinks->end(),
                             [&camera](const CameraLink& l) { return l.camera == camera; }));
}

std::string addDefinition(Settings& s, DeviceKind kind, const std::set<std::string>& known) {
    std::set<std::string> taken = known;
    if (kind == DeviceKind::videohub) {
        // The single hub an older show runs becomes a definition of its own
        // before the new one is counted, so that it keeps running.
        if (auto legacy = s.legacyVideohub()) {
            taken.insert(legacy->name);
            s.videohubs = std::vector<VideohubDef>{std::move(*legacy)};
        }
        s.videohubEnabled = false;
    }
    const std::vector<std::string> existing = names(s, kind);
    taken.insert(existing.begin(), existing.end());
    const int n = int(existing.size()) + 1;
    const std::string_view prefix = words(kind).namePrefix;
    std::string name;
    if (kind == DeviceKind::galaxy) {
        // A GALAXY keeps its "galaxyN" form: the number grows until no alias
        // or device has the name.
        int k = n;
        name = deviceTablesNumbered(prefix, k);
        while (AliasNamesUI::freshName(name, taken) != name) name = deviceTablesNumbered(prefix, ++k);
    } else {
        name = AliasNamesUI::freshName(deviceTablesNumbered(prefix, n), taken);
    }
    withDeviceList(s, kind, [&name](auto& list) {
        using Def = typename std::remove_reference_t<decltype(list)>::value_type::value_type;
        Def d;
        d.name = name;
        if constexpr (std::is_same_v<Def, GalaxyDevice>) d.host = "127.0.0.1";
        if (!list) list.emplace();
        list->push_back(std::move(d));
    });
    return name;
}

std::string removalMessage(DeviceKind kind, const std::string& name, int links,
                           const std::optional<std::string>& heloPassword, bool heloPasswordLasts) {
    const KindWords& w = words(kind);
    std::string out = std::string(w.askHead) + name + std::string(w.askTail);
    if (kind == DeviceKind::camera && links >= 1)
        out += " \u2014 and the " + std::to_string(links) + (links == 1 ? " link" : " links") + " that name it";
    if (kind == DeviceKind::helo && heloPassword)
        out += std::string(heloPasswordLasts ? ". The password saved for it" : ". The password kept for it") +
               (heloPassword->empty() ? "" : " " + *heloPassword) + " is forgotten";
    return out;
}

std::string removedMessage(DeviceKind kind, const std::string& name, int links) {
    std::string out = "removed " + std::string(words(kind).noun) + " '" + name + "'";
    if (kind == DeviceKind::camera && links >= 1) out += " and " + std::to_string(links) + " link(s)";
    return out;
}

std::string heloForgetFailed(const std::string& name, const std::string& why) {
    return "HELO '" + name + "' is removed, but the password saved for it could not be forgotten: " + why;
}

bool stillHolds(const Settings& s, DeviceKind kind, int row, const std::string& name) {
    const auto all = names(s, kind);
    return row >= 0 && std::size_t(row) < all.size() && all[std::size_t(row)] == name;
}

int removeDefinition(Settings& s, DeviceKind kind, std::size_t row) {
    std::string name;
    const bool removed = withDeviceList(s, kind, [&](auto& list) {
        if (!list || row >= list->size()) return false;
        name = (*list)[row].name;
        list->erase(list->begin() + std::ptrdiff_t(row));
        if (list->empty() && words(kind).emptiedListAbsent) list.reset();
        return true;
    });
    if (!removed || kind != DeviceKind::camera) return 0;
    int taken = 0;
    if (s.cameraLinks) {
        taken = int(std::erase_if(*s.cameraLinks, [&name](const CameraLink& l) { return l.camera == name; }));
        if (s.cameraLinks->empty()) s.cameraLinks.reset();
    }
    return taken;
}

}  // namespace DeviceTablesUI
