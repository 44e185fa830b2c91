// The warning tint of the alias category buttons: read once a second from
// the live device clients and the DMX silence check. Only clients that
// exist count: a suspended device has none and tints nothing.
#include "ui/settings/SettingsPage.h"

#include "devices/show/EosClient.h"
#include "devices/show/GalaxyClient.h"
#include "devices/show/HeloClient.h"
#include "devices/video/CameraClient.h"
#include "devices/video/HyperDeckClient.h"
#include "devices/video/PTZClient.h"
#include "devices/video/VideohubClient.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"
#include "ui/settings/AliasPagesUI.h"

namespace {

// Each live client of a map, whether it is connected.
template <class Map, class IsUp>
void aliasMarksCollect(const Map& clients, std::vector<bool>& into, IsUp isUp) {
    for (const auto& [name, client] : clients)
        if (client) into.push_back(isUp(*client));
}

}  // namespace

void SettingsPage::refreshAliasCategoryMarks() {
    if (aliasCategoryButtons.empty()) return;
    AliasPagesUI::DeviceStates states;
    aliasMarksCollect(videohubs, states.video,
                      [](const VideohubClient& c) { return c.state() == VideohubClient::State::connected; });
    aliasMarksCollect(hyperdecks, states.video,
                      [](const HyperDeckClient& c) { return c.snapshot().state == HyperDeckClient::State::connected; });
    aliasMarksCollect(cameras, states.video,
                      [](const CameraClient& c) { return c.state() == CameraClient::State::connected; });
    aliasMarksCollect(ptzCameras, states.video,
                      [](const PTZClient& c) { return c.snapshot().state == PTZClient::State::connected; });
    aliasMarksCollect(helos, states.video,
                      [](const HeloClient& c) { return c.snapshot().state == HeloClient::Snapshot::State::connected; });
    aliasMarksCollect(galaxies, states.audio,
                      [](const GalaxyClient& c) { return c.state() == GalaxyClient::State::connected; });
    aliasMarksCollect(eosConsoles, states.lighting,
                      [](const EosClient& c) { return c.snapshot().state == EosClient::State::connected; });
    states.dmxSilent = !dmxSilentSlots.empty();

    const auto trouble = AliasPagesUI::trouble(states);
    for (std::size_t i = 0; i < aliasCategoryButtons.size() && i < aliasCategoryDefs.size(); ++i)
        if (PlateButton* button = aliasCategoryButtons[i])
            button->setStateTint(AliasPagesUI::marked(trouble, aliasCategoryDefs[i].name)
                                     ? std::optional<QColor>(Plate::warn())
                                     : std::nullopt);
}
