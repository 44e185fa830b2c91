/*
 * Gives the registry the PTZ camera kind's table, wording and removal behaviour as compile-time
 * data. The entry takes its columns from the array declared before it, and both are checked when
 * the registry is compiled.
 */
#pragma once
// A PTZOptics camera in the Settings tab and the cue editor.
#include "ui/kinds/DeviceKindUI.h"

template <>
struct KindUI<DeviceKind::ptz> {
    using R = DeviceColumnRole;
    // The column check wants the prefix, a hyphen and at least one more character: "ptz-mac"
    // passes with 7 characters and its hyphen at index 3, while a bare "ptz-" would fail.
    static constexpr DeviceColumnDef columns[] = {
        {"ptz-name", "Name", 190, R::name},      {"ptz-host", "Host (:port)", 170, R::host},
        {"ptz-mac", "MAC", 150, R::mac},         {"ptz-follow", "Follow", 62, R::follow},
        {"ptz-susp", "Suspend", 72, R::suspend}, {"ptz-state", "", 230, R::state},
    };
    // Designated initialisers must keep the order of DeviceKindUI's fields, and those left out
    // take their defaults: emptiedListAbsent is false here, so removing the last camera leaves an
    // empty list in the show.
    static constexpr DeviceKindUI entry{
        .kind = DeviceKind::ptz,
        .key = "ptz",
        .prefix = "ptz",
        .cellID = "ptzcell",
        .followKey = "ptzfollow",
        .suspendKey = "ptzsusp",
        .category = "Video",
        .maker = "PTZOptics",
        .caption = "PTZOptics cameras \u2014 recall and store presets, and send home, from a cue",
        .moreCaptions = {},
        .sectionKey = "ptz-cameras",
        .tableName = "ptzTable",
        .columns = columns,
        .headerTip = "PTZOptics cameras: name, address, MAC, follow, suspend, and position",
        .add = {"+ Add PTZ Camera", "addPTZCamera",
                "a PTZOptics camera: VISCA over TCP 5678, which the camera calls the PTZ Port. Cues recall and "
                "store its presets"},
        .removeName = "removePTZCamera",
        .removeTip = "remove the selected PTZ camera (asks first)",
        .namePrefix = "ptz ",
        .askHead = "PTZ camera \u201c",
        .askTail = "\u201d \u2014 its connection closes and actions naming it will fault",
        .noun = "PTZ camera",
        .endsEditingFirst = true,
        .reportsStillNamed = true,
        .clientGoesAtRemoval = true,
        .tint = DeviceKindTint::video,
        .namesPlace = 3,
        .suspendReloadPlace = 4,
        .definedNoun = "a PTZ camera",
        .dialog = {"ptz", "New PTZ camera", "host, or host:port (VISCA TCP 5678)", ""},
    };
};
