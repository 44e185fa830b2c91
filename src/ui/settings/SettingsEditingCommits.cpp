// What the alias fields and the OSC destination cells store when their
// editing ends. A refused text stores nothing and saves nothing: the field
// shows the stored value again, and a FAULT row and an alert over the window
// say what is accepted (refuseEntry).
#include "ui/settings/SettingsPage.h"

#include "ui/plate/PlateField.h"
#include "ui/settings/AliasEditUI.h"

#include <QPointer>

#include <algorithm>

namespace {

// The cast settles which QString::number overload is used, whatever type std::int64_t is on the
// platform.
QString aliasEditText(std::int64_t value) { return QString::number(static_cast<qlonglong>(value)); }

// No value gives an empty field rather than a 0, so unset and zero stay distinct on screen.
QString aliasEditText(const std::optional<std::int64_t>& value) { return value ? aliasEditText(*value) : QString(); }

}  // namespace

// The identifier picks the list and the branch, and tag is the row in that list. Most branches
// write the field again from the stored value, so it shows the value as kept and not as typed.
void SettingsPage::commitAliasField(PlateField* field, const std::string& identifier, int tag) {
    using Kind = AliasReferences::NameKind;
    auto& s = doc.settings;
    const std::string typed = field->text().toStdString();
    // Any identifier but the two DMX ones counts as MIDI. With three MIDI aliases and one DMX
    // alias, tag 2 passes for "aliaschan" and returns for "dmxuni".
    const bool midi = identifier != "dmxname" && identifier != "dmxuni";
    const std::size_t count = midi ? s.midiAliases.size() : s.dmxAliases.size();
    if (tag < 0 || static_cast<std::size_t>(tag) >= count) return;
    const auto index = static_cast<std::size_t>(tag);

    if (identifier == "aliasname") {
        commitMIDIAliasName(field, index);
    } else if (identifier == "dmxname") {
        // Without a name the alias stays as it was and nothing is saved.
        const auto name = commitName(field, s.dmxAliases[index].name, Kind::dmxAlias);
        if (!name) return;
        s.dmxAliases[index].name = *name;
        persist();
    } else if (identifier == "dmxuni") {
        auto& alias = s.dmxAliases[index];
        if (const auto universe = AliasEditUI::universe(typed, alias.net)) {
            alias.universe = *universe;
            persist();
        }
        // This runs on both paths: after a refusal it puts the earlier universe back over the
        // typed text.
        field->setText(aliasEditText(s.dmxAliases[index].universe));
    } else if (identifier == "aliasmscrx") {
        auto& alias = s.midiAliases[index];
        const auto ids = AliasEditUI::rxDeviceIDs(typed);
        if (!ids.refused()) {
            alias.mscRxDeviceIDs = ids.value;
            persist();
        }
        field->setText(QString::fromStdString(MSCAddress::idsText(s.midiAliases[index].mscRxDeviceIDs)));
        // The fault is read only once refused() holds, and the field already shows the stored IDs
        // when the refusal is reported.
        if (ids.refused()) refuseEntry(field, s.midiAliases[index].name, *ids.fault);
    } else if (identifier == "aliasmsctx") {
        auto& alias = s.midiAliases[index];
        const auto id = AliasEditUI::txDeviceID(typed);
        if (!id.refused()) {
            alias.mscTxDeviceID = id.value;
            persist();
        }
        field->setText(aliasEditText(s.midiAliases[index].mscTxDeviceID));
        if (id.refused()) refuseEntry(field, s.midiAliases[index].name, *id.fault);
    } else if (identifier == "aliaschan") {
        // There is no refusal branch here: whatever channel() makes of the text is stored, saved
        // and shown.
        s.midiAliases[index].defaultChannel = AliasEditUI::channel(typed);
        persist();
        field->setText(aliasEditText(s.midiAliases[index].defaultChannel));
    }
}

// Moves the wiring from the old name to the new one before the alias itself is renamed. The order
// matters: the count of holders below must still find this alias under its old name.
void SettingsPage::commitMIDIAliasName(PlateField* field, std::size_t index) {
    auto& aliases = doc.settings.midiAliases;
    const std::string old = aliases[index].name;
    const auto name = commitName(field, old, AliasReferences::NameKind::midiAlias);
    if (!name) return;
    // This machine's wiring follows the alias. While another MIDI alias
    // keeps the old name (an older show may hold two), it keeps the wiring
    // too.
    auto& bindings = machine.midiBindings;
    if (const auto binding = bindings.find(old); binding != bindings.end()) {
        // A copy, because the erase below destroys the entry it comes from.
        const MIDIBinding wiring = binding->second;
        const auto holders =
            std::count_if(aliases.begin(), aliases.end(), [&](const MIDIAlias& a) { return a.name == old; });
        // The count includes this alias. If it alone is called "A", holders is 1 and the entry
        // moves to the new name; if two are called "A", holders is 2 and the wiring ends up under
        // both names. Should the new name equal the old, the next line puts the erased entry back.
        if (holders < 2) bindings.erase(binding);
        bindings[*name] = wiring;
        saveMachineRecord();
    }
    aliases[index].name = *name;
    persist();
}

void SettingsPage::commitDestinationCell(PlateField* field, const std::string& column, std::size_t index) {
    auto& destinations = doc.settings.oscDestinations;
    if (index >= destinations.size()) return;
    // The reload below may take the cell with it.
    QPointer<PlateField> cell(field);
    const std::string typed = field->text().toStdString();
    if (column == "d-name") {
        const auto name = commitName(field, destinations[index].name, AliasReferences::NameKind::oscDestination);
        if (!name) return;
        destinations[index].name = *name;
    } else if (column == "d-host") {
        destinations[index].host = AliasEditUI::destinationHost(typed);
    } else if (column == "d-port") {
        const auto port = AliasEditUI::destinationPort(destinations[index], typed);
        if (port.refused()) {
            // Nothing changed: nothing to save or reload.
            field->setText(QString::number(destinations[index].port));
            refuseEntry(field, destinations[index].name, *port.fault);
            return;
        }
        // A port that is neither refused nor given leaves the old one, yet the save and reload
        // below still run.
        if (port.value) destinations[index].port = *port.value;
    } else {
        return;
    }
    // Copied before the save and reload, so the texts below don't depend on the list or the index
    // afterwards.
    const OSCDestination shown = destinations[index];
    persist();
    reloadDestTable();
    // QPointer turns null when its widget is deleted, so a cell destroyed by the reload is not
    // touched.
    if (!cell) return;
    if (column == "d-name") cell->setText(QString::fromStdString(shown.name));
    if (column == "d-host") cell->setText(QString::fromStdString(shown.host));
    if (column == "d-port") cell->setText(QString::number(shown.port));
}
