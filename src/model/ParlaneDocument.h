#pragma once
// The show document: the cue table, the switched-off cue groups, the recall
// grid and every show-level setting, saved as one .parlane file. A plain
// value owned by the application object on the main thread; every edit ends
// in a save (DocStore.h reads and writes the file).
//
// JSON: {"version", "settings", "entries", "disabledGroups", "recall"}, read
// leniently: an absent or null key gives the field of a new document.
// version, settings and entries are always written, disabledGroups and
// recall only when set. A key this program does not know is dropped by the
// next save. Any failing nested read fails the whole document.
//
// Version: kept as read and written back unchanged, never raised or lowered;
// the shell compares it with currentVersion after a load and warns about a
// newer file (newerVersionWarning).
//
// Older files are brought up to date while they are read, in this order:
//   1. a GPIO box's legacy box-level "onMonitor" (GPIOBoxDef's own reader);
//   2. the legacy "cameraPatches" becomes cameraLinks, and is cleared
//      whenever it was set (migrateCameraPatches, run by the reader);
//   3. a show without "mscNoDefault" gets it, and one that sends MSC
//      without a device ID of its own keeps sending to 127 (All-Call), now
//      stated in its settings (adoptMSCNoDefault, run by the shell after a
//      successful load, which then shows mscAdoptedNote).
#include "model/AliasReferences.h"
#include "model/CueEntry.h"
#include "model/JsonFields.h"
#include "model/RecallGrid.h"
#include "model/Settings.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct ParlaneDocument {
    // The version this program writes into a new document.
    static constexpr std::int64_t currentVersion = 1;

    std::int64_t version = currentVersion;
    Settings settings;                                   // Settings{}: mscNoDefault set
    std::vector<CueEntry> entries;                       // in cue-table order
    std::optional<std::vector<std::string>> disabledGroups;  // names of switched-off cue groups
    std::optional<RecallGrid> recall;                    // unset until a grid is made

    // The legacy camera patches as camera links: when cameraLinks is unset
    // and there is at least one patch, the links of every patch in order
    // (cameraLinks stays unset when they yield none); patches are never
    // converted over cameraLinks that are set, even empty. cameraPatches is
    // cleared whenever it was set. Run by the reader on every load.
    void migrateCameraPatches();

    // Whether some cue, enabled or not, sends MSC (mscGo, mscGoList,
    // mscCommand or mscFire) in its actions or its exit actions.
    bool sendsMSC() const;

    // Marks the show as past the MSC migration. A show that never set
    // mscNoDefault gets it true; when it also sends MSC and sets no
    // mscOutDeviceID, that becomes 127, what such a show has always been
    // sending to, and the answer is true: the shell then tells the operator
    // with mscAdoptedNote. A show with mscNoDefault set (true or false) is
    // left alone.
    bool adoptMSCNoDefault();

    // The monitor row the shell adds when adoptMSCNoDefault returns true.
    static constexpr std::string_view mscAdoptedNote =
        "this show sends MSC and never set a device ID, so it has been sending to 127 (All-Call, every "
        "device). It still does — Settings → aliases → MIDI · MSC → msc out now shows the 127. Set the "
        "device your show addresses there.";

    // The warning for a file written by a newer program ("show.parlane was
    // written by a newer Parlane (v7); unknown settings may be lost if you
    // save."), given the file's last path component; nothing when the
    // document's version is not above currentVersion.
    std::optional<std::string> newerVersionWarning(std::string_view fileName) const;

    // Renames an alias or device name in every trigger and action of the cue
    // table that names it; returns how many fields changed. Settings, camera
    // links and the recall grid are left to the caller.
    int renameAlias(std::string_view from, std::string_view to);
    // The same for the fields that name one kind of alias only: a DMX alias
    // renamed leaves the OSC steps of a destination of that name alone.
    int renameAlias(std::string_view from, std::string_view to, AliasReferences::NameKind kind);

    // Every name the cue table uses that is not in `known`, with how many
    // fields name it.
    std::map<std::string, int> danglingAliasNames(const std::set<std::string>& known) const;

    // The document reader (with migrations 1 and 2) and writer.
    static ParlaneDocument fromJson(const jsonio::Reader& r);
    nlohmann::json toJson() const;

    bool operator==(const ParlaneDocument&) const = default;
};
