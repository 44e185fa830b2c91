/*
 * Carries the document's logic beyond plain storage: bringing older content up to date, answering
 * questions about the cue table, and reading and writing the JSON form. The reader fills a fresh
 * document and then converts the legacy camera patches. The MSC migration is a separate call on a
 * finished document, because it has to look through the entries for MSC actions. Renaming aliases
 * and finding dangling names are handed to AliasReferences together with the entries.
 */
#include "model/ParlaneDocument.h"

#include "model/AliasReferences.h"
#include "model/JsonCodec.h"

#include <algorithm>

void ParlaneDocument::migrateCameraPatches() {
    if (!settings.cameraPatches) return;
    // A reference into the optional, so the reset at the end must stay after the last use of the
    // patches.
    const auto& patches = *settings.cameraPatches;
    if (!patches.empty() && !settings.cameraLinks) {
        std::vector<CameraLink> links;
        for (const auto& patch : patches) {
            auto more = patch.links();
            links.insert(links.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
        }
        // Patches that yield no links leave cameraLinks unset rather than set to an empty list,
        // which would count as links the show already has.
        if (!links.empty()) settings.cameraLinks = std::move(links);
    }
    // Cleared in every case, so the old form leaves the file at the next
    // save and is never converted a second time over links the operator
    // has since edited.
    settings.cameraPatches.reset();
}

bool ParlaneDocument::sendsMSC() const {
    auto anyMSC = [](const std::vector<Action>& list) {
        return std::any_of(list.begin(), list.end(), [](const Action& a) { return a.isMSC(); });
    };
    return std::any_of(entries.begin(), entries.end(),
                       [&](const CueEntry& e) { return anyMSC(e.actions) || anyMSC(e.exitActions); });
}

bool ParlaneDocument::adoptMSCNoDefault() {
    if (settings.mscNoDefault) return false;
    // Set before the remaining checks, so a show that has a device ID or sends no MSC is marked
    // too, and a second call stops at the first line.
    settings.mscNoDefault = true;
    if (settings.mscOutDeviceID) return false;
    if (!sendsMSC()) return false;
    settings.mscOutDeviceID = 127;  // All-Call: where such a show has been sending all along
    return true;
}

std::optional<std::string> ParlaneDocument::newerVersionWarning(std::string_view fileName) const {
    if (version <= currentVersion) return std::nullopt;
    std::string text(fileName);
    text += " was written by a newer Parlane (v";
    text += std::to_string(version);
    text += "); unknown settings may be lost if you save.";
    return text;
}

int ParlaneDocument::renameAlias(std::string_view from, std::string_view to) {
    return AliasReferences::rename(entries, from, to);
}

int ParlaneDocument::renameAlias(std::string_view from, std::string_view to, AliasReferences::NameKind kind) {
    return AliasReferences::rename(entries, from, to, kind);
}

std::map<std::string, int> ParlaneDocument::danglingAliasNames(const std::set<std::string>& known) const {
    return AliasReferences::dangling(entries, known);
}

ParlaneDocument ParlaneDocument::fromJson(const jsonio::Reader& r) {
    r.expectObject();
    ParlaneDocument doc;
    jsonio::ifPresent(r, "version", doc.version);
    jsonio::ifPresent(r, "settings", doc.settings);
    jsonio::ifPresent(r, "entries", doc.entries);
    doc.disabledGroups = jsonio::optional<std::vector<std::string>>(r, "disabledGroups");
    doc.recall = jsonio::optional<RecallGrid>(r, "recall");
    // Has to follow the reading of the settings, since it works on the cameraPatches and
    // cameraLinks found there.
    doc.migrateCameraPatches();
    return doc;
}

nlohmann::json ParlaneDocument::toJson() const {
    nlohmann::json o = nlohmann::json::object();
    jsonio::put(o, "version", version);
    jsonio::put(o, "settings", settings);
    jsonio::put(o, "entries", entries);
    jsonio::put(o, "disabledGroups", disabledGroups);
    jsonio::put(o, "recall", recall);
    return o;
}
