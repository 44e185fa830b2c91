/*
 * Flattens the cues and camera links into the list of rows the table shows, and answers questions
 * about a row by its number. Rows hold indices into the two lists, so build() has to run again
 * after either list changes. The queries go through rowAt() and treat a row out of range as an
 * ordinary case. rowKey() and rowOf() work as a pair: take a row's key before a rebuild, then look
 * up where it went.
 */
#include "ui/mainwindow/CueDisplayRows.h"

#include "platform/Text.h"

#include <algorithm>
#include <map>

namespace CueDisplayRows {

// Folded groups and cameras share one set. The leading NUL keeps a camera "A" apart from a group
// named "cam:A"; it is built by count because a plain literal starting with NUL would convert to
// an empty string.
std::string cameraGroupKey(const std::string& camera) { return std::string(1, '\0') + "cam:" + camera; }

namespace {

// Names in the order they first appear, each with its indices.
struct Sections {
    // The map sorts by name, so the order of first appearance needs its own list.
    std::vector<std::string> order;
    std::map<std::string, std::vector<std::size_t>, std::less<>> members;

    // A new name enters both containers together, so each name in order has an entry in members
    // and the at() calls in build() find it.
    void add(std::string_view name, std::size_t index) {
        auto it = members.find(name);
        if (it == members.end()) {
            order.emplace_back(name);
            it = members.emplace(std::string(name), std::vector<std::size_t>{}).first;
        }
        it->second.push_back(index);
    }
};

}  // namespace

// Ungrouped cues come first, then the groups, then the cameras. With cues 0 and 2 ungrouped, cue 1
// in group X and one camera link, the rows are cue 0, cue 2, spacer, header X, cue 1, spacer,
// camera header, link.
std::vector<CueDisplayRow> build(const std::vector<CueEntry>& entries, const std::vector<CameraLink>& links,
                                 const std::set<std::string>& collapsed) {
    std::vector<CueDisplayRow> out;
    std::vector<std::size_t> ungrouped;
    Sections groups;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto name = entries[i].groupName();
        if (name.empty()) ungrouped.push_back(i);
        else groups.add(name, i);
    }
    for (auto i : ungrouped) out.emplace_back(cuerow::Entry{i});
    // Exactly one spacer before every section but a first one.
    const auto beginSection = [&out] {
        if (!out.empty()) out.emplace_back(cuerow::Spacer{});
    };
    for (const auto& name : groups.order) {
        beginSection();
        out.emplace_back(cuerow::Header{name});
        // A folded section keeps its spacer and header, so there is still a row to click to unfold
        // it.
        if (collapsed.count(name)) continue;
        for (auto i : groups.members.at(name)) out.emplace_back(cuerow::Entry{i});
    }

    Sections cameras;
    for (std::size_t i = 0; i < links.size(); ++i) cameras.add(links[i].camera, i);
    for (const auto& camera : cameras.order) {
        beginSection();
        out.emplace_back(cuerow::CameraHeader{camera});
        if (collapsed.count(cameraGroupKey(camera))) continue;
        struct Keyed {
            std::string slot;
            std::int64_t channel;
            std::size_t index;
        };
        // The canonical slot key is computed once per link here, not in each comparison of the
        // sort.
        std::vector<Keyed> keyed;
        for (auto i : cameras.members.at(camera))
            keyed.push_back({platform::text::canonicalKey(links[i].slot), links[i].channel, i});
        // Channels compare as numbers, so 2 comes before 10. The stable sort leaves links with the
        // same slot and channel in the order of the list.
        std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
            if (a.slot != b.slot) return a.slot < b.slot;
            return a.channel < b.channel;
        });
        for (const auto& k : keyed) out.emplace_back(cuerow::CameraLinkRow{k.index});
    }
    return out;
}

namespace {
// The pointer leads into the caller's vector and holds only while that is unchanged.
const CueDisplayRow* rowAt(const std::vector<CueDisplayRow>& rows, int row) {
    return row >= 0 && static_cast<std::size_t>(row) < rows.size() ? &rows[static_cast<std::size_t>(row)] : nullptr;
}
}  // namespace

// A spacer takes half the pitch, 12 for a pitch of 24; a row out of range gets the normal table
// height.
double rowHeight(const std::vector<CueDisplayRow>& rows, int row, double tableRowHeight, double rowPitch) {
    const auto* r = rowAt(rows, row);
    return r && std::holds_alternative<cuerow::Spacer>(*r) ? rowPitch * 0.5 : tableRowHeight;
}

bool leftRail(const std::vector<CueDisplayRow>& rows, int row, const std::vector<CueEntry>& entries) {
    const auto* r = rowAt(rows, row);
    if (!r) return false;
    if (std::holds_alternative<cuerow::CameraLinkRow>(*r)) return true;
    if (const auto* e = std::get_if<cuerow::Entry>(r))
        return e->index < entries.size() && !entries[e->index].groupName().empty();
    return false;
}

// Camera headers and links can be selected because CueRows::editSelected() opens the link sheet
// for them; group headers have no editor there.
bool selectable(const std::vector<CueDisplayRow>& rows, int row, std::size_t entryCount) {
    const auto* r = rowAt(rows, row);
    if (!r) return false;
    if (const auto* e = std::get_if<cuerow::Entry>(r)) return e->index < entryCount;
    return std::holds_alternative<cuerow::CameraHeader>(*r) || std::holds_alternative<cuerow::CameraLinkRow>(*r);
}

bool foldsOnClick(const std::vector<CueDisplayRow>& rows, int row) {
    const auto* r = rowAt(rows, row);
    return r && (std::holds_alternative<cuerow::Header>(*r) || std::holds_alternative<cuerow::CameraHeader>(*r));
}

// Cues and links are keyed by id, so the key survives a shift of their indices, while a camera is
// keyed by name and is lost on a rename. Group headers and spacers have no key.
std::optional<RowKey> rowKey(const std::vector<CueDisplayRow>& rows, int row, const std::vector<CueEntry>& entries,
                             const std::vector<CameraLink>& links) {
    const auto* r = rowAt(rows, row);
    if (!r) return std::nullopt;
    if (const auto* e = std::get_if<cuerow::Entry>(r); e && e->index < entries.size())
        return RowKey{RowKey::Kind::cue, entries[e->index].id, {}};
    if (const auto* c = std::get_if<cuerow::CameraHeader>(r)) return RowKey{RowKey::Kind::camera, {}, c->camera};
    if (const auto* l = std::get_if<cuerow::CameraLinkRow>(r); l && l->index < links.size())
        return RowKey{RowKey::Kind::link, links[l->index].id, {}};
    return std::nullopt;
}

// Rows without a key never match. A cue or link inside a folded section has no row, so the result
// is empty for it too.
std::optional<int> rowOf(const std::vector<CueDisplayRow>& rows, const RowKey& key,
                         const std::vector<CueEntry>& entries, const std::vector<CameraLink>& links) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rowKey(rows, int(i), entries, links) == key) return int(i);
    return std::nullopt;
}

}  // namespace CueDisplayRows
