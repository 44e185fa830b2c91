#pragma once
// The words each device kind's Settings table, cells and rows are known by.
// Plain data: the tables, their cells and their commits all read it. The
// kinds themselves and what the show says of each are model/DeviceKinds.h;
// each kind's entry for the Settings tab and the editor is its own file,
// gathered by ui/kinds/DeviceKindsUI.h.
#include "model/DeviceKinds.h"
#include "ui/kinds/DeviceKindsUI.h"

#include <string_view>

struct DeviceKindWords {
    std::string_view key;         // the table key: "vh", "hdk", …; the GALAXY table has none of its own
    std::string_view prefix;      // its columns' identifiers start with this and a hyphen
    std::string_view cellID;      // the editable cells' identifier
    std::string_view followKey;   // the follow chips' key; empty: the kind has no follow column
    std::string_view suspendKey;  // the suspend chips' key
    std::string_view macWord;     // the source of a refused MAC's row; empty: the kind has no MAC
    AliasReferences::NameKind nameKind;
};

constexpr DeviceKindWords deviceKindWords(DeviceKind kind) {
    const DeviceKindUI& e = deviceKindUI(kind);
    const auto& info = deviceKindInfo(kind);
    DeviceKindWords words{e.key, e.prefix, e.cellID, e.followKey, e.suspendKey, {}, info.nameKind};
    if (info.followsMAC) words.macWord = info.word;
    return words;
}
