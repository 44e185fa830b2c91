// The found-on-the-network list and menus on the stand-in application, as
// the operator uses them: the discovery's callbacks filling the list and
// the menus, "+ Add selected" and the menu's add items (through QTest), a
// refusal of an address in use, a stale pick, the reload rule while typing,
// and grabs for review under <build>/grabs/orchestration/. Addresses here
// are text in the show and in made-up finds: nothing is sent to them (the
// reconciles are the stand-in's counters).
#include "orchestration/FoundDevices.h"
#include "support/TestSupport.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/plate/Plate.h"
#include "ui/plate/PlateButton.h"
#include "ui/settings/SettingsApp.h"
#include "ui/settings/SettingsTable.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Found = CameraDiscovery::Found;

struct FoundOnHome : mainwindowtest::PlatedAppOnHome<SettingsApp> {
    std::unique_ptr<QWidget> view;

    ~FoundOnHome() override {
        view.reset();
        Plate::useDefaults(defaults);
        Plate::applyPalette();
    }
    void SetUp() override {
        app.file = std::filesystem::path(home.path()) / "show.parlane";
        app.startCameraDiscovery();
    }
    void open(const std::string& category = "Video") {
        Plate::applyPalette();
        app.buildSettingsView();
        view.reset(app.settingsView.data());
        app.refreshSettingsUI();
        view->resize(1200, 760);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        app.showSettings("aliases");
        for (const auto& b : app.aliasCategoryButtons)
            if (b && b->text().toStdString() == category) QTest::mouseClick(b, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(app.shownAliasCategory(), category);
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& r : app.rows) out.push_back(r.message);
        return out;
    }
    const MonRow* lastRow() const { return app.rows.empty() ? nullptr : &app.rows.back(); }
    // Every posted event so far has been handled: a queued pick has run.
    static void turn() {
        bool done = false;
        QTimer::singleShot(0, [&] { done = true; });
        ASSERT_TRUE(testsupport::waitUntil([&] {
            QCoreApplication::processEvents();
            return done;
        }));
    }
    // The menu's items as titles, "-" for a separator, "[x]" before a
    // disabled one, "> " before a submenu's.
    static std::vector<std::string> titles(QMenu* menu, const std::string& indent = {}) {
        std::vector<std::string> out;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) {
                out.push_back(indent + "-");
                continue;
            }
            out.push_back(indent + (a->isEnabled() ? "" : "[x]") + a->text().toStdString());
            if (a->menu()) {
                const auto sub = titles(a->menu(), indent + "> ");
                out.insert(out.end(), sub.begin(), sub.end());
            }
        }
        return out;
    }
    QMenu* menu() const { return app.foundCategoryPopup ? app.foundCategoryPopup->menu() : nullptr; }
    QAction* itemTitled(const std::string& start) const {
        for (QAction* a : menu()->actions())
            if (a->text().toStdString().rfind(start, 0) == 0) return a;
        return nullptr;
    }
    // Opens the pop-up as the operator does and clicks the item; the
    // menu's own loop runs until the click closes it.
    void pickThroughPopup(const std::string& start) {
        bool clicked = false;
        QTimer::singleShot(0, [&] {
            auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_TRUE(open);
            QAction* item = itemTitled(start);
            ASSERT_TRUE(item) << start;
            QTest::mouseClick(open, Qt::LeftButton, {}, open->actionGeometry(item).center());
            clicked = true;
        });
        QTest::mouseClick(app.foundCategoryPopup, Qt::LeftButton);
        ASSERT_TRUE(testsupport::waitUntil([&] {
            QCoreApplication::processEvents();
            return clicked && !QApplication::activePopupWidget();
        }));
    }
    static Found deckFind() {
        return Found{"10.0.0.3",        "HyperDeck Studio HD Plus", "8.1",       false,
                     "Bonjour (named)", std::string("Deck & Co\n"), std::nullopt};
    }
};

TEST_F(FoundOnHome, FindsFillTheListAndTheMenuAndAPickAddsTheDevice) {
    open();
    ASSERT_TRUE(app.discTable && app.foundCategoryPopup && menu());
    EXPECT_EQ(app.foundCategoryPopup->text().toStdString(), "found on the network");
    EXPECT_EQ(titles(menu()), (std::vector<std::string>{
                                  "[x]nothing found yet", "-",
                                  "[x]from Bonjour while Settings is open, and the makers in this computer\u2019s ARP "
                                  "table"}));
    EXPECT_TRUE(app.foundCategoryPopup->toolTip().contains(QString::fromUtf8("this computer\u2019s ARP table")));

    // A probe's find: one row in the list, one row in the Monitor, and the
    // menu's count; the name's line break never arrives, its "&" is shown.
    app.discovery->onFound(deckFind());
    ASSERT_EQ(app.discovered.size(), 1u);
    EXPECT_EQ(app.discTable->model()->rowCount(), 1);
    EXPECT_EQ(app.discCellText(0, "disc-what").toStdString(), "Deck & Co \u00b7 HyperDeck Studio HD Plus \u00b7 8.1");
    EXPECT_EQ(messages().back(),
              "found Deck & Co (HyperDeck Studio HD Plus) at 10.0.0.3 via Bonjour (named) \u2014 a "
              "HyperDeck");
    EXPECT_EQ(app.foundCategoryPopup->text().toStdString(), "found on the network (1)");
    const auto hyperdeck = DeviceCatalog::productWithID("bmd-hyperdeck");
    ASSERT_TRUE(hyperdeck);
    const std::string label = "Deck & Co \u2014 10.0.0.3 (Bonjour (named))";
    QAction* add = itemTitled("add ");
    ASSERT_TRUE(add);
    EXPECT_EQ(add->text().toStdString(), "add " + hyperdeck->name + ": Deck && Co \u2014 10.0.0.3 (Bonjour (named))");
    EXPECT_EQ(add->data().toString().toStdString(), "10.0.0.3|bmd-hyperdeck");

    // Found again: replaced in place, no second row.
    const auto rowsBefore = app.rows.size();
    auto again = deckFind();
    again.firmware = "8.2";
    app.discovery->onFound(again);
    EXPECT_EQ(app.discovered.size(), 1u);
    EXPECT_EQ(app.discovered[0].firmware, "8.2");
    EXPECT_EQ(app.rows.size(), rowsBefore);

    // The pick through the pop-up adds it, a loop turn later.
    const int persisted = app.persisted;
    pickThroughPopup("add ");
    turn();
    ASSERT_TRUE(app.doc.settings.hyperdecks && app.doc.settings.hyperdecks->size() == 1);
    EXPECT_EQ(app.doc.settings.hyperdecks->at(0).name, "Deck & Co");
    EXPECT_EQ(app.doc.settings.hyperdecks->at(0).host, "10.0.0.3");
    EXPECT_GT(app.persisted, persisted);
    EXPECT_EQ(lastRow()->source, "device");
    EXPECT_EQ(lastRow()->proto, "system");
    EXPECT_EQ(lastRow()->message,
              "added HyperDeck 'Deck & Co' at 10.0.0.3 \u2014 connecting now (a deck accepts one "
              "client, and this is it); its MAC is learned once it answers");
    // Now already in the show: disabled, marked, out of the count.
    EXPECT_EQ(app.foundCategoryPopup->text().toStdString(), "found on the network");
    EXPECT_EQ(titles(menu())[0], "[x]" + std::string("Deck && Co \u2014 10.0.0.3 (Bonjour (named))") +
                                     " \u2014 already HyperDeck \u2018Deck && Co\u2019");
    (void)label;

    // A name that looks like markup is shown as written, in its cell's tip
    // too.
    app.discovery->onFound(
        Found{"10.0.0.4", "URSA Broadcast G2", "8.6", true, "scan", std::string("<b>Cam</b>"), std::nullopt});
    QWidget* cell = app.discTable->cellWidget(1, "disc-what");
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->toolTip().contains("&lt;b&gt;Cam&lt;/b&gt;")) << cell->toolTip().toStdString();
}

TEST_F(FoundOnHome, BonjourAndARPFindsShowOnceAndAMakerOffersEachProduct) {
    open();
    const auto hub = *DeviceCatalog::productWithID("bmd-videohub");
    const FoundDevice bonjour{"10.0.0.7", "Hub", {}, "Bonjour", {hub}};
    app.discovery->onService(bonjour);
    EXPECT_EQ(messages().back(), "found " + hub.name +
                                     " \u2018Hub\u2019 at 10.0.0.7 via Bonjour \u2014 in \u201cfound on the "
                                     "network\u201d, not added");
    // Again under a new name: replaced quietly, the menu is not rebuilt.
    const auto rows = app.rows.size();
    QAction* before = menu()->actions().value(0);
    app.discovery->onService(FoundDevice{"10.0.0.7", "Hub renamed", {}, "Bonjour", {hub}});
    EXPECT_EQ(app.rows.size(), rows);
    EXPECT_EQ(app.bonjourFound.at(0).name, "Hub renamed");
    EXPECT_EQ(menu()->actions().value(0), before);

    // The same hub in the ARP table, and a device known only by its maker.
    const auto bmd = DeviceCatalog::productsOfMaker("Blackmagic Design");
    app.arpFound = {{"10.0.0.7", "Blackmagic Design", std::string("7c:2e:0d:00:00:07"), "MAC maker", bmd},
                    {"10.0.0.8", "Blackmagic Design", std::string("7c:2e:0d:00:00:08"), "MAC maker", bmd}};
    app.refreshFoundPopups();
    EXPECT_EQ(app.foundCategoryPopup->text().toStdString(), "found on the network (2)");
    const auto t = titles(menu());
    ASSERT_GE(t.size(), 3u);
    EXPECT_EQ(t[0], "add " + hub.name + ": Hub renamed \u2014 10.0.0.7 (Bonjour)");
    EXPECT_EQ(t[1], "Blackmagic Design \u2014 10.0.0.8 (MAC maker)");
    std::size_t subs = 0;
    for (const auto& line : t)
        if (line.rfind("> add as ", 0) == 0) ++subs;
    EXPECT_GT(subs, 1u);

    // A pick of the maker's Videohub, made after the ARP table let go of
    // the device: nothing is added and nothing is said.
    QAction* sub = menu()->actions().value(1);
    ASSERT_TRUE(sub && sub->menu());
    QAction* asHub = nullptr;
    for (QAction* a : sub->menu()->actions())
        if (a->data().toString() == "10.0.0.8|bmd-videohub") asHub = a;
    ASSERT_TRUE(asHub);
    const auto settingsBefore = app.doc.settings;
    const auto rowsBefore = app.rows.size();
    app.arpFound.pop_back();
    app.addFoundFromMenu(asHub);
    turn();
    EXPECT_EQ(app.doc.settings, settingsBefore);
    EXPECT_EQ(app.rows.size(), rowsBefore);
    // Keys that lead to no product or no device, and an item without one.
    for (const char* stale : {"10.0.0.7|no-such", "10.0.0.7", "", "|bmd-videohub"}) {
        QAction item(QString::fromUtf8(stale));
        item.setData(QString::fromUtf8(stale));
        app.addFoundFromMenu(&item);
    }
    QAction bare("bare");
    app.addFoundFromMenu(&bare);
    turn();
    EXPECT_EQ(app.doc.settings, settingsBefore);
    EXPECT_EQ(app.rows.size(), rowsBefore);

    // The categories without catalogue products read as empty.
    for (const std::string category : {"GPIO", "MIDI \u00b7 MSC"}) {
        QMenu m;
        app.buildFoundMenu(&m, category);
        EXPECT_EQ(titles(&m).at(0), "[x]nothing found yet") << category;
    }
}

// The product picked decides the definition and its port: QLab from the
// OSC page, a GALAXY from the Audio page.
TEST_F(FoundOnHome, APickedProductGivesItsKindAndPort) {
    const auto qlab = *DeviceCatalog::productWithID("qlab");
    const auto galaxy = *DeviceCatalog::productWithID("meyer-galaxy");
    app.bonjourFound = {{"10.0.0.40", "Show Mac", {}, "Bonjour", {qlab}},
                        {"10.0.0.41", "Galaxy 816", {}, "Bonjour", {galaxy}}};
    struct Case {
        std::string category, key, row;
    };
    const Case cases[] = {
        {"OSC", "10.0.0.40|qlab", "added OSC destination 'Show Mac' at 10.0.0.40:53000"},
        {"Audio", "10.0.0.41|meyer-galaxy", "added GALAXY 'Galaxy 816' at 10.0.0.41 \u2014 connecting on TCP 25003"},
    };
    for (const auto& c : cases) {
        open(c.category);
        QAction* add = itemTitled("add ");
        ASSERT_TRUE(add) << c.category;
        EXPECT_EQ(add->data().toString().toStdString(), c.key);
        pickThroughPopup("add ");
        turn();
        EXPECT_EQ(lastRow()->message, c.row);
    }
    ASSERT_EQ(app.doc.settings.oscDestinations.size(), 1u);
    EXPECT_EQ(app.doc.settings.oscDestinations[0].port, 53000);
    ASSERT_TRUE(app.doc.settings.galaxies && app.doc.settings.galaxies->size() == 1);
    EXPECT_EQ(app.doc.settings.galaxies->at(0).port, 25003);
}

TEST_F(FoundOnHome, AddSelectedAddsTheRowOrSaysWhyNot) {
    open();
    app.addDiscoveredCamera();
    EXPECT_EQ(lastRow()->message, "select something in the found list first");
    EXPECT_EQ(lastRow()->proto, "system");

    app.discovery->onFound(Found{"10.0.0.20", "Printer", "?", false, "scan", std::nullopt, std::nullopt});
    for (const char* host : {"10.0.0.21", "10.0.0.22", "10.0.0.23"})
        app.discovery->onFound(
            Found{host, "URSA Broadcast G2", "8.6", true, "scan", std::string(" Blackmagic URSA\t"), std::nullopt});
    // No name of its own: labelled and named by its model, made unique as
    // every default name is.
    for (const char* host : {"10.0.0.24", "10.0.0.25"})
        app.discovery->onFound(Found{host, "Blackmagic URSA Broadcast G2", "8.6", true, "scan", std::nullopt,
                                     std::nullopt});
    ASSERT_EQ(app.discTable->model()->rowCount(), 6);
    EXPECT_EQ(app.discCellText(4, "disc-what").toStdString(), "Blackmagic URSA Broadcast G2 \u00b7 8.6");

    const auto select = [&](int row) {
        app.discTable->selectRow(row);
        ASSERT_EQ(app.discTable->selectedRow(), row);
    };
    select(0);
    QTest::mouseClick(view->findChild<PlateButton*>("addDiscovered"), Qt::LeftButton);
    EXPECT_EQ(lastRow()->proto, "FAULT");
    EXPECT_EQ(lastRow()->message, "Printer at 10.0.0.20 is not a device Parlane drives \u2014 nothing to add");

    app.doc.settings.hyperdecks = std::vector<HyperDeckDef>{{"Deck A", "10.0.0.23:9993", {}, {}, {}}};
    struct Step {
        int row;
        std::string name;  // empty: refused
        std::string message;
    };
    const Step steps[] = {
        {1, "URSA", "added camera 'URSA' at 10.0.0.21 \u2014 its MAC is learned once it answers"},
        {2, "URSA 2", "added camera 'URSA 2' at 10.0.0.22 \u2014 its MAC is learned once it answers"},
        {3, "", "10.0.0.23 is already HyperDeck 'Deck A'"},
        {4, "URSA Broadcast G2",
         "added camera 'URSA Broadcast G2' at 10.0.0.24 \u2014 its MAC is learned once it answers"},
        {5, "URSA Broadcast G2 2",
         "added camera 'URSA Broadcast G2 2' at 10.0.0.25 \u2014 its MAC is learned once it answers"},
        {1, "", "10.0.0.21 is already camera 'URSA'"},
    };
    for (const auto& s : steps) {
        const int persisted = app.persisted;
        const auto cameras = app.doc.settings.cameras ? app.doc.settings.cameras->size() : 0;
        app.hooksCalled.clear();
        select(s.row);
        app.addDiscoveredCamera();
        EXPECT_EQ(lastRow()->message, s.message);
        EXPECT_EQ(lastRow()->source, "device");
        EXPECT_EQ(lastRow()->proto, "system");  // a refusal too: no FAULT
        if (s.name.empty()) {
            EXPECT_EQ(app.persisted, persisted) << s.message;
            EXPECT_TRUE(app.hooksCalled.empty()) << s.message;
        } else {
            ASSERT_TRUE(app.doc.settings.cameras);
            ASSERT_EQ(app.doc.settings.cameras->size(), cameras + 1);
            EXPECT_EQ(app.doc.settings.cameras->back().name, s.name);
            EXPECT_EQ(app.persisted, persisted + 1);
            // Applied: every kind reconciled, cameras last.
            ASSERT_FALSE(app.hooksCalled.empty());
            EXPECT_EQ(std::count(app.hooksCalled.begin(), app.hooksCalled.end(), "reconcileCameras"), 1);
        }
    }
}

TEST_F(FoundOnHome, AnAddReloadsTheTablesUnlessTheirWindowIsTyping) {
    open();
    ASSERT_TRUE(app.camTable);
    const auto camRows = [&] { return app.camTable->model()->rowCount(); };
    // Typing in another window does not hold the tables back.
    QLineEdit elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    elsewhere.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    EXPECT_TRUE(app.addFound(DeviceCatalog::AliasKind::camera, "10.0.0.31", "A", std::nullopt, std::nullopt));
    EXPECT_EQ(camRows(), 1);

    // Typing in the Settings window: the add is made, its table waits.
    auto* field = new QLineEdit(view.get());
    field->show();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    field->setFocus();
    ASSERT_TRUE(testsupport::waitUntil([&] { return QApplication::focusWidget() == field; }));
    EXPECT_TRUE(app.addFound(DeviceCatalog::AliasKind::camera, "10.0.0.32", "A", std::nullopt, std::nullopt));
    EXPECT_EQ(app.doc.settings.cameras->size(), 2u);
    EXPECT_EQ(app.doc.settings.cameras->back().name, "A 2");
    EXPECT_EQ(camRows(), 1);
}

// The found list with what a sweep and Bonjour found, and the open menu of
// the Video page beside it, night and day at the two large text scales.
TEST_F(FoundOnHome, GrabsOfTheFoundListAndItsMenu) {
    for (const auto mode : {Plate::Mode::night, Plate::Mode::day})
        for (const double scale : {1.25, 2.0}) {
            view.reset();
            Plate::setMode(mode);
            Plate::setScale(scale);
            app.discovered.clear();
            app.bonjourFound.clear();
            app.doc.settings.hyperdecks.reset();
            open();
            app.discovery->onFound(
                Found{"10.0.0.21", "URSA Broadcast G2", "8.6", true, "scan", std::string("Cam 1"), std::nullopt});
            app.discovery->onFound(deckFind());
            app.discovery->onFound(Found{"10.0.0.20", "Printer", "?", false, "scan", std::nullopt, std::nullopt});
            app.discovery->onService(
                FoundDevice{"10.0.0.7", "Hub", {}, "Bonjour", {*DeviceCatalog::productWithID("bmd-videohub")}});
            app.doc.settings.hyperdecks = std::vector<HyperDeckDef>{{"Deck A", "10.0.0.3", {}, {}, {}}};
            app.refreshFoundPopups();
            QCoreApplication::processEvents();

            QWidget* section = app.discTable->parentWidget();
            ASSERT_TRUE(section);
            const QPixmap list = section->grab();
            menu()->popup(view->mapToGlobal(QPoint(0, 0)));
            ASSERT_TRUE(testsupport::waitUntil([&] { return menu()->isVisible(); }));
            // The test screen is narrower than a booth's: the picture shows
            // the menu whole, as a wide screen does.
            menu()->resize(menu()->sizeHint());
            const QPixmap open = menu()->grab();
            menu()->hide();

            QPixmap both(list.width() + open.width() + 24, std::max(list.height(), open.height()));
            both.fill(Plate::ground());
            {
                QPainter p(&both);
                p.drawPixmap(0, 0, list);
                p.drawPixmap(list.width() + 24, 0, open);
            }
            QLabel holder;
            holder.setPixmap(both);
            holder.resize(both.size());
            const std::string name = std::string("found-") + (mode == Plate::Mode::night ? "night" : "day") + "-" +
                                     (scale == 2.0 ? "2.0" : "1.25") + ".png";
            ASSERT_TRUE(testsupport::saveGrab(holder, "orchestration", name));

            // What the picture shows: the three finds in the list; in the
            // menu the camera and the hub to add, the deck already added.
            EXPECT_EQ(app.discTable->model()->rowCount(), 3);
            EXPECT_EQ(app.foundCategoryPopup->text().toStdString(), "found on the network (2)");
            EXPECT_EQ(menu()->actions().size(), 5);
            // The menu reads in the plate's face at the text scale, as its
            // button does, submenus too.
            EXPECT_EQ(menu()->font(), Plate::mono(10));
            EXPECT_EQ(app.foundCategoryPopup->font(), Plate::mono(10));
        }
}

}  // namespace
