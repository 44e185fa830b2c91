#pragma once
// What the Settings tab and the cue editor know of one device kind, as
// plain constant data: its table's keys and words, its columns, its place
// on the alias pages, the category its clients tint, its noun among the
// defined names and its inline dialog in the editor. Each kind writes its
// entry in a file of its own (ui/kinds/<Kind>UI.h, a specialisation of
// `KindUI`), and the registry (ui/kinds/DeviceKindsUI.h) gathers them; the
// Settings tab and the editor read them only through the registry.
#include "model/DeviceKinds.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

// What a column of a kind's table shows and an edit of it stores.
enum class DeviceColumnRole { follow, suspend, state, name, mac, host, port, links, gpioKind, unit };

struct DeviceColumnDef {
    std::string_view id;     // the kind's prefix, a hyphen and the column's word
    std::string_view title;  // an empty title leaves the header cell blank
    double width;            // points at text scale 1
    DeviceColumnRole role;
};

struct DeviceKindButton {
    std::string_view title, objectName, tip;
};

// The alias category button a kind's clients tint while one of them is not
// connected; none: the kind's devices are watched elsewhere.
enum class DeviceKindTint { none, video, audio, lighting };

// A kind's dialog in the cue editor for a device made from a cue; a kind
// with no code has none (it is added in Settings).
struct DeviceKindDialog {
    std::string_view code, message, hostField, informative;
    bool asksPort = false;  // a third field: the port, empty for the default
};

// What is known of a definition when its removal is asked about.
struct DeviceRemoval {
    int links = 0;  // the camera links that name it
    // Where a HELO's password is kept, when one is kept for it, and whether
    // that place keeps it after a quit.
    std::optional<std::string> password;
    bool passwordLasts = true;
};

struct DeviceKindUI {
    DeviceKind kind;

    // ---- The table's keys.
    std::string_view key;         // the table key: "vh", "hdk", …; empty for a kind with none of its own
    std::string_view prefix;      // its columns' identifiers start with this and a hyphen
    std::string_view cellID;      // the editable cells' identifier
    std::string_view followKey;   // the follow chips' key; empty: the kind has no follow column
    std::string_view suspendKey;  // the suspend chips' key

    // ---- Its place on the alias pages: the category (an existing one)
    // and the maker it is shown under ("" for a page of one maker), and the
    // section's caption. Within a maker the sections follow the kinds'
    // order.
    std::string_view category, maker, caption;
    // Captions under that one, top to bottom.
    std::span<const std::string_view> moreCaptions;

    // ---- Its section and table.
    std::string_view sectionKey;  // the section box's "section" property
    std::string_view tableName;   // the table's object name
    std::span<const DeviceColumnDef> columns;
    std::string_view headerTip;
    DeviceKindButton add;
    std::string_view removeName, removeTip;  // the "- Remove" button's object name and tip
    // A new definition's name before its number: "hub ", "galaxy", ….
    std::string_view namePrefix;
    // The number grows until the name is free, rather than a free name
    // being made of the first number ("galaxy2", not "galaxy1 2").
    bool numberedUntilFree = false;
    // The removal's question: the head, the name, the tail.
    std::string_view askHead, askTail;
    // "Videohub", "PTZ camera", …: the monitor row's word for the kind.
    std::string_view noun;
    // A removal that empties the list drops it from the show rather than
    // keeping an empty list.
    bool emptiedListAbsent = false;
    // The removal ends the window's editing first, so that a name being
    // typed in is stored before the selected row is read.
    bool endsEditingFirst = false;
    // After the removal a FAULT row says whether cues still name it.
    bool reportsStillNamed = false;
    // The hooks of a kind whose removal takes more than its definition;
    // none for any other. The words the question adds after its tail, and
    // the monitor row after its name.
    std::string (*askMore)(const DeviceRemoval&) = nullptr;
    std::string (*removedMore)(int links) = nullptr;
    // Takes from the show what goes with the named definition, once that is
    // gone; gives how many were taken.
    int (*takesWith)(Settings&, const std::string& name) = nullptr;
    // The removal shuts the device's client down and lets it go at once,
    // rather than leaving it to the reconcile of the apply that follows.
    bool clientGoesAtRemoval = false;
    // An add puts the new row's name in edit, for the operator to name it.
    bool nameInEditAtAdd = true;
    // The table shows four rows at any pitch with its scroll bar always on
    // and its own header, rather than a fixed height that grows with the
    // pitch under the device tables' capitals.
    bool fourRowTable = false;
    // The columns other than name and MAC are told by their identifier's
    // ending alone, as the first tables were.
    bool columnsByEnding = false;
    // What a column none of its columns matches is taken for.
    DeviceColumnRole otherColumns = DeviceColumnRole::host;

    // ---- Elsewhere in the tab and the editor.
    DeviceKindTint tint;
    // Where its names come among the devices' when the show's defined names
    // are listed (a refusal looks in that order): 0 first.
    int namesPlace;
    // Where its table comes among those a suspend click reloads: 0 first.
    int suspendReloadPlace;
    std::string_view definedNoun;  // "a Videohub": the kind in a refusal of a name
    DeviceKindDialog dialog;
};

// Each kind's entry: `static constexpr DeviceKindUI entry`, in the kind's
// own file.
template <DeviceKind K>
struct KindUI;
