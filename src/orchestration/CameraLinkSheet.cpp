/*
 * Edits and describes the camera links held in a Settings object, for a sheet that shows one
 * camera's links or all of them. Adding goes through linkDefaults, which picks or creates a camera
 * and a DMX alias, then through the searches for a free setting and channel. Rows are addressed by
 * their index in the stored link list, so each edit by index checks it first, while removal goes
 * by the link's id. The functions keep no state and only change the Settings passed in; outcomes
 * come back as names, flags or Row texts for the caller to use.
 */
#include "orchestration/CameraLinkSheet.h"

#include "model/CameraParams.h"
#include "model/CameraPersonality.h"
#include "platform/Text.h"

#include <algorithm>
#include <array>

namespace {

// The setting's label, or the link's own id when the table has no such row.
std::string sheetSettingName(const CameraLink& link) {
    const auto* param = link.parameter();
    return param ? param->label : link.param;
}

// Numbering starts one past the present count and climbs until the name is not in `known`: with
// two cameras and "camera 3" known, the result is "camera 4". Only `known` is consulted, so it
// must hold the names already in use.
std::string sheetInlineName(const std::string& stem, std::size_t have, const std::set<std::string>& known) {
    std::size_t n = have + 1;
    while (known.contains(stem + std::to_string(n))) ++n;
    return stem + std::to_string(n);
}

}  // namespace

namespace CameraLinkSheet {

std::string windowTitle(const std::string& camera) { return camera + " \u2014 DMX links"; }

// The result holds positions in s.cameraLinks, not copies, so it goes stale once links are added
// or removed. Without a camera, every link is listed.
std::vector<std::size_t> sheetLinkIndices(const Settings& s, const std::optional<std::string>& camera) {
    struct Keyed {
        std::string slotKey;
        std::int64_t channel;
        std::size_t index;
    };
    std::vector<Keyed> rows;
    if (s.cameraLinks)
        for (std::size_t i = 0; i < s.cameraLinks->size(); ++i) {
            const auto& l = (*s.cameraLinks)[i];
            if (camera && l.camera != *camera) continue;
            // UTF-8 compared byte by byte orders as the characters do.
            rows.push_back({platform::text::canonicalKey(l.slot), l.channel, i});
        }
    // Stable, so links sharing an alias and a channel stay in their stored order and rows do not
    // swap places between reloads.
    std::stable_sort(rows.begin(), rows.end(), [](const Keyed& a, const Keyed& b) {
        if (a.slotKey != b.slotKey) return a.slotKey < b.slotKey;
        return a.channel < b.channel;
    });
    std::vector<std::size_t> out;
    out.reserve(rows.size());
    for (const auto& r : rows) out.push_back(r.index);
    return out;
}

std::string linkSheetSummary(const Settings& s, const std::optional<std::string>& camera,
                             const std::vector<std::size_t>& rows) {
    if (!camera) return "";
    if (rows.empty()) return *camera + " \u2014 nothing linked yet";
    std::size_t on = 0;
    // Indices are checked again because the rows were computed earlier by the caller; one past the
    // end is not counted as on.
    for (const auto i : rows)
        if (s.cameraLinks && i < s.cameraLinks->size() && (*s.cameraLinks)[i].effEnabled()) ++on;
    return *camera + " \u2014 " + std::to_string(rows.size()) + " link" + (rows.size() == 1 ? "" : "s") + ", " +
           std::to_string(on) + " on";
}

std::string createCameraInline(Settings& s, const std::set<std::string>& known) {
    const std::size_t have = s.cameras ? s.cameras->size() : 0;
    const std::string name = sheetInlineName("camera ", have, known);
    if (!s.cameras) s.cameras.emplace();
    CameraDef camera;
    camera.name = name;
    s.cameras->push_back(std::move(camera));
    return name;
}

std::string createDMXAliasInline(Settings& s, const std::set<std::string>& known) {
    const std::string name = sheetInlineName("universe ", s.dmxAliases.size(), known);
    DMXAlias alias;
    alias.name = name;
    alias.net = "sacn";
    alias.universe = 1;
    s.dmxAliases.push_back(std::move(alias));
    return name;
}

// More than a lookup: in a show without cameras or aliases it adds the missing ones to `s`, so
// that a new link has something to refer to.
Defaults linkDefaults(Settings& s, const std::set<std::string>& known) {
    Defaults d;
    // The camera first: a name made for it is known when the alias is named.
    if (s.cameras && !s.cameras->empty()) d.camera = s.cameras->front().name;
    else d.camera = createCameraInline(s, known);
    if (!s.dmxAliases.empty()) {
        d.slot = s.dmxAliases.front().name;
    } else {
        auto names = known;
        names.insert(d.camera);
        d.slot = createDMXAliasInline(s, names);
    }
    return d;
}

// Links that are switched off still occupy their channel. With 1, 2 and 4 in use the answer is 3;
// with all 512 in use it is 1, which the new link then shares.
std::int64_t nextFreeChannel(const Settings& s, const std::string& slot) {
    // 513 entries let a channel be its own index, with 0 unused. The range test below keeps a
    // stored channel outside 1-512 from indexing past the array.
    std::array<bool, 513> used{};
    if (s.cameraLinks)
        for (const auto& l : *s.cameraLinks)
            if (l.slot == slot && l.channel >= 1 && l.channel <= 512) used[std::size_t(l.channel)] = true;
    for (std::int64_t c = 1; c <= 512; ++c)
        if (!used[std::size_t(c)]) return c;
    return 1;
}

// Takes the first setting in table order that the camera has no link for, switched-off links
// included. Once all are linked it returns the first again, so adding a link still works.
std::string freeSetting(const Settings& s, const std::string& camera) {
    const auto& all = CameraParams::all();
    for (const auto& p : all) {
        const bool taken = s.cameraLinks && std::any_of(s.cameraLinks->begin(), s.cameraLinks->end(),
                                                         [&](const CameraLink& l) {
                                                             return l.camera == camera && l.param == p.id;
                                                         });
        if (!taken) return p.id;
    }
    return all.front().id;
}

bool addLink(Settings& s, const std::optional<std::string>& sheetCamera, const std::set<std::string>& known) {
    const auto d = linkDefaults(s, known);
    const std::string camera = sheetCamera.value_or(d.camera);
    if (camera.empty() || d.slot.empty()) return false;
    CameraLink link;
    link.camera = camera;
    // Setting and channel are both searched before the new link is stored. Repeated adds therefore
    // walk forward: on an empty show the first link gets the first setting on channel 1, the next
    // one the second setting on channel 2.
    link.param = freeSetting(s, camera);
    link.slot = d.slot;
    link.channel = nextFreeChannel(s, d.slot);
    if (!s.cameraLinks) s.cameraLinks.emplace();
    s.cameraLinks->push_back(std::move(link));
    return true;
}

std::optional<Row> addFullPersonality(Settings& s, const std::optional<std::string>& sheetCamera,
                                      const std::set<std::string>& known) {
    const auto d = linkDefaults(s, known);
    const std::string camera = sheetCamera.value_or(d.camera);
    if (camera.empty() || d.slot.empty()) return std::nullopt;
    const auto count = std::int64_t(CameraParams::all().size());
    const std::int64_t start = nextFreeChannel(s, d.slot);
    const std::int64_t end = start + count - 1;
    // Tested before anything is inserted, so the block goes in whole or not at all. The end is
    // inclusive: 40 settings from 473 end at 512 and fit, from 474 they would need 513 and are
    // refused.
    if (end > 512)
        return Row{"FAULT", "no room for " + std::to_string(count) + " consecutive channels in " + d.slot + " from " +
                                std::to_string(start) + " \u2014 nothing added"};
    auto block = CameraPersonality::links(camera, d.slot, start);
    if (!s.cameraLinks) s.cameraLinks.emplace();
    s.cameraLinks->insert(s.cameraLinks->end(), block.begin(), block.end());
    return Row{"system", "linked " + std::to_string(count) + " settings of '" + camera + "' to " + d.slot + " " +
                             std::to_string(start) + "\u2013" + std::to_string(end)};
}

Picked pick(Settings& s, std::optional<std::size_t> link, const std::string& column, const std::string& value,
            bool makeNew, const std::set<std::string>& known) {
    // Checked before an alias is made, so a pick on a row that no longer exists does not leave an
    // unused alias in the show.
    if (!link || !s.cameraLinks || *link >= s.cameraLinks->size()) return Picked::nothing;
    std::string v = value;
    if (makeNew) {
        v = createDMXAliasInline(s, known);
        if (v.empty()) return Picked::reloadOnly;
    }
    auto& l = (*s.cameraLinks)[*link];
    if (column == "cl-slot") {
        l.slot = v;
    } else {
        // Picking the setting the link already has keeps its range and lost value; only a real
        // change clears them.
        if (v != l.param) {
            // The ends and the lost value were the old setting's.
            l.lo.reset();
            l.hi.reset();
            l.onLost.reset();
        }
        l.param = v;
    }
    return Picked::stored;
}

// Builds all texts while the link still exists, including the row to show after removal. The
// question carries the link's id instead of its index, so a list that changes before the answer
// can't redirect the removal to another link.
std::optional<RemoveQuestion> removeQuestion(const Settings& s, std::optional<std::size_t> link) {
    if (!link || !s.cameraLinks || *link >= s.cameraLinks->size()) return std::nullopt;
    const auto& l = (*s.cameraLinks)[*link];
    const std::string setting = sheetSettingName(l);
    const std::string channel = std::to_string(l.channel);
    RemoveQuestion q;
    q.link = l.id;
    q.caption = "confirm removal";
    q.message = "the link from " + l.slot + " ch " + channel + " to \u201C" + l.camera + "\u201D " + setting +
                " \u2014 that channel stops reaching the camera";
    q.note = "there is no undo \u2014 the document saves immediately";
    q.confirmTitle = "Remove";
    q.removedRow = "removed the link from " + l.slot + " ch " + channel + " to '" + l.camera + "' " + setting;
    return q;
}

bool removeLink(Settings& s, const Uuid& link) {
    if (!s.cameraLinks) return false;
    auto& links = *s.cameraLinks;
    const auto at = std::find_if(links.begin(), links.end(), [&](const CameraLink& l) { return l.id == link; });
    if (at == links.end()) return false;
    links.erase(at);
    // An emptied list goes back to absent, the state addLink and addFullPersonality start from
    // when they create it.
    if (links.empty()) s.cameraLinks.reset();
    return true;
}

std::optional<Row> setLinkEnabled(Settings& s, int link, bool on) {
    if (!s.cameraLinks || link < 0 || std::size_t(link) >= s.cameraLinks->size()) return std::nullopt;
    auto& l = (*s.cameraLinks)[std::size_t(link)];
    // On is stored as no value at all and only off is written, so a link switched off and on again
    // ends up as one that was never switched.
    if (on) l.enabled.reset();
    else l.enabled = false;
    return Row{"system", std::string(on ? "linked" : "unlinked") + " " + l.slot + " ch " + std::to_string(l.channel) +
                             " \u2192 '" + l.camera + "' " + sheetSettingName(l)};
}

// Changes every link of the camera but reports a single row, instead of one for each link as
// setLinkEnabled would. Links of other cameras are left as they are.
std::optional<Row> setCameraEnabled(Settings& s, const std::string& camera, bool on) {
    if (!s.cameraLinks) return std::nullopt;
    for (auto& l : *s.cameraLinks)
        if (l.camera == camera) {
            if (on) l.enabled.reset();
            else l.enabled = false;
        }
    return Row{"system", "camera '" + camera + "': every link " + (on ? "on" : "off")};
}

}  // namespace CameraLinkSheet
