// What the status pass shows on the Settings tab: the state column of the
// device tables, a row's follow and state cells after its field was edited,
// and the devices summary under the alias pages. A row being typed in is
// never filled again under the operator's hands.
#include "ui/settings/DeviceTables.h"

#include "devices/video/CameraClient.h"
#include "orchestration/DeviceOrchestration.h"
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
    switch (kind) {
        case DeviceKind::videohub:
            return deviceStatusCellsOf(
                app.videohubs, [](const VideohubClient& c) { return deviceStatusCellsWords(D::hubStateText(c)); });
        case DeviceKind::hyperdeck:
            // The deck's colour tells its media apart from its connection.
            return deviceStatusCellsOf(app.hyperdecks, [](const HyperDeckClient& c) {
                return DeviceCellsUI::StateWords{D::deckStateText(c).first, deviceStatusCellsInk(D::deckColour(c))};
            });
        case DeviceKind::galaxy:
            return deviceStatusCellsOf(
                app.galaxies, [](const GalaxyClient& c) { return deviceStatusCellsWords(D::galaxyStateText(c)); });
        case DeviceKind::ptz:
            return deviceStatusCellsOf(app.ptzCameras,
                                       [](const PTZClient& c) { return deviceStatusCellsWords(D::ptzStateText(c)); });
        case DeviceKind::helo:
            return deviceStatusCellsOf(app.helos, [](const HeloClient& c) {
                return DeviceCellsUI::StateWords{D::heloStateText(c).first,
                                                 deviceStatusCellsInk(D::heloStateColour(c))};
            });
        case DeviceKind::eos:
            return deviceStatusCellsOf(app.eosConsoles,
                                       [](const EosClient& c) { return deviceStatusCellsWords(D::eosStateText(c)); });
        case DeviceKind::gpio:
            return deviceStatusCellsOf(
                app.gpioBoxes, [](const ModbusClient& c) { return deviceStatusCellsWords(D::gpioStateText(c)); });
        case DeviceKind::camera: {
            // A failure in the settling after launch still reads as looking.
            const AppServices* a = &app;
            return deviceStatusCellsOf(app.cameras, [a](const CameraClient& c) {
                return DeviceCellsUI::cameraStateWords(deviceStatusCellsSeen(c.state()), c.detail(), a->settling());
            });
        }
    }
    return {};
}

void DeviceTables::refreshDeviceStateCells() {
    const std::array<std::pair<SettingsTableView*, const char*>, 8> columns = {{
        {vhTable.data(), "vh-state"},
        {hdkTable.data(), "hdk-state"},
        {galTable.data(), "g-state"},
        {ptzTable.data(), "ptz-state"},
        {heloTable.data(), "helo-state"},
        {eosTable.data(), "eos-state"},
        {camTable.data(), "cam-state"},
        {gpioTable.data(), "gpio-state"},
    }};
    for (const auto& entry : columns) {
        SettingsTableView* table = entry.first;
        const std::string column = entry.second;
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
