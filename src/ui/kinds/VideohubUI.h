/*
 * Gives a Videohub's compile-time description for the Settings table and the add and remove
 * dialogs: a list of columns, and one entry that holds that list with the keys, captions and tips.
 * There is no logic and no changing state, so altering how this kind is presented means altering
 * these values.
 */
#pragma once
// A Blackmagic Videohub in the Settings tab and the cue editor.
#include "ui/kinds/DeviceKindUI.h"

template <>
struct KindUI<DeviceKind::videohub> {
    using R = DeviceColumnRole;
    // This has to stand above the entry, whose initializer names it. Each column id starts with
    // the entry's prefix and a dash.
    static constexpr DeviceColumnDef columns[] = {
        {"vh-name", "Name", 190, R::name},      {"vh-host", "Host (:port)", 170, R::host},
        {"vh-mac", "MAC", 150, R::mac},         {"vh-follow", "Follow", 62, R::follow},
        {"vh-susp", "Suspend", 72, R::suspend}, {"vh-state", "", 230, R::state},
    };
    // Designated initializers must keep the order in which DeviceKindUI declares its members, so a
    // line cannot be moved freely. The head of the question ends in an opening quote and its tail
    // starts with the closing one, leaving the name to go between.
    static constexpr DeviceKindUI entry{
        .kind = DeviceKind::videohub,
        .key = "vh",
        .prefix = "vh",
        .cellID = "vhcell",
        .followKey = "vhfollow",
        .suspendKey = "vhsusp",
        .category = "Video",
        .maker = "Blackmagic Design",
        .caption = "Blackmagic Videohubs \u2014 actions and triggers name the hub",
        .moreCaptions = {},
        .sectionKey = "videohubs",
        .tableName = "vhTable",
        .columns = columns,
        .headerTip = "Blackmagic Videohubs: name, address, MAC, follow, suspend, and what each is doing",
        .add = {"+ Add Videohub", "addVideohub",
                "another Blackmagic Videohub \u2014 TCP 9990; routes are trusted only once the hub confirms them"},
        .removeName = "removeVideohub",
        .removeTip = "remove the selected Videohub (asks first)",
        .namePrefix = "hub ",
        .askHead = "Videohub \u201c",
        .askTail = "\u201d \u2014 its connection closes and routes naming it will fault",
        .noun = "Videohub",
        .columnsByEnding = true,
        .tint = DeviceKindTint::video,
        .namesPlace = 0,
        .suspendReloadPlace = 1,
        .definedNoun = "a Videohub",
        .dialog = {"vh", "New Videohub", "host, or host:port (TCP 9990)", ""},
    };
};
