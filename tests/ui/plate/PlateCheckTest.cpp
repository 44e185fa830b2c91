/*
 * Exercises the toggling chip: clicks, secondary clicks, on and off titles, height and activity
 * dot. A left click flips the state at once, but the clicked action arrives only when the event
 * loop next runs, so tests call processEvents before reading what was seen. The fixture keeps one
 * chip in a window that counts the right presses reaching it, and records the chip's state as each
 * action finds it.
 */
#include "PlateTestSupport.h"

#include "ui/plate/GridView.h"
#include "ui/plate/PlateCheck.h"

#include <QMouseEvent>
#include <QPointer>
#include <QTest>

using namespace platetest;

namespace {

// A window holding one chip, and what its action saw.
struct Chip : Plated {
    struct Catcher : GridView {
        int rightPresses = 0;
        // Does not call the base class, so a right press the chip leaves alone is counted here and
        // goes no further.
        void mousePressEvent(QMouseEvent* e) override {
            if (e->button() == Qt::RightButton) ++rightPresses;
        }
    } window;
    // The window owns the chip. It is declared first because the chip needs it as parent, and a
    // test may delete the chip early, since a deleted child leaves its parent's list.
    PlateCheck* chip = new PlateCheck("listen", &window);

    // Filled in while the action runs, so it shows that the new state and the modifiers are
    // already in place by then.
    struct Seen {
        bool on;
        Qt::CheckState state;
        Qt::KeyboardModifiers modifiers;
    };
    std::vector<Seen> seen;

    Chip() {
        chip->move(10, 10);
        chip->resize(80, chip->height());
        window.resize(120, 60);
        window.show();
        // The chip is also the context object, so the connection ends with it.
        QObject::connect(chip, &QAbstractButton::clicked, chip, [this] {
            seen.push_back({chip->toggledOn(), chip->state(), chip->lastClickModifiers()});
        });
    }
    // A right press as the window system delivers it, to whatever is under
    // the pointer.
    void rightPress() {
        // Sent to the window rather than to the chip, so Qt picks the receiver and an unhandled
        // press can travel on to the parent. The handle exists because the constructor has shown
        // the window, and the chip's geometry is already in window coordinates.
        QTest::mousePress(window.windowHandle(), Qt::RightButton, {}, chip->geometry().center());
        QTest::mouseRelease(window.windowHandle(), Qt::RightButton, {}, chip->geometry().center());
    }
    QColor dotPixel() {
        // Half the height of 22 gives 11, the row through the middle of the dot.
        const int y = static_cast<int>(chip->height() / 2);
        return grabOf(window).pixelColor(chip->x() + 7, chip->y() + y);
    }
};

} // namespace

TEST_F(Chip, AClickFlipsItAndTheActionFollowsOneTurnLaterWithCtrl) {
    EXPECT_FALSE(chip->toggledOn());
    QTest::mouseClick(chip, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_TRUE(chip->toggledOn());
    EXPECT_TRUE(seen.empty());  // not inside the click
    QCoreApplication::processEvents();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].on);
    EXPECT_EQ(seen[0].state, Qt::Checked);
    EXPECT_EQ(seen[0].modifiers, Qt::ControlModifier);

    QTest::mouseClick(chip, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[1].on);
    // The Ctrl of the first click must not linger into a plain one.
    EXPECT_EQ(seen[1].modifiers, Qt::NoModifier);
}

TEST_F(Chip, APressReleasedOutsideNeitherTogglesNorActs) {
    chip->setAlpha(0.9);
    QTest::mousePress(chip, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(chip->pressed());
    EXPECT_DOUBLE_EQ(chip->alpha(), 0.9 * 0.7);
    // x = -8 lies left of the chip, so the button is let go outside it. The alpha, 0.9 × 0.7 =
    // 0.63 while held, returns to exactly 0.9.
    QTest::mouseRelease(chip, Qt::LeftButton, {}, QPoint(-8, 5));
    QCoreApplication::processEvents();
    EXPECT_FALSE(chip->pressed());
    EXPECT_FALSE(chip->toggledOn());
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(chip->alpha(), 0.9);
}

TEST_F(Chip, AChipGoneBeforeItsActionSendsNothing) {
    QTest::mouseClick(chip, Qt::LeftButton);
    // The click has been made but its action is still waiting. Deleting the chip now must drop
    // that action, and the chip may not be touched after this.
    delete chip;
    QCoreApplication::processEvents();
    EXPECT_TRUE(seen.empty());
}

TEST_F(Chip, DisabledItIgnoresLeftClicksAndPassesRightClicksOn) {
    int secondary = 0;
    chip->setEnabled(false);
    EXPECT_EQ(chip->alpha(), 0.35);
    QTest::mouseClick(chip, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_FALSE(chip->toggledOn());
    EXPECT_TRUE(seen.empty());
    chip->onSecondaryClick = [&] { ++secondary; };
    rightPress();
    EXPECT_EQ(secondary, 0);
    // The disabled chip leaves its handler uncalled and the press reaches the window. Once enabled
    // with a handler it keeps the press, so the count stays at 1; with the handler removed the
    // press passes through again and makes 2.
    EXPECT_EQ(window.rightPresses, 1);

    chip->setEnabled(true);
    rightPress();
    EXPECT_EQ(secondary, 1);
    EXPECT_EQ(window.rightPresses, 1);
    EXPECT_FALSE(chip->toggledOn());
    chip->onSecondaryClick = nullptr;
    rightPress();
    EXPECT_EQ(window.rightPresses, 2);
}

TEST_F(Chip, OnAndOffTitles) {
    chip->setState(Qt::Checked);
    chip->setAutoOnOff(true);
    EXPECT_EQ(chip->labelText(), "ON");
    chip->setState(Qt::Unchecked);
    EXPECT_EQ(chip->labelText(), "OFF");
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_EQ(chip->labelText(), "ON");
    // Turning this off only stops the title from following the state. It does not bring back the
    // title the chip was built with.
    chip->setAutoOnOff(false);
    chip->setState(Qt::Unchecked);
    EXPECT_EQ(chip->labelText(), "ON");  // left as it was
}

TEST_F(Chip, LooksLikeANormalToggleWhateverItsKind) {
    PlateCheck prominent("x", PlateButton::Kind::prominent);
    PlateCheck quiet("x", PlateButton::Kind::quiet);
    PlateButton toggle("x");
    toggle.setIsToggle(true);
    toggle.setToggledOn(false);
    EXPECT_EQ(prominent.look(), toggle.look());
    EXPECT_EQ(quiet.look(), toggle.look());
    prominent.setState(Qt::Checked);
    toggle.setToggledOn(true);
    EXPECT_EQ(prominent.look(), toggle.look());
    // A quiet PlateButton is 20 high, but a quiet chip hints the 26 of a normal one, so the kind
    // is ignored for size as well as for look.
    EXPECT_EQ(quiet.sizeHint().height(), 26);
}

TEST_F(Chip, ItsHeightIsTheChipHeightOfItsTime) {
    EXPECT_EQ(chip->height(), 22);
    // From 1.5 on new chips are 30 high. One built at the default 1.25 keeps its 22, because the
    // height is taken at construction.
    Plate::setScale(1.5);
    EXPECT_EQ(PlateCheck("x").height(), 30);
    EXPECT_EQ(chip->height(), 22);
}

TEST_F(Chip, TheActivityDot) {
    // Taken before there is any dot, so the last check can ask for exactly the same pixel once the
    // dot is off again.
    const QColor background = grabOf(window).pixelColor(chip->x() + 7, chip->y() + chip->height() / 2);
    chip->setStateTint(Plate::warn());
    chip->setActivity(WireActivity::quiet);
    EXPECT_TRUE(near(dotPixel(), Plate::mute(), 2)) << hex(dotPixel());  // quiet is mute, tint or not
    // A live dot takes the state tint, and is ok when the tint is cleared.
    chip->setActivity(WireActivity::live);
    EXPECT_TRUE(near(dotPixel(), Plate::warn(), 2)) << hex(dotPixel());
    chip->setStateTint(std::nullopt);
    EXPECT_TRUE(near(dotPixel(), Plate::ok(), 2)) << hex(dotPixel());
    chip->setActivity(WireActivity::off);
    EXPECT_EQ(dotPixel(), background);
}
