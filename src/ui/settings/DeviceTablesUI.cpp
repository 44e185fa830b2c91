/*
 * Turns a device kind and the show's settings into the words, sizes and list changes the device
 * tables need, without touching a widget. The wording comes from the per-kind records, gathered
 * once into a table that later calls read by reference. List work goes through withDeviceList,
 * which hands a generic lambda the kind's own optional list, so one body serves definitions of
 * different types. Adding changes the settings at once, whereas a removal is meant to run in
 * steps: the question, stillHolds when it is answered, then removeDefinition with the row. Saving
 * and applying are left to the caller.
 */
#include "ui/settings/DeviceTablesUI.h"

#include "ui/settings/AliasNamesUI.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>
#include <utility>

namespace DeviceTablesUI {

namespace {

// A kind's words as its own file writes them: its section's caption
// first, its columns, its buttons.
KindWords deviceTablesWords(const DeviceKindUI& ui) {
    // The initialisers are positional, so they must keep the field order of KindWords. The columns
    // start empty and are filled below.
    KindWords w{ui.kind,
                AliasPagesUI::deviceSection(ui.kind),
                ui.sectionKey,
                ui.tableName,
                {},
                ui.headerTip,
                {AliasPagesUI::deviceCaption(AliasPagesUI::deviceSection(ui.kind))},
                {ui.add.title, ui.add.objectName, ui.add.tip},
                {"- Remove", ui.removeName, ui.removeTip},
                ui.namePrefix,
                ui.askHead,
                ui.askTail,
                ui.noun,
                ui.emptiedListAbsent,
                ui.endsEditingFirst,
                ui.reportsStillNamed};
    for (const DeviceColumnDef& c : ui.columns)
        w.columns.push_back({std::string(c.id), c.title, c.width, columnGive(c.role)});
    for (const std::string_view caption : ui.moreCaptions) w.captions.emplace_back(caption);
    return w;
}

std::string deviceTablesNumbered(std::string_view prefix, int n) { return std::string(prefix) + std::to_string(n); }

}  // namespace

const KindWords& words(DeviceKind kind) {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // Entry k comes from deviceKindUIs[k], so both share one order.
    static const std::array<KindWords, deviceKindCount> all = [] {
        std::array<KindWords, deviceKindCount> out;
        for (std::size_t k = 0; k < deviceKindCount; ++k) out[k] = deviceTablesWords(deviceKindUIs[k]);
        return out;
    }();
    return kindEntry(all, kind);
}

ColumnGive columnGive(DeviceColumnRole role) {
    using R = DeviceColumnRole;
    // There is no default, so a compiler can warn when a new role is left out. The value roles
    // break to the return below.
    switch (role) {
        case R::state:
            return ColumnGive::elides;
        case R::follow:
        case R::suspend:
        case R::links:
        case R::gpioKind:
            return ColumnGive::never;
        case R::name:
        case R::mac:
        case R::host:
        case R::port:
        case R::unit:
            break;
    }
    return ColumnGive::value;
}

std::vector<ColumnGive> columnGives(const std::vector<Column>& columns) {
    std::vector<ColumnGive> out;
    for (const Column& c : columns) out.push_back(c.give);
    return out;
}

std::optional<DeviceKind> kindOf(AliasPagesUI::Section section) { return AliasPagesUI::sectionKind(section); }

int tableHeight(DeviceKind kind, double rowPitch) {
    // 92 points at the normal pitch of 24: the header and three rows and a
    // little, so that a fourth row shows it is there.
    const double height = deviceKindUI(kind).fourRowTable ? 4 * rowPitch : 92 * rowPitch / 24;
    // At a pitch of 30 this gives 120 for a four-row table and 115 for the others; a fraction such
    // as 95.83, at a pitch of 25, rounds to 96.
    return int(std::lround(height));
}

std::string heloPasswordTip(const std::string& keptWhere) {
    const std::string head = "the selected HELO\u2019s password, for one with User Authentication on. ";
    if (keptWhere.empty()) return head + "Never kept in the show file";
    // The place must read on after "Kept", as in "Kept in this computer's keyring, not in the show
    // file".
    return head + "Kept " + keptWhere + ", not in the show file";
}

std::vector<std::string> names(const Settings& s, DeviceKind kind) {
    return withDeviceList(s, kind, [](const auto& list) {
        std::vector<std::string> out;
        if (list)
            for (const auto& d : *list) out.push_back(d.name);
        return out;
    });
}

int linksNaming(const Settings& s, const std::string& camera) {
    if (!s.cameraLinks) return 0;
    return int(std::count_if(s.cameraLinks->begin(), s.cameraLinks->end(),
                             [&camera](const CameraLink& l) { return l.camera == camera; }));
}

std::string addDefinition(Settings& s, DeviceKind kind, const std::set<std::string>& known) {
    std::set<std::string> taken = known;
    if (kind == DeviceKind::videohub) {
        // The single hub an older show runs becomes a definition of its own
        // before the new one is counted, so that it keeps running.
        if (auto legacy = s.legacyVideohub()) {
            // The name is copied before the definition is moved from on the next line.
            taken.insert(legacy->name);
            s.videohubs = std::vector<VideohubDef>{std::move(*legacy)};
        }
        s.videohubEnabled = false;
    }
    // Read after the older hub has joined the list, so with one carried over the new hub is number
    // 2.
    const std::vector<std::string> existing = names(s, kind);
    taken.insert(existing.begin(), existing.end());
    // The size can point at a name in use: with "hub 1" and "hub 3" left, n is 3 and the result is
    // "hub 3 2". In the same gap a GALAXY goes from "galaxy3" to "galaxy4".
    const int n = int(existing.size()) + 1;
    const std::string_view prefix = words(kind).namePrefix;
    std::string name;
    if (deviceKindUI(kind).numberedUntilFree) {
        // A GALAXY keeps its "galaxyN" form: the number grows until no alias
        // or device has the name.
        int k = n;
        name = deviceTablesNumbered(prefix, k);
        while (AliasNamesUI::freshName(name, taken) != name) name = deviceTablesNumbered(prefix, ++k);
    } else {
        name = AliasNamesUI::freshName(deviceTablesNumbered(prefix, n), taken);
    }
    withDeviceList(s, kind, [&name](auto& list) {
        using Def = typename std::remove_reference_t<decltype(list)>::value_type::value_type;
        // The list is an optional vector, so the inner value_type is the kind's definition type.
        Def d;
        d.name = name;
        if constexpr (std::is_same_v<Def, GalaxyDevice>) d.host = "127.0.0.1";
        if (!list) list.emplace();
        list->push_back(std::move(d));
    });
    return name;
}

std::string removalMessage(DeviceKind kind, const std::string& name, int links,
                           const std::optional<std::string>& heloPassword, bool heloPasswordLasts) {
    const KindWords& w = words(kind);
    std::string out = std::string(w.askHead) + name + std::string(w.askTail);
    if (const auto more = deviceKindUI(kind).askMore)
        out += more(DeviceRemoval{links, heloPassword, heloPasswordLasts});
    return out;
}

std::string removedMessage(DeviceKind kind, const std::string& name, int links) {
    std::string out = "removed " + std::string(words(kind).noun) + " '" + name + "'";
    if (const auto more = deviceKindUI(kind).removedMore) out += more(links);
    return out;
}

std::string heloForgetFailed(const std::string& name, const std::string& why) {
    return "HELO '" + name + "' is removed, but the password saved for it could not be forgotten: " + why;
}

bool stillHolds(const Settings& s, DeviceKind kind, int row, const std::string& name) {
    const auto all = names(s, kind);
    // The sign is tested before the cast, since a negative row would become a huge index.
    return row >= 0 && std::size_t(row) < all.size() && all[std::size_t(row)] == name;
}

int removeDefinition(Settings& s, DeviceKind kind, std::size_t row) {
    std::string name;
    const bool removed = withDeviceList(s, kind, [&](auto& list) {
        if (!list || row >= list->size()) return false;
        // Copied before the erase, because takesWith needs the name once the definition is gone.
        name = (*list)[row].name;
        list->erase(list->begin() + std::ptrdiff_t(row));
        if (list->empty() && words(kind).emptiedListAbsent) list.reset();
        return true;
    });
    const auto takesWith = deviceKindUI(kind).takesWith;
    // Zero also comes back for a row outside the list and for a kind with no takesWith, so it does
    // not tell whether a definition was removed.
    return removed && takesWith ? takesWith(s, name) : 0;
}

}  // namespace DeviceTablesUI
