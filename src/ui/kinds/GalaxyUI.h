#pragma once
// A Meyer Sound GALAXY processor in the Settings tab and the cue editor.
// Its table has a port column, and an edit of its cells reloads its table
// (DeviceEditing.cpp); its inline dialog asks the port too.
#include "ui/kinds/DeviceKindUI.h"

template <>
struct KindUI<DeviceKind::galaxy> {
    using R = DeviceColumnRole;
    static constexpr DeviceColumnDef columns[] = {
        {"g-name", "Name", 190, R::name}, {"g-host", "Host", 170, R::host},      {"g-port", "Port", 70, R::port},
        {"g-mac", "MAC", 150, R::mac},    {"g-follow", "Follow", 62, R::follow}, {"g-susp", "Suspend", 72, R::suspend},
        {"g-state", "", 150, R::state},
    };
    static constexpr DeviceKindUI entry{
        .kind = DeviceKind::galaxy,
        .key = "",
        .prefix = "g",
        .cellID = "galcell",
        .followKey = "galfollow",
        .suspendKey = "galsusp",
        .category = "Audio",
        .maker = "Meyer Sound",
        .caption = "Meyer GALAXY devices \u2014 ASCII control, default port 25003",
        .moreCaptions = {},
        .sectionKey = "galaxies",
        .tableName = "galTable",
        .columns = columns,
        .headerTip = "Meyer Sound GALAXY processors: name, address, port, MAC, follow, suspend, and state",
        .add = {"+ Add GALAXY", "addGalaxy", "a Meyer GALAXY processor \u2014 ASCII control, TCP 25003"},
        .removeName = "removeGalaxy",
        .removeTip = "delete the selected GALAXY",
        .namePrefix = "galaxy",
        .numberedUntilFree = true,
        .askHead = "GALAXY \u201c",
        .askTail = "\u201d \u2014 its connection closes and its actions will fault",
        .noun = "GALAXY",
        .nameInEditAtAdd = false,
        .fourRowTable = true,
        .otherColumns = R::port,
        .tint = DeviceKindTint::audio,
        .namesPlace = 7,
        .suspendReloadPlace = 3,
        .definedNoun = "a GALAXY",
        .dialog = {"gal", "New GALAXY", "host", "", true},
    };
};
