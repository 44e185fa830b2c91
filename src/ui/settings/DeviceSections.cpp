// The device sections of the alias pages: per kind a box of its captions,
// its table and its row of buttons; under the cameras the devices found on
// the network, with the controls of a subnet scan. Made at every build; the
// tables' cells come from the cell maker of the device tables.
#include "ui/settings/DeviceTables.h"

#include "ui/plate/ElidingLabel.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateHeaderView.h"
#include "ui/plate/PlateLabels.h"
#include "ui/plate/PlateWidths.h"
#include "ui/settings/AliasPagesUI.h"
#include "ui/settings/DeviceTablesUI.h"
#include "ui/settings/SettingsLayout.h"
#include "ui/settings/SettingsTable.h"

#include <QComboBox>
#include <QLabel>

#include <array>
#include <utility>

namespace {

// The size goes along with the pointer because a string_view need not end in a null byte. The
// bytes are read as UTF-8, so titles and tips may hold more than ASCII.
QString deviceSectionText(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// Keeps the order of the list, which is the order of the columns on screen. The id is passed on
// unchanged, since the cell makers choose what to draw by it.
std::vector<SettingsTableView::Column> deviceSectionColumns(const std::vector<DeviceTablesUI::Column>& columns) {
    std::vector<SettingsTableView::Column> out;
    for (const auto& c : columns) out.push_back({c.id, std::string(c.title), c.width});
    return out;
}

QLabel* deviceSectionCaption(const std::string& text) {
    auto* caption = PlateLabels::body(QString::fromStdString(text), 10.5, Plate::ink());
    // Plain text is set outright, because a label left to detect the format could take angle
    // brackets in a caption for markup.
    caption->setTextFormat(Qt::PlainText);
    caption->setWordWrap(true);
    return caption;
}

// The header in capitals at the size the device tables use, over the
// table's own.
void deviceSectionHeader(SettingsTableView* table, double size) {
    auto* header = table->horizontalHeader();
    const auto caps = Plate::capsAttributes(size, Plate::inkFaint(), 1.2);
    header->setFont(caps.font);
}

}  // namespace

// The kind's own value is the index, so the array needs an element for each kind. The slot is
// handed out by reference so that makeDeviceTable can fill it. Being a QPointer, it turns null by
// itself when Qt destroys the table, so a closed window leaves no dangling pointer here.
QPointer<SettingsTableView>& DeviceTables::deviceTableSlot(DeviceKind kind) { return deviceTables[std::size_t(kind)]; }

// Null until the kind's section has been built, and again once its table is destroyed, so callers
// test the result. The const_cast only lets this share the slot lookup; nothing is written through
// it.
SettingsTableView* DeviceTables::deviceTable(DeviceKind kind) const {
    return const_cast<DeviceTables*>(this)->deviceTableSlot(kind).data();
}

void DeviceTables::reloadDeviceSections() {
    // This is the plain reload, not the reloadUnlessTyping that the switches and the ARP pass
    // call, so nothing here asks for a row being typed in to be spared. Kinds whose table is not
    // built are passed over.
    for (const DeviceKind kind : allDeviceKinds)
        if (SettingsTableView* table = deviceTable(kind)) table->reload();
    reloadLinkSheet();
    if (discTable) discTable->reload();
    refreshScanInterfaces();
}

// With a null action the button is made without a click handler, which is how deviceKindButton
// gets one it can connect itself. The button has no parent yet; the caller has to place it in a
// layout.
PlateButton* DeviceTables::deviceButton(std::string_view title, std::string_view name, std::string_view tip,
                                        void (DeviceTables::*action)()) {
    auto* button = new PlateButton(deviceSectionText(title));
    button->setObjectName(deviceSectionText(name));
    button->setToolTip(SettingsLayout::plainTip(std::string(tip)));
    // The button is the context of the connection, so the connection ends with it. The captured
    // this has no such guard: the weak lifetime is tested first, and a click that arrives after
    // this object is gone does nothing.
    if (action)
        QObject::connect(button, &QAbstractButton::clicked, button, [this, alive = lifetime(), action] {
            if (!alive.expired()) (this->*action)();
        });
    return button;
}

PlateButton* DeviceTables::deviceKindButton(const DeviceTablesUI::Button& words, DeviceKind kind,
                                            void (DeviceTables::*action)(DeviceKind)) {
    // The null action matters: the only click handler is the one connected below, which carries
    // the kind along by value, so one member function can serve the buttons of several kinds.
    PlateButton* button = deviceButton(words.title, words.objectName, words.tip, nullptr);
    QObject::connect(button, &QAbstractButton::clicked, button, [this, alive = lifetime(), action, kind] {
        if (!alive.expired()) (this->*action)(kind);
    });
    return button;
}

SettingsTableView* DeviceTables::makeDeviceTable(DeviceKind kind) {
    const auto& w = DeviceTablesUI::words(kind);
    // The three callables read the settings at each call and keep no copy, so a reload is enough
    // to show a changed definition. Once the lifetime has expired they answer with no rows, empty
    // text and the widget they were given, without touching this.
    const auto count = [this, alive = lifetime(), kind] {
        return alive.expired() ? 0 : int(DeviceTablesUI::names(doc.settings, kind).size());
    };
    const auto text = [this, alive = lifetime(), kind](int row, const std::string& column) {
        return alive.expired() ? QString() : deviceCellText(kind, row, column);
    };
    const auto cell = [this, alive = lifetime(), kind](SettingsTableView& table, int row, const std::string& column,
                                                       QWidget* reusable) -> QWidget* {
        if (alive.expired()) return reusable;
        return deviceCell(kind, table, row, column, reusable);
    };
    auto* table =
        new SettingsTableView(deviceSectionColumns(w.columns), count, text, cell, deviceSectionText(w.headerTip));
    table->setObjectName(deviceSectionText(w.tableName));
    // The four-row table keeps the tables' own header; its scroll bar shows
    // only when it holds more rows than it shows.
    if (!deviceKindUI(kind).fourRowTable) deviceSectionHeader(table, 9);
    // The height comes from the kind and the row pitch, not from the number of devices, so adding
    // or removing one does not move the sections below.
    table->setFixedHeight(DeviceTablesUI::tableHeight(kind, Plate::rowPitch()));
    // After the header's font: the titles are measured in it.
    table->fitColumns(DeviceTablesUI::columnGives(w.columns));
    // From here on deviceTable finds this table, and with it the reloads, the state cells and the
    // switches. A later build simply puts its new table in the same slot.
    deviceTableSlot(kind) = table;
    return table;
}

// Appends the caption, the table and the row of controls to the caller's views, in that order, and
// returns the row, which is already among them and must not be added again.
QWidget* DeviceTables::makeFoundSection(std::vector<QWidget*>& views) {
    // The devices discovery found, one row each; nothing is added until the
    // operator picks a row and presses the button.
    views.push_back(deviceSectionCaption(DeviceTablesUI::foundCaption));
    const auto count = [this, alive = lifetime()] { return alive.expired() ? 0 : int(discovered.size()); };
    const auto text = [this, alive = lifetime()](int row, const std::string& column) {
        return alive.expired() ? QString() : discCellText(row, column);
    };
    const auto cell = [this, alive = lifetime()](SettingsTableView&, int row, const std::string& column,
                                                 QWidget* reusable) -> QWidget* {
        return alive.expired() ? reusable : discCell(row, column, reusable);
    };
    auto* found = new SettingsTableView(deviceSectionColumns(DeviceTablesUI::foundColumns), count, text, cell,
                                        QString::fromStdString(DeviceTablesUI::foundHeaderTip));
    found->setObjectName(deviceSectionText(DeviceTablesUI::foundTableName));
    deviceSectionHeader(found, 9);
    // The camera kind is passed on purpose: the found list gets the same height as the camera
    // table it stands under.
    found->setFixedHeight(DeviceTablesUI::tableHeight(DeviceKind::camera, Plate::rowPitch()));
    found->fitColumns(DeviceTablesUI::columnGives(DeviceTablesUI::foundColumns));
    discTable = found;
    views.push_back(found);

    auto* add = deviceButton(DeviceTablesUI::addFound.title, DeviceTablesUI::addFound.objectName,
                             DeviceTablesUI::addFound.tip, &DeviceTables::addDiscoveredCamera);
    auto* popup = new QComboBox;
    popup->setObjectName("scanIfacePopup");
    popup->setFont(Plate::mono(10));
    popup->setToolTip(SettingsLayout::plainTip(DeviceTablesUI::scanIfaceTip));
    scanIfacePopup = popup;
    auto* scan = deviceButton(DeviceTablesUI::scanSubnet.title, DeviceTablesUI::scanSubnet.objectName,
                              DeviceTablesUI::scanSubnet.tip, &DeviceTables::scanForCameras);
    auto* status = new ElidingLabel;
    status->setObjectName("discStatus");
    status->setTextFormat(Qt::PlainText);
    status->setFont(Plate::mono(10.5));
    // The palette is copied, changed and set back, because the label hands out its own only for
    // reading.
    QPalette faint = status->palette();
    faint.setColor(QPalette::WindowText, Plate::inkFaint());
    status->setPalette(faint);
    SettingsLayout::singleLine(status);
    PlateWidths::yieldsToWindow(status, 120);
    discStatus = status;
    // Called only after scanIfacePopup and discStatus are set: it takes no argument, so it can
    // reach the new widgets only through the members.
    refreshScanInterfaces();
    QWidget* row = SettingsLayout::settingsRow({add, popup, scan, status}, 8);
    views.push_back(row);
    return row;
}

// Null for a section that stands for no device kind, so the caller must be ready for that.
// Otherwise the order in which views are pushed is the order handed to the box: captions, table,
// buttons and, for cameras, the found devices.
QWidget* DeviceTables::buildDeviceSection(AliasPagesUI::Section section) {
    const auto kind = DeviceTablesUI::kindOf(section);
    if (!kind) return nullptr;
    const auto& w = DeviceTablesUI::words(*kind);
    std::vector<QWidget*> views;
    for (const auto& caption : w.captions) views.push_back(deviceSectionCaption(caption));
    views.push_back(makeDeviceTable(*kind));

    // Every kind's buttons add and remove through the kind's words.
    std::vector<QWidget*> buttons{deviceKindButton(w.add, *kind, &DeviceTables::addDevice),
                                  deviceKindButton(w.remove, *kind, &DeviceTables::removeDevice)};
    if (*kind == DeviceKind::helo)
        buttons.push_back(deviceButton(DeviceTablesUI::heloPasswordTitle, DeviceTablesUI::heloPasswordName,
                                       // Not the store's own place: asking for it would
                                       // open the keyring at every build of the window.
                                       DeviceTablesUI::heloPasswordTip("on this computer"),
                                       &DeviceTables::heloPasswordTapped));
    if (*kind == DeviceKind::gpio) {
        buttons.push_back(deviceButton(DeviceTablesUI::gpioChannels.title, DeviceTablesUI::gpioChannels.objectName,
                                       DeviceTablesUI::gpioChannels.tip, &DeviceTables::showGPIOView));
    }
    views.push_back(SettingsLayout::settingsRow(buttons, 8));
    // Has to come before the box is made from the views. The returned row is not needed, since the
    // call has already appended it.
    if (*kind == DeviceKind::camera) makeFoundSection(views);

    auto* box = SettingsLayout::settingsSubBox(views);
    box->setProperty("section", deviceSectionText(w.sectionKey));
    return box;
}
