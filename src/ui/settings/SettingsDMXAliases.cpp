// The DMX alias rows on the aliases sub-tab: each alias's name, network,
// universe and interface, and the buttons that add one and remove the last.
// Made at every build; adding or removing rebuilds the window.
#include "ui/settings/SettingsPage.h"

#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateField.h"
#include "ui/plate/PlateLabels.h"
#include "ui/plate/PlateWidths.h"
#include "ui/settings/DMXAliasRowsUI.h"
#include "ui/settings/InterfacePinUI.h"
#include "ui/settings/SettingsFrame.h"
#include "ui/settings/SettingsLayout.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QString dmxRowsText(const std::string& s) { return QString::fromStdString(s); }

// A pop-up of a DMX row: mono 10, its items, each standing for its value,
// the selection, and a plain tool tip; nothing is sent while it is filled.
QComboBox* dmxRowsPopup(const RowPopup& p, const std::vector<std::string>& values, int tag) {
    auto* box = new QComboBox;
    box->setFont(Plate::mono(10));
    const QSignalBlocker quiet(box);
    for (std::size_t i = 0; i < p.items.size(); ++i)
        box->addItem(dmxRowsText(p.items[i]), i < values.size() ? QVariant(dmxRowsText(values[i])) : QVariant());
    box->setCurrentIndex(p.selected);
    box->setToolTip(SettingsLayout::plainTip(p.tooltip));
    box->setProperty("tag", tag);
    return box;
}

// The row's index, when the sender's tag is one of the list's.
std::optional<std::size_t> dmxRowsIndex(const QObject* sender, std::size_t count) {
    if (!sender) return std::nullopt;
    bool ok = false;
    const int tag = sender->property("tag").toInt(&ok);
    if (!ok || tag < 0 || std::size_t(tag) >= count) return std::nullopt;
    return std::size_t(tag);
}

}  // namespace

QWidget* SettingsPage::buildDMXAliasSection() {
    dmxNameFields.clear();
    dmxUniverseFields.clear();
    dmxNetPopups.clear();
    dmxIfacePopups.clear();
    dmxRowsDone = 0;

    auto* body = PlateLabels::wrapped(dmxRowsText(DMXAliasRowsUI::body), 600, 10.5);
    std::vector<QWidget*> views{body};

    const auto& aliases = doc.settings.dmxAliases;
    // Every interface pop-up as wide as the longest title of any of them
    // needs, one width for all rows, able to give way to the window down
    // to 150.
    const QFontMetricsF metrics(Plate::mono(10));
    double widest = 0;
    for (const auto& label : SettingsFrame::ifacePickerLabels(knownIfaces))
        widest = std::max(widest, metrics.horizontalAdvance(dmxRowsText(label)));
    for (const auto& alias : aliases)
        for (const auto& item : DMXAliasRowsUI::row(alias, machine, knownIfaces).iface.popup.items)
            widest = std::max(widest, metrics.horizontalAdvance(dmxRowsText(item)));
    dmxPickerWidth = SettingsFrame::ifacePickerWidth(widest, Plate::scale());
    if (aliases.empty()) views.push_back(PlateLabels::caption(dmxRowsText(DMXAliasRowsUI::emptyCaption)));

    auto* add =
        sectionButton(DMXAliasRowsUI::addTitle, "addDMXAlias", DMXAliasRowsUI::addTip, &SettingsPage::addDMXAlias);
    auto* remove = sectionButton(DMXAliasRowsUI::removeTitle, "removeDMXAlias", DMXAliasRowsUI::removeTip,
                                 &SettingsPage::removeDMXAlias);
    addDMXAliasButton = add;
    removeDMXAliasButton = remove;
    views.push_back(SettingsLayout::settingsRow({add, remove}, 8));
    auto* box = SettingsLayout::settingsSubBox(views);
    box->setProperty("section", "dmx-aliases");
    dmxRowsBox = box;
    // The rows go between the body and the buttons: all now, or a few a
    // turn when the window is being made in steps.
    if (!aliasRowsInBatches)
        while (dmxRowsDone < aliases.size()) makeDMXAliasRow();
    return box;
}

void SettingsPage::makeDMXAliasRow() {
    const auto& aliases = doc.settings.dmxAliases;
    auto* rows = dmxRowsBox ? qobject_cast<QBoxLayout*>(dmxRowsBox->layout()) : nullptr;
    if (!rows || dmxRowsDone >= aliases.size()) return;
    const std::size_t i = dmxRowsDone++;
    const auto row = DMXAliasRowsUI::row(aliases[i], machine, knownIfaces);
    const int tag = int(i);
    auto* name = SettingsLayout::settingsField(row.name);
    name->setObjectName("dmxname");
    name->setProperty("tag", tag);
    wireAliasField(name);
    auto* universe = SettingsLayout::settingsField(row.universe);
    universe->setObjectName("dmxuni");
    universe->setProperty("tag", tag);
    wireAliasField(universe);
    auto* net = dmxRowsPopup(row.net, {}, tag);
    net->setObjectName("dmxnet");
    net->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QObject::connect(net, &QComboBox::activated, net, [this, alive = lifetime(), net] {
        if (!alive.expired()) dmxAliasNetChanged(net);
    });
    auto* iface = dmxRowsPopup(row.iface.popup, row.iface.values, tag);
    iface->setObjectName("dmxiface");
    PlateWidths::giveWidth(iface, dmxPickerWidth, 150);
    QObject::connect(iface, &QComboBox::activated, iface, [this, alive = lifetime(), iface] {
        if (!alive.expired()) dmxAliasIfaceChanged(iface);
    });
    dmxNameFields.emplace_back(name);
    dmxUniverseFields.emplace_back(universe);
    dmxNetPopups.emplace_back(net);
    dmxIfacePopups.emplace_back(iface);
    // The captions keep to their text; the room to spare is the
    // pop-up's, then the row's end.
    auto* universeCaption = SettingsLayout::settingsLabel(DMXAliasRowsUI::universeCaption);
    auto* onCaption = SettingsLayout::settingsLabel(DMXAliasRowsUI::onCaption);
    for (QLabel* caption : {universeCaption, onCaption})
        caption->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    QWidget* line = SettingsLayout::settingsRow({name, net, universeCaption, universe, onCaption, iface}, 8);
    PlateWidths::tameSpacers(line);
    rows->insertWidget(rows->count() - 1, line);  // above the buttons
    ++aliasRowsMade;
}

void SettingsPage::dmxAliasNetChanged(QComboBox* sender) {
    auto& aliases = doc.settings.dmxAliases;
    const auto i = dmxRowsIndex(sender, aliases.size());
    if (!i) return;
    aliases[*i].net = DMXAliasRowsUI::netWord(sender->currentIndex());
    persist();
}

void SettingsPage::pinPicked(const std::string& name, const QComboBox* popup) {
    const QVariant value = popup->currentData();
    const std::string pin = popup->currentIndex() > 0 && value.typeId() == QMetaType::QString
                                ? value.toString().toStdString()
                                : std::string();
    if (pin.empty()) machine.slotInterfaces.erase(name);
    else machine.slotInterfaces[name] = pin;
}

void SettingsPage::dmxAliasIfaceChanged(QComboBox* sender) {
    const auto& aliases = doc.settings.dmxAliases;
    const auto i = dmxRowsIndex(sender, aliases.size());
    if (!i) return;
    pinPicked(aliases[*i].name, sender);
    saveMachineRecord();
    applySettings();
    refreshBanner();
}

void SettingsPage::addDMXAlias() {
    auto& aliases = doc.settings.dmxAliases;
    DMXAlias alias;
    alias.name = DMXAliasRowsUI::newName(aliases.size(), knownAliasNames());
    alias.net = "sacn";
    alias.universe = 1;
    aliases.push_back(std::move(alias));
    persist();
    rebuildUI();
}

void SettingsPage::removeDMXAlias() {
    const auto& aliases = doc.settings.dmxAliases;
    if (aliases.empty()) return;
    const std::size_t index = aliases.size() - 1;
    const std::string name = aliases.back().name;
    houseSheet(DMXAliasRowsUI::removalCaption, DMXAliasRowsUI::removalMessage(name), DMXAliasRowsUI::removalNote,
               DMXAliasRowsUI::removalConfirm, [this, alive = lifetime(), index, name] {
                   if (alive.expired()) return;
                   // The list as it is now: the question may have waited on a
                   // document that changed under it.
                   auto& now = doc.settings.dmxAliases;
                   if (!DMXAliasRowsUI::stillHolds(now, index, name)) return;
                   now.erase(now.begin() + std::ptrdiff_t(index));
                   // A destination of the same name shares the pin: it stays
                   // while one does.
                   if (!InterfacePinUI::nameInUse(doc.settings, name)) machine.slotInterfaces.erase(name);
                   saveMachineRecord();
                   persist();
                   rebuildUI();
               });
}
