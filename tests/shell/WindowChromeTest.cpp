// The window chrome's decisions without widgets: the tab list, the text
// scale steps and the rebuild's log line, where a window off its screen
// goes, the status line, and which problem the banner states.
#include "shell/BannerChoice.h"
#include "shell/HeaderStatus.h"
#include "shell/WindowChrome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Checks the window's layout, text and banner decisions by calling their functions with plain
// values and comparing exact results, so no widget or event loop is needed. Most tests walk a
// table in which a row holds the inputs and the expected result, and many rows add a label that is
// printed on failure. The status line and banner tests instead start from one filled struct and
// give each case its own copy to change, so their cases don't depend on the order they run in. The
// expected texts are literal, so a change of wording or separator has to be made here too.
TEST(WindowChrome, TabsInButtonOrderWithTheirTagsAndTips) {
    std::vector<std::pair<int, std::string>> got;
    // The tag is an identity, not a position: the list runs 2, 1, 3, 0, and tabTip below is asked
    // by tag. Sorting the list by tag would change the order of the buttons.
    for (const auto& t : WindowChrome::tabs()) got.emplace_back(t.tag, t.title);
    EXPECT_EQ(got,
              (std::vector<std::pair<int, std::string>>{{2, "Settings"}, {1, "Cues"}, {3, "Recall"}, {0, "Monitor"}}));
    EXPECT_EQ(WindowChrome::tabTip(0), "everything received and sent, live");
    EXPECT_EQ(WindowChrome::tabTip(1), "the cue table — what fires and what it sends");
    EXPECT_EQ(WindowChrome::tabTip(2),
              "set up first: network, what to listen for, and the aliases cues aim at; then remote control and show "
              "settings");
    EXPECT_EQ(WindowChrome::tabTip(3), "buttons you press to fire cues, and what they are doing now");
    // No tab carries tag 4, and an unknown tag gives an empty tip.
    EXPECT_EQ(WindowChrome::tabTip(4), "");

    EXPECT_EQ(WindowChrome::captionText("0.1.0"), "cue translator · v0.1.0");
    EXPECT_EQ(WindowChrome::captionTip("0.1.0", "?", "/usr/bin/parlane"), "Parlane 0.1.0 (build ?)\n/usr/bin/parlane");
}

TEST(WindowChrome, TextScaleStepsFromTheNearestStep) {
    struct Case {
        double from;
        int delta;
        // Empty when the step lands on the scale already in use. A delta of 0 can still give a
        // value: 1.7 is no step, so it moves to 1.75.
        std::optional<double> to;
    };
    // The start is first snapped to the nearest step, then moved by delta and held at the ends. So
    // 1.3 with -1 goes to 1.25 and then 1.0, and 1.1 with +9 goes to 1.0 and then stops at 2.0.
    const Case cases[] = {
        {1.3, -1, 1.0},                                    // nearest is 1.25
        {1.3, +1, 1.5},          {2.0, +1, std::nullopt},  // already the largest
        {1.0, -1, std::nullopt}, {1.25, +1, 1.5},
        {1.25, -1, 1.0},         {1.375, +1, 1.5},  // a tie goes to the smaller step, 1.25
        {1.375, -1, 1.0},        {1.1, +9, 2.0},    // held to the last step
        {1.9, -9, 1.0},          {1.7, 0, 1.75},    // no step at all still lands on the nearest
    };
    // Exact comparison of doubles is sound here because the expected steps are multiples of a
    // quarter, which binary holds exactly.
    for (const auto& c : cases)
        EXPECT_EQ(WindowChrome::steppedScale(c.from, c.delta), c.to) << c.from << " " << c.delta;
}

TEST(WindowChrome, ScaleLineIsTheShortestExactFormWithAPoint) {
    // Whole numbers keep a ".0". The sum 0.1 + 0.2 is a different double from 0.3, so its shortest
    // exact form needs all 17 digits, and a fixed precision would lose them.
    const std::pair<double, const char*> cases[] = {
        {1.0, "1.0"}, {1.25, "1.25"}, {1.5, "1.5"}, {2.0, "2.0"}, {1.3, "1.3"}, {0.1 + 0.2, "0.30000000000000004"},
    };
    for (const auto& [scale, text] : cases) EXPECT_EQ(WindowChrome::scaleText(scale), text);
    EXPECT_EQ(WindowChrome::scaleLogLine(1.25), "text scale -> 1.25");
    EXPECT_EQ(WindowChrome::scaleLogLine(1.0), "text scale -> 1.0");
}

TEST(WindowChrome, ATabIsNeverNarrowerThanItsTitle) {
    // The floor is 110: a title of 60 is raised to it, while one of 212 sets the width itself.
    const std::pair<int, int> cases[] = {{60, 110}, {110, 110}, {212, 212}};  // title width → least width
    for (const auto& [title, least] : cases) EXPECT_EQ(WindowChrome::tabFloor(title), least) << title;
}

TEST(WindowChrome, TheLeastSizeFitsTheScreenAcross) {
    const QRect laptop(0, 0, 1280, 800);
    struct Case {
        const char* what;
        QSize needed;
        QRect visible;
        QSize least;
    };
    // The limit is the visible area's width, not its right edge: the area starting at x = 100
    // holds 1514 to 1180, not to 1280. A null QRect stands for no screen and sets no limit.
    const Case cases[] = {
        {"fits", {820, 480}, laptop, {820, 480}},
        {"wider than the screen: held to it", {1514, 700}, laptop, {1280, 700}},
        {"the visible area is not at the origin", {1514, 700}, QRect(100, 30, 1180, 770), {1180, 700}},
        {"no screen: as needed", {1514, 700}, QRect(), {1514, 700}},
    };
    for (const auto& c : cases) EXPECT_EQ(WindowChrome::leastSize(c.needed, c.visible), c.least) << c.what;
}

TEST(WindowChrome, TheWindowStartsWithEightMonitorRows) {
    const QRect big(0, 0, 1920, 1200);
    struct Case {
        const char* what;
        // The height the rows want is monitorChrome + 8 × pitch, for example 300 + 8 × 24 = 492,
        // which is under 660 and so leaves the start at 660.
        int wantedWidth, monitorChrome, pitch;
        QSize least;
        QRect visible;
        QSize start;
    };
    // The order of the limits matters: the wanted size is raised to at least 1040 × 660, then held
    // to the screen, then raised to the least size. In the "never under the least size" row, 700 +
    // 8 × 48 = 1084 is cut to 800 and then raised to 900, taller than the screen.
    const Case cases[] = {
        {"the usual scale: 1040 × 660 holds them", 900, 300, 24, {820, 440}, big, {1040, 660}},
        {"the rows want more width", 1200, 300, 24, {820, 440}, big, {1200, 660}},
        {"a large scale: taller for eight rows", 1100, 520, 48, {820, 600}, big, {1100, 520 + 8 * 48}},
        {"a short screen: held to it", 1100, 520, 48, {820, 600}, QRect(0, 0, 1280, 800), {1100, 800}},
        {"a screen narrower than 1040", 900, 300, 24, {820, 440}, QRect(0, 0, 1000, 700), {1000, 660}},
        {"never under the least size", 900, 700, 48, {820, 900}, QRect(0, 0, 1280, 800), {1040, 900}},
        {"no screen", 1100, 520, 48, {820, 600}, QRect(), {1100, 520 + 8 * 48}},
    };
    // The 0 is the menu bar's height, left out so that the table shows the content's size alone.
    for (const auto& c : cases)
        EXPECT_EQ(WindowChrome::startSize(c.wantedWidth, 0, c.monitorChrome, c.pitch, c.least, c.visible), c.start)
            << c.what;
    // The menu bar comes on top of the 660.
    EXPECT_EQ(WindowChrome::startSize(900, 22, 300, 24, {820, 440}, big), QSize(1040, 682));
}

TEST(WindowChrome, AWindowOffItsScreenComesBackInside) {
    const QRect visible(0, 25, 1440, 875);
    struct Case {
        const char* what;
        QRect frame;
        // Empty means the frame can stay as it is, which includes a frame equal to the visible
        // area.
        std::optional<QRect> to;
    };
    // A frame partly on the screen is cut to the overlap and not moved. The visible area ends at y
    // = 900, so a frame from y = 100 keeps 800 of its height, and one from x = 1000 keeps 440 of
    // its width. When centring, the odd half rounds up: 25 + (875 - 660) / 2 = 132.5 becomes 133.
    const Case cases[] = {
        {"inside", QRect(100, 100, 1040, 660), std::nullopt},
        {"filling it exactly", visible, std::nullopt},
        {"taller than the screen", QRect(100, 100, 1040, 1200), QRect(100, 100, 1040, 800)},
        {"partly off the right", QRect(1000, 100, 1040, 660), QRect(1000, 100, 440, 660)},
        {"under the top bar", QRect(100, 0, 1040, 660), QRect(100, 25, 1040, 635)},
        // Wholly off: centred on the visible area, no larger than it.
        {"wholly off", QRect(3000, 2000, 1040, 660), QRect(200, 133, 1040, 660)},
        {"wholly off and too large", QRect(-5000, 0, 2000, 1000), visible},
    };
    for (const auto& c : cases) EXPECT_EQ(WindowChrome::clampedFrame(c.frame, visible), c.to) << c.what;
}

TEST(WindowChrome, OnlyABuildThatIsToActivateTakesTheFocusFromAnotherProgram) {
    using WindowChrome::Showing;
    struct Case {
        bool show, activate, programActive;
        Showing how;
    };
    // The flags are weighed in order: a window not to be shown stays off screen whatever the other
    // two say, then activate decides, and programActive matters just when both leave the choice
    // open.
    const Case cases[] = {
        {false, true, true, Showing::offScreen},    // started in the menu bar
        {false, false, false, Showing::offScreen},  // a rebuild of a hidden window
        {true, true, false, Showing::activate},     // the first build at launch
        {true, false, true, Showing::makeKey},      // a rebuild while the operator works here
        {true, false, false, Showing::orderFront},  // a rebuild while another program is in front
    };
    for (const auto& c : cases)
        EXPECT_EQ(WindowChrome::showing(c.show, c.activate, c.programActive), c.how)
            << c.show << c.activate << c.programActive;
}

TEST(HeaderStatus, StatusLineParts) {
    // Hubs, decks and the hold keep their defaults here, and the "four parts" case shows that
    // their parts are then left out.
    HeaderStatus::Counts base;
    base.docName = "Show.parlane";
    base.entries = 12;
    base.sources = 2;
    base.messages = 340;
    // The "showing" part depends on visibleRows against keptRows, not on messages: the case with
    // 1234567 messages and 340 rows of each kind has no such part.
    base.keptRows = 340;
    base.visibleRows = 340;

    struct Case {
        const char* what;
        std::function<void(HeaderStatus::Counts&)> change;
        std::string line;
    };
    const Case cases[] = {
        {"four parts", [](auto&) {}, "Show.parlane · entries: 12 · sources: 2 · messages: 340"},
        {"one connected hub",
         [](auto& c) {
             c.hubs = 1;
             c.hubsConnected = 1;
         },
         "Show.parlane · entries: 12 · sources: 2 · messages: 340 · vh: 1/1"},
        {"unsaved", [](auto& c) { c.docName = HeaderStatus::docName(std::nullopt); },
         "unsaved · entries: 12 · sources: 2 · messages: 340"},
        {"filtered and held",
         [](auto& c) {
             c.visibleRows = 40;
             c.held = true;
             c.heldRows = 3;
         },
         "PAUSED · 3 waiting · Show.parlane · entries: 12 · sources: 2 · messages: 340 · showing: 40/340"},
        {"two hubs, one up, and decks",
         [](auto& c) {
             // The connected decks are left unset, so three decks read 0/3.
             c.hubs = 2;
             c.hubsConnected = 1;
             c.decks = 3;
         },
         "Show.parlane · entries: 12 · sources: 2 · messages: 340 · vh: 1/2 · hdk: 0/3"},
        {"no grouping of large numbers", [](auto& c) { c.messages = 1234567; },
         "Show.parlane · entries: 12 · sources: 2 · messages: 1234567"},
    };
    for (const auto& c : cases) {
        auto counts = base;
        c.change(counts);
        EXPECT_EQ(HeaderStatus::statusLine(counts), c.line) << c.what;
        // What the line must never cut leads it.
        EXPECT_EQ(c.line.rfind(HeaderStatus::statusLead(counts), 0), 0u) << c.what;
        // An empty lead is a prefix of any text, so the check above proves something just for the
        // held case. This one ensures that the lead is there when held and absent otherwise.
        EXPECT_EQ(HeaderStatus::statusLead(counts).empty(), !counts.held) << c.what;
    }
    EXPECT_EQ(HeaderStatus::docName(std::filesystem::path("/home/op/Shows/Show.parlane")), "Show.parlane");
    EXPECT_EQ(HeaderStatus::windowTitle("unsaved"), "Parlane — unsaved");
}

TEST(BannerChoice, TheFirstProblemInOrderDecides) {
    using namespace BannerChoice;
    // With every problem present, each case removes those that rank higher, so the banner it gets
    // proves the next one's rank. A new kind of problem needs a value here and a reset in the
    // cases ranked below it.
    Inputs all;  // every problem at once
    all.hasFile = false;
    // A missing file counts as a problem just when the show has content; the last case, with
    // default inputs, gives no banner.
    all.showIsEmpty = false;
    all.saveFailure = "disk full";
    all.saveFailureFile = "Show.parlane";
    all.silentSlots = {"Desk", "Rig"};
    // Silent slots are reported once settling is over. While it is true they are passed over,
    // though still listed, and the next problem is stated.
    all.settling = false;
    all.missingIfaces = {"en5 (Desk)", "en6 (Rig)"};
    all.hostless = {"OSC → desk", "OSC → video"};
    all.silenced = {"en7: sACN out"};

    struct Case {
        const char* what;
        std::function<void(Inputs&)> change;
        Banner banner;
    };
    const Case cases[] = {
        {"not saved", [](Inputs&) {}, {"NOT SAVED: no show file yet", "show not saved", Fix::saveAs, Tone::alarm}},
        {"not saving",
         [](Inputs& in) { in.hasFile = true; },
         {"NOT SAVING: Show.parlane — disk full", "not saving: disk full", Fix::saveAs, Tone::alarm}},
        {"not saving, no file name",
         [](Inputs& in) {
             in.hasFile = true;
             // The failure is still reported without a file name, with "show" standing in for it.
             in.saveFailureFile.reset();
         },
         {"NOT SAVING: show — disk full", "not saving: disk full", Fix::saveAs, Tone::alarm}},
        {"nothing arriving",
         [](Inputs& in) {
             in.hasFile = true;
             in.saveFailure.reset();
         },
         {"NOTHING ARRIVING ON: Desk · Rig", "nothing arriving on Desk, Rig", Fix::networkSettings, Tone::alarm}},
        {"silent while settling: the missing interfaces instead",
         [](Inputs& in) {
             in.hasFile = true;
             in.saveFailure.reset();
             in.settling = true;
         },
         {"MISSING NETWORK INTERFACE: en5 (Desk) · en6 (Rig)", "missing interface en5 (Desk), en6 (Rig)",
          Fix::networkSettings, Tone::alarm}},
        {"a cue's destination with no host",
         [](Inputs& in) {
             in.hasFile = true;
             in.saveFailure.reset();
             in.silentSlots.clear();
             in.missingIfaces.clear();
         },
         {"NO HOST SET: OSC → desk · OSC → video", "no host set: OSC → desk, OSC → video", Fix::aliasSettings,
          Tone::alarm}},
        {"silenced",
         [](Inputs& in) {
             in.hasFile = true;
             in.saveFailure.reset();
             in.silentSlots.clear();
             in.missingIfaces.clear();
             in.hostless.clear();
         },
         {"SILENCED IN SETTINGS: en7: sACN out", "silenced in settings: en7: sACN out", Fix::networkSettings,
          Tone::warn}},
        {"all well", [](Inputs& in) { in = Inputs{.hasFile = true, .showIsEmpty = false, .settling = false}; }, {}},
        {"the fresh empty show without a file is not unsaved", [](Inputs& in) { in = Inputs{}; }, {}},
    };
    for (const auto& c : cases) {
        auto in = all;
        c.change(in);
        // Compares the whole banner: both texts, the fix offered and the tone. The first text
        // joins names with a middle dot, the second with commas.
        EXPECT_EQ(choose(in), c.banner) << c.what;
    }

    // A default Banner is what the two cases without a problem expect, so its label and tooltip
    // are the texts for the normal state.
    const Banner normal;
    EXPECT_EQ(normal.label(), "SYSTEM NORMAL");
    EXPECT_EQ(normal.tooltip(),
              "nothing to report: the show is saved, every universe it needs is arriving, and no interface it uses is "
              "missing or switched off");
    EXPECT_FALSE(normal.warn());
    EXPECT_EQ(fixTitle(Fix::saveAs), "Save As…");
    EXPECT_EQ(fixTip(Fix::saveAs), "save this show to a file");
    EXPECT_EQ(fixTitle(Fix::networkSettings), "Open Settings");
    EXPECT_EQ(fixTip(Fix::networkSettings), "open Settings → network, where this is fixed");
    // Both settings fixes share one title, so the tip is what tells the operator which page opens.
    EXPECT_EQ(fixTitle(Fix::aliasSettings), "Open Settings");
    EXPECT_EQ(fixTip(Fix::aliasSettings), "open Settings → aliases, where this is fixed");
}
