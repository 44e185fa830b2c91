/*
 * Describes the HyperDeck kind as constant data, a column table and an entry whose span refers to
 * it, which the registry reaches through the KindUI specialisation. No removal hooks are set, so
 * the question ends at askTail.
 */
#pragma once
// A Blackmagic HyperDeck in the Settings tab and the cue editor.
#include "ui/kinds/DeviceKindUI.h"

template <>
struct KindUI<DeviceKind::hyperdeck> {
    using R = DeviceColumnRole;
    // The entry sets columnsByEnding, so the word after the hyphen matters beyond the role given
    // here: "hdk-susp" is told by its ending.
    static constexpr DeviceColumnDef columns[] = {
        {"hdk-name", "Name", 190, R::name},      {"hdk-host", "Host (:port)", 170, R::host},
        {"hdk-mac", "MAC", 150, R::mac},         {"hdk-follow", "Follow", 62, R::follow},
        {"hdk-susp", "Suspend", 72, R::suspend}, {"hdk-state", "", 230, R::state},
    };
    // With emptiedListAbsent, removing the last deck drops the list from the show.
    // clientGoesAtRemoval stays false, so the removed deck's client is left to the reconcile of
    // the apply that follows.
    static constexpr DeviceKindUI entry{
        .kind = DeviceKind::hyperdeck,
        .key = "hdk",
        .prefix = "hdk",
        .cellID = "hdkcell",
        .followKey = "hdkfollow",
        .suspendKey = "hdksusp",
        .category = "Video",
        .maker = "Blackmagic Design",
        .caption = "Blackmagic HyperDecks \u2014 record/stop/play/goto; transport + timecode report back",
        .moreCaptions = {},
        .sectionKey = "hyperdecks",
        .tableName = "hdkTable",
        .columns = columns,
        .headerTip = "Blackmagic HyperDecks: name, address, MAC, follow, suspend, transport and card",
        .add = {"+ Add HyperDeck", "addHyperDeck",
                "a Blackmagic HyperDeck \u2014 TCP 9993; transport state and timecode stream back into the log"},
        .removeName = "removeHyperDeck",
        .removeTip = "remove the selected HyperDeck (asks first)",
        .namePrefix = "deck ",
        .askHead = "HyperDeck \u201c",
        .askTail = "\u201d \u2014 its connection closes and actions naming it will fault",
        .noun = "HyperDeck",
        .emptiedListAbsent = true,
        .columnsByEnding = true,
        .tint = DeviceKindTint::video,
        .namesPlace = 1,
        .suspendReloadPlace = 2,
        .definedNoun = "a HyperDeck",
        .dialog = {"hdk", "New HyperDeck", "host, or host:port (TCP 9993)", ""},
    };
};
