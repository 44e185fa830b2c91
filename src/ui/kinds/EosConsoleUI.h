/*
 * Supplies the Eos entry that the registry copies into its array at compile time, so each value
 * has to be a constant. The entry refers back to the column table beside it, and the registry's
 * static_asserts hold both to followsMAC and to the other kinds' entries.
 */
#pragma once
// An ETC Eos console in the Settings tab and the cue editor.
#include "ui/kinds/DeviceKindUI.h"

template <>
struct KindUI<DeviceKind::eos> {
    using R = DeviceColumnRole;
    // Static storage lets the entry's span refer to these columns in a constant expression. The
    // MAC and follow columns go together with followKey and followsMAC: dropping one of them alone
    // stops the build.
    static constexpr DeviceColumnDef columns[] = {
        {"eos-name", "Name", 190, R::name},      {"eos-host", "Host (:port)", 170, R::host},
        {"eos-mac", "MAC", 150, R::mac},         {"eos-follow", "Follow", 62, R::follow},
        {"eos-susp", "Suspend", 72, R::suspend}, {"eos-state", "", 230, R::state},
    };
    // Each place must be unique among the kinds: namesPlace 4 falls after the PTZ cameras' 3 and
    // before the GPIO boxes' 5, so moving it means trading with another kind. The dialog leaves
    // asksPort false, so a port is typed into the host field, as host:port.
    static constexpr DeviceKindUI entry{
        .kind = DeviceKind::eos,
        .key = "eos",
        .prefix = "eos",
        .cellID = "eoscell",
        .followKey = "eosfollow",
        .suspendKey = "eossusp",
        .category = "Lighting",
        .maker = "ETC",
        .caption =
            "ETC Eos consoles \u2014 lighting cue numbers, heard, never sent; use them in an \u201cEos "
            "cue\u201d trigger",
        .moreCaptions = {},
        .sectionKey = "eos-consoles",
        .tableName = "eosTable",
        .columns = columns,
        .headerTip = "ETC Eos consoles: name, address, MAC, follow, suspend, and the last cue heard",
        .add = {"+ Add Eos Console", "addEosConsole",
                "an ETC Eos console (Apex, Ti, Gio, Ion) on TCP 3037. Parlane asks its version, pings every 10 s, "
                "and commands nothing \u2014 it takes cue numbers. In a multi-console session use the session "
                "Host\u2019s address"},
        .removeName = "removeEosConsole",
        .removeTip = "remove the selected Eos console (asks first)",
        .namePrefix = "eos ",
        .askHead = "Eos console \u201c",
        .askTail = "\u201d \u2014 its connection closes and triggers naming it will not fire",
        .noun = "Eos console",
        .endsEditingFirst = true,
        .reportsStillNamed = true,
        .clientGoesAtRemoval = true,
        .tint = DeviceKindTint::lighting,
        .namesPlace = 4,
        .suspendReloadPlace = 5,
        .definedNoun = "an Eos console",
        .dialog = {"eos", "New Eos console", "host, or host:port (TCP 3037)",
                   "The session HOST's address. Parlane connects on TCP 3037 (Third Party OSC), asks the console "
                   "its version and pings it every 10 s to keep the connection honest, and commands nothing "
                   "\u2014 it takes cue numbers."},
    };
};
