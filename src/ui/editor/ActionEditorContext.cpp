/*
 * Keeps the names made inline while the editor is open and, when a pop-up asks for its list, joins
 * them behind the show's own names.
 */
#include "ui/editor/ActionEditorContext.h"

#include <algorithm>

void CreatedAliases::add(const std::string& kind, const std::string& name) {
    if (name.empty()) return;
    auto& list = byKind[kind];
    // Searched in order, since the list has to keep creation order; a sorted set would lose it.
    if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

std::vector<std::string> CreatedAliases::names(const std::string& kind) const {
    const auto it = byKind.find(kind);
    return it == byKind.end() ? std::vector<std::string>{} : it->second;
}

std::vector<std::string> ActionEditorContext::aliasNames(const std::string& kind) const {
    std::vector<std::string> names;
    if (kind == AliasSort{AliasSort::Of::osc}.code()) names = destNames;
    else if (kind == AliasSort{AliasSort::Of::dmx}.code()) names = dmxAliasNames;
    else if (kind == AliasSort{AliasSort::Of::midi}.code())
        for (const auto& alias : midiAliases) names.push_back(alias.name);
    else
        for (const DeviceKindUI& ui : deviceKindUIs)
            if (!ui.dialog.code.empty() && kind == ui.dialog.code) names = deviceNames[std::size_t(ui.kind)];
    // Names the show's list already holds are skipped: show names A, B with inline B, C give A, B,
    // C.
    if (created)
        for (const auto& name : created->names(kind))
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    return names;
}
