// The show's names as the Settings tab decides about them: which it defines
// and of what kind, a new entry's default name, what a typed new name does
// and the texts of a rename and of a removed name still in use.
#include "ui/settings/AliasNamesUI.h"

#include <gtest/gtest.h>

namespace {

using AliasNamesUI::Kind;

// Sets the name and leaves the other fields at their defaults. It fits any default-constructible
// type whose name member takes a string.
template <class T>
T aliasNamesTestNamed(const std::string& name) {
    T item;
    item.name = name;
    return item;
}

// One entry of every kind, each under its own name.
Settings aliasNamesTestEveryKind() {
    // The names all differ, so a list that was skipped or given the wrong kind shows up under its
    // own name in the comparison.
    Settings s;
    s.oscDestinations = {aliasNamesTestNamed<OSCDestination>("osc")};
    s.midiAliases = {aliasNamesTestNamed<MIDIAlias>("midi")};
    s.dmxAliases = {aliasNamesTestNamed<DMXAlias>("dmx")};
    s.videohubs = std::vector{aliasNamesTestNamed<VideohubDef>("hub")};
    s.hyperdecks = std::vector{aliasNamesTestNamed<HyperDeckDef>("deck")};
    s.cameras = std::vector{aliasNamesTestNamed<CameraDef>("cam")};
    s.ptzCameras = std::vector{aliasNamesTestNamed<PTZDef>("ptz")};
    s.eosConsoles = std::vector{aliasNamesTestNamed<EosDef>("eos")};
    s.gpioBoxes = std::vector{aliasNamesTestNamed<GPIOBoxDef>("gpio")};
    s.helos = std::vector{aliasNamesTestNamed<HeloDef>("helo")};
    s.galaxies = std::vector{aliasNamesTestNamed<GalaxyDevice>("gal")};
    return s;
}

// The vectors are compared element by element, so the order is held as well as the kinds: OSC,
// MIDI and DMX aliases first, then the device lists.
TEST(AliasNamesUI, TheShowDefinesTheNamesOfItsElevenListsEachWithItsKind) {
    EXPECT_TRUE(AliasNamesUI::knownNames(Settings{}).empty());
    const auto every = aliasNamesTestEveryKind();
    EXPECT_EQ(AliasNamesUI::definedNames(every), (std::vector<AliasNamesUI::DefinedName>{{"osc", Kind::oscDestination},
                                                                                         {"midi", Kind::midiAlias},
                                                                                         {"dmx", Kind::dmxAlias},
                                                                                         {"hub", Kind::videohub},
                                                                                         {"deck", Kind::hyperDeck},
                                                                                         {"cam", Kind::camera},
                                                                                         {"ptz", Kind::ptzCamera},
                                                                                         {"eos", Kind::eosConsole},
                                                                                         {"gpio", Kind::gpioBox},
                                                                                         {"helo", Kind::helo},
                                                                                         {"gal", Kind::galaxy}}));
    // Eleven distinct names go in, so a count of eleven means none was dropped or merged.
    EXPECT_EQ(AliasNamesUI::knownNames(every).size(), 11u);

    // Absent device lists add nothing; camera links and remote triggers
    // define no name.
    Settings links;
    // The link refers to "cam" and "dmx", but no list here defines them; a reference alone must
    // not make a name known.
    links.cameraLinks = std::vector{CameraLink{.camera = "cam", .param = "iris", .slot = "dmx"}};
    EXPECT_TRUE(AliasNamesUI::knownNames(links).empty());
}

// The bare name is used when free; otherwise numbering starts at 2 and takes the lowest gap. With
// "new", "new 2" and "new 4" known, the result is "new 3", not "new 5".
TEST(AliasNamesUI, ANewEntryTakesTheFirstFreeNumberedName) {
    struct Case {
        std::set<std::string> known;
        std::string name;
    };
    const Case cases[] = {
        {{}, "new"},
        {{"new"}, "new 2"},
        {{"new", "new 2", "new 4"}, "new 3"},
        {{"New", "new "}, "new"},  // case and blanks count
        {{"universe 1"}, "new"},
    };
    for (const auto& c : cases) EXPECT_EQ(AliasNamesUI::freshName("new", c.known), c.name);
    // A name spelled with a combining accent is the precomposed one.
    EXPECT_EQ(AliasNamesUI::freshName("caf\u00E9", {"cafe\u0301"}), "caf\u00E9 2");
}

// The typed text is trimmed before it is judged. An empty result or the stored name itself is
// kept, a name held by another entry is refused, and what remains is taken. The check runs across
// all kinds: "gal" is refused for a MIDI alias because a GALAXY has it.
TEST(AliasNamesUI, ATypedNameIsKeptRefusedAsAnothersOrTaken) {
    using Outcome = AliasNamesUI::NameEdit::Outcome;
    // The same settings serve all cases, and they contain the stored entry too, so its own name
    // must not count as a clash with itself.
    const auto every = aliasNamesTestEveryKind();
    struct Case {
        std::string typed, stored;
        Outcome outcome;
        std::string name, fault;
    };
    // Case is significant: "DMX" replaces "dmx" as a new name instead of being kept as unchanged.
    const Case cases[] = {
        {"", "dmx", Outcome::keep, "", ""},
        {" \t ", "dmx", Outcome::keep, "", ""},
        {"dmx ", "dmx", Outcome::keep, "dmx", ""},
        {" house\t", "dmx", Outcome::take, "house", ""},
        {"DMX", "dmx", Outcome::take, "DMX", ""},
        {"\u00A0house\u2003", "dmx", Outcome::take, "house", ""},  // no-break and em spaces are blanks
        {" osc ", "dmx", Outcome::refuse, "osc",
         "\u201Cosc\u201D is already the name of an OSC destination — give this one a name no other alias or device "
         "of the show has"},
        {"gal", "midi", Outcome::refuse, "gal",
         "\u201Cgal\u201D is already the name of a GALAXY — give this one a name no other alias or device of the "
         "show has"},
        {"cam", "osc", Outcome::refuse, "cam",
         "\u201Ccam\u201D is already the name of a camera — give this one a name no other alias or device of the "
         "show has"},
    };
    for (const auto& c : cases) {
        const auto edit = AliasNamesUI::nameEdit(c.typed, c.stored, every);
        EXPECT_EQ(edit.outcome, c.outcome) << '"' << c.typed << '"';
        // For blank input the outcome is keep and the name is left unchecked, since there is no
        // new name to use. For "dmx " the name is checked, because the trimmed form is expected
        // there.
        if (c.outcome != Outcome::keep || !c.name.empty()) EXPECT_EQ(edit.name, c.name) << '"' << c.typed << '"';
        // Compared for every outcome, so keep and take must both leave the fault empty.
        EXPECT_EQ(edit.fault, c.fault) << '"' << c.typed << '"';
    }

    // Another spelling of a taken name is taken; another spelling of the
    // entry's own name is its own.
    Settings accents;
    // Two entries are needed: "bar" is the one being renamed in the first check, and the accented
    // one is then both the rival and, in the second check, the entry itself.
    accents.dmxAliases = {aliasNamesTestNamed<DMXAlias>("caf\u00E9"), aliasNamesTestNamed<DMXAlias>("bar")};
    EXPECT_EQ(AliasNamesUI::nameEdit("cafe\u0301", "bar", accents).outcome, Outcome::refuse);
    // Take, not keep: the two spellings count as one name for clashes, yet the newly typed
    // spelling is not dropped as unchanged.
    EXPECT_EQ(AliasNamesUI::nameEdit("cafe\u0301", "caf\u00E9", accents).outcome, Outcome::take);
}

// A count of zero drops its part of the sentence, and "and" appears only when both parts remain.
// With both at zero there is no message at all, hence the optional.
TEST(AliasNamesUI, TheRenameRowSaysWhatFollowedAndTheStillNamedRowHowMany) {
    struct Case {
        int cues, links;
        std::optional<std::string> message;
    };
    const Case cases[] = {
        {0, 0, std::nullopt},
        {1, 0, "renamed alias 'universe 1' to 'house' — 1 cue message(s) followed"},
        {0, 2, "renamed alias 'universe 1' to 'house' — 2 camera link field(s) followed"},
        {2, 2, "renamed alias 'universe 1' to 'house' — 2 cue message(s) and 2 camera link field(s) followed"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AliasNamesUI::renamedMessage("universe 1", "house", c.cues, c.links), c.message);
    // The count is of cue messages that still target a name no entry defines.
    EXPECT_EQ(AliasNamesUI::stillNamedMessage("Eos 1", 3),
              "no alias named 'Eos 1' — 3 cue message(s) target it (Settings → define it, or rename an existing "
              "alias to match)");
}

}  // namespace
