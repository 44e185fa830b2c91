// One Universe window over closures the test sets, as its opener sets them:
// the picker follows the universes arriving, the grid and status follow the
// frames, the units picker changes how levels read, a right-click hands on
// the channel with the level its menu named, and closing stops the tick and
// tells the opener.
#include "UniverseMenuPick.h"

#include "ui/plate/PlateTestSupport.h"
#include "ui/windows/UniverseGridView.h"
#include "ui/windows/UniverseWindowController.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using Entry = DMXReceiver::Observed;

struct UniverseWindowed : platetest::Plated {
    std::vector<Entry> arriving;
    std::map<std::string, DMXReceiver::Frame> frames;  // by title
    struct Pick {
        Entry entry;
        int channel, value;
    };
    std::vector<Pick> picks;
    int closes = 0;
    std::shared_ptr<UniverseWindowController> c;

    UniverseWindowed() {
        look(Plate::Mode::night, 1.25);
        c = std::make_shared<UniverseWindowController>();
        c->universes = [this] { return arriving; };
        c->frameFor = [this](const Entry& e) -> std::optional<DMXReceiver::Frame> {
            const auto it = frames.find(UniverseTexts::entryTitle(e));
            if (it == frames.end()) return std::nullopt;
            return it->second;
        };
        c->onPickChannel = [this](const Entry& e, int channel, int value) { picks.push_back({e, channel, value}); };
        c->onClose = [this] { ++closes; };
    }
    ~UniverseWindowed() override {
        if (c->window) c->window->hide();
    }
    std::vector<std::string> items() const {
        std::vector<std::string> out;
        for (int i = 0; i < c->picker->count(); ++i) out.push_back(c->picker->itemText(i).toStdString());
        return out;
    }
    std::string title() const { return c->window->windowTitle().toStdString(); }
    std::string status() const { return c->sourceLabel->text().toStdString(); }
    static DMXReceiver::Frame frameOf(std::initializer_list<std::pair<int, int>> levels) {
        DMXReceiver::Frame f;
        f.lastFrame = platform::monoNow();
        for (auto [ch, v] : levels) f.levels[static_cast<std::size_t>(ch - 1)] = static_cast<std::uint8_t>(v);
        return f;
    }
};

}  // namespace

TEST_F(UniverseWindowed, NothingArrivingSaysSoAndAPickDoesNothing) {
    c->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(c->window.get()));
    EXPECT_EQ(items(),
              std::vector<std::string>{"nothing arriving \u2014 declare a DMX alias in Settings \u2192 Aliases"});
    EXPECT_EQ(title(), "Universe");
    c->renderOnce();
    EXPECT_EQ(status(), "no frames yet");
    EXPECT_EQ(universetest::rightClickAndPick(*c->grid, universetest::cellPoint(*c->grid, 12)),
              "Add cue from channel 12 (0% (0))");
    EXPECT_TRUE(picks.empty());
    // The units picker still sets the grid's units.
    // The operator's keys on the units picker: one up from "% + 0-255".
    c->unitsPicker->setFocus();
    QTest::keyClick(c->unitsPicker, Qt::Key_Up);
    EXPECT_EQ(c->unitsPicker->currentText().toStdString(), "hex");
    EXPECT_EQ(c->grid->units, LevelUnits::hex);
}

TEST_F(UniverseWindowed, ThePickerFollowsWhatArrivesAndKeepsTheChosenUniverse) {
    arriving = {{"sacn", 1, "lo"}};
    frames["sACN universe 1 \u00B7 lo"] = frameOf({{1, 255}, {12, 128}});
    c->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(c->window.get()));
    EXPECT_EQ(title(), "Universe \u2014 sACN universe 1 \u00B7 lo");
    ASSERT_TRUE(testsupport::waitUntil([&] { return c->grid->levels[11] == 128; }, testsupport::patience));
    EXPECT_TRUE(status().starts_with("live  \u00B7  2 channels above zero")) << status();

    // A universe that sorts first starts arriving: rebuilt by the next tick,
    // the chosen one still chosen.
    arriving = {{"artnet", 300, "lo"}, {"sacn", 1, "lo"}};
    ASSERT_TRUE(testsupport::waitUntil([&] { return c->picker->count() == 2; }, testsupport::patience));
    EXPECT_EQ(c->picker->currentText().toStdString(), "sACN universe 1 \u00B7 lo");
    EXPECT_EQ(c->current, (Entry{"sacn", 1, "lo"}));

    // The operator picks the Art-Net one: no frame yet.
    c->picker->setFocus();
    QTest::keyClick(c->picker, Qt::Key_Up);
    EXPECT_EQ(title(), "Universe \u2014 Art-Net universe 300 (net 1\u00B7sub 2\u00B7uni 12) \u00B7 lo");
    ASSERT_TRUE(testsupport::waitUntil([&] { return status() == "no frames yet"; }, testsupport::patience));
    EXPECT_EQ(c->grid->levels[11], 128) << "the grid keeps what it showed";

    // The chosen one goes away: the first is shown.
    arriving = {{"sacn", 1, "lo"}};
    ASSERT_TRUE(testsupport::waitUntil([&] { return c->picker->count() == 1; }, testsupport::patience));
    EXPECT_EQ(c->current, (Entry{"sacn", 1, "lo"}));
}

TEST_F(UniverseWindowed, APickHandsOnTheLevelTheMenuNamed) {
    arriving = {{"sacn", 1, "lo"}};
    frames["sACN universe 1 \u00B7 lo"] = frameOf({{12, 128}});
    c->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(c->window.get()));
    ASSERT_TRUE(testsupport::waitUntil([&] { return c->grid->levels[11] == 128; }, testsupport::patience));

    // While the menu is up the desk moves channel 12 and the window ticks on.
    const auto title = universetest::rightClickAndPick(*c->grid, universetest::cellPoint(*c->grid, 12), true, [&] {
        frames["sACN universe 1 \u00B7 lo"] = frameOf({{12, 200}});
        ASSERT_TRUE(testsupport::waitUntil([&] { return c->grid->levels[11] == 200; }, testsupport::patience));
    });
    EXPECT_EQ(title, "Add cue from channel 12 (50% (128))");
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0].entry, (Entry{"sacn", 1, "lo"}));
    EXPECT_EQ(picks[0].channel, 12);
    EXPECT_EQ(picks[0].value, 128);

    // Dismissed: nothing. In the gutter, or a left click: no menu at all.
    EXPECT_TRUE(universetest::rightClickAndPick(*c->grid, universetest::cellPoint(*c->grid, 5), false));
    EXPECT_FALSE(universetest::rightClickAndPick(*c->grid, QPoint(5, 20)));
    QTest::mouseClick(c->window->windowHandle(), Qt::LeftButton, {},
                      c->grid->mapTo(c->window.get(), universetest::cellPoint(*c->grid, 5)));
    EXPECT_FALSE(QApplication::activePopupWidget());
    EXPECT_EQ(picks.size(), 1u);
}

TEST_F(UniverseWindowed, ClosingStopsTheTickAndTellsTheOpenerButKeepsTheWindow) {
    arriving = {{"sacn", 1, "lo"}};
    frames["sACN universe 1 \u00B7 lo"] = frameOf({{3, 9}});
    c->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(c->window.get()));
    ASSERT_TRUE(c->timer);
    EXPECT_TRUE(c->timer->isActive());
    EXPECT_EQ(c->timer->interval(), 66);
    EXPECT_TRUE(c->window->close());
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(c->timer && c->timer->isActive());
    EXPECT_TRUE(c->window) << "the controller still owns its window";
    EXPECT_FALSE(c->window->isVisible());
}
