// The lamp rule, the short device names it uses, the bar colours behind
// titles and the palette colours of the lamp's tints.
#include "RecallTestSupport.h"

#include "ui/mainwindow/RecallColourBar.h"
#include "ui/mainwindow/RecallLamp.h"

using RecallLamp::Lamp;
using RecallLamp::Target;
using Tint = RecallFace::Tint;

namespace {

// These four builders name only the fields a case depends on and leave the rest at Target's
// defaults, so a changed default in Target can change what the cases below mean.
Target offline(std::string device) { return {.device = std::move(device), .answering = false}; }
Target unknown(std::string word = "") { return {.device = "X", .known = false, .word = std::move(word)}; }
Target asked(std::string word, bool pulses = false) {
    return {.device = "D", .asAsked = true, .word = std::move(word), .pulses = pulses};
}
Target notAsked(std::string word = "IDLE") { return {.device = "D", .word = std::move(word)}; }

}  // namespace

// The rows pin an order of precedence: an unknown device beats offline ones, and an offline one
// beats any count of targets that are as asked. Two offline targets followed by an unknown one
// therefore give "NO DECK", not "2 OFFLINE".
TEST(RecallLamp, TheFirstRuleThatAppliesDecidesTheLamp) {
    struct Case {
        const char* what;
        std::vector<Target> targets;
        Lamp lamp;
    };
    // In the expected lamp the third value is true only where a pulsing target sits among targets
    // that are all as asked, and the fourth only where every target is as asked. When just some
    // are, the word comes from the first that is and the count runs over all targets: IDLE, ON,
    // REC gives "ON 2/3".
    const Case cases[] = {
        {"no targets", {}, {"", Tint::inkContext, false, false}},
        {"unknown, no word", {unknown()}, {"NO DEVICE", Tint::alarm, false, false}},
        {"unknown with its word", {unknown("NO HUB")}, {"NO HUB", Tint::alarm, false, false}},
        {"unknown after offline ones",
         {offline("A"), offline("B"), unknown("NO DECK")},
         {"NO DECK", Tint::alarm, false, false}},
        {"first unknown wins",
         {asked("LIVE"), unknown("NO BOX"), unknown("NO HELO")},
         {"NO BOX", Tint::alarm, false, false}},
        {"one offline", {asked("LIVE"), offline("Videohub Studio A")}, {"STUDIO A OFFLINE", Tint::alarm, false, false}},
        {"two offline", {offline("A"), asked("LIVE"), offline("B")}, {"2 OFFLINE", Tint::alarm, false, false}},
        {"none as asked", {notAsked(), notAsked(), notAsked()}, {"", Tint::inkContext, false, false}},
        {"all as asked", {asked("LIVE"), asked("ON"), asked("REC")}, {"LIVE", Tint::ok, false, true}},
        {"all as asked, one pulses",
         {asked("LIVE"), asked("ON", true), asked("REC")},
         {"LIVE", Tint::alarm, true, true}},
        {"some as asked", {notAsked("IDLE"), asked("ON"), asked("REC")}, {"ON 2/3", Tint::warn, false, false}},
        {"some as asked, a pulse does not count",
         {asked("REC", true), notAsked()},
         {"REC 1/2", Tint::warn, false, false}},
    };
    for (const auto& c : cases) EXPECT_EQ(RecallLamp::lamp(c.targets), c.lamp) << c.what;
}

// The 12-character limit decides whether a name is shortened, not how long the result may be:
// "STAGE LEFT WIDE" has 15 characters, because losing its first word is not followed by a cut. The
// names starting with "HD" and "Zoë" keep that word and are cut at 12 instead. In the last row a
// letter and its combining accent count as one character, so no accent is lost.
TEST(RecallLamp, ShortNamesFitALampAndAreUpperCased) {
    const std::pair<std::string, std::string> cases[] = {
        {"Deck 1", "DECK 1"},
        {"  deck a\t", "DECK A"},
        {"Main Videohub", "VIDEOHUB"},
        {"Videohub Studio A", "STUDIO A"},
        {"HD Deck Stage Left", "HD DECK STAG"},
        {"twelve chars", "TWELVE CHARS"},                    // exactly 12: kept whole
        {"Recorder  Stage   Left Wide", "STAGE LEFT WIDE"},  // empty pieces dropped
        {"Abcdefghijklmnop", "ABCDEFGHIJKL"},                // one long word is cut
        {"Zoë Décks Ünit", "ZOË DÉCKS ÜN"},                  // characters, not bytes
        {"Rékorder Bühne Links", "BÜHNE LINKS"},
        {"e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301",
         "E\u0301E\u0301E\u0301E\u0301E\u0301E\u0301E\u0301E\u0301E\u0301E\u0301E\u0301E\u0301"},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(RecallLamp::shortName(name), expected) << name;
}

TEST(RecallColourBar, NamesInAnyCaseGiveTheirBarAndOthersNone) {
    const QColor red = QColor::fromRgbF(0.75f, 0.23f, 0.17f);
    EXPECT_EQ(RecallColour::bar("red"), red);
    EXPECT_EQ(RecallColour::bar("RED"), red);
    EXPECT_EQ(RecallColour::bar("Violet"), QColor::fromRgbF(0.49f, 0.36f, 0.77f));
    EXPECT_EQ(RecallColour::bar("grey"), QColor::fromRgbF(0.42f, 0.45f, 0.50f));
    // An absent name and an unlisted one both give an empty optional rather than a fallback
    // colour. Case is ignored but spaces are not, so " red" finds nothing.
    for (const std::optional<std::string>& name :
         {std::optional<std::string>("none"), std::optional<std::string>(), std::optional<std::string>("orange"),
          std::optional<std::string>(" red")}) {
        EXPECT_FALSE(RecallColour::bar(name)) << name.value_or("(no name)");
    }
}

struct RecallTintTest : platetest::Plated {};

TEST_F(RecallTintTest, ATintIsItsRoleInThePaletteOfTheModeInForce) {
    for (const auto mode : {Plate::Mode::night, Plate::Mode::day}) {
        // The mode has to be in force before either side is read, since both are looked up at the
        // moment of comparison. A tint remembered from the night pass would be compared with the
        // day palette here.
        look(mode, 1.25);
        EXPECT_EQ(RecallColour::tint(Tint::inkContext), Plate::inkContext());
        EXPECT_EQ(RecallColour::tint(Tint::ok), Plate::ok());
        EXPECT_EQ(RecallColour::tint(Tint::warn), Plate::warn());
        EXPECT_EQ(RecallColour::tint(Tint::alarm), Plate::tally());
    }
}

// Equality has to take in the pulse flag, or two faces that differ only in pulsing would pass for
// the same one.
TEST(RecallFaceValue, DefaultFacesAreEqualUntilOneFieldChanges) {
    EXPECT_EQ(RecallFace(), RecallFace());
    RecallFace pulsing;
    pulsing.pulse = true;
    EXPECT_NE(RecallFace(), pulsing);
}
