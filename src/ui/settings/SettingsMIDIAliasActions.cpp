// What the MIDI alias section's pop-ups, chips and buttons do. The wiring
// (ports, RX, TX) belongs to this machine: it saves the machine record only
// and applies, so MIDI input hears through it at once. What the show says
// of an alias (program numbering, MSC formats) saves the show. Adding and
// removing rebuild the window; the rebuild deletes the old one later, so
// asking for it from the button's own handler is safe.
#include "ui/settings/SettingsPage.h"

#include "ui/plate/PlateCheck.h"
#include "ui/settings/MIDIAliasRowsUI.h"

#include <QAction>
#include <QComboBox>
#include <QToolButton>
#include <QVariant>

#include <algorithm>

std::optional<std::size_t> SettingsPage::midiAliasIndex(const QObject* control) const {
    if (!control) return std::nullopt;
    bool ok = false;
    const int tag = control->property("tag").toInt(&ok);
    if (!ok || tag < 0 || static_cast<std::size_t>(tag) >= doc.settings.midiAliases.size()) return std::nullopt;
    return static_cast<std::size_t>(tag);
}

void SettingsPage::midiAliasWiringChanged(std::size_t index, const std::function<void(MIDIBinding&)>& change) {
    const std::string name = doc.settings.midiAliases[index].name;
    const auto bound = machine.midiBindings.find(name);
    MIDIBinding binding = bound != machine.midiBindings.end() ? bound->second : MIDIBinding();
    change(binding);
    machine.midiBindings[name] = binding;
    saveMachineRecord();
    applySettings();
}

void SettingsPage::midiAliasPortPicked(QComboBox* popup, bool input) {
    const auto index = midiAliasIndex(popup);
    if (!index) return;
    // Each item carries the port it stands for; "—" none.
    const QVariant data = popup->currentData();
    const std::optional<std::string> port =
        data.isValid() ? std::optional<std::string>(data.toString().toStdString()) : std::nullopt;
    midiAliasWiringChanged(*index, [&](MIDIBinding& b) { (input ? b.inPort : b.outPort) = port; });
}

void SettingsPage::midiAliasInChanged(QComboBox* popup) { midiAliasPortPicked(popup, true); }

void SettingsPage::midiAliasOutChanged(QComboBox* popup) { midiAliasPortPicked(popup, false); }

void SettingsPage::midiAliasRXChanged(PlateCheck* chip) {
    const auto index = midiAliasIndex(chip);
    if (!index) return;
    const bool on = chip->state() == Qt::Checked;
    midiAliasWiringChanged(*index, [on](MIDIBinding& b) { b.rx = on; });
}

void SettingsPage::midiAliasTXChanged(PlateCheck* chip) {
    const auto index = midiAliasIndex(chip);
    if (!index) return;
    const bool on = chip->state() == Qt::Checked;
    midiAliasWiringChanged(*index, [on](MIDIBinding& b) { b.tx = on; });
}

void SettingsPage::midiAliasPCChanged(QComboBox* popup) {
    const auto index = midiAliasIndex(popup);
    if (!index) return;
    doc.settings.midiAliases[*index].pcBase1 = popup->currentIndex() == 1;
    persist();
}

void SettingsPage::midiAliasMSCRxFormatPicked(QToolButton* pulldown, QAction* picked) {
    const auto index = midiAliasIndex(pulldown);
    if (!index || !picked) return;
    bool ok = false;
    const int value = picked->data().toInt(&ok);
    if (!ok) return;
    auto& formats = doc.settings.midiAliases[*index].mscRxFormats;
    formats = MIDIAliasRowsUI::toggledFormats(formats, value);
    fillMSCRxFormats(pulldown, formats);
    persist();
}

void SettingsPage::midiAliasMSCTxFormatPicked(QComboBox* popup) {
    const auto index = midiAliasIndex(popup);
    if (!index) return;
    bool ok = false;
    const int value = popup->currentData().toInt(&ok);
    if (!ok) return;
    doc.settings.midiAliases[*index].mscTxFormat = MIDIAliasRowsUI::pickedTxFormat(value);
    persist();
}

void SettingsPage::addMIDIAlias() {
    auto& aliases = doc.settings.midiAliases;
    // Pins, bindings and clients are keyed by name: a default name that
    // another alias or device of any kind already has would share them.
    std::set<std::string> taken = knownAliasNames();
    for (const auto& alias : aliases) taken.insert(alias.name);
    aliases.push_back(MIDIAlias{.name = MIDIAliasRowsUI::newAliasName(aliases.size(), taken)});
    persist();
    rebuildUI();
}

void SettingsPage::removeMIDIAlias() {
    const auto& aliases = doc.settings.midiAliases;
    if (aliases.empty()) return;
    const MIDIAliasRowsUI::Removal asked{aliases.size() - 1, aliases.back().name};
    const std::weak_ptr<void> alive = lifetime();
    houseSheet(MIDIAliasRowsUI::removalCaption, MIDIAliasRowsUI::removalMessage(asked.name),
               MIDIAliasRowsUI::removalNote, MIDIAliasRowsUI::removalConfirm, [this, alive, asked] {
                   if (alive.expired()) return;
                   // The list is read again now: while the question was open
                   // an edit may have renamed, added or removed aliases.
                   auto& now = doc.settings.midiAliases;
                   if (!MIDIAliasRowsUI::stillHolds(now, asked)) {
                       addRow("\u2014", "system", MIDIAliasRowsUI::removalStaleText(asked.name));
                       return;
                   }
                   now.erase(now.begin() + static_cast<std::ptrdiff_t>(asked.index));
                   // The wiring goes with the name, unless another MIDI alias
                   // of the same name still uses it.
                   const bool named =
                       std::any_of(now.begin(), now.end(), [&](const MIDIAlias& a) { return a.name == asked.name; });
                   if (!named) machine.midiBindings.erase(asked.name);
                   saveMachineRecord();
                   persist();
                   rebuildUI();
               });
}
