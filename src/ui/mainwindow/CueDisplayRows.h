#pragma once
// The rows of the cue table: the cues in no group, then each group under its
// header, then one section per camera with the links that drive it, the
// sections apart by one spacer each. The table's cells, row views and clicks
// find what a row number stands for here.
#include "model/CameraLink.h"
#include "model/CueEntry.h"
#include "model/Uuid.h"

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace cuerow {
struct Header {  // a group's header, with the group switch
    std::string group;
    bool operator==(const Header&) const = default;
};
struct Entry {  // one cue: its index in the document's entries
    std::size_t index;
    bool operator==(const Entry&) const = default;
};
struct CameraHeader {  // a camera's section header
    std::string camera;
    bool operator==(const CameraHeader&) const = default;
};
struct CameraLinkRow {  // one link: its index in the show's camera links
    std::size_t index;
    bool operator==(const CameraLinkRow&) const = default;
};
struct Spacer {
    bool operator==(const Spacer&) const = default;
};
}  // namespace cuerow

using CueDisplayRow =
    std::variant<cuerow::Header, cuerow::Entry, cuerow::CameraHeader, cuerow::CameraLinkRow, cuerow::Spacer>;

namespace CueDisplayRows {

// The collapse key of a camera's section: U+0000, "cam:" and the name. The
// NUL keeps it apart from every group name an operator can type.
std::string cameraGroupKey(const std::string& camera);

// The rows for a cue table and camera links, with the collapsed group names
// and camera keys. A camera's links are ordered by alias name and channel;
// names are compared as their canonical forms, so an accented alias sorts
// the same however it was typed, and links equal in both keep their order.
std::vector<CueDisplayRow> build(const std::vector<CueEntry>& entries, const std::vector<CameraLink>& links,
                                 const std::set<std::string>& collapsed);

// ---- What the cue table asks of a row (a number outside the rows included).

// A spacer is half a row pitch high; every other row the table's own height.
double rowHeight(const std::vector<CueDisplayRow>& rows, int row, double tableRowHeight, double rowPitch);
// The rail of a row inside a section: a camera link, or a cue in a group.
bool leftRail(const std::vector<CueDisplayRow>& rows, int row, const std::vector<CueEntry>& entries);
// Cues and camera rows can be selected; a click on a group header folds it.
bool selectable(const std::vector<CueDisplayRow>& rows, int row, std::size_t entryCount);
// Rows a single click acts on: a group's or a camera's header folds. A
// double-click on one acts once.
bool foldsOnClick(const std::vector<CueDisplayRow>& rows, int row);

// What a selected row stands for, so that a rebuild of the rows finds it
// again wherever it moved: a cue or a camera link by its id, a camera by its
// name.
struct RowKey {
    enum class Kind { cue, camera, link };
    Kind kind;
    Uuid id;             // a cue's or a link's
    std::string camera;  // a camera's
    bool operator==(const RowKey&) const = default;
};
std::optional<RowKey> rowKey(const std::vector<CueDisplayRow>& rows, int row, const std::vector<CueEntry>& entries,
                             const std::vector<CameraLink>& links);
// The row that stands for a key now, if one does (a cue in a folded group,
// or removed, has none).
std::optional<int> rowOf(const std::vector<CueDisplayRow>& rows, const RowKey& key,
                         const std::vector<CueEntry>& entries, const std::vector<CameraLink>& links);

}  // namespace CueDisplayRows
