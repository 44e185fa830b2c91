// A typed entry the Settings tab does not take says why where the operator
// is looking: the words of the refusal (plain, without widgets), and the tab
// clicked through as the operator types, where each refused entry brings up
// the alert over the window, the field shows the value in force again and
// the Monitor keeps its FAULT row.
#include "support/TestSupport.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/plate/PlateField.h"
#include "ui/settings/AliasNamesUI.h"
#include "ui/settings/EntryRefusal.h"
#include "ui/settings/ListenSectionUI.h"
#include "ui/settings/ListenSectionView.h"
#include "ui/settings/MscOutView.h"
#include "ui/settings/SettingsApp.h"
#include "ui/settings/SettingsTable.h"
#include "ui/settings/ShowSectionUI.h"
#include "ui/settings/ShowSectionView.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>

using namespace std::chrono_literals;

namespace {

const std::string notAPort = "\u201d is not a UDP port \u2014 use 1\u201365535. ";

TEST(EntryRefusal, APortRefusalQuotesTheTextAndNamesThePortKept) {
    EXPECT_EQ(EntryRefusal::portFault("70000", "OSC-in", 8000),
              "\u201c70000" + notAPort + "OSC-in stays on port 8000.");
    // Several refusals in one alert: one a line, each once, in order.
    EXPECT_EQ(EntryRefusal::alertText({"b", "a", "b", "", "c"}), "b\na\nc");
    EXPECT_EQ(EntryRefusal::alertText({}), "");
}

TEST(EntryRefusal, TheOSCInPortFieldShowsThePortInForceAfterEveryRead) {
    struct Case {
        const char* typed;
        std::uint16_t stored;
        std::optional<std::string> fault;
    };
    const Case cases[] = {
        {"9000", 9000, std::nullopt},
        {"+9000", 9000, std::nullopt},
        {"", 8000, std::nullopt},  // emptied: the port stays, and shows again
        {"70000", 8000, "\u201c70000" + notAPort + "OSC-in stays on port 8000."},
        {"0", 8000, "\u201c0" + notAPort + "OSC-in stays on port 8000."},
        {" 9000", 8000, "\u201c 9000" + notAPort + "OSC-in stays on port 8000."},
    };
    for (const auto& c : cases) {
        Settings s;
        s.oscInPort = 8000;
        ListenSectionUI listen;
        listen.fill(s);
        listen.port.text = c.typed;
        EXPECT_EQ(listen.read(s), c.fault) << '"' << c.typed << '"';
        EXPECT_EQ(s.oscInPort, c.stored) << '"' << c.typed << '"';
        EXPECT_EQ(listen.port.text, std::to_string(c.stored)) << '"' << c.typed << '"';
    }
}

TEST(EntryRefusal, ABeaconPortThatIsNoPortKeepsThePortWatchkeepListensOn) {
    struct Case {
        const char* typed;
        std::optional<std::uint16_t> before, after;
        std::string shown;
        std::optional<std::string> fault;
    };
    const Case cases[] = {
        {"7000", 6000, 7000, "7000", std::nullopt},
        {"", 6000, std::nullopt, "", std::nullopt},  // emptied: the default, as before
        {"70000", 6000, 6000, "6000", "\u201c70000" + notAPort + "The beacon stays on port 6000."},
        {"0", std::nullopt, std::nullopt, "57131", "\u201c0" + notAPort + "The beacon stays on port 57131."},
        {"port", 6000, 6000, "6000", "\u201cport" + notAPort + "The beacon stays on port 6000."},
    };
    for (const auto& c : cases) {
        Settings s;
        s.beaconPort = c.before;
        ShowSectionUI show;
        show.fill(s);
        show.beaconPort.text = c.typed;
        EXPECT_EQ(show.read(s), c.fault) << '"' << c.typed << '"';
        EXPECT_EQ(s.beaconPort, c.after) << '"' << c.typed << '"';
        EXPECT_EQ(show.beaconPort.text, c.shown) << '"' << c.typed << '"';
    }
}

// The whole tab, filled from a show with a destination and a DMX alias, on
// screen.
struct RefusedOnTheTab : mainwindowtest::PlatedAppOnHome<SettingsApp> {
    std::unique_ptr<QWidget> view;

    RefusedOnTheTab() {
        auto& s = app.doc.settings;
        s.oscInPort = 8000;
        s.beaconPort = 6000;
        s.mscOutDeviceID = 5;
        s.oscDestinations = {OSCDestination{.name = "Lights", .host = "127.0.0.2", .port = 53000}};
        s.dmxAliases = {DMXAlias{.name = "house"}};
    }
    void open() {
        app.buildSettingsView();
        view.reset(app.settingsView.data());
        app.refreshSettingsUI();
        view->resize(1040, 660);
        view->show();
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    }
    // The operator's hand: into the field, its text replaced, then Return.
    static void typeInto(PlateField* field, const std::string& text) {
        ASSERT_TRUE(field);
        ASSERT_TRUE(field->isVisible());
        field->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(testsupport::waitUntil([&] { return field->hasFocus(); }));
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, QString::fromStdString(text));
        QTest::keyClick(field, Qt::Key_Return);
    }
    PlateField* destCell(const std::string& column) {
        return qobject_cast<PlateField*>(app.destTable ? app.destTable->cellWidget(0, column) : nullptr);
    }
};

TEST_F(RefusedOnTheTab, EachRefusedEntrySaysWhyOverTheWindowAndShowsTheValueInForce) {
    const auto& s = app.doc.settings;
    const std::string takenByAlias = AliasNamesUI::nameEdit("house", "Lights", s).fault;
    const std::string takenByDestination = AliasNamesUI::nameEdit("Lights", "house", s).fault;
    ASSERT_FALSE(takenByAlias.empty());
    ASSERT_FALSE(takenByDestination.empty());
    struct Case {
        const char* what;
        std::string sub;
        std::optional<std::string> category;  // the aliases page it is on
        std::function<PlateField*()> field;
        std::string typed, shown, source, fault;
        std::function<bool()> kept;
    };
    const Case cases[] = {
        {"OSC-in port", "listen", std::nullopt, [&] { return app.listenSection->oscInPortField(); }, "70000", "8000",
         "—", "\u201c70000" + notAPort + "OSC-in stays on port 8000.", [&] { return s.oscInPort == 8000; }},
        {"beacon port", "show", std::nullopt, [&] { return app.showSection->beaconPortField(); }, "99999", "6000", "—",
         "\u201c99999" + notAPort + "The beacon stays on port 6000.", [&] { return s.beaconPort == 6000; }},
        {"destination port", "aliases", "OSC", [&] { return destCell("d-port"); }, "70000", "53000", "Lights",
         "\u201c70000" + notAPort + "Lights stays on port 53000.", [&] { return s.oscDestinations[0].port == 53000; }},
        {"destination name", "aliases", "OSC", [&] { return destCell("d-name"); }, "house", "Lights", "Lights",
         takenByAlias, [&] { return s.oscDestinations[0].name == "Lights"; }},
        {"DMX alias name", "aliases", "Lighting", [&] { return app.dmxNameFields[0].data(); }, "Lights", "house",
         "house", takenByDestination, [&] { return s.dmxAliases[0].name == "house"; }},
        {"MSC out device ID", "aliases", "MIDI \u00b7 MSC", [&] { return app.mscOutSection->mscDevField(); }, "128",
         "5", "—", "\u201c128\u201d is not an MSC device ID \u2014 use 0\u2013127. MSC out stays at 5.",
         [&] { return s.mscOutDeviceID == 5; }},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app.showSettings(c.sub);
        if (c.category) {
            const auto& defs = app.aliasCategoryDefs;
            const auto at =
                std::find_if(defs.begin(), defs.end(), [&](const auto& d) { return d.name == *c.category; });
            ASSERT_NE(at, defs.end());
            app.showAliasCategory(int(at - defs.begin()));
        }
        PlateField* field = c.field();
        const std::size_t rows = app.rows.size();
        typeInto(field, c.typed);
        ASSERT_TRUE(
            testsupport::waitUntil([&] { return app.settingsRefusal && app.settingsRefusal->isVisible(); }));
        QMessageBox* alert = app.settingsRefusal;
        EXPECT_EQ(alert->parentWidget(), view.get());
        EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
        EXPECT_EQ(alert->text().toStdString(), EntryRefusal::alertTitle);
        EXPECT_EQ(alert->informativeText().toStdString(), c.fault);
        // The quoted text is shown as typed, never read as markup.
        auto* words = alert->findChild<QLabel*>("qt_msgbox_informativelabel");
        ASSERT_TRUE(words);
        EXPECT_TRUE(words->isVisible());
        EXPECT_EQ(words->textFormat(), Qt::PlainText);
        // The whole reason can be read: the label is inside the alert and
        // tall enough for its wrapped lines.
        QCoreApplication::processEvents();
        EXPECT_TRUE(alert->rect().contains(QRect(words->mapTo(alert, QPoint(0, 0)), words->size())));
        EXPECT_GE(words->height(), words->heightForWidth(words->width()));
        std::string grab = std::string("refusal-") + c.what + ".png";
        std::replace(grab.begin(), grab.end(), ' ', '-');
        EXPECT_TRUE(testsupport::saveGrab(*alert, "settings", grab));
        // The field shows the value in force again; nothing changed.
        EXPECT_EQ(field->text().toStdString(), c.shown);
        EXPECT_TRUE(c.kept());
        // The Monitor keeps its FAULT row, as before.
        std::vector<MonRow> faults;
        for (std::size_t i = rows; i < app.rows.size(); ++i)
            if (app.rows[i].proto == "FAULT") faults.push_back(app.rows[i]);
        ASSERT_EQ(faults.size(), 1u);
        EXPECT_EQ(faults[0].source, c.source);
        EXPECT_EQ(faults[0].message, c.fault);
        // Answered, it goes, and the window takes the keys again.
        alert->button(QMessageBox::Ok)->click();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !app.settingsRefusal; }));
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        EXPECT_EQ(field->text().toStdString(), c.shown);
    }
}

}  // namespace
