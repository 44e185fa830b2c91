#pragma once
// A Blackmagic camera in the Settings tab. It has no inline dialog (cameras
// are added in Settings, or from the found-on-the-network list under its
// table), and its DMX links are a sheet of their own (CameraLinkSheet*.cpp)
// that a removal takes with it (the hooks below).
#include "ui/kinds/DeviceKindUI.h"

namespace CameraUI {

// The camera's links go with it.
inline std::string askMore(const DeviceRemoval& r) {
    if (r.links < 1) return {};
    return " \u2014 and the " + std::to_string(r.links) + (r.links == 1 ? " link" : " links") + " that name it";
}
inline std::string removedMore(int links) { return links < 1 ? "" : " and " + std::to_string(links) + " link(s)"; }
// The links naming the camera, the list dropped when none is left.
inline int takesWith(Settings& s, const std::string& name) {
    if (!s.cameraLinks) return 0;
    const int taken = int(std::erase_if(*s.cameraLinks, [&name](const CameraLink& l) { return l.camera == name; }));
    if (s.cameraLinks->empty()) s.cameraLinks.reset();
    return taken;
}

}  // namespace CameraUI

template <>
struct KindUI<DeviceKind::camera> {
    using R = DeviceColumnRole;
    static constexpr DeviceColumnDef columns[] = {
        {"cam-name", "Name", 190, R::name},      {"cam-host", "Address", 170, R::host},
        {"cam-mac", "MAC", 150, R::mac},         {"cam-follow", "Follow", 62, R::follow},
        {"cam-susp", "Suspend", 72, R::suspend}, {"cam-links", "DMX", 104, R::links},
        {"cam-state", "", 230, R::state},
    };
    static constexpr std::string_view moreCaptions[] = {
        "Follow: the address is a DHCP lease, the MAC is the name \u2014 the camera is followed when it moves"};
    static constexpr DeviceKindUI entry{
        .kind = DeviceKind::camera,
        .key = "cam",
        .prefix = "cam",
        .cellID = "camcell",
        .followKey = "camfollow",
        .suspendKey = "camsusp",
        .category = "Video",
        .maker = "Blackmagic Design",
        .caption = "Blackmagic cameras \u2014 gain, white balance and colour correction, driven from DMX",
        .moreCaptions = moreCaptions,
        .sectionKey = "cameras",
        .tableName = "camTable",
        .columns = columns,
        .headerTip = "Blackmagic cameras: name, address, MAC, follow, suspend, DMX links, and state",
        .add = {"+ Add Camera", "addCamera",
                "a Blackmagic camera with network control switched on in Blackmagic Camera Setup: Studio Camera "
                "4K/6K or Micro Studio Camera 4K G2, firmware 8.4 or later"},
        .removeName = "removeCamera",
        .removeTip = "remove the selected camera (asks first)",
        .namePrefix = "camera ",
        .askHead = "camera \u201c",
        .askTail = "\u201d",
        .noun = "camera",
        .emptiedListAbsent = true,
        .askMore = CameraUI::askMore,
        .removedMore = CameraUI::removedMore,
        .takesWith = CameraUI::takesWith,
        .otherColumns = R::mac,
        .tint = DeviceKindTint::video,
        .namesPlace = 2,
        .suspendReloadPlace = 0,
        .definedNoun = "a camera",
        .dialog = {},
    };
};
