// The Monitor's controls in the built window: the filter kept across a
// text-scale step, and a grab of the tab filtered to traffic and held.
#include "shell/WindowTestSupport.h"

#include "ui/mainwindow/MonitorSampleRows.h"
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

TEST_F(MonitorWindow, AScaleStepKeepsTheChipsAndTheFind) {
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
    // The operator's view survives the new window: OSC off, Mapped on.
    for (const auto& c : app->protoChips) EXPECT_EQ(c->toggledOn(), c->text() != "OSC") << c->text().toStdString();
    EXPECT_TRUE(app->mappedChip->toggledOn());
    EXPECT_TRUE(app->mappedOnly);
    EXPECT_EQ(app->activeProtos.size(), 10u);
    EXPECT_FALSE(app->activeProtos.count("OSC"));
    EXPECT_EQ(app->filterField->text(), "desk");
    // Still filtering by them: an OSC row that fired nothing stays out.
    app->addRow("desk", "OSC", "/desk/go");
    for (const auto& r : app->visibleRows) EXPECT_NE(r.message, "/desk/go");
}

TEST_F(MonitorWindow, GrabOfTrafficHeld) {
    look(Plate::Mode::night, 1.25);
    build();
    monitortest::addSampleRows(*app, 24);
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
