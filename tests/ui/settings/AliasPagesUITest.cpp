// The alias pages' decisions without widgets: the page an index and the
// remembered makers lead to, what it shows, where the found pop-up belongs,
// and which category buttons a device or a silent universe tints.
#include "ui/settings/AliasPagesUI.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using AliasPagesUI::Section;

// The page follows from the three arguments alone: the index, the remembered makers and the
// product list. A remembered maker is clamped to the page's own makers, so 7 on Lighting gives 1,
// -3 gives 0, and 4 on Audio, which has one maker, gives 0.
TEST(AliasPagesUI, EachPageShowsItsMakersSectionsAndCaption) {
    struct Case {
        int index;
        // Page index to maker index. A page without an entry starts at its first maker.
        std::map<int, int> remembered;
        std::string category;
        // The maker expected after clamping, not the remembered one.
        int maker;
        // Names are listed only when there is a choice. A page with one maker lists none and may
        // name it in the caption instead, as Audio does.
        std::vector<std::string> makerButtons;
        std::optional<std::string> caption;
        std::vector<Section> sections;
    };
    const std::vector<std::string> video{"Blackmagic Design", "PTZOptics", "AJA Video Systems"};
    const Case cases[] = {
        {0, {}, "OSC", 0, {}, std::nullopt, {Section::oscDestinations}},
        {1, {}, "MIDI \u00b7 MSC", 0, {}, std::nullopt, {Section::mscOut, Section::midiAliases}},
        {2, {}, "Lighting", 0, {"DMX universes", "ETC"}, std::nullopt, {Section::dmxAliases}},
        {2, {{2, 1}}, "Lighting", 1, {"DMX universes", "ETC"}, std::nullopt, {Section::eosConsoles}},
        // A maker remembered past the last shows the last; a page's memory
        // is its own.
        {2, {{2, 7}, {4, 0}}, "Lighting", 1, {"DMX universes", "ETC"}, std::nullopt, {Section::eosConsoles}},
        {2, {{4, 1}}, "Lighting", 0, {"DMX universes", "ETC"}, std::nullopt, {Section::dmxAliases}},
        {2, {{2, -3}}, "Lighting", 0, {"DMX universes", "ETC"}, std::nullopt, {Section::dmxAliases}},
        {3, {{3, 4}}, "Audio", 0, {}, "Meyer Sound", {Section::galaxies}},
        {4, {}, "Video", 0, video, std::nullopt, {Section::videohubs, Section::hyperdecks, Section::cameras}},
        {4, {{4, 1}}, "Video", 1, video, std::nullopt, {Section::ptzCameras}},
        {4, {{4, 2}}, "Video", 2, video, std::nullopt, {Section::helos}},
        {4, {{4, 3}}, "Video", 2, video, std::nullopt, {Section::helos}},
        {5, {}, "GPIO", 0, {}, std::nullopt, {Section::gpioBoxes}},
    };
    for (const Case& c : cases) {
        const auto page = AliasPagesUI::page(c.index, c.remembered, DeviceCatalog::products());
        // Fatal, because the result is dereferenced in the lines that follow.
        ASSERT_TRUE(page) << c.index;
        const std::string where = c.category + " maker " + std::to_string(c.maker);
        // The page carries an index into pages() instead of a name, so it is led back to the name
        // here.
        EXPECT_EQ(AliasPagesUI::pages()[std::size_t(page->category)].name, c.category) << where;
        EXPECT_EQ(page->maker, c.maker) << where;
        EXPECT_EQ(page->makerButtons, c.makerButtons) << where;
        EXPECT_EQ(page->makerCaption, c.caption) << where;
        EXPECT_EQ(page->sections, c.sections) << where;
    }
}

TEST(AliasPagesUI, AnIndexOutsideThePagesLeadsNowhere) {
    // Fixes the count the indices below depend on: 6 is the first one past the end. It is fatal,
    // since they would lose their meaning with another count.
    ASSERT_EQ(AliasPagesUI::pages().size(), 6u);
    for (const int index : {-1, 6, 7, -100})
        EXPECT_FALSE(AliasPagesUI::page(index, {}, DeviceCatalog::products())) << index;
}

TEST(AliasPagesUI, TheFoundPopupShowsWhereTheCatalogueHasProductsOfThePage) {
    std::vector<bool> shown;
    // Dereferenced unchecked, which is sound for 0 to 5 as long as there are six pages.
    for (int i = 0; i < 6; ++i) shown.push_back(AliasPagesUI::page(i, {}, DeviceCatalog::products())->foundPopup);
    EXPECT_EQ(shown, (std::vector<bool>{true, false, true, true, true, false}));

    // It follows the catalogue it is given, not a list of its own.
    DeviceCatalog::Product box;
    // Only the category is set, so it alone must decide. With the real products GPIO has no
    // pop-up; with this one it gains it and OSC loses it.
    box.category = "GPIO";
    EXPECT_TRUE(AliasPagesUI::page(5, {}, {box})->foundPopup);
    EXPECT_FALSE(AliasPagesUI::page(0, {}, {box})->foundPopup);
    EXPECT_FALSE(AliasPagesUI::page(0, {}, {})->foundPopup);
}

TEST(AliasPagesUI, ButtonTipsAndDeviceCaptions) {
    EXPECT_EQ(AliasPagesUI::categoryTip("MIDI \u00b7 MSC"),
              "MIDI aliases: which MIDI port each alias uses, what MSC it hears, and the show's MSC out");
    EXPECT_EQ(AliasPagesUI::categoryTip("GPIO"),
              "GPIO boxes on Modbus TCP: inputs that fire cues, and relays cues switch");
    for (const auto& category : AliasPagesUI::pages())
        EXPECT_TRUE(AliasPagesUI::categoryTip(category.name)) << category.name;
    // The lookup wants the exact name: a hyphen in place of the middle dot, or lower case, finds
    // no tip.
    EXPECT_FALSE(AliasPagesUI::categoryTip("MIDI - MSC"));
    EXPECT_FALSE(AliasPagesUI::categoryTip("osc"));
    EXPECT_EQ(AliasPagesUI::makerTip("ETC", "Lighting"), "show only ETC in Lighting");
    // Every device section has a caption; the alias sections are built by
    // their own code.
    for (const auto& category : AliasPagesUI::pages())
        for (const auto& maker : category.makers)
            for (const Section s : maker.sections) {
                // Compared for equality, so it holds both ways: a device section without a caption
                // fails, and so does an alias section that has one.
                const bool device = s != Section::oscDestinations && s != Section::mscOut &&
                                    s != Section::midiAliases && s != Section::dmxAliases;
                EXPECT_EQ(!AliasPagesUI::deviceCaption(s).empty(), device) << category.name << " " << maker.name;
            }
}

// The states go in as three lists of connected flags, for video, audio and lighting clients,
// followed by the flag for a silent universe. One false in a list marks its category, and an empty
// list marks nothing.
TEST(AliasPagesUI, ACategoryIsMarkedWhileOneOfItsClientsIsDownOrAUniverseIsSilent) {
    using States = AliasPagesUI::DeviceStates;
    struct Case {
        const char* what;
        States states;
        // In page order, as the loop over pages() collects them, whatever the order of the states.
        std::vector<std::string> marked;
    };
    // Lighting has two causes of its own, each tried alone: connected consoles do not hide a
    // silent universe, and a console that is down needs no silence.
    const Case cases[] = {
        {"no clients, nothing silent", {}, {}},
        {"every client connected", {{true, true}, {true}, {true}, false}, {}},
        {"one video client down", {{true, false}, {true}, {true}, false}, {"Video"}},
        {"a processor down", {{}, {false}, {}, false}, {"Audio"}},
        {"consoles connected, a universe silent", {{}, {}, {true, true}, true}, {"Lighting"}},
        {"a console down", {{}, {}, {false}, false}, {"Lighting"}},
        {"all at once", {{false}, {false}, {false}, true}, {"Lighting", "Audio", "Video"}},
    };
    for (const Case& c : cases) {
        const auto trouble = AliasPagesUI::trouble(c.states);
        std::vector<std::string> marked;
        // The loop asks about GPIO too, so marked() has to cope with a category the map does not
        // hold.
        for (const auto& category : AliasPagesUI::pages())
            if (AliasPagesUI::marked(trouble, category.name)) marked.push_back(category.name);
        EXPECT_EQ(marked, c.marked) << c.what;
        // GPIO is never in the map, so never marked; OSC and MIDI never
        // in trouble.
        EXPECT_EQ(trouble.count("GPIO"), 0u) << c.what;
        // at() throws for a missing key, so OSC and MIDI must be present and false, unlike GPIO,
        // which must be absent.
        EXPECT_FALSE(trouble.at("OSC")) << c.what;
        EXPECT_FALSE(trouble.at("MIDI \u00b7 MSC")) << c.what;
    }
}

}  // namespace
