/*
 * Checks the values the whole plate kit draws with: the stored mode and scale, sizes derived from
 * the scale, both palettes, fonts, text styles and clock stamps. Most tests open with a Store,
 * which points the plate at an empty file of their own and drops what it had cached. Values
 * written straight to that file count only if they are there before the plate's first read; later
 * changes go through the setters or need useDefaults again. Tests that pass their mode or scale
 * in, or use neither, have no Store.
 */
#include "PlateTestSupport.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QStyle>

#include <cmath>
#include <cstdio>
#include <limits>
#include <regex>
#include <thread>
#include <utility>
#include <vector>

using namespace platetest;
using nlohmann::json;

TEST(PlateLook, NothingStoredIsNightAtTheDefaultScale) {
    Store s;
    EXPECT_EQ(Plate::mode(), Plate::Mode::night);
    EXPECT_EQ(Plate::scale(), 1.25);
    EXPECT_FALSE(Plate::large());
    EXPECT_EQ(Plate::rowPitch(), 24);
    EXPECT_EQ(Plate::gridStep(), 24);
    EXPECT_EQ(Plate::ctrlH(), 26);
    EXPECT_EQ(Plate::chipH(), 22);
    // Font sizes follow the scale, 10 × 1.25 = 12.5, while column widths below 1.5 are returned as
    // given.
    EXPECT_EQ(Plate::fontSize(10), 12.5);
    EXPECT_EQ(Plate::colW(100), 100);
}

TEST(PlateLook, StoredScaleIsReadWithinItsRange) {
    struct Case {
        json stored;
        double scale;
    };
    // Two different rules apply. A value that is not a number, or is zero or less, counts as
    // absent and gives 1.25. A positive number is held to the range, so 1e-9 gives 1.0 although 0
    // gives the default.
    const Case cases[] = {
        {1.0, 1.0},   {1.5, 1.5},   {1.75, 1.75}, {2.0, 2.0},
        // Not a usable scale: the default.
        {-1, 1.25},   {0, 1.25},    {nullptr, 1.25}, {"abc", 1.25}, {"1.5", 1.25}, {true, 1.25},
        {json::array({1.5}), 1.25},
        // A defaults file edited by hand: held to 1.0…2.0.
        {1000, 2.0},  {2.01, 2.0},  {0.5, 1.0},   {1e-9, 1.0},
    };
    for (const auto& c : cases) {
        // Each case needs a new Store, because the scale is read once and then kept. With a shared
        // one the later cases would be answered with the first scale.
        Store s;
        s.defaults.setValue(Plate::scaleKey, c.stored);
        EXPECT_EQ(Plate::scale(), c.scale) << c.stored.dump();
    }
}

TEST(PlateLook, AHandEditedScaleCannotBlowUpWidthsOrFonts) {
    Store s;
    s.defaults.setValue(Plate::scaleKey, 1000);
    EXPECT_EQ(Plate::colW(100), 144);
    // The stored 1000 is read as 2.0, which selects the large layout: 600 × 1.4 / 48 = 17.5,
    // rounded up to 18 steps of 48, is 864. The font size is 10 × 2.
    EXPECT_EQ(Plate::colW(600), 864);
    EXPECT_EQ(Plate::fontSize(10), 20);
}

TEST(PlateLook, LargeLayoutFromOnePointFive) {
    Store s;
    // 1.5 itself already counts as large.
    Plate::setScale(1.5);
    EXPECT_TRUE(Plate::large());
    EXPECT_EQ(Plate::colW(100), 144);  // 100 × 1.4 / 48 = 2.92 → 3 steps
    EXPECT_EQ(Plate::colW(10), 48);    // rounds to none, raised to one step
    // 17 × 1.4 / 48 = 0.496, which still rounds to none, so this too is raised to one step.
    EXPECT_EQ(Plate::colW(17), 48);
    EXPECT_EQ(Plate::colW(51.5), 96);  // 1.502 → 2 steps
    EXPECT_EQ(Plate::rowPitch(), 48);
    EXPECT_EQ(Plate::gridStep(), 48);
    EXPECT_EQ(Plate::ctrlH(), 36);
    EXPECT_EQ(Plate::chipH(), 30);
    // Going back below 1.5 restores plain widths at once, so no large size is left over from
    // before.
    Plate::setScale(1.25);
    EXPECT_EQ(Plate::colW(100), 100);
    EXPECT_FALSE(Plate::large());
}

TEST(PlateLook, FontSizesAreCappedAndNeverUnreadable) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double points, scale, size;
    };
    // The size is points times scale, capped at 200, so 150 × 2 = 300 gives 200. A size of 1 is
    // kept, but 0.5, zero, negatives, NaN and infinity fall back to 12. That fallback is not
    // scaled, as 0 at 1.5 shows, and infinity takes it too rather than the cap.
    const Case cases[] = {
        {10, 1.25, 12.5}, {200, 2, 200}, {150, 2, 200}, {0.5, 1, 12}, {1, 1, 1}, {0, 1.5, 12},
        {-3, 1, 12},      {nan, 1, 12},  {inf, 1, 12},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Plate::fontSizeAt(c.points, c.scale), c.size) << c.points << " × " << c.scale;
}

TEST(PlateLook, DayOnlyOnAnExactMatch) {
    // Case and spaces count, and a value of another type is no match; all of these read as night.
    // An empty optional stands for a key that is never written.
    const std::pair<std::optional<json>, Plate::Mode> cases[] = {
        {json("day"), Plate::Mode::day},    {json("night"), Plate::Mode::night}, {json("DAY"), Plate::Mode::night},
        {json("Day"), Plate::Mode::night},  {json(" day"), Plate::Mode::night},  {json(1), Plate::Mode::night},
        {std::nullopt, Plate::Mode::night},
    };
    for (const auto& [stored, mode] : cases) {
        // A new Store for each case, since the mode too is read once and kept.
        Store s;
        if (stored) s.defaults.setValue(Plate::modeKey, *stored);
        EXPECT_EQ(Plate::mode(), mode) << (stored ? stored->dump() : "(absent)");
    }
}

TEST(PlateLook, ReadOncePerProcessAndWrittenThrough) {
    Store s;
    s.defaults.setValue(Plate::modeKey, "day");
    s.defaults.setValue(Plate::scaleKey, 1.5);
    EXPECT_EQ(Plate::mode(), Plate::Mode::day);
    EXPECT_EQ(Plate::scale(), 1.5);
    // Changed behind the plate's back: not seen until the store is read anew.
    s.defaults.setValue(Plate::modeKey, "night");
    // Both keys are changed in the very store the plate is using, so the old answers below can
    // only come from what it has kept.
    s.defaults.setValue(Plate::scaleKey, 2.0);
    EXPECT_EQ(Plate::mode(), Plate::Mode::day);
    EXPECT_EQ(Plate::scale(), 1.5);
    // Handing over the same store again is enough to drop the kept values.
    Plate::useDefaults(s.defaults);
    EXPECT_EQ(Plate::mode(), Plate::Mode::night);
    EXPECT_EQ(Plate::scale(), 2.0);

    Plate::setMode(Plate::Mode::day);
    // The setter does not clamp. The file holds 1000 while the plate answers 2.0, so the range is
    // applied on reading.
    Plate::setScale(1000);  // kept as given; read within range
    EXPECT_EQ(Plate::scale(), 2.0);
    // A second object opened on the same path sees what reached the file, not what the first one
    // holds in memory.
    platform::UserDefaults again(s.defaults.path());
    EXPECT_EQ(again.stringValue(Plate::modeKey), "day");
    EXPECT_EQ(again.value(Plate::scaleKey), json(1000));
    // NaN is no usable scale, so the default comes back rather than either end of the range.
    Plate::setScale(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(Plate::scale(), 1.25);
}

TEST(PlateLook, TheTwoPalettes) {
    struct Row {
        const char* name;
        // A pointer to member lets one row name a colour once and read it from both palettes.
        QColor Plate::Palette::*colour;
        const char* night;
        double nightAlpha;
        const char* day;
        double dayAlpha;
    };
    const Row rows[] = {
        {"ground", &Plate::Palette::ground, "#0a1220", 1, "#f4f1e8", 1},
        {"grid", &Plate::Palette::grid, "#5a8cbe", 0.1, "#26291f", 0.055},
        {"ink", &Plate::Palette::ink, "#d7e8f4", 1, "#26291f", 1},
        {"inkContext", &Plate::Palette::inkContext, "#9dbdd6", 1, "#4c4f42", 1},
        {"inkFaint", &Plate::Palette::inkFaint, "#6d90ad", 1, "#7a7d6e", 1},
        {"cell", &Plate::Palette::cell, "#101c30", 1, "#faf8f1", 1},
        {"frameLine", &Plate::Palette::frameLine, "#3e6a94", 1, "#26291f", 1},
        {"ok", &Plate::Palette::ok, "#57d693", 1, "#1a7a3f", 1},
        {"warn", &Plate::Palette::warn, "#f0a94e", 1, "#96600f", 1},
        {"alarm", &Plate::Palette::alarm, "#ff4f33", 1, "#c8351c", 1},
        {"mute", &Plate::Palette::mute, "#5a7d9c", 1, "#8a8e80", 1},
        {"selection", &Plate::Palette::selection, "#6fb1e8", 1, "#2456a6", 1},
    };
    for (const auto& r : rows) {
        const QColor n = Plate::palette(Plate::Mode::night).*r.colour;
        const QColor d = Plate::palette(Plate::Mode::day).*r.colour;
        EXPECT_EQ(hex(n), r.night) << r.name;
        // The hex text leaves out alpha, so it is checked apart. QColor stores it in 16 bits,
        // which is why 0.055 is compared within a small margin.
        EXPECT_NEAR(n.alphaF(), r.nightAlpha, 1e-4) << r.name;
        EXPECT_EQ(hex(d), r.day) << r.name;
        EXPECT_NEAR(d.alphaF(), r.dayAlpha, 1e-4) << r.name;
    }
}

TEST(PlateLook, ColoursFollowTheModeAndTallyIsAlarm) {
    Store s;
    // The mode is changed twice within one Store, so the colour functions have to look the palette
    // up afresh and not keep the first one.
    for (auto mode : {Plate::Mode::night, Plate::Mode::day}) {
        Plate::setMode(mode);
        EXPECT_EQ(Plate::ground(), Plate::palette(mode).ground);
        EXPECT_EQ(Plate::selection(), Plate::palette(mode).selection);
        EXPECT_EQ(Plate::tally(), Plate::alarm());
        const QPalette q = Plate::qtPalette(mode);
        EXPECT_EQ(q.color(QPalette::Window), Plate::palette(mode).ground);
        EXPECT_EQ(q.color(QPalette::WindowText), Plate::palette(mode).ink);
        EXPECT_EQ(q.color(QPalette::Active, QPalette::Highlight), Plate::palette(mode).selection);
        // Only the active group has the full selection colour, so a selection in an inactive
        // window can be told from one in the active window.
        EXPECT_NE(q.color(QPalette::Inactive, QPalette::Highlight), Plate::palette(mode).selection);
        EXPECT_EQ(q.color(QPalette::Disabled, QPalette::Text), Plate::palette(mode).mute);
    }
}

TEST(PlateLook, StartUpAppliesFusionInTheStoredMode) {
    Store s;
    // Written before applyAppearance, which is given this store and has to start in the mode it
    // finds there.
    s.defaults.setValue(Plate::modeKey, "day");
    EXPECT_EQ(Plate::applyAppearance(s.defaults), std::nullopt);  // every built-in face loaded
    // Fusion, under the plate's own scroll bars.
    auto* style = dynamic_cast<Plate::PlateStyle*>(QApplication::style());
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->baseStyle()->name().toLower(), "fusion");
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), Plate::palette(Plate::Mode::day).ground);
    Plate::setMode(Plate::Mode::night);
    // The application's palette outlives this test. It is pushed out explicitly after the mode
    // change, and is night when the test ends.
    Plate::applyPalette();
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), Plate::palette(Plate::Mode::night).ground);
}

TEST(PlateFonts, ProbesCompareTheFamilyActuallyMatched) {
    // Asking Qt for an unknown family still yields some substitute font, so a probe has to compare
    // the name of the font that was matched. An invented name must therefore fail.
    EXPECT_FALSE(Plate::familyMatches("Parlane Imaginary Grotesk"));
    EXPECT_TRUE(Plate::hasPlexMono());
    EXPECT_TRUE(Plate::hasPlexSans());
    EXPECT_EQ(Plate::fontProblem(), std::nullopt);
}

TEST(PlateFonts, FacesByWeight) {
    Store s;
    struct Case {
        QFont font;
        const char* family;
        int weight;
    };
    // Weights are moved to the faces in use. Mono turns Light into Normal and Bold into DemiBold
    // but keeps Medium, while sans has no Medium and goes up to DemiBold.
    const Case cases[] = {
        {Plate::mono(10), "IBM Plex Mono", QFont::Normal},
        {Plate::mono(10, QFont::Light), "IBM Plex Mono", QFont::Normal},
        {Plate::mono(10, QFont::Medium), "IBM Plex Mono", QFont::Medium},
        {Plate::mono(10, QFont::DemiBold), "IBM Plex Mono", QFont::DemiBold},
        {Plate::mono(10, QFont::Bold), "IBM Plex Mono", QFont::DemiBold},
        {Plate::sans(24), "IBM Plex Sans", QFont::Normal},
        {Plate::sans(24, QFont::Medium), "IBM Plex Sans", QFont::DemiBold},
        {Plate::sans(24, QFont::DemiBold), "IBM Plex Sans", QFont::DemiBold},
    };
    for (const auto& c : cases) {
        // QFontInfo describes the font Qt really found, not the one requested, so a silent
        // substitution would show up here.
        const QFontInfo info(c.font);
        EXPECT_EQ(info.family().toStdString(), c.family);
        EXPECT_EQ(info.weight(), c.weight) << c.family;
        EXPECT_FALSE(info.italic());
    }
    const QFontInfo slanted(Plate::italic(Plate::mono(11.5)));
    EXPECT_EQ(slanted.family().toStdString(), "IBM Plex Mono");
    EXPECT_TRUE(slanted.italic());
}

TEST(PlateFonts, SizesArePixelsOfTheScreen) {
    Store s;
    for (double scale : Plate::scaleSteps) {
        Plate::setScale(scale);
        const QFont f = Plate::mono(10);
        // Half a pixel of slack allows for rounding, for example of 12.5 at scale 1.25. The row
        // limits below, 46 and 22, are two less than the row pitches of 48 and 24.
        EXPECT_NEAR(QFontInfo(f).pixelSize(), 10 * scale, 0.5) << scale;
        // Every row's text fits the height of a ruled table's row.
        EXPECT_LE(QFontMetricsF(Plate::rowFont()).height(), Plate::large() ? 46 : 22) << scale;
    }
}

TEST(PlateFonts, TextStyles) {
    Store s;
    const auto caps = Plate::capsAttributes(9, Plate::inkFaint(), 1.2);
    EXPECT_EQ(caps.font.weight(), QFont::DemiBold);
    EXPECT_EQ(caps.font.letterSpacingType(), QFont::AbsoluteSpacing);
    EXPECT_NEAR(caps.font.letterSpacing(), 1.2, 1 / 64.0);  // Qt keeps 1/64 steps
    EXPECT_EQ(caps.color, Plate::inkFaint());
    // With no spacing given it is 1.4.
    EXPECT_NEAR(Plate::capsAttributes(10, Plate::ink()).font.letterSpacing(), 1.4, 1 / 64.0);

    // Without a font and a colour: the fixed font at 12, unscaled, and the
    // palette's text colour; the extra style is kept.
    const auto plain = Plate::textAttributes(std::nullopt, std::nullopt, {{}, {}, Qt::ElideRight});
    // The scale here is the default 1.25, so a scaled 12 would come out as 15 and fail.
    EXPECT_NEAR(QFontInfo(plain.font).pixelSize(), 12, 0.5);
    EXPECT_EQ(plain.color, QGuiApplication::palette().color(QPalette::WindowText));
    EXPECT_EQ(plain.elide, Qt::ElideRight);
    const auto given = Plate::textAttributes(Plate::rowFont(), Plate::ok());
    EXPECT_EQ(given.font, Plate::rowFont());
    EXPECT_EQ(given.color, Plate::ok());
}

TEST(PlateLook, Clocks) {
    const auto t = platform::wallNow();
    const std::string full = Plate::clockFull(t);
    EXPECT_TRUE(std::regex_match(full, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})"))) << full;
    // The date and the space after it take 11 characters, so the row form is the rest with its
    // milliseconds. The short form keeps 8 of those, hours to seconds.
    EXPECT_EQ(Plate::clockRow(t), full.substr(11));
    EXPECT_EQ(Plate::clockShort(t), full.substr(11, 8));
}

// A row's stamp reuses the text of its second, made once: in every order of
// stamps (the same second again, the next, one before, the milliseconds at
// either end) it reads as that second made anew, on every thread.
TEST(PlateLook, ClockStampsReadAsTheirOwnSecond) {
    using std::chrono::milliseconds;
    // Cut to a whole second so that each offset below lands in a known one: +999 ms is still this
    // second and +1000 ms is the next.
    const auto second = std::chrono::floor<std::chrono::seconds>(platform::wallNow());
    // Builds the expected text from nothing on each call, so it cannot share a mistake with text
    // the plate has kept.
    const auto made = [](platform::WallTime t) {
        // Rounds down, so one millisecond before the second belongs to the one before it and reads
        // .999.
        const auto whole = std::chrono::floor<std::chrono::seconds>(t);
        char ms[8];
        std::snprintf(ms, sizeof ms, ".%03d", int(std::chrono::duration_cast<milliseconds>(t - whole).count()));
        return platform::formatLocal(whole, "%Y-%m-%d %H:%M:%S") + ms;
    };
    // The order is the point of this list. It stays in a second, moves on, comes back and steps
    // before it, so text kept from the previous stamp is wrong whenever the second changes. The
    // 4380 hours are 182.5 days, which changes the date and, where clocks are changed, often the
    // offset from UTC as well.
    const std::vector<platform::WallTime> stamps = {
        second + milliseconds(0),    second + milliseconds(7),    second + milliseconds(999),
        second + milliseconds(1000), second + milliseconds(1500), second + milliseconds(250),
        second - milliseconds(1),    second + std::chrono::hours(4380) + milliseconds(42),
        second + milliseconds(60),
    };
    const auto stampAll = [&] {
        std::vector<std::pair<std::string, std::string>> got;
        for (const auto t : stamps) got.emplace_back(Plate::clockFull(t), made(t));
        return got;
    };
    for (const auto& [stamp, want] : stampAll()) EXPECT_EQ(stamp, want);
    std::vector<std::pair<std::string, std::string>> onAnother;
    // Runs the same stamps on a new thread, which may not pick up text half made for another. The
    // join has to come before onAnother is read.
    std::thread([&] { onAnother = stampAll(); }).join();
    for (const auto& [stamp, want] : onAnother) EXPECT_EQ(stamp, want);
}
