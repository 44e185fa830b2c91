#pragma once
// The device tables of the Settings tab: the show's network devices in eight
// tables, one per kind (DeviceKinds.h), with their add and remove buttons,
// the found-on-the-network section under the cameras, the cells each table
// shows and what an edit of a cell stores; the HELO password dialog and the
// GPIO box kind chip. The alias pages place each section under its category
// and maker. A part of its own over the Settings tab's part, which asks it
// for a device section and for the commit of a device cell. Main thread.
#include "orchestration/MACFollow.h"
#include "ui/settings/DeviceCellsUI.h"
#include "ui/settings/DeviceKinds.h"
#include "ui/settings/DeviceTablesUI.h"
#include "ui/settings/SettingsPage.h"

#include <QColor>
#include <QPointer>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ElidingLabel;
class FollowCellView;
class GPIOKindCellView;
class PlateButton;
class PlateCheck;
class PlateField;
class QComboBox;
class QDialog;
class QLabel;
class QMessageBox;
class QWidget;
class SettingsTableView;
struct GPIOBoxDef;

class DeviceTables : public virtual SettingsPage {
public:
    // ---- The sections and tables (DeviceSections.cpp, DeviceActions.cpp;
    // decisions in DeviceTablesUI). Made at every window build.
    // One table per kind, in the kinds' order.
    std::array<QPointer<SettingsTableView>, deviceKindCount> deviceTables;
    // The first kinds' tables under the names the windows and the tests
    // know them by.
    QPointer<SettingsTableView>& vhTable = deviceTables[std::size_t(DeviceKind::videohub)];
    QPointer<SettingsTableView>& hdkTable = deviceTables[std::size_t(DeviceKind::hyperdeck)];
    QPointer<SettingsTableView>& ptzTable = deviceTables[std::size_t(DeviceKind::ptz)];
    QPointer<SettingsTableView>& heloTable = deviceTables[std::size_t(DeviceKind::helo)];
    QPointer<SettingsTableView>& gpioTable = deviceTables[std::size_t(DeviceKind::gpio)];
    QPointer<SettingsTableView>& eosTable = deviceTables[std::size_t(DeviceKind::eos)];
    QPointer<SettingsTableView>& camTable = deviceTables[std::size_t(DeviceKind::camera)];
    QPointer<SettingsTableView>& galTable = deviceTables[std::size_t(DeviceKind::galaxy)];
    // The found-on-the-network table and its row: no rows and its buttons
    // disabled until devices are found on the network.
    QPointer<SettingsTableView> discTable;
    QPointer<QComboBox> scanIfacePopup;
    QPointer<ElidingLabel> discStatus;
    // The table of a kind, null before the tab is built.
    SettingsTableView* deviceTable(DeviceKind kind) const;
    // Every device table (GALAXY's too), the camera-link sheet, the found
    // table and the scan interfaces again.
    void reloadDeviceSections() override;
    // The section of a device kind for the alias pages; the Settings tab's
    // part asks for every section that is a device kind's.
    QWidget* buildDeviceSection(AliasPagesUI::Section section) override;

private:
    QPointer<SettingsTableView>& deviceTableSlot(DeviceKind kind);
    SettingsTableView* makeDeviceTable(DeviceKind kind);
    QWidget* makeFoundSection(std::vector<QWidget*>& views);
    PlateButton* deviceButton(std::string_view title, std::string_view name, std::string_view tip,
                              void (DeviceTables::*action)());
    // A kind's add or remove button: `action` is asked with the kind.
    PlateButton* deviceKindButton(const DeviceTablesUI::Button& words, DeviceKind kind,
                                  void (DeviceTables::*action)(DeviceKind));
    // The add and remove of every kind: the kind's words say how each goes.
    void addDevice(DeviceKind kind);
    void removeDevice(DeviceKind kind);
    // At "Remove": only the definition asked about, if its row still holds
    // its name.
    void removeDeviceConfirmed(DeviceKind kind, int row, const std::string& name);
    void removedDevice(DeviceKind kind, const std::string& name, int links);

public:
    // ---- The cells (DeviceCells.cpp; decisions in DeviceCellsUI and
    // CameraLinkCellsUI). What a kind's table shows in a cell, made or reused.
    QWidget* deviceCell(DeviceKind kind, SettingsTableView& table, int row, const std::string& column,
                        QWidget* reusable);
    // The same cell's text, for the table's keyboard search and accessibility.
    QString deviceCellText(DeviceKind kind, int row, const std::string& column) const;
    // A text cell edited in place, made or reused under its identifier:
    // the text in its ink, in the rows' font, tagged with its row and
    // column, with its tip; no placeholder and no suggested value.
    PlateField* deviceTextCell(SettingsTableView& table, QWidget* reusable, const std::string& identifier,
                               const std::string& text, DeviceCellsUI::Ink ink, int row, const std::string& column,
                               const std::string& tooltip);
    static QColor cellInk(DeviceCellsUI::Ink ink);
    // How many camera links name the camera.
    int linkCount(const std::string& camera) const;
    // The links button of a camera row: the camera-link sheet is to show that
    // camera's links.
    void openLinkSheet(PlateButton* sender);

    // ---- The follow and suspend switches (DeviceSwitches.cpp; decisions in
    // DeviceSwitchesUI). Each cell holds one chip whose object name is the
    // kind's chip identifier and whose tag is the row; made or reused.
    FollowCellView* followCell(SettingsTableView& table, const DeviceCellsUI::DeviceRow& device, int row,
                               const std::string& identifier, QWidget* reusable);
    FollowCellView* suspendCell(SettingsTableView& table, const DeviceCellsUI::DeviceRow& device, int row,
                                const std::string& identifier, QWidget* reusable);
    // A click on a follow chip: a host being typed is stored first; then the
    // chip's new state goes into the definition at its row (on: following,
    // the default; off: pinned to the host as typed), a row says so, the show
    // is saved and applied, and the tables are reloaded, each unless a field
    // of its window is being typed in. A chip whose kind or row the show no
    // longer has changes nothing.
    void toggleCameraFollow(PlateCheck* sender);
    // A click on a suspend chip: any edit of the window ends first; then the
    // definition at the chip's row is stood down or brought back, a row says
    // so, the show is saved and applied (which drops or dials its client),
    // and the tables are reloaded as above, the GPIO boxes' among them.
    void toggleSuspend(PlateCheck* sender);

    // ---- What an edit of a device cell stores (DeviceEditing*.cpp;
    // decisions in DeviceEditUI). The Settings tab's part hands over every
    // table cell whose column is not the OSC destination table's.
    void commitDeviceCell(PlateField* field, const std::string& identifier, const std::string& column,
                          int tag) override;
    // ---- The state cells (DeviceStatusCells.cpp). Each table's state
    // column again, every row but the one being typed in.
    void refreshDeviceStateCells() override;
    // After a text field of a row ended editing: that row's follow and state
    // cells again, unless the row is being typed in.
    void refreshDeviceRow(SettingsTableView* table, int row);
    // A running client's state words for the state cells of a kind, from the
    // status pass's functions; a camera's from its client's state and detail.
    static std::function<std::optional<DeviceCellsUI::StateWords>(const std::string&)> deviceStateWords(
        const AppServices& app, DeviceKind kind);
    // The camera-link sheet's rows: each an index into the show's camera
    // links, filled by the sheet.
    std::vector<std::size_t> sheetLinkIndices;
    // The camera link a sheet row shows; none for a row that shows no link.
    std::optional<std::size_t> sheetLink(int row) const;

    // ---- The HELO password dialog and the GPIO box kind chip
    // (DeviceHeloPassword.cpp, DeviceGPIOKind.cpp).
    // The dialog while it is up: the window counts it as a sheet.
    QPointer<QDialog> heloPasswordDialog;
    // "Password…": a modal dialog that saves, replaces or forgets the
    // password of the HELO selected in its table; what it does applies only
    // if that row still holds that HELO when the dialog ends.
    void heloPasswordTapped();
    // Saves the password under the HELO's alias in the process's store, or
    // forgets it when none or empty, and says in a monitor row what the
    // store did and where it keeps passwords.
    void setHELOPassword(const std::string& alias, const std::optional<std::string>& password);
    // The dialog has closed: what waited for it may go.
    virtual void heloPasswordDialogEnded() = 0;
    // The kind chip of a GPIO box row, made or reused, showing the box's
    // kind; a click switches it.
    QWidget* gpioKindCell(SettingsTableView& table, const GPIOBoxDef& box, int row, QWidget* reusable);
    // Switches the kind of the box whose row is the chip's tag, saves and
    // applies; a row the list no longer has does nothing.
    void toggleGPIOKind(GPIOKindCellView* sender);

    // ---- Following devices by MAC address (DeviceMACFollow*.cpp).
    // At each supervision tick, after every client checked on itself: one
    // reading of the ARP table when none is under way and some device is to
    // be followed, or the Settings tab is on screen (the found lists stay
    // filled while the operator looks at them); else nothing.
    void followCameraMACs();
    // How a reading is taken: the system's table, off the main thread,
    // delivered once on the main queue. A test hands in tables itself.
    std::function<void(std::function<void(MACFollow::Table)>)> readARPTable;
    // One table: the PTZOptics cameras and the catalogue makers it shows go
    // to the found lists; then the definitions whose devices answer learn
    // their MAC and the silent ones whose MAC moved follow it. What changed
    // is said in rows, saved once, reconciled (cameras first; GPIO boxes
    // never) and shown in the device tables, each unless its window is
    // being typed in.
    void applyARP(const MACFollow::Table& table, const MACFollow::Reached& reached);
    // The table's PTZOptics cameras into the found list, each told once.
    void notePTZCamerasInARP(const MACFollow::Table& table);
    // The Settings tab is the selected tab, its view is shown and the main
    // window is visible.
    bool settingsTabOnScreen() const;

    // ---- The found-on-the-network list, its sweep and its adds
    // (DeviceFound*.cpp; decisions in orchestration/FoundDevices).
    // The found table's cell of a row, made or reused, and its text.
    QWidget* discCell(int row, const std::string& column, QWidget* reusable);
    QString discCellText(int row, const std::string& column) const;
    // Installs the discovery's three callbacks; once, at launch.
    void startCameraDiscovery();
    // The interface pop-up again, keeping the interface chosen while it is
    // still listed.
    void refreshScanInterfaces();
    // "Scan subnet…": sweeps the chosen interface's subnet, or says why not.
    void scanForCameras();
    // "+ Add selected": the found table's selected row into the show.
    void addDiscoveredCamera();
    // Adds a found device as a definition of the kind, named apart from
    // every other, saves, applies and says so; false, with a row, when a
    // definition of the show uses the address already.
    bool addFound(DeviceCatalog::AliasKind kind, const std::string& host, const std::string& name,
                  const std::optional<std::string>& mac, std::optional<int> port) override;

    // ---- The camera-link sheet (CameraLinkSheet*.cpp; decisions in
    // CameraLinkSheet and CameraLinkCellsUI). The sheet of one camera's
    // links: a window-modal dialog on the main window that saves every
    // change at once. While it is up the window counts it as a sheet, and a
    // rebuild waits for it.
    QPointer<QDialog> linkSheet;
    QPointer<QLabel> linkSheetTitle;
    QPointer<SettingsTableView> clTable;
    // "- Remove"'s question, asked on the sheet itself.
    QPointer<QMessageBox> linkRemoveQuestion;
    // The sheet for linkSheetCamera on the main window; nothing when one is
    // up (it shows the camera named last at its next reload) or no camera
    // is named.
    void presentLinkSheet() override;
    QWidget* buildLinkSheetContent();
    // The rows again (sheetLinkIndices), the sheet's table and title and the
    // camera table's link buttons; after every change of links anywhere.
    void reloadLinkSheet() override;
    // "Done", Return and Escape alike: a field being typed in commits, the
    // sheet's state is cleared, and the cue table and the show's clients
    // follow the links.
    void closeLinkSheet();
    // A row's setting or universe pop-up: stores the picked item's value
    // for the link the row shows.
    void cameraLinkPicked(QComboBox* popup);
    void addCameraLink();
    void addFullPersonality();
    // Asks on the sheet; at "Remove" the link asked about goes, wherever it
    // now is, and nothing when it is gone.
    void removeCameraLink();
    // The cue table's switches: of one link (the link's index in the show)
    // and of a camera's header row (the display row). Each writes a row,
    // saves and applies.
    void toggleCameraLink(int link, bool on) override;
    void toggleCameraGroup(int row, bool on) override;
    // The sheet has closed: what waited for it may go.
    virtual void linkSheetEnded() = 0;

private:
    void presentLinkSheetOn(QWidget* main);
    QWidget* linkSheetCell(SettingsTableView& table, int row, const std::string& column, QWidget* reusable);
    // After an edit of the links: saved, applied, the sheet and cue table
    // shown again.
    void linkSheetStored();

public:
    // ---- The GPIO window's ways in from the Settings tab.
    // Opens the GPIO window on the box of the GPIO table's selected row
    // ("Channels…"); the windows part above answers it.
    virtual void showGPIOView() = 0;
    // A GPIO box was renamed in its row: an open GPIO window showing it
    // stays on it under its new name.
    virtual void gpioBoxRenamed(const std::string& from, const std::string& to) = 0;
};
