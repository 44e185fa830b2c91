// The warning tint of the alias category buttons: read once a second from
// the live device clients and the DMX silence check. Only clients that
// exist count: a suspended device has none and tints nothing.
#include "ui/settings/SettingsPage.h"

#include "orchestration/DeviceKindClients.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"
#include "ui/settings/AliasPagesUI.h"

namespace {

// The category each kind's clients tint; none: GPIO boxes tint nothing.
struct AliasMarksKind {
    DeviceKind kind;
    std::vector<bool> AliasPagesUI::DeviceStates::* category;
};
constexpr auto aliasMarksKinds = deviceKindTable<AliasMarksKind>({
    {DeviceKind::videohub, &AliasPagesUI::DeviceStates::video},
    {DeviceKind::hyperdeck, &AliasPagesUI::DeviceStates::video},
    {DeviceKind::ptz, &AliasPagesUI::DeviceStates::video},
    {DeviceKind::helo, &AliasPagesUI::DeviceStates::video},
    {DeviceKind::gpio, nullptr},
    {DeviceKind::eos, &AliasPagesUI::DeviceStates::lighting},
    {DeviceKind::camera, &AliasPagesUI::DeviceStates::video},
    {DeviceKind::galaxy, &AliasPagesUI::DeviceStates::audio},
});
static_assert(coversEveryKind(aliasMarksKinds));

}  // namespace

void SettingsPage::refreshAliasCategoryMarks() {
    if (aliasCategoryButtons.empty()) return;
    AliasPagesUI::DeviceStates states;
    // Each live client of a kind, whether it is connected.
    for (const auto& [kind, category] : aliasMarksKinds) {
        if (!category) continue;
        std::vector<bool>& into = states.*category;
        forEachClient(*this, kind, [&into](const std::string&, const DeviceClient& client) {
            into.push_back(client.connected());
        });
    }
    states.dmxSilent = !dmxSilentSlots.empty();

    const auto trouble = AliasPagesUI::trouble(states);
    for (std::size_t i = 0; i < aliasCategoryButtons.size() && i < aliasCategoryDefs.size(); ++i)
        if (PlateButton* button = aliasCategoryButtons[i])
            button->setStateTint(AliasPagesUI::marked(trouble, aliasCategoryDefs[i].name)
                                     ? std::optional<QColor>(Plate::warn())
                                     : std::nullopt);
}
