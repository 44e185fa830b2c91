// The show's alias and device names: which it defines, a new name carried
// into everything that names the old one, and the fault of a removed name
// that cues still use.
#include "ui/settings/SettingsPage.h"

#include "platform/Text.h"
#include "ui/settings/AliasNamesUI.h"

#include <algorithm>

std::set<std::string> SettingsPage::knownAliasNames() const { return AliasNamesUI::knownNames(doc.settings); }

void SettingsPage::renameAlias(const std::string& oldName, const std::string& newName, AliasReferences::NameKind kind) {
    using Kind = AliasReferences::NameKind;
    const std::string name = AliasNamesUI::trimmedName(newName);
    if (oldName.empty() || name.empty() || name == oldName) return;

    const int cueFields = doc.renameAlias(oldName, name, kind);

    // One pin serves a DMX alias and a destination of one name. While
    // another of them keeps the old name (the entry being renamed still
    // holds it too), the pin stays there as well.
    if (AliasNamesUI::kindIsPinned(kind)) {
        auto& pins = machine.slotInterfaces;
        if (const auto pin = pins.find(oldName); pin != pins.end()) {
            const auto& s = doc.settings;
            const auto holders = std::count_if(s.dmxAliases.begin(), s.dmxAliases.end(),
                                               [&](const DMXAlias& a) { return a.name == oldName; }) +
                                 std::count_if(s.oscDestinations.begin(), s.oscDestinations.end(),
                                               [&](const OSCDestination& d) { return d.name == oldName; });
            const std::string iface = pin->second;
            if (holders < 2) pins.erase(pin);
            pins[name] = iface;
            saveMachineRecord();
        }
    }

    int linkFields = 0;
    if (doc.settings.cameraLinks && (kind == Kind::dmxAlias || kind == Kind::camera)) {
        auto links = *doc.settings.cameraLinks;
        for (auto& link : links) {
            std::string& field = kind == Kind::dmxAlias ? link.slot : link.camera;
            if (field != oldName) continue;
            field = name;
            ++linkFields;
        }
        if (linkFields > 0) doc.settings.cameraLinks = std::move(links);
    }
    if (kind == Kind::camera && linkSheetCamera == oldName) linkSheetCamera = name;

    const auto message = AliasNamesUI::renamedMessage(oldName, name, cueFields, linkFields);
    if (!message) return;
    reloadCues();
    reloadLinkSheet();
    addRow("—", "system", *message);
}

void SettingsPage::reportRemovedAliasStillNamed(const std::string& name) {
    for (const auto& [used, count] : doc.danglingAliasNames(knownAliasNames())) {
        if (!platform::text::canonicallyEqual(used, name)) continue;
        addRow("—", "FAULT", AliasNamesUI::stillNamedMessage(name, count));
        return;
    }
}
