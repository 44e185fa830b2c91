// Where a window opens on the operator's screen, without widgets: a 1920 ×
// 1080 screen with a panel at the top, a window system drawing a title bar,
// and the sizes windows want at the largest text scale.
#include "ui/plate/ScreenFit.h"

#include <gtest/gtest.h>

namespace {

const QRect available(0, 27, 1920, 1053);  // below a 27-point panel
const QMargins titled(1, 24, 1, 1);       // a title bar and thin borders

struct Case {
    const char* what;
    QSize wanted;
    QRect over;
    QRect expected;  // the contents
};

TEST(ScreenFit, AWindowOpensWithItsFrameInsideTheAvailableArea) {
    const Case cases[] = {
        {"a window that fits keeps its size, centred", {1080, 620}, available, {420, 244, 1080, 620}},
        {"the cue editor at the largest scale is held to the room", {2160, 1240}, available, {1, 51, 1918, 1028}},
        {"the Universe window at the largest scale", {2868, 1384}, available, {1, 51, 1918, 1028}},
        {"too wide only: as wide as the room, centred up and down", {2500, 600}, available, {1, 254, 1918, 600}},
        {"centred on a parent near the corner, moved back inside", {800, 600}, QRect(100, 900, 400, 400),
         {1, 479, 800, 600}},
    };
    for (const auto& c : cases) {
        const QRect got = ScreenFit::centred(c.wanted, c.over, available, titled);
        EXPECT_EQ(got, c.expected) << c.what;
        EXPECT_TRUE(ScreenFit::fits(got, available, titled)) << c.what;
        EXPECT_TRUE(available.contains(got.marginsAdded(titled))) << c.what;
    }
}

TEST(ScreenFit, AWindowPastAnEdgeMovesTheLeastWayBack) {
    // The main window as a build used to leave it: the contents as tall as
    // the area, so the title bar pushed it 24 points below the screen.
    const QRect hanging(0, 27, 1920, 1053);
    EXPECT_FALSE(ScreenFit::fits(hanging, available, titled));
    const QRect back = ScreenFit::inside(hanging, available, titled);
    EXPECT_EQ(back, QRect(1, 51, 1918, 1028));
    EXPECT_TRUE(ScreenFit::fits(back, available, titled));

    // Off the right edge: moved left, its size kept.
    EXPECT_EQ(ScreenFit::inside(QRect(1800, 300, 400, 300), available, titled), QRect(1519, 300, 400, 300));
    // Above the panel: its title bar brought below it.
    EXPECT_EQ(ScreenFit::inside(QRect(300, 0, 400, 300), available, titled), QRect(300, 51, 400, 300));
    // Already inside: left where it is.
    const QRect fine(300, 300, 400, 300);
    EXPECT_TRUE(ScreenFit::fits(fine, available, titled));
    EXPECT_EQ(ScreenFit::inside(fine, available, titled), fine);
}

// The main window's first opening on the 1920 × 1080 screen with Qt's own
// scale at 2 (QT_SCALE_FACTOR=2: 960 × 540 points), before any window of
// the program has been framed: it wants more than the screen, and the frame
// the window manager then draws, whichever desktop's, lies inside the area.
TEST(ScreenFit, TheFirstWindowUnderAScaleFactorOpensWithItsFrameInside) {
    const QRect halved(0, 0, 960, 540);
    const QSize mainWindow(1040, 679);  // its start size: 1040 × 660 and the menu bar
    const QMargins assumed = ScreenFit::frame(QMargins(), true);
    const QRect first = ScreenFit::centred(mainWindow, halved, halved, assumed);
    struct Desktop {
        const char* what;
        QMargins frame;  // in points at the scale factor
    };
    const Desktop desktops[] = {
        {"openbox", QMargins(1, 10, 1, 3)},
        {"a tall title bar scaled with the desktop", QMargins(0, 37, 0, 0)},
        {"thick borders", QMargins(4, 24, 4, 4)},
    };
    for (const auto& d : desktops)
        EXPECT_TRUE(halved.contains(first.marginsAdded(d.frame)))
            << d.what << ": contents " << first.x() << "," << first.y() << " " << first.width() << "×" << first.height();

    // Known, the window system's own frame is the one held to; a display
    // that frames no window (offscreen, a framebuffer) gives the whole room.
    EXPECT_EQ(ScreenFit::frame(QMargins(1, 10, 1, 3), true), QMargins(1, 10, 1, 3));
    EXPECT_TRUE(ScreenFit::frame(QMargins(), false).isNull());
    EXPECT_EQ(ScreenFit::centred(mainWindow, halved, halved, ScreenFit::frame(QMargins(), false)), halved);
}

TEST(ScreenFit, WithNoScreenKnownNothingIsHeld) {
    EXPECT_EQ(ScreenFit::size({2868, 1384}, QRect(), titled), QSize(2868, 1384));
    EXPECT_EQ(ScreenFit::inside(QRect(-50, -50, 2868, 1384), QRect(), titled), QRect(-50, -50, 2868, 1384));
    EXPECT_TRUE(ScreenFit::fits(QRect(-50, -50, 2868, 1384), QRect(), titled));
}

} // namespace
