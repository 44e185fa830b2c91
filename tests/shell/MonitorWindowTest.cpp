// The Monitor's controls in the built window: the filter across a
// text-scale step, and a grab of the tab filtered to traffic and held.
#include "shell/WindowTestSupport.h"

#include "ui/plate/PlateField.h"

#include <QApplication>
#include <QTableView>

using shelltest::Window;

namespace {

struct MonitorWindow : Window {
    void build() {
        app->setupWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window));
    }
    PlateButton* chip(const QString& word) const {
        for (const auto& c : app->protoChips)
            if (c->text() == word) return c;
        return nullptr;
    }
};

}  // namespace

TEST_F(MonitorWindow, AScaleStepTurnsTheChipsBackOnAndKeepsTheFind) {
    look(Plate::Mode::night, 1.25);
    build();
    app->addRow("desk", "OSC", "/cue/go");
    app->addRow("desk", "MSC", "GO 5");
    QTest::mouseClick(chip("OSC"), Qt::LeftButton);
    QTest::mouseClick(app->mappedChip, Qt::LeftButton);
    QTest::keyClicks(app->filterField, "desk");
    ASSERT_FALSE(app->activeProtos.count("OSC"));
    ASSERT_TRUE(app->mappedOnly);

    button("A+")->click();
    EXPECT_EQ(Plate::scale(), 1.5);
    for (const auto& c : app->protoChips) EXPECT_TRUE(c->toggledOn()) << c->text().toStdString();
    EXPECT_FALSE(app->mappedChip->toggledOn());
    EXPECT_FALSE(app->mappedOnly);
    EXPECT_EQ(app->activeProtos.size(), 11u);
    EXPECT_EQ(app->filterField->text(), "desk");
    // Still filtering by it: rows the find text misses stay out.
    app->addRow("qlab", "OSC", "/elsewhere");
    for (const auto& r : app->visibleRows) EXPECT_NE(r.message, "/elsewhere");
}

TEST_F(MonitorWindow, GrabOfTrafficHeld) {
    look(Plate::Mode::night, 1.25);
    build();
    const struct {
        const char* source;
        const char* proto;
        const char* message;
        const char* triggered;
    } kinds[] = {
        {"desk", "MSC", "GO cue 12 list 1", "▶ House to half"},
        {"qlab", "OSC", "/cue/7/go 3", ""},
        {"Stage", "SEND", "/eos/cue/1/5/fire → console", ""},
        {"—", "system", "DMX input on lo: sACN universe 1", ""},
        {"Hub", "VH", "out 3 ← in 7 (external)", "▶ Cam 3 wide"},
        {"desk", "FAULT", "not sent — 127.0.0.9 is reached through wg0, which is switched off", ""},
        {"keys", "MIDI", "note on 60 vel 100 ch 1", "▷ held: show DISABLED"},
        {"rule", "RULE", "dropped repeat of 'House to half' (40 ms)", ""},
    };
    for (int i = 0; i < 24; ++i) {
        const auto& k = kinds[i % 8];
        app->addRow(k.source, k.proto, k.message, k.triggered);
    }
    button("RX·TX")->click();
    button("Pause")->click();
    for (int i = 0; i < 6; ++i) app->addRow("qlab", "OSC", "/cue/" + std::to_string(20 + i) + "/go");
    app->noteField->setText("house open");
    QApplication::processEvents();
    EXPECT_EQ(app->heldRows, 6);
    for (const auto& r : app->displayedRows) {
        EXPECT_NE(r.proto, "VH");
        EXPECT_NE(r.proto, "system");
    }
    EXPECT_EQ(button("Paused")->stateTint(), Plate::warn());

    const auto dir = std::filesystem::path(PARLANE_BINARY_DIR) / "grabs" / "monitor";
    std::filesystem::create_directories(dir);
    const auto path = dir / "monitor-rxtx-paused-night-1.25.png";
    EXPECT_TRUE(app->window->grab().save(QString::fromStdString(path.string()))) << path;
}
