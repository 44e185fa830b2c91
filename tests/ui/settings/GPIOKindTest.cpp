// The kind chip of the GPIO box table through its clicks on the stand-in
// application: each row's chip shows its box's kind, a click switches the
// kind, says so in the Monitor, saves, applies and reloads the table; a
// field being typed in elsewhere in the table keeps the table as it is.
#include "support/TestSupport.h"
#include "ui/mainwindow/AppOnHome.h"
#include "ui/plate/GPIOKindCellView.h"
#include "ui/plate/PlateCheck.h"
#include "ui/plate/PlateField.h"
#include "ui/plate/PlateLabels.h"
#include "ui/settings/SettingsApp.h"
#include "ui/settings/SettingsTable.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Builds a real settings table over the application's own list of GPIO boxes and drives its kind
// chips. Row count and cells are read from the document whenever the table asks, so setBoxes() has
// to run before open(), whose reload fills the table. A click then goes through the application,
// and the tests read the outcome back from the document, the Monitor rows, the save count and the
// recorded hook calls. Those records pile up during a test, so a test that clicks repeatedly
// compares them with values taken just before each click.
struct GPIOKindOnHome : mainwindowtest::PlatedAppOnHome<SettingsApp> {
    std::unique_ptr<QWidget> host;
    SettingsTableView* table = nullptr;
    int kindCellsAsked = 0;  // each reload asks every row's kind cell again

    // Replaces the whole list, one box per profile; nullopt leaves the profile absent. The first
    // box is always "g", the name the expected Monitor messages quote, and the next ones are "box
    // 2", "box 3" and so on.
    void setBoxes(const std::vector<std::optional<std::string>>& profiles) {
        std::vector<GPIOBoxDef> boxes;
        for (std::size_t i = 0; i < profiles.size(); ++i) {
            GPIOBoxDef b;
            b.name = i == 0 ? "g" : "box " + std::to_string(i + 1);
            b.host = "127.0.0.1";
            b.profile = profiles[i];
            boxes.push_back(b);
        }
        app.doc.settings.gpioBoxes = boxes;
    }
    int boxCount() const { return app.doc.settings.gpioBoxes ? int(app.doc.settings.gpioBoxes->size()) : 0; }
    // The GPIO table with its name and kind columns, on screen.
    void open() {
        // On a second open() this assignment destroys the earlier window together with the table
        // its layout had parented to it, so cell pointers taken before are dead afterwards.
        host = std::make_unique<QWidget>();
        auto* stack = new QVBoxLayout(host.get());
        table = new SettingsTableView(
            {{"gpio-name", "Name", 140}, {"gpio-kind", "Box", 110}}, [this] { return boxCount(); },
            [](int, const std::string&) { return QString(); },
            [this](SettingsTableView& t, int row, const std::string& column, QWidget* reusable) -> QWidget* {
                // The optional is dereferenced without a check: boxCount() reports 0 for an absent
                // list, which leaves no row to ask about.
                const auto& box = (*app.doc.settings.gpioBoxes)[static_cast<std::size_t>(row)];
                if (column == "gpio-kind") {
                    ++kindCellsAsked;
                    return app.gpioKindCell(t, box, row, reusable);
                }
                auto* f = t.editableCell(reusable, "gpiocell", [](PlateField*) {});
                f->setText(QString::fromStdString(box.name));
                return f;
            },
            "GPIO boxes");
        table->setObjectName("gpioTable");
        stack->addWidget(table);
        app.gpioTable = table;
        table->reload();
        host->resize(520, 240);
        host->show();
        host->activateWindow();
        // Active, not merely exposed, because a field has keyboard focus only in the active
        // window, and one test waits for exactly that.
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }
    // Looks the cell up afresh on each call, since a reload may put another widget in its place;
    // gives null when the cell is of another type.
    GPIOKindCellView* chip(int row) const {
        return qobject_cast<GPIOKindCellView*>(table->cellWidget(row, "gpio-kind"));
    }
    int applied() const {
        return int(std::count(app.hooksCalled.begin(), app.hooksCalled.end(), "refreshDeviceStatus"));
    }
    // The rows about a box's kind (applying the settings writes its own).
    std::vector<std::string> kindRows() const {
        std::vector<std::string> out;
        for (const auto& r : app.rows)
            if (r.source == "device" && r.proto == "system") out.push_back(r.message);
        return out;
    }
    // A click on the chip, as the mouse gives it; the chip reports after
    // the press is over.
    void click(int row) {
        // Counted before the click, so that a row left by an earlier click cannot end the wait too
        // soon.
        const auto rows = kindRows().size();
        QTest::mouseClick(chip(row)->chip(), Qt::LeftButton);
        ASSERT_TRUE(testsupport::waitUntil([&] { return kindRows().size() > rows; }));
    }
};

TEST_F(GPIOKindOnHome, EachRowsChipShowsItsBoxKindOffEnabledAndTaggedWithItsRow) {
    setBoxes({"standard", std::nullopt, "Standard"});
    open();
    // Only the exact text "standard" counts as standard: the absent profile and the capitalised
    // "Standard" both show as WAVESHARE.
    const std::vector<std::string> labels{"STANDARD", "WAVESHARE", "WAVESHARE"};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        auto* cell = chip(row);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->objectName(), "gpiokindcell");
        EXPECT_EQ(cell->label().toUpper().toStdString(), labels[static_cast<std::size_t>(row)]);
        EXPECT_EQ(cell->tag(), row);
        EXPECT_FALSE(cell->on());
        EXPECT_TRUE(cell->chip()->isEnabled());
        // The tooltip names the kind a click would switch to, the opposite of the one shown.
        EXPECT_TRUE(cell->chip()->toolTip().contains(row == 0 ? "Click for Waveshare" : "Click for standard"));
    }
    EXPECT_EQ(app.persisted, 0) << "showing the kind is no edit";
}

TEST_F(GPIOKindOnHome, EachClickSwitchesTheKindSavesAppliesAndReloads) {
    struct Case {
        std::optional<std::string> profile;
        std::vector<std::optional<std::string>> after;  // the profile after each click
    };
    // Switching to standard writes "standard"; switching away clears the profile instead of
    // writing a name. So "waveshare" becomes "standard" and then absent, never "waveshare" again,
    // while "Standard" counts as Waveshare and its first click gives "standard".
    const std::vector<Case> cases{
        {"Standard", {"standard"}},
        {"waveshare", {"standard", std::nullopt}},
        {"standard", {std::nullopt, "standard"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.profile.value_or("(absent)"));
        // The second box starts as standard, so a click applied to the wrong row would show up as
        // a changed profile there.
        setBoxes({c.profile, "standard"});
        open();
        for (const auto& expected : c.after) {
            const int saved = app.persisted, applies = applied(), asked = kindCellsAsked;
            click(0);
            EXPECT_EQ((*app.doc.settings.gpioBoxes)[0].profile, expected);
            EXPECT_EQ((*app.doc.settings.gpioBoxes)[1].profile, "standard") << "only the clicked row";
            const bool standard = expected == "standard";
            EXPECT_EQ(kindRows().back(), standard ? "GPIO box 'g' is now a standard Modbus TCP box"
                                                  : "GPIO box 'g' is now a Waveshare box");
            EXPECT_EQ(app.persisted, saved + 1);
            EXPECT_EQ(applied(), applies + 1);
            // Only growth is checked, as one reload asks for the kind cell of both rows.
            EXPECT_GT(kindCellsAsked, asked) << "the table is reloaded";
            EXPECT_EQ(chip(0)->label().toUpper(), standard ? "STANDARD" : "WAVESHARE");
            EXPECT_FALSE(chip(0)->on());
        }
    }
}

TEST_F(GPIOKindOnHome, AClickWhileAnotherCellIsTypedInSavesButLeavesTheTable) {
    setBoxes({std::nullopt, std::nullopt});
    open();
    auto* name = qobject_cast<PlateField*>(table->cellWidget(1, "gpio-name"));
    ASSERT_TRUE(name);
    name->setFocus();
    ASSERT_TRUE(testsupport::waitUntil([&] { return name->hasFocus(); }));
    QTest::keyClicks(name, " B");
    ASSERT_EQ(table->rowBeingEdited(), 1);
    const int asked = kindCellsAsked;
    // A press that leaves the focus where it is (an accessibility press).
    chip(0)->chip()->click();
    // No kind row exists before this press, so the first one to appear must be its own.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !kindRows().empty(); }));
    EXPECT_EQ((*app.doc.settings.gpioBoxes)[0].profile, "standard");
    EXPECT_EQ(kindRows().back(), "GPIO box 'g' is now a standard Modbus TCP box");
    EXPECT_EQ(app.persisted, 1);
    EXPECT_EQ(kindCellsAsked, asked) << "no reload while a field is typed in";
    EXPECT_EQ(name->text(), "box 2 B") << "the unfinished text stays";
    EXPECT_EQ(chip(0)->label().toUpper(), "STANDARD") << "the clicked chip shows its new kind all the same";
    EXPECT_FALSE(chip(0)->on());
}

TEST_F(GPIOKindOnHome, AChipWhoseRowIsNoLongerInTheListDoesNothing) {
    setBoxes({std::nullopt, std::nullopt});
    open();
    // Taken while the table has two rows, so its tag is 1. The table is not reloaded below, which
    // keeps the widget alive with that outdated tag.
    GPIOKindCellView* stale = chip(1);
    struct Case {
        const char* what;
        std::optional<std::vector<GPIOBoxDef>> boxes;
    };
    GPIOBoxDef one;
    one.name = "g";
    // With one box left, tag 1 equals the list's size, the first index out of range; the absent
    // list has nothing to index at all.
    const std::vector<Case> cases{{"list shrank", std::vector<GPIOBoxDef>{one}}, {"list absent", std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app.doc.settings.gpioBoxes = c.boxes;
        const auto rows = app.rows.size();
        app.toggleGPIOKind(stale);
        // A null cell must be ignored in the same way.
        app.toggleGPIOKind(nullptr);
        EXPECT_EQ(app.rows.size(), rows);
        EXPECT_EQ(app.persisted, 0);
        // Comparing the whole optional also shows that an absent list stays absent and is not
        // turned into an empty one.
        EXPECT_EQ(app.doc.settings.gpioBoxes, c.boxes);
    }
}

}  // namespace
