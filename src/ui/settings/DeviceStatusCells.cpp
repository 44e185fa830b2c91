// What the status pass shows on the Settings tab: the state column of the
// device tables, a row's follow and state cells after its field was edited,
// and the devices summary under the alias pages. A row being typed in is
// never filled again under the operator's hands.
#include "ui/settings/DeviceTables.h"

#include "devices/video/CameraClient.h"
#include "orchestration/DeviceKindClients.h"
#include "ui/plate/ElidingLabel.h"
#include "ui/settings/SettingsLayout.h"
#include "ui/settings/SettingsTable.h"

#include <array>
#include <utility>

namespace {

DeviceCellsUI::Ink deviceStatusCellsInk(DeviceStatus::Colour colour) {
    using C = DeviceStatus::Colour;
    using I = DeviceCellsUI::Ink;
    switch (colour) {
        case C::ok:
            return I::ok;
        case C::alarm:
            return I::alarm;
        case C::ink:
            return I::ink;
        case C::warn:
            return I::warn;
    }
    return I::alarm;
}

DeviceCellsUI::StateWords deviceStatusCellsWords(const DeviceStatus::StateText& state) {
    return {state.first, state.second ? DeviceCellsUI::Ink::ok : DeviceCellsUI::Ink::alarm};
}

// The words of the client of a name in one map, through `words`.
template <class Client, class Words>
std::function<std::optional<DeviceCellsUI::StateWords>(const std::string&)> deviceStatusCellsOf(
    const std::map<std::string, std::shared_ptr<Client>>& clients, Words words) {
    return [&clients, words](const std::string& name) -> std::optional<DeviceCellsUI::StateWords> {
        const auto it = clients.find(name);
        if (it == clients.end() || !it->second) return std::nullopt;
        return words(*it->second);
    };
}

DeviceCellsUI::CameraSeen deviceStatusCellsSeen(CameraClient::State state) {
    using S = CameraClient::State;
    using C = DeviceCellsUI::CameraSeen;
    switch (state) {
        case S::connecting:
            return C::connecting;
        case S::connected:
            return C::connected;
        case S::failed:
            return C::failed;
        case S::notACamera:
            break;
    }
    return C::notACamera;
}

bool deviceStatusCellsEndsWith(const std::string& text, std::string_view tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::function<std::optional<DeviceCellsUI::StateWords>(const std::string&)> DeviceTables::deviceStateWords(
    const AppServices& app, DeviceKind kind) {
    using D = DeviceOrchestration;
    // The kinds whose cells say more than their status line.
    if (kind == DeviceKind::hyperdeck)
        // The deck's colour tells its media apart from its connection.
        return deviceStatusCellsOf(app.hyperdecks, [](const HyperDeckClient& c) {
            return DeviceCellsUI::StateWords{D::deckStateText(c).first, deviceStatusCellsInk(D::deckColour(c))};
        });
    if (kind == DeviceKind::helo)
        return deviceStatusCellsOf(app.helos, [](const HeloClient& c) {
            return DeviceCellsUI::StateWords{D::heloStateText(c).first, deviceStatusCellsInk(D::heloStateColour(c))};
        });
    if (kind == DeviceKind::camera) {
        // A failure in the settling after launch still reads as looking.
        const AppServices* a = &app;
        return deviceStatusCellsOf(app.cameras, [a](const CameraClient& c) {
            return DeviceCellsUI::cameraStateWords(deviceStatusCellsSeen(c.state()), c.detail(), a->settling());
        });
    }
    // Every other kind: its status line's words, in ok or alarm.
    const auto stateText = kindEntry(deviceKindClients, kind).stateText;
    const AppServices* a = &app;
    return [a, kind, stateText](const std::string& name) -> std::optional<DeviceCellsUI::StateWords> {
        const DeviceClient* client = clientOf(*a, kind, name);
        if (!client || !stateText) return std::nullopt;
        return deviceStatusCellsWords(stateText(*client));
    };
}

void DeviceTables::refreshDeviceStateCells() {
    for (const DeviceKind kind : applyOrder) {
        SettingsTableView* table = deviceTable(kind);
        const std::string column = std::string(deviceKindWords(kind).prefix) + "-state";
        if (!table) continue;
        const int rows = table->model()->rowCount();
        if (rows == 0) continue;
        const auto& cols = table->columns();
        if (std::none_of(cols.begin(), cols.end(), [&](const auto& c) { return c.id == column; })) continue;
        std::vector<int> all(static_cast<std::size_t>(rows));
        for (int row = 0; row < rows; ++row) all[static_cast<std::size_t>(row)] = row;
        // The table leaves out the row being typed in.
        table->reloadCells(all, {column});
    }
}

void DeviceTables::refreshDeviceRow(SettingsTableView* table, int row) {
    if (!table || row < 0 || row >= table->model()->rowCount() || table->rowBeingEdited() == row) return;
    std::vector<std::string> cells;
    for (const auto& c : table->columns())
        if (deviceStatusCellsEndsWith(c.id, "-follow") || deviceStatusCellsEndsWith(c.id, "-state"))
            cells.push_back(c.id);
    table->reloadCells({row}, cells);
}

void SettingsPage::showDeviceSummary(const std::string& text, const std::string& tooltip) {
    if (!vhStatusLabel) return;  // the pass may come before the tab is built
    vhStatusLabel->setTextFormat(Qt::PlainText);
    const QString shown = QString::fromStdString(text);
    if (vhStatusLabel->text() != shown) vhStatusLabel->setText(shown);
    const QString tip = tooltip.empty() ? QString() : SettingsLayout::plainTip(tooltip);
    if (vhStatusLabel->toolTip() != tip) vhStatusLabel->setToolTip(tip);
}
