// The warning tint of the alias category buttons: read once a second from
// the live device clients and the DMX silence check. Only clients that
// exist count: a suspended device has none and tints nothing.
#include "ui/settings/SettingsPage.h"

#include "orchestration/DeviceKindClients.h"
#include "ui/kinds/DeviceKindsUI.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"
#include "ui/settings/AliasPagesUI.h"

namespace {

// The connections a kind's tint collects; none: the kind tints nothing.
std::vector<bool>* aliasMarksInto(AliasPagesUI::DeviceStates& states, DeviceKindTint tint) {
    switch (tint) {
        case DeviceKindTint::none:
            return nullptr;
        case DeviceKindTint::video:
            return &states.video;
        case DeviceKindTint::audio:
            return &states.audio;
        case DeviceKindTint::lighting:
            return &states.lighting;
    }
    return nullptr;
}

}  // namespace

void SettingsPage::refreshAliasCategoryMarks() {
    if (aliasCategoryButtons.empty()) return;
    AliasPagesUI::DeviceStates states;
    // Each live client of a kind, whether it is connected.
    for (const DeviceKindUI& ui : deviceKindUIs) {
        std::vector<bool>* into = aliasMarksInto(states, ui.tint);
        if (!into) continue;
        forEachClient(*this, ui.kind,
                      [into](const std::string&, const DeviceClient& client) { into->push_back(client.connected()); });
    }
    states.dmxSilent = !dmxSilentSlots.empty();

    const auto trouble = AliasPagesUI::trouble(states);
    for (std::size_t i = 0; i < aliasCategoryButtons.size() && i < aliasCategoryDefs.size(); ++i)
        if (PlateButton* button = aliasCategoryButtons[i])
            button->setStateTint(AliasPagesUI::marked(trouble, aliasCategoryDefs[i].name)
                                     ? std::optional<QColor>(Plate::warn())
                                     : std::nullopt);
}
