#pragma once
// An AJA HELO Plus or HELO in the Settings tab and the cue editor. Its
// password button, and what a removal or a rename does with the password,
// are the HELO's own (DeviceHeloPassword.cpp, DeviceActions.cpp,
// DeviceEditing.cpp); its removal's question says so (the hook below).
#include "ui/kinds/DeviceKindUI.h"

namespace HeloUI {

// The password kept for it is forgotten with it.
inline std::string askMore(const DeviceRemoval& r) {
    if (!r.password) return {};
    return std::string(r.passwordLasts ? ". The password saved for it" : ". The password kept for it") +
           (r.password->empty() ? "" : " " + *r.password) + " is forgotten";
}

}  // namespace HeloUI

template <>
struct KindUI<DeviceKind::helo> {
    using R = DeviceColumnRole;
    static constexpr DeviceColumnDef columns[] = {
        {"helo-name", "Name", 190, R::name},      {"helo-host", "Host (:port)", 170, R::host},
        {"helo-mac", "MAC", 150, R::mac},         {"helo-follow", "Follow", 62, R::follow},
        {"helo-susp", "Suspend", 72, R::suspend}, {"helo-state", "", 230, R::state},
    };
    static constexpr DeviceKindUI entry{
        .kind = DeviceKind::helo,
        .key = "helo",
        .prefix = "helo",
        .cellID = "helocell",
        .followKey = "helofollow",
        .suspendKey = "helosusp",
        .category = "Video",
        .maker = "AJA Video Systems",
        .caption =
            "AJA HELO Plus and HELO \u2014 record, stream and stop each from a cue; what each is doing "
            "reports back",
        .moreCaptions = {},
        .sectionKey = "helos",
        .tableName = "heloTable",
        .columns = columns,
        .headerTip =
            "AJA HELO Plus and HELO: name, address, MAC, follow, suspend, and what each is recording and streaming",
        .add = {"+ Add HELO", "addHELO",
                "an AJA HELO Plus or HELO, on its web port (HTTP 80). Cues start and stop its recording and its "
                "stream"},
        .removeName = "removeHELO",
        .removeTip = "remove the selected HELO (asks first)",
        .namePrefix = "helo ",
        .askHead = "HELO \u201c",
        .askTail =
            "\u201d \u2014 Parlane stops asking it, and actions naming it will fault. Whatever it is "
            "recording or streaming carries on",
        .noun = "HELO",
        .endsEditingFirst = true,
        .reportsStillNamed = true,
        .askMore = HeloUI::askMore,
        .clientGoesAtRemoval = true,
        .tint = DeviceKindTint::video,
        .namesPlace = 6,
        .suspendReloadPlace = 7,
        .definedNoun = "a HELO",
        .dialog = {"helo", "New HELO", "host, or host:port (HTTP 80)",
                   "An AJA HELO Plus or HELO. Parlane asks it what it is doing on its web port, and cues start "
                   "and stop its recording and its stream. If User Authentication is on at the HELO, give "
                   "Parlane its password afterwards: Settings \u2192 Aliases \u2192 Video, Password\u2026 under "
                   "the HELO table."},
    };
};
