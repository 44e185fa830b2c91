/*
 * Drives real button widgets through titles, sizes, tints, dimming, hover and the play button's
 * flash. Tests that look at pixels, hover or presses put the widget on a Stage, which shows it in
 * an active window, and then compare both what the widget reports and what a grab of that window
 * shows. Each test runs in the Plated fixture, so mode and scale start from an empty store.
 */
#include "PlateTestSupport.h"

#include "ui/plate/GridView.h"
#include "ui/plate/PlateButton.h"
#include "ui/plate/PlayButton.h"

#include <QEnterEvent>
#include <QTest>

using namespace platetest;

namespace {

// A window of plate ground with one widget in it at (10, 10).
struct Stage {
    GridView window;
    // The window becomes the widget's parent and deletes it, so a staged widget must come from new
    // and must not be used once the Stage has ended.
    explicit Stage(QWidget* w, QSize size = {}) {
        w->setParent(&window);
        w->move(10, 10);
        // A default QSize is invalid (-1 by -1), which is how a caller asks for the widget's own
        // size hint.
        if (size.isValid()) w->resize(size);
        else w->resize(w->sizeHint());
        window.resize(w->width() + 40, w->height() + 40);
        window.show();
        window.activateWindow();
        // Hover counts only in an active window, so the Stage waits for that. An ASSERT cannot be
        // used in a constructor because it returns, hence EXPECT.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // The whole window is grabbed, so a clear background shows the ground behind it. The
    // coordinates are the widget's own and match the grab at one pixel per logical unit.
    QColor at(QWidget* w, int x, int y) { return grabOf(window).pixelColor(w->x() + x, w->y() + y); }
};

void pointerLeaves(QWidget* w) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w, &leave);
}

} // namespace

TEST_F(Plated, ButtonTitlesAreShownUpperCased) {
    PlateButton b("remove cue");
    EXPECT_EQ(b.labelText(), "REMOVE CUE");
    EXPECT_EQ(b.text(), "remove cue");  // what the caller gave, for whoever reads it
    // The sharp s becomes two letters, so the shown title is longer than the one given and must
    // not be upper-cased letter by letter.
    b.setLabel("Größe ok");
    EXPECT_EQ(b.labelText(), "GRÖSSE OK");
}

TEST_F(Plated, NaturalHeightIsTwentyQuietAndTwentySixOtherwiseAtEveryScale) {
    for (double scale : Plate::scaleSteps) {
        Plate::setScale(scale);
        EXPECT_EQ(PlateButton("x", PlateButton::Kind::quiet).sizeHint().height(), 20) << scale;
        EXPECT_EQ(PlateButton("x", PlateButton::Kind::normal).sizeHint().height(), 26) << scale;
        EXPECT_EQ(PlateButton("x", PlateButton::Kind::prominent).sizeHint().height(), 26) << scale;
        // Wider with a longer title.
        EXPECT_LT(PlateButton("x").sizeHint().width(), PlateButton("xxxx").sizeHint().width());
    }
}

TEST_F(Plated, AStateTintColoursBorderAndTitleUntilCleared) {
    auto* b = new PlateButton("go");
    // At 60 by 26, the point (0, 13) probed below lies halfway down the left edge, on the border
    // and clear of the corners.
    Stage stage(b, {60, 26});
    b->setStateTint(Plate::alarm());
    EXPECT_EQ(b->look().border, Plate::alarm());
    EXPECT_EQ(b->look().titleColor, Plate::alarm());
    EXPECT_TRUE(near(stage.at(b, 0, 13), Plate::alarm()));  // the border as drawn
    b->setStateTint(std::nullopt);
    EXPECT_EQ(b->look().border, Plate::frameLine());
    EXPECT_EQ(b->look().titleColor, Plate::ink());
    EXPECT_TRUE(near(stage.at(b, 0, 13), Plate::frameLine()));
}

TEST_F(Plated, DisabledButtonsSitAtPointThreeFive) {
    PlateButton b("x");
    PlayButton play;
    b.setEnabled(false);
    EXPECT_EQ(b.alpha(), 0.35);
    b.setEnabled(true);
    EXPECT_EQ(b.alpha(), 1.0);
}

TEST_F(Plated, APressDimsToSeventyPercentAndRestoresExactly) {
    auto* b = new PlateButton("x");
    Stage stage(b);
    b->setAlpha(0.8);
    QTest::mousePress(b, Qt::LeftButton);
    EXPECT_TRUE(b->pressed());
    // 0.8 × 0.7 = 0.56. Dimming a second time on the way back in would give 0.392.
    EXPECT_DOUBLE_EQ(b->alpha(), 0.8 * 0.7);
    QTest::mouseMove(b, QPoint(-20, -20));  // out and back while held: still dimmed once
    QTest::mouseMove(b, QPoint(3, 3));
    EXPECT_DOUBLE_EQ(b->alpha(), 0.8 * 0.7);
    QTest::mouseRelease(b, Qt::LeftButton);
    EXPECT_FALSE(b->pressed());
    // Compared exactly: the alpha from before the press has to come back, not 0.56 divided by 0.7,
    // which may round differently.
    EXPECT_EQ(b->alpha(), 0.8);

    PlayButton play;
    play.resize(22, 22);
    play.setAlpha(0.5);
    play.highlight(true);
    // A repeated highlight must not dim again: 0.5 × 0.7 stays 0.35 rather than falling to 0.245.
    play.highlight(true);
    EXPECT_DOUBLE_EQ(play.alpha(), 0.35);
    play.highlight(false);
    EXPECT_EQ(play.alpha(), 0.5);
    play.highlight(false);  // not pressed: nothing
    EXPECT_EQ(play.alpha(), 0.5);
}

TEST_F(Plated, HoverOnlyWhileTheWindowIsActive) {
    auto* b = new PlateButton("x");
    Stage stage(b, {60, 26});
    pointerEnters(b);
    EXPECT_TRUE(b->hovering());
    EXPECT_EQ(b->look().background, Plate::cell());
    EXPECT_TRUE(near(stage.at(b, 5, 5), Plate::cell()));
    pointerLeaves(b);
    EXPECT_FALSE(b->hovering());

    QWidget other;
    other.resize(50, 50);
    other.show();
    other.activateWindow();
    // Without the other window active the check below would prove nothing, so the test stops here
    // if activation fails.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // The event is sent straight to the button, so it arrives although its window is inactive, and
    // the button itself has to turn it down.
    pointerEnters(b);
    EXPECT_FALSE(b->hovering());
}

TEST_F(Plated, AProminentButtonIgnoresTintAndHover) {
    auto* b = new PlateButton("start", PlateButton::Kind::prominent);
    Stage stage(b, {80, 26});
    const PlateButtonLook plain = b->look();
    b->setStateTint(Plate::warn());
    pointerEnters(b);
    EXPECT_EQ(b->look(), plain);
    EXPECT_TRUE(near(stage.at(b, 5, 5), Plate::ink()));
}

TEST_F(Plated, PlayButtonFlashesForAMoment) {
    auto* play = new PlayButton;
    Stage stage(play, {22, 22});
    EXPECT_EQ(play->tint(), Plate::ok());
    EXPECT_EQ(PlayButton::flashMs, 180);
    play->flash();
    EXPECT_TRUE(play->flashing());
    // Both lit grabs have to be taken within the 180 ms of the flash. At 22 by 22, (3, 3) is fill
    // beside the triangle and (11, 11) is inside it.
    EXPECT_TRUE(near(stage.at(play, 3, 3), Plate::ok()));          // lit
    EXPECT_TRUE(near(stage.at(play, 11, 11), Plate::ground(), 2));  // the triangle in ground
    ASSERT_TRUE(testsupport::waitUntil([&] { return !play->flashing(); }));
    EXPECT_TRUE(near(stage.at(play, 11, 11), Plate::ok(), 2));
    // The wider tolerance makes this stricter, as some channel must now differ by more than 8.
    EXPECT_FALSE(near(stage.at(play, 3, 3), Plate::ok(), 8));

    // A button gone before its flash ends is left alone.
    auto* gone = new PlayButton(&stage.window);
    gone->flash();
    delete gone;
    // Waits 50 ms past the moment the flash would have ended, so that anything still due for the
    // deleted button would run inside this test.
    QTest::qWait(PlayButton::flashMs + 50);
}
