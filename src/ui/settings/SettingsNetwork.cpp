// The network page: interface rows by category with their master, RX and TX
// chips, the category buttons, the virtual-network switch, "Refresh
// interfaces", the controls below the rows, and the beacon's interface popup
// and line. Interface and connection names are outside text: they reach
// labels and tips as plain text with control characters escaped.
#include "ui/settings/SettingsPage.h"

#include "model/VirtualNet.h"
#include "net/NetIfaces.h"
#include "net/TxLedger.h"
#include "ui/plate/ElidingLabel.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateCheck.h"
#include "ui/plate/PlateField.h"
#include "ui/plate/PlateLabels.h"
#include "ui/plate/PlateWidths.h"
#include "ui/settings/SettingsLayout.h"
#include "ui/settings/ShowSectionView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr const char* kNetworkCategoryTag = "categoryTag";

QString netPageText(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

NetworkPageUI::Chips SettingsPage::IfaceRowChecks::chips() const {
    NetworkPageUI::Chips c;
    const auto isOn = [](const QPointer<PlateCheck>& chip) { return chip && chip->state() == Qt::Checked; };
    c.on = isOn(on);
    for (std::size_t i = 0; i < 3; ++i) {
        c.rx[i] = isOn(rx[i]);
        c.tx[i] = isOn(tx[i]);
    }
    return c;
}

std::string SettingsPage::ifaceMenuTitle(const NetInterface& iface) { return NetworkPageUI::ifaceMenuTitle(iface); }

PlateButton* SettingsPage::mkCatButton(const std::string& title, bool all) {
    auto* button = new PlateButton(netPageText(title), PlateButton::Kind::quiet);
    const int index = int(matrixCatList.size()) - 1;
    button->setProperty(kNetworkCategoryTag, NetworkPageUI::categoryTag(index, all));
    button->setObjectName(
        netPageText(std::string(all ? "categoryAll:" : "categoryNone:") + matrixCatList.back().label));
    button->setToolTip(netPageText(all ? NetworkPageUI::allTip : NetworkPageUI::noneTip));
    QObject::connect(button, &QAbstractButton::clicked, button, [this, alive = lifetime(), button] {
        if (!alive.expired()) categoryAllNone(button->property(kNetworkCategoryTag).toInt());
    });
    return button;
}

QWidget* SettingsPage::buildCategoryHeader(const NetworkPageUI::CategoryPlan& category) {
    // The category is listed before its buttons are made, so their tags name it.
    matrixCatList.push_back({category.label, {}});
    std::vector<QWidget*> views{PlateLabels::caption(netPageText(category.label))};
    if (category.isVirtual) {
        const bool on = machine.virtualNetworksOn();
        auto* chip = new PlateCheck(on ? "ON" : "OFF");
        chip->setObjectName("virtualNetworksSwitch");
        chip->setAutoOnOff(false);
        chip->setState(on ? Qt::Checked : Qt::Unchecked);
        chip->setStateTint(Plate::warn());
        chip->setToolTip(netPageText(NetworkPageUI::virtualSwitchTip));
        QObject::connect(chip, &QAbstractButton::clicked, chip, [this, alive = lifetime()] {
            if (!alive.expired()) toggleVirtualNetworks();
        });
        virtualAreaSwitch = chip;
        auto* note = PlateLabels::caption(on ? QString() : QString("off \u2014 nothing is heard or sent on these"));
        note->setObjectName("virtualNetworksNote");
        virtualAreaNote = note;
        views.push_back(chip);
        views.push_back(note);
    }
    auto* all = mkCatButton(NetworkPageUI::allTitle, true);
    auto* none = mkCatButton(NetworkPageUI::noneTitle, false);
    if (category.isVirtual) {
        virtualAreaBulk.emplace_back(all);
        virtualAreaBulk.emplace_back(none);
    }
    views.push_back(all);
    views.push_back(none);
    return SettingsLayout::settingsRow(views, 10);
}

QWidget* SettingsPage::buildNetworkRow(const NetworkPageUI::Row& row) {
    const auto texts = NetworkPageUI::chipTexts(row.name);
    const auto mkChip = [this, &texts](std::size_t i, std::optional<QColor> tint) {
        auto* chip = new PlateCheck(netPageText(texts[i].title));
        chip->setState(Qt::Checked);
        chip->setToolTip(SettingsLayout::plainTip(texts[i].tooltip));
        if (tint) chip->setStateTint(*tint);
        QObject::connect(chip, &QAbstractButton::clicked, chip, [this, alive = lifetime()] {
            if (!alive.expired()) settingsChanged();
        });
        return chip;
    };
    IfaceRowChecks checks{row.name, mkChip(0, std::nullopt), {}, {}};
    checks.on->setObjectName(netPageText("ifaceOn:" + row.name));
    for (std::size_t i = 0; i < 3; ++i) {
        checks.rx[i] = mkChip(1 + i, Plate::ok());
        checks.tx[i] = mkChip(4 + i, Plate::warn());
        checks.rx[i]->setObjectName(netPageText("ifaceRx" + std::to_string(i) + ":" + row.name));
        checks.tx[i]->setObjectName(netPageText("ifaceTx" + std::to_string(i) + ":" + row.name));
    }

    // Cut at its end when the window is narrow; the tip keeps the whole.
    auto* caption = new ElidingLabel;
    caption->setTextFormat(Qt::PlainText);
    caption->setFont(Plate::mono(10.5));  // a settings label's face and ink
    QPalette captionInk = caption->palette();
    captionInk.setColor(QPalette::WindowText, Plate::inkContext());
    caption->setPalette(captionInk);
    caption->setText(netPageText(row.caption));
    caption->setObjectName(netPageText("ifaceCaption:" + row.name));
    caption->setToolTip(SettingsLayout::plainTip(row.caption));
    SettingsLayout::singleLine(caption);
    PlateWidths::giveWidth(caption, 280 * Plate::scale(), 150);

    auto* activity = new ElidingLabel;
    activity->setTextFormat(Qt::PlainText);
    activity->setObjectName(netPageText("ifaceActivity:" + row.name));
    activity->setFont(Plate::mono(10.5, QFont::DemiBold));
    QPalette palette = activity->palette();
    palette.setColor(QPalette::WindowText, Plate::ok());
    activity->setPalette(palette);
    SettingsLayout::singleLine(activity);
    PlateWidths::giveWidth(activity, 460 * Plate::scale(), 100);
    // What it says changes every second and differs from row to row: its
    // width must not follow its text, or the captions would give way to it
    // and the rows' columns drift apart. It takes the room the caption
    // leaves, cut at its end; the tip and the report keep the whole.
    QSizePolicy activityPolicy = activity->sizePolicy();
    activityPolicy.setHorizontalPolicy(QSizePolicy::Ignored);
    activity->setSizePolicy(activityPolicy);
    activity->setToolTip(SettingsLayout::plainTip(NetworkPageUI::activityTip(row.name)));
    ifaceActivity[row.name] = activity;

    auto* view = new QWidget;
    view->setObjectName(netPageText("ifaceRow:" + row.name));
    auto* line = new QHBoxLayout(view);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    // The chips and the "rx:" and "tx:" captions keep their width: room to
    // spare goes to the caption, then to the activity label, each up to its
    // preferred width and the same in every row (one column each).
    const auto keepsWidth = [](QWidget* w) {
        w->setSizePolicy(QSizePolicy::Maximum, w->sizePolicy().verticalPolicy());
        return w;
    };
    line->addWidget(keepsWidth(checks.on), 0, Qt::AlignVCenter);
    line->addWidget(caption, 1, Qt::AlignVCenter);
    line->addWidget(keepsWidth(SettingsLayout::settingsLabel("rx:")), 0, Qt::AlignVCenter);
    // Each group of three chips a little closer than the row's other views,
    // so a row keeps inside the window at the largest text scale.
    const auto chipGroup = [&keepsWidth](const std::array<QPointer<PlateCheck>, 3>& chips) {
        auto* group = new QWidget;
        auto* g = new QHBoxLayout(group);
        g->setContentsMargins(0, 0, 0, 0);
        g->setSpacing(6);
        for (const auto& chip : chips) g->addWidget(chip, 0, Qt::AlignVCenter);
        return keepsWidth(group);
    };
    line->addWidget(chipGroup(checks.rx), 0, Qt::AlignVCenter);
    line->addSpacing(36 - 10);
    line->addWidget(keepsWidth(SettingsLayout::settingsLabel("tx:")), 0, Qt::AlignVCenter);
    line->addWidget(chipGroup(checks.tx), 0, Qt::AlignVCenter);
    // The label and the free space after it, in a view of their own: the
    // label takes the room the caption leaves up to its preferred width, and
    // only what is left beyond stays free.
    auto* tail = new QWidget;
    auto* tailLine = new QHBoxLayout(tail);
    tailLine->setContentsMargins(0, 0, 0, 0);
    tailLine->setSpacing(0);
    tailLine->addWidget(activity, 1, Qt::AlignVCenter);
    tailLine->addStretch(0);
    tail->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    line->addWidget(tail, 0, Qt::AlignVCenter);

    bindWireDetail(activity, checks);
    ifaceChecks.push_back(std::move(checks));
    if (row.isVirtual) virtualAreaRows.emplace_back(view);
    return view;
}

QWidget* SettingsPage::buildNetworkSection() {
    knownIfaces = NetIfaces::all();
    ifaceChecks.clear();
    matrixCatList.clear();
    ifaceActivity.clear();
    virtualAreaRows.clear();
    virtualAreaBulk.clear();
    virtualAreaSwitch = nullptr;
    virtualAreaNote = nullptr;

    const auto rows = NetworkPageUI::rows(knownIfaces, machine.ifaceRules, NetIfaces::serviceNames(),
                                          NetIfaces::defaultRouteInterface());
    std::vector<QWidget*> views;
    for (const auto& category : NetworkPageUI::categories(rows)) {
        views.push_back(buildCategoryHeader(category));
        for (const auto& row : rows) {
            if (row.category.label != category.label) continue;
            matrixCatList.back().members.push_back(row.name);
            views.push_back(buildNetworkRow(row));
        }
    }

    // The controls below the rows.
    auto* refresh = new PlateButton(netPageText(NetworkPageUI::refreshTitle));
    refresh->setObjectName("refreshInterfacesButton");
    refresh->setToolTip(netPageText(NetworkPageUI::refreshTip));
    QObject::connect(refresh, &QAbstractButton::clicked, refresh, [this, alive = lifetime()] {
        if (!alive.expired()) refreshInterfaces();
    });
    refreshInterfacesButton = refresh;
    views.push_back(
        SettingsLayout::settingsRow({refresh, PlateLabels::body(netPageText(NetworkPageUI::refreshNote), 10)}, 8));

    auto* explain = PlateLabels::wrapped(netPageText(NetworkPageUI::explanation), 600, 10, Plate::inkFaint());
    explain->setObjectName("networkExplanation");
    views.push_back(explain);

    // Written now, so the page is laid out with its line; the activity
    // refresh keeps it true.
    auto* defaultTx = PlateLabels::body(netPageText(IfaceActivity::defaultRouteText(TxLedger::shared().snapshot())), 10,
                                        Plate::inkFaint());
    defaultTx->setObjectName("defaultTxLabel");
    defaultTx->setTextFormat(Qt::PlainText);
    defaultTxLabel = defaultTx;
    views.push_back(defaultTx);

    auto* wire = new ElidingLabel;
    wire->setObjectName("beaconWireLabel");
    wire->setTextFormat(Qt::PlainText);
    wire->setFont(Plate::mono(10));
    QPalette wirePalette = wire->palette();
    wirePalette.setColor(QPalette::WindowText, Plate::inkFaint());
    wire->setPalette(wirePalette);
    PlateWidths::yieldsToWindow(wire, 160);
    beaconWireLabel = wire;
    views.push_back(wire);

    auto* prio = SettingsLayout::settingsField(networkControls.priority);
    prio->setObjectName("sacnPriorityField");
    sacnPrioField = prio;
    wireSettingsField(prio);
    auto* name = SettingsLayout::settingsField(networkControls.sourceName);
    name->setObjectName("sacnSourceNameField");
    PlateWidths::giveWidth(name, 180 * Plate::scale(), 90);
    sacnNameField = name;
    wireSettingsField(name);
    // The note gives way to a narrow window, cut at its end.
    auto* aliasNote = new ElidingLabel;
    aliasNote->setTextFormat(Qt::PlainText);
    PlateLabels::recaption(aliasNote, netPageText(NetworkPageUI::aliasNote));
    aliasNote->setToolTip(netPageText(NetworkPageUI::aliasNote));
    PlateWidths::yieldsToWindow(aliasNote, 60);
    views.push_back(
        SettingsLayout::settingsRow({SettingsLayout::settingsLabel(NetworkPageUI::prioCaption), prio,
                                     SettingsLayout::settingsLabel(NetworkPageUI::nameCaption), name, aliasNote},
                                    10));

    const auto legacy = houseToggle(networkControls.legacy.caption, networkControls.legacy.tooltip);
    legacy.first->setObjectName("artnetLegacyCheck");
    artnetLegacyCheck = legacy.first;
    views.push_back(legacy.second);
    const auto v4 = houseToggle(networkControls.v4.caption, networkControls.v4.tooltip);
    v4.first->setObjectName("sacnV4Check");
    sacnV4Check = v4.first;
    const auto v6 = houseToggle(networkControls.v6.caption, networkControls.v6.tooltip);
    v6.first->setObjectName("sacnV6Check");
    sacnV6Check = v6.first;
    views.push_back(SettingsLayout::settingsRow({v4.second, v6.second}, 18));

    // Every caption, and every activity label, has the same preferred width
    // and floor in rows of the same make, so they line up as one column and
    // give way to a narrow window together.
    auto* section = settingsSection(NetworkPageUI::title, views);
    showVirtualArea();
    // The beacon's line reads true from the start, not from the first
    // activity refresh.
    refreshBeaconWireLabel();
    return section;
}

void SettingsPage::takeNetworkControls() {
    const auto chipOn = [](const QPointer<PlateCheck>& c, bool fallback) {
        return c ? c->state() == Qt::Checked : fallback;
    };
    auto& c = networkControls;
    if (sacnPrioField) c.priority.text = sacnPrioField->text().toStdString();
    if (sacnNameField) c.sourceName.text = sacnNameField->text().toStdString();
    c.legacy.on = chipOn(artnetLegacyCheck, c.legacy.on);
    c.v4.on = chipOn(sacnV4Check, c.v4.on);
    c.v6.on = chipOn(sacnV6Check, c.v6.on);
}

void SettingsPage::syncIfaceRowDim(const IfaceRowChecks& row) {
    const bool on = row.on && row.on->state() == Qt::Checked;
    for (const auto* chips : {&row.rx, &row.tx})
        for (const auto& chip : *chips)
            if (chip) {
                chip->setEnabled(on);
                chip->setAlpha(on ? 1.0 : 0.35);
            }
}

void SettingsPage::categoryAllNone(int tag) {
    const auto target = NetworkPageUI::tagTarget(tag, matrixCatList.size());
    if (!target) return;
    const auto& members = matrixCatList[target->index].members;
    for (const auto& row : ifaceChecks) {
        if (std::find(members.begin(), members.end(), row.name) == members.end() || !row.on) continue;
        row.on->setState(target->all ? Qt::Checked : Qt::Unchecked);
        syncIfaceRowDim(row);
    }
    settingsChanged();
}

void SettingsPage::showVirtualArea() {
    const bool on = machine.virtualNetworksOn();
    for (const auto* views : {&virtualAreaRows, &virtualAreaBulk})
        for (const auto& view : *views)
            if (view) view->setHidden(!on);
    if (virtualAreaSwitch) {
        virtualAreaSwitch->setState(on ? Qt::Checked : Qt::Unchecked);
        virtualAreaSwitch->setLabel(on ? "ON" : "OFF");
    }
    if (virtualAreaNote) virtualAreaNote->setText(netPageText(NetworkPageUI::virtualNote(on, virtualAreaRows.size())));
}

void SettingsPage::toggleVirtualNetworks() {
    const bool on = !machine.virtualNetworksOn();
    machine.virtualNetworks = on;  // explicit from now on
    saveMachineRecord();
    addRow("—", "system", NetworkPageUI::virtualSwitchedMessage(on));
    showVirtualArea();
    if (!on) dropVirtuallyRoutedClients();
    applySettings();
    restartDeviceBrowsing();
}

void SettingsPage::refreshInterfaces() {
    settingsEndEditing();
    NetIfaces::refreshZeroTierNames([this, alive = lifetime()] {
        if (alive.expired()) return;
        applyDMXConfig();  // reads knownIfaces afresh
        configureOSCIn();
        addRow("—", "system", NetworkPageUI::rereadMessage(knownIfaces));
        // Rebuilding under an open sheet or a field being typed in would
        // take the operator's edit with it: the supervision tick does it
        // once neither is open.
        if (settingsWindowBusy()) hardwareChangePending = true;
        else rebuildUI();
    });
}

void SettingsPage::refreshBeaconInterfacePopup() {
    if (!showSection) return;
    const auto plan = NetworkPageUI::beaconPopup(doc.settings.beaconInterfaces, NetIfaces::all(), machine);
    showSection->showBeaconInterfaces(plan.popup, plan.values);
}

void SettingsPage::beaconInterfaceChanged() {
    if (!showSection) return;
    const auto& ui = showSection->ui();
    doc.settings.beaconInterfaces = ui.beaconChoice(ui.beaconInterfaces.selected);
    persist();
    applySettings();
    const auto title = ui.beaconInterfaces.title();
    addRow("—", "system",
           doc.settings.beaconInterfaces
               ? "Watchkeep beacon: sent via " + title.value_or(*doc.settings.beaconInterfaces)
               : std::string("Watchkeep beacon: sent via every active interface"));
    refreshBeaconInterfacePopup();
}

void SettingsPage::refreshBeaconWireLabel() {
    if (!beaconWireLabel) return;
    const auto text = netPageText(NetworkPageUI::beaconWireLine(doc.settings.effBeaconEnabled(), beacon.wires()));
    if (beaconWireLabel->text() == text) return;
    beaconWireLabel->setText(text);
    beaconWireLabel->setToolTip(SettingsLayout::plainTip(text.toStdString()));
}
