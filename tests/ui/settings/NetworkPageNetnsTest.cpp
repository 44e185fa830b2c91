// The network page on a machine of known interfaces: a network namespace of
// the test's own (the main thread moves into it before the application
// object is made) with veth links eth0, eth0.100, br0, wg0 and veth0, lo, and
// a default route via eth0. The rows by category, the marks on their
// captions, a rule's row for an absent interface, the virtual-network switch,
// the chips and category buttons as the operator clicks them, "Refresh
// interfaces" with and without a field being typed in, and grabs for review
// under <build>/grabs/settings/.
#include "support/NetnsThread.h"
#include "support/TestSupport.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/plate/ElidingLabel.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlateCheck.h"
#include "ui/plate/PlateField.h"
#include "ui/settings/SettingsApp.h"
#include "ui/settings/SettingsFrame.h"
#include "ui/settings/ShowSectionView.h"
#include "ui/settings/WireDetail.h"

#include "net/NetIfaces.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

using namespace std::chrono_literals;

namespace {

// The namespace comes first, so the application object is made inside it.
struct NetworkNetnsFirst {
    NetnsHere ns;
};

struct NetworkPageNetns : NetworkNetnsFirst, mainwindowtest::PlatedAppOnHome<SettingsApp> {
    std::unique_ptr<QWidget> view;

    void SetUp() override {
        REQUIRE_NETNS(ns);
        NetIfaces::forgetServiceNames();
        // Every link a veth end with an address of its own; a peer without an
        // address is no interface the page lists.
        const char* setup[] = {
            "ip link add eth0 type veth peer name veth0", "ip addr add 10.77.0.1/24 dev eth0",
            "ip addr add 10.77.0.2/24 dev veth0",         "ip link add eth0.100 type veth peer name np-vlan",
            "ip addr add 10.77.100.1/24 dev eth0.100",    "ip link add br0 type veth peer name np-br",
            "ip addr add 10.77.1.1/24 dev br0",           "ip link add wg0 type veth peer name np-wg",
            "ip addr add 10.77.2.1/24 dev wg0",
        };
        for (const char* cmd : setup) ASSERT_EQ(testsupport::shell(cmd), "") << cmd;
        for (const char* link : {"eth0", "veth0", "eth0.100", "np-vlan", "br0", "np-br", "wg0", "np-wg"})
            ASSERT_EQ(testsupport::shell(std::string("ip link set ") + link + " up"), "") << link;
        ASSERT_EQ(testsupport::shell("ip route add default via 10.77.0.2 dev eth0"), "");
        ASSERT_TRUE(testsupport::waitUntil([] { return NetIfaces::all().size() == 6; }))
            << "the namespace's interfaces did not come up";
        app.file = std::filesystem::path(home.path()) / "show.parlane";
    }
    void TearDown() override {
        view.reset();
        NetIfaces::forgetServiceNames();
    }

    // The tab built from the machine's record, filled and on screen at the
    // network page.
    void open() {
        app.buildSettingsView();
        view.reset(app.settingsView.data());
        app.refreshSettingsUI();
        view->resize(1200, 760);
        view->show();
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        app.showSettings("network");
    }
    const SettingsPage::IfaceRowChecks* row(const std::string& name) const {
        for (const auto& r : app.ifaceChecks)
            if (r.name == name) return &r;
        return nullptr;
    }
    QLabel* caption(const std::string& name) const {
        return view->findChild<QLabel*>(QString::fromStdString("ifaceCaption:" + name));
    }
    QWidget* rowView(const std::string& name) const {
        return view->findChild<QWidget*>(QString::fromStdString("ifaceRow:" + name));
    }
    PlateButton* button(const QString& name) const { return view->findChild<PlateButton*>(name); }
    QLabel* activity(const std::string& name) const {
        const auto it = app.ifaceActivity.find(name);
        return it == app.ifaceActivity.end() ? nullptr : it->second.data();
    }
    std::string activityText(const std::string& name) const {
        auto* l = activity(name);
        return l ? l->text().toStdString() : std::string("(no label)");
    }
    // A row's six dots: RX OSC, Art-Net, sACN, then TX in the same order.
    std::vector<WireActivity> dots(const std::string& name) const {
        std::vector<WireActivity> out;
        const auto* r = row(name);
        if (!r) return out;
        for (const auto& chip : r->rx) out.push_back(chip->activity());
        for (const auto& chip : r->tx) out.push_back(chip->activity());
        return out;
    }
    // A rule that hears and sends everything on the interface.
    static IfaceRule everything(const std::string& name) {
        return IfaceRule{.name = name, .txOsc = true, .txArtnet = true, .txSacn = true};
    }
    // A click as the operator's, and the one edit it makes.
    void click(QAbstractButton* b) {
        const int before = app.persisted;
        QTest::mouseClick(b, Qt::LeftButton);
        ASSERT_TRUE(testsupport::waitUntil([&] { return app.persisted > before; }));
    }
    bool logged(const std::string& start) const {
        return std::any_of(app.rows.begin(), app.rows.end(),
                           [&](const MonRow& r) { return r.message.rfind(start, 0) == 0; });
    }
    static std::vector<std::string> labels(const SettingsApp& a) {
        std::vector<std::string> out;
        for (const auto& c : a.matrixCatList) out.push_back(c.label);
        return out;
    }
};

TEST_F(NetworkPageNetns, RowsByCategoryWithTheirMarksAndTheVirtualNetworksOff) {
    app.machine.ifaceRules = {IfaceRule{.name = "eth7",
                                        .osc = false,
                                        .artnet = false,
                                        .sacn = false,
                                        .txOsc = false,
                                        .txArtnet = false,
                                        .txSacn = false},
                              IfaceRule{.name = "<i>x"}};
    app.machine.virtualNetworks = false;
    app.stubWireLabel = false;
    open();

    EXPECT_EQ(labels(app), (std::vector<std::string>{"ports", "vlans", "virtual networks \u2014 ZeroTier, VPN",
                                                     "bridges", "loopback", "other"}));
    EXPECT_EQ(app.matrixCatList[0].members, (std::vector<std::string>{"eth0", "eth7"}));
    EXPECT_EQ(app.matrixCatList[5].members, (std::vector<std::string>{"<i>x", "veth0"}));
    // A name that looks like markup is shown as written, in its caption and tips.
    ASSERT_TRUE(caption("<i>x") && row("<i>x"));
    EXPECT_EQ(caption("<i>x")->textFormat(), Qt::PlainText);
    EXPECT_EQ(caption("<i>x")->text(), QString::fromUtf8("<i>x \u2014 ? \u2014 NOT PRESENT"));
    EXPECT_TRUE(row("<i>x")->on->toolTip().contains("ignores &lt;i&gt;x completely"))
        << row("<i>x")->on->toolTip().toStdString();

    ASSERT_TRUE(caption("eth0") && caption("eth7") && caption("br0"));
    EXPECT_TRUE(caption("eth0")->text().endsWith(QString::fromUtf8("  \u00b7 INTERNET")))
        << caption("eth0")->text().toStdString();
    EXPECT_FALSE(caption("br0")->text().contains("INTERNET"));
    EXPECT_EQ(caption("eth7")->text(), QString::fromUtf8("eth7 \u2014 ? \u2014 NOT PRESENT"));
    EXPECT_EQ(caption("eth7")->toolTip(), caption("eth7")->text());

    // The absent interface's chips work: its rule follows them.
    const auto* eth7 = row("eth7");
    ASSERT_TRUE(eth7);
    ASSERT_TRUE(eth7->rx[2]->isEnabled());
    click(eth7->rx[2]);
    const auto* rule = IfaceRule::find(app.machine.ifaceRules, "eth7");
    ASSERT_TRUE(rule);
    EXPECT_TRUE(rule->sacn);
    EXPECT_FALSE(rule->osc);

    // Virtual networks off: wg0's row and its category's buttons hidden, the
    // switch and its note in view.
    ASSERT_TRUE(rowView("wg0") && rowView("eth0"));
    EXPECT_FALSE(rowView("wg0")->isVisible());
    EXPECT_TRUE(rowView("eth0")->isVisible());
    ASSERT_TRUE(app.virtualAreaSwitch && app.virtualAreaNote);
    EXPECT_TRUE(app.virtualAreaSwitch->isVisible());
    EXPECT_EQ(app.virtualAreaSwitch->labelText(), "OFF");
    EXPECT_EQ(app.virtualAreaNote->text().toStdString(), "off \u2014 1 interface, nothing is heard or sent on them");
    for (const auto& bulk : app.virtualAreaBulk) EXPECT_FALSE(bulk->isVisible());

    // The beacon's popup on the show page: this machine's interfaces but lo,
    // and a stored wg0 kept, marked, while virtual networks are off.
    app.doc.settings.beaconInterfaces = "wg0";
    app.refreshBeaconInterfacePopup();
    QComboBox* via = app.showSection->beaconInterfacesPopup();
    QStringList items;
    for (int i = 0; i < via->count(); ++i) items << via->itemText(i);
    EXPECT_EQ(items,
              (QStringList{"all interfaces", QString::fromUtf8("br0 \u2014 10.77.1.1"),
                           QString::fromUtf8("eth0 \u2014 10.77.0.1"), QString::fromUtf8("eth0.100 \u2014 10.77.100.1"),
                           QString::fromUtf8("veth0 \u2014 10.77.0.2"), "wg0  (virtual networks off)"}));
    EXPECT_EQ(via->currentIndex(), 5);
    EXPECT_TRUE(via->toolTip().endsWith("\nwg0  (virtual networks off)"));
    // As wide as its longest title, whatever room the row has.
    const QFontMetricsF titles(via->font());
    double longest = 0;
    for (const QString& item : items) longest = std::max(longest, titles.horizontalAdvance(item));
    EXPECT_GE(via->minimumWidth(), int(SettingsFrame::ifacePickerWidth(longest, Plate::scale())));

    // The beacon line while nothing has been sent.
    app.refreshBeaconWireLabel();
    ASSERT_TRUE(app.beaconWireLabel);
    EXPECT_EQ(app.beaconWireLabel->text().toStdString(),
              "Watchkeep beacon: nothing sent yet \u00b7 choose the wire on SHOW");
    EXPECT_EQ(app.beaconWireLabel->toolTip(), app.beaconWireLabel->text());
}

TEST_F(NetworkPageNetns, ChipsMasterCategoryButtonsAndTheVirtualSwitchAsClicked) {
    app.machine.virtualNetworks = false;
    open();
    // A new interface: ON, its six chips off and usable.
    const auto* eth0 = row("eth0");
    ASSERT_TRUE(eth0);
    EXPECT_EQ(eth0->on->state(), Qt::Checked);
    for (const auto* chips : {&eth0->rx, &eth0->tx})
        for (const auto& chip : *chips) {
            EXPECT_EQ(chip->state(), Qt::Unchecked);
            EXPECT_TRUE(chip->isEnabled());
        }

    // An RX chip hears, a TX chip sends: the row's rule has every field set.
    click(eth0->rx[0]);
    click(eth0->tx[2]);
    const auto* rule = IfaceRule::find(app.machine.ifaceRules, "eth0");
    ASSERT_TRUE(rule);
    EXPECT_EQ(*rule, (IfaceRule{.name = "eth0",
                                .enabled = true,
                                .osc = true,
                                .artnet = false,
                                .sacn = false,
                                .rxOnly = false,
                                .txOsc = false,
                                .txArtnet = false,
                                .txSacn = true}));

    // Master off: the six chips dimmed and out of use, their states kept.
    click(eth0->on);
    EXPECT_FALSE(IfaceRule::find(app.machine.ifaceRules, "eth0")->effEnabled());
    for (const auto* chips : {&eth0->rx, &eth0->tx})
        for (const auto& chip : *chips) {
            EXPECT_FALSE(chip->isEnabled());
            EXPECT_DOUBLE_EQ(chip->alpha(), 0.35);
        }
    EXPECT_EQ(eth0->rx[0]->state(), Qt::Checked);
    click(eth0->on);
    EXPECT_TRUE(eth0->rx[0]->isEnabled());
    EXPECT_DOUBLE_EQ(eth0->rx[0]->alpha(), 1.0);

    // "None" of the ports: every port's master off, one edit, saved.
    const int saves = app.persisted;
    const auto summaries = [this] {
        return std::count_if(app.rows.begin(), app.rows.end(),
                             [](const MonRow& r) { return r.message.rfind("settings applied: ", 0) == 0; });
    };
    const auto summariesBefore = summaries();
    QTest::mouseClick(button("categoryNone:ports"), Qt::LeftButton);
    EXPECT_EQ(app.persisted, saves + 1);
    EXPECT_EQ(summaries(), summariesBefore + 1);
    EXPECT_EQ(eth0->on->state(), Qt::Unchecked);
    EXPECT_EQ(row("veth0")->on->state(), Qt::Checked);  // another category
    EXPECT_FALSE(MachineConfig::load().ifaceRules.empty());
    EXPECT_FALSE(IfaceRule::find(MachineConfig::load().ifaceRules, "eth0")->effEnabled());
    QTest::mouseClick(button("categoryAll:ports"), Qt::LeftButton);
    EXPECT_EQ(app.persisted, saves + 2);
    EXPECT_EQ(eth0->on->state(), Qt::Checked);
    EXPECT_EQ(eth0->rx[0]->state(), Qt::Checked);  // the chips keep their own states

    // A tag that names no category does nothing.
    app.categoryAllNone(2 * int(app.matrixCatList.size()));
    EXPECT_EQ(app.persisted, saves + 2);

    // The virtual switch: the choice made explicit and saved, said, wg0 back.
    ASSERT_TRUE(app.virtualAreaSwitch);
    QTest::mouseClick(app.virtualAreaSwitch, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return app.machine.virtualNetworks == true; }));
    EXPECT_EQ(MachineConfig::load().virtualNetworks, true);
    EXPECT_TRUE(
        logged("virtual networks (ZeroTier, VPN) switched ON \u2014 each one's own RX and TX switches now apply"));
    EXPECT_EQ(app.virtualAreaSwitch->labelText(), "ON");
    EXPECT_TRUE(rowView("wg0")->isVisible());
    EXPECT_TRUE(app.virtualAreaNote->text().isEmpty());
    EXPECT_EQ(app.browsingRestarts, 1);
    EXPECT_EQ(app.virtualDrops, 0);
    QTest::mouseClick(app.virtualAreaSwitch, Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return app.machine.virtualNetworks == false; }));
    EXPECT_EQ(MachineConfig::load().virtualNetworks, false);
    EXPECT_EQ(app.virtualDrops, 1);
    EXPECT_FALSE(rowView("wg0")->isVisible());
}

TEST_F(NetworkPageNetns, RefreshRebuildsWithANewLinkOrWaitsForTheFieldBeingTyped) {
    open();
    app.onRebuild = [this] {
        // As the window does: the old page goes later, the button that asked
        // is still running its click.
        view.release()->deleteLater();
        open();
    };
    ASSERT_EQ(testsupport::shell("ip link add eth1 type veth peer name np-e1"), "");
    ASSERT_EQ(testsupport::shell("ip addr add 10.77.5.1/24 dev eth1"), "");
    ASSERT_EQ(testsupport::shell("ip link set eth1 up"), "");
    ASSERT_EQ(testsupport::shell("ip link set np-e1 up"), "");
    EXPECT_FALSE(row("eth1"));
    QTest::mouseClick(button("refreshInterfacesButton"), Qt::LeftButton);
    ASSERT_TRUE(testsupport::waitUntil([&] { return app.rebuilds == 1; }));
    EXPECT_TRUE(row("eth1"));
    EXPECT_TRUE(logged("interfaces re-read \u00b7 "));
    const auto& line = std::find_if(app.rows.rbegin(), app.rows.rend(), [](const MonRow& r) {
                           return r.message.rfind("interfaces re-read", 0) == 0;
                       })->message;
    EXPECT_NE(line.find("eth1 10.77.5.1  \u00b7  "), std::string::npos) << line;
    EXPECT_FALSE(app.hardwareChangePending);

    // Pressed while a field is being typed in: the page stays, the tick
    // rebuilds later.
    app.onRebuild = nullptr;
    QTest::mouseClick(button("refreshInterfacesButton"), Qt::LeftButton);
    app.sacnNameField->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(testsupport::waitUntil([&] { return app.hardwareChangePending; }));
    EXPECT_EQ(app.rebuilds, 1);
    EXPECT_EQ(std::count_if(app.rows.begin(), app.rows.end(),
                            [](const MonRow& r) { return r.message.rfind("interfaces re-read", 0) == 0; }),
              2);
}

TEST_F(NetworkPageNetns, TheRowsFollowTheEvidenceOnlyWhileTheTabShowsAndKeepWhatTheySawAcrossRebuilds) {
    using WA = WireActivity;
    app.machine.ifaceRules = {everything("eth0")};
    open();
    ASSERT_TRUE(activity("eth0"));

    // Another main-window tab is up: the rows read and write nothing.
    app.settingsOnScreen = false;
    app.refreshIfaceActivity();
    EXPECT_EQ(app.ifaceActivityWrites, 0);
    EXPECT_EQ(activityText("eth0"), "");

    // Back on the Settings tab, whichever sub-tab: every label is written
    // once, then an idle page writes nothing over five refreshes.
    app.settingsOnScreen = true;
    app.showSettings("listen");
    app.refreshIfaceActivity();
    EXPECT_EQ(app.ifaceActivityWrites, 3 * int(app.ifaceActivity.size())) << "text, ink and tip of every label";
    EXPECT_EQ(activityText("eth0"), "\u00BB \u2014 nothing heard    \u2191 DMX out: 0");
    EXPECT_EQ(activity("eth0")->palette().color(QPalette::WindowText), Plate::inkFaint());
    ASSERT_TRUE(app.defaultTxLabel);
    EXPECT_EQ(app.defaultTxLabel->text().toStdString(), "sent via the default route: nothing");
    const int written = app.ifaceActivityWrites;
    for (int i = 0; i < 5; ++i) app.refreshIfaceActivity();
    EXPECT_EQ(app.ifaceActivityWrites, written);

    // DMX levels sent on eth0 since the page last looked, on a clock of the
    // test's own: the TX dot lights for three seconds from the refresh that
    // saw the count grow.
    app.showSettings("network");
    IfaceActivity::Evidence ev{platform::monoNow(), {}, {}};
    ev.sent["eth0"] = {{TxKind::sacnLevels, 40}};
    app.refreshIfaceActivity(ev);
    EXPECT_EQ(dots("eth0"), (std::vector<WA>{WA::quiet, WA::quiet, WA::quiet, WA::quiet, WA::quiet, WA::live}));
    EXPECT_EQ(activityText("eth0"), "\u00BB \u2014 nothing heard    \u2191 DMX out: 40");
    EXPECT_EQ(activity("eth0")->palette().color(QPalette::WindowText), Plate::warn());
    const auto txSACN = [&] { return row("eth0")->tx[2]->activity(); };
    ev.now += 2999ms;
    app.refreshIfaceActivity(ev);
    EXPECT_EQ(txSACN(), WA::live) << "still within three seconds of the growth";
    ev.now += 1ms;
    app.refreshIfaceActivity(ev);
    EXPECT_EQ(txSACN(), WA::quiet) << "three seconds after it grew";
    EXPECT_EQ(activityText("eth0"), "\u00BB \u2014 nothing heard    \u2191 DMX out: 40");

    // Levels sent while the page was being built anew: the new chips light,
    // for what the display saw before the rebuild is kept.
    ev.sent["eth0"][TxKind::sacnLevels] = 45;
    open();
    ev.now += 1s;
    app.refreshIfaceActivity(ev);
    EXPECT_EQ(txSACN(), WA::live);
    EXPECT_EQ(activityText("eth0"), "\u00BB \u2014 nothing heard    \u2191 DMX out: 45");

    // OSC heard on eth0 lights its dot; switched off by the master chip,
    // every dot of the row is off while the evidence keeps coming, and the
    // label still counts what went out before, in the warning colour.
    app.oscArrivals.record("eth0", "10.77.0.2:9000", ev.now);
    ev.sent["eth0"][TxKind::sacnLevels] = 46;
    app.refreshIfaceActivity(ev);
    EXPECT_EQ(dots("eth0"), (std::vector<WA>{WA::live, WA::quiet, WA::quiet, WA::quiet, WA::quiet, WA::live}));
    EXPECT_EQ(activityText("eth0"), "\u00BB \u25C9 OSC 1    \u2191 DMX out: 46");
    click(row("eth0")->on);
    ASSERT_EQ(row("eth0")->on->state(), Qt::Unchecked);
    app.oscArrivals.record("eth0", "10.77.0.2:9000", ev.now);
    ev.sent["eth0"][TxKind::sacnLevels] = 47;
    app.refreshIfaceActivity(ev);
    EXPECT_EQ(dots("eth0"), std::vector<WA>(6, WA::off));
    EXPECT_EQ(activityText("eth0"), "\u00BB \u2014 nothing heard    \u2191 DMX out: 47");
    EXPECT_EQ(activity("eth0")->palette().color(QPalette::WindowText), Plate::warn());
}

TEST_F(NetworkPageNetns, AClickOnALabelOrARightClickOnAChipOpensThatInterfacesReport) {
    app.machine.ifaceRules = {everything("eth0"), IfaceRule{.name = "eth7"}};
    open();
    app.oscArrivals.record("eth0", "10.77.0.2:9000", platform::monoNow());
    app.refreshIfaceActivity();

    // Either button on eth0's label: its report, the same as the report of
    // the same evidence, under the label, refreshing each second until it
    // is closed.
    for (const auto button : {Qt::LeftButton, Qt::RightButton}) {
        QTest::mouseClick(activity("eth0"), button);
        QPointer<WireDetailPopup> popup = app.wireDetail.popup();
        ASSERT_TRUE(popup);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
        EXPECT_EQ(popup->body()->text().toStdString(), WireReport::detail(app.wireInput("eth0", platform::monoNow())));
        EXPECT_EQ(popup->body()->text().toStdString().rfind("eth0 \u2014 ", 0), 0u);
        EXPECT_GE(popup->y(), activity("eth0")->mapToGlobal(QPoint(0, activity("eth0")->height())).y());
        EXPECT_TRUE(popup->timer()->isActive());
        QTest::keyClick(popup, Qt::Key_Escape);
        QTRY_VERIFY(!popup->isVisible());
        EXPECT_FALSE(popup->timer()->isActive()) << "a closed report reads nothing more";
    }

    // A right-click on any chip of a row opens that row's report, under the
    // chip; the report open before stops at once.
    QTest::mouseClick(activity("eth0"), Qt::LeftButton);
    QPointer<WireDetailPopup> first = app.wireDetail.popup();
    ASSERT_TRUE(first);
    QTest::mouseClick(row("br0")->tx[1], Qt::RightButton);
    WireDetailPopup* second = app.wireDetail.popup();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first.data());
    EXPECT_TRUE(!first || !first->timer()->isActive());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second));
    EXPECT_EQ(second->body()->text().toStdString().rfind("br0 \u2014 ", 0), 0u);
    EXPECT_GE(second->y(), row("br0")->tx[1]->mapToGlobal(QPoint(0, row("br0")->tx[1]->height())).y());
    EXPECT_EQ(row("br0")->tx[1]->state(), Qt::Unchecked) << "a right-click switches nothing";

    // An interface that is not there has its report, with nothing after its
    // name.
    QTest::mouseClick(row("eth7")->on, Qt::RightButton);
    ASSERT_TRUE(app.wireDetail.popup());
    EXPECT_EQ(app.wireDetail.popup()->body()->text().toStdString().rfind("eth7\n", 0), 0u);

    // A view that is no activity label opens nothing.
    WireDetailPopup* open = app.wireDetail.popup();
    app.showWireDetail(caption("eth0"));
    QTest::mouseClick(caption("eth0"), Qt::LeftButton);
    EXPECT_EQ(app.wireDetail.popup(), open);
    app.wireDetail.close();
}

TEST_F(NetworkPageNetns, GrabsShowEveryCaptionWholeAtEachModeAndScale) {
    app.machine.ifaceRules = {IfaceRule{.name = "eth0",
                                        .enabled = true,
                                        .osc = true,
                                        .artnet = false,
                                        .sacn = true,
                                        .txOsc = false,
                                        .txArtnet = false,
                                        .txSacn = true},
                              IfaceRule{.name = "br0", .enabled = false}, IfaceRule{.name = "eth7"}};
    app.machine.virtualNetworks = false;
    app.stubWireLabel = false;
    std::int64_t levelsSent = 200;
    for (const auto mode : {Plate::Mode::night, Plate::Mode::day})
        for (const double scale : {1.25, 1.5}) {
            Plate::setMode(mode);
            Plate::setScale(scale);
            Plate::applyPalette();
            open();
            app.refreshBeaconWireLabel();
            // Something heard and sent on eth0 a moment ago, so the picture
            // shows lit dots and a busy label.
            IfaceActivity::Evidence ev{platform::monoNow(), {}, {}};
            ev.presence["eth0"].lastSACN = ev.now;
            ev.presence["eth0"].sacnUniverses = {1, 2};
            app.oscArrivals.record("eth0", "10.77.0.2:9000", ev.now);
            ev.sent["eth0"] = {{TxKind::sacnLevels, levelsSent}};
            app.refreshIfaceActivity(ev);
            ev.sent["eth0"][TxKind::sacnLevels] = ++levelsSent;
            app.refreshIfaceActivity(ev);
            EXPECT_EQ(row("eth0")->rx[0]->activity(), WireActivity::live);
            EXPECT_EQ(row("eth0")->tx[2]->activity(), WireActivity::live);
            view->resize(int(1100 * scale / 1.25), 760);
            QCoreApplication::processEvents();
            // No caption is cut at this width, and they line up as one column.
            for (const auto& r : app.ifaceChecks) {
                QLabel* c = caption(r.name);
                ASSERT_TRUE(c);
                if (!c->isVisible()) continue;  // wg0's, while virtual networks are off
                EXPECT_GE(c->width(), c->fontMetrics().horizontalAdvance(c->text())) << r.name << " at " << scale;
                EXPECT_EQ(c->mapTo(view.get(), QPoint()).x(), caption("eth0")->mapTo(view.get(), QPoint()).x());
                EXPECT_EQ(c->width(), caption("eth0")->width()) << r.name;
            }
            const auto dir = std::filesystem::path(PARLANE_BINARY_DIR) / "grabs" / "settings";
            std::filesystem::create_directories(dir);
            const auto path = dir / (std::string("network-") + (mode == Plate::Mode::night ? "night" : "day") + "-" +
                                     (scale == 1.25 ? "1.25" : "1.5") + ".png");
            EXPECT_TRUE(view->grab().save(QString::fromStdString(path.string()))) << path;
            // Wider: the room goes to the activity labels, up to their
            // preferred width, one column; the chips keep their width.
            view->resize(int(2000 * scale / 1.25), 760);
            QCoreApplication::processEvents();
            for (const auto& r : app.ifaceChecks) {
                QLabel* a = activity(r.name);
                ASSERT_TRUE(a);
                if (!a->isVisible()) continue;
                EXPECT_EQ(a->width(), int(std::ceil(460 * scale))) << r.name << " at " << scale;
                EXPECT_EQ(a->mapTo(view.get(), QPoint()).x(), activity("eth0")->mapTo(view.get(), QPoint()).x());
                EXPECT_EQ(r.on->width(), r.on->sizeHint().width()) << r.name;
            }
        }
}

}  // namespace
