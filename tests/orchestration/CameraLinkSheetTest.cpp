// The camera-link sheet's decisions: its rows' order and title, the
// defaults of a new link, the whole colour corrector's block, what picking,
// removing and the cue table's switches store, and a stale row or tag that
// changes nothing.
#include "orchestration/CameraLinkSheet.h"

#include "model/CameraParams.h"

#include <gtest/gtest.h>

namespace {

namespace cls = CameraLinkSheet;

// Sets only the four fields the tests vary; enabled, lo, hi and onLost stay as a new CameraLink
// has them, which the tests on defaults and switches rely on.
CameraLink sheetTestLink(const std::string& camera, const std::string& slot, std::int64_t channel,
                         const std::string& param = "gain") {
    CameraLink l;
    l.camera = camera;
    l.slot = slot;
    l.channel = channel;
    l.param = param;
    return l;
}

// Builds a show in which an empty cameras or links argument leaves the optional list absent, not
// present and empty. Code under test has to cope with that absence, and comparisons of whole
// Settings can tell the two apart.
Settings sheetTestShow(std::vector<CameraLink> links, std::vector<std::string> aliases = {"Stage"},
                       std::vector<std::string> cameras = {"Cam A"}) {
    Settings s;
    for (const auto& a : aliases) s.dmxAliases.push_back(DMXAlias{.name = a});
    if (!cameras.empty()) {
        s.cameras.emplace();
        for (const auto& c : cameras) s.cameras->push_back(CameraDef{.name = c});
    }
    if (!links.empty()) s.cameraLinks = std::move(links);
    return s;
}

// The result holds positions in the show's own list, not copies of links, so a row can be traced
// back to the link it stands for. Sorting is by alias, then channel, and equal pairs keep their
// show order.
TEST(CameraLinkSheet, RowsByAliasThenChannelStableAndOfTheCamera) {
    // "Z" before "a"; a precomposed and a decomposed "é" are one alias.
    const Settings s = sheetTestShow({
        sheetTestLink("Cam A", "a", 1),             // 0
        sheetTestLink("Cam A", "Z", 9),             // 1
        sheetTestLink("Cam B", "A", 1),             // 2: another camera
        sheetTestLink("Cam A", "Z", 3),             // 3
        sheetTestLink("Cam A", "Z", 3, "wb"),       // 4: same alias and channel: show order
        sheetTestLink("Cam A", "B", 1),             // 5
        sheetTestLink("Cam A", "\u00e9", 2),        // 6
        sheetTestLink("Cam A", "e\u0301", 1),       // 7
    });
    // Read as B 1, Z 3, Z 3, Z 9, a 1, é 1, é 2. The two spellings of é sort as one alias, so
    // channel 1 (index 7) precedes channel 2 (index 6); comparing raw bytes would separate them.
    EXPECT_EQ(cls::sheetLinkIndices(s, "Cam A"), (std::vector<std::size_t>{5, 3, 4, 1, 0, 7, 6}));
    // Without a camera the filter is off, so index 2 of Cam B joins, and its alias A sorts first.
    EXPECT_EQ(cls::sheetLinkIndices(s, std::nullopt), (std::vector<std::size_t>{2, 5, 3, 4, 1, 0, 7, 6}));
    EXPECT_TRUE(cls::sheetLinkIndices(s, "Cam C").empty());
    EXPECT_TRUE(cls::sheetLinkIndices(Settings{}, "Cam A").empty());
}

// The total counts the camera's rows and "on" leaves out those with enabled set to false; an
// absent enabled counts as on. With no camera chosen the summary is empty.
TEST(CameraLinkSheet, Summary) {
    auto off = sheetTestLink("Cam A", "Stage", 1);
    off.enabled = false;
    struct Case {
        std::vector<CameraLink> links;
        std::optional<std::string> camera;
        std::string summary;
    };
    const std::vector<Case> cases{
        {{}, "Cam A", "Cam A \u2014 nothing linked yet"},
        {{off}, "Cam A", "Cam A \u2014 1 link, 0 on"},
        {{off, sheetTestLink("Cam A", "Stage", 2), sheetTestLink("Cam A", "Stage", 3)}, "Cam A",
         "Cam A \u2014 3 links, 2 on"},
        {{sheetTestLink("Cam A", "Stage", 2)}, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        const Settings s = sheetTestShow(c.links);
        EXPECT_EQ(cls::linkSheetSummary(s, c.camera, cls::sheetLinkIndices(s, c.camera)), c.summary);
    }
}

// The new link takes the first setting this camera has not linked on any alias, and the lowest
// channel free on the first alias, whichever camera uses the others. When either search finds
// nothing free it falls back, to gain or to channel 1, so adding still succeeds.
TEST(CameraLinkSheet, NewLinkDefaults) {
    const auto& all = CameraParams::all();
    // These links fill channels of Other from 1 upwards, yet the expected channel on Stage is 1:
    // the channel search looks at one alias, while the setting search looks across them.
    std::vector<CameraLink> everySetting;
    for (std::size_t i = 0; i < all.size(); ++i)
        everySetting.push_back(sheetTestLink("Cam A", "Other", std::int64_t(i + 1), all[i].id));
    std::vector<CameraLink> tenOfB;
    for (int c = 1; c <= 10; ++c) tenOfB.push_back(sheetTestLink("Cam B", "Stage", c));
    // All 512 channels of a DMX universe are taken, which forces the fallback to channel 1, shared
    // with Cam B.
    std::vector<CameraLink> full;
    for (int c = 1; c <= 512; ++c) full.push_back(sheetTestLink("Cam B", "Stage", c));
    struct Case {
        std::string label;
        std::vector<CameraLink> links;
        std::string param;
        std::int64_t channel;
    };
    const std::vector<Case> cases{
        {"empty show", {}, "gain", 1},
        {"gain taken on another alias", {sheetTestLink("Cam A", "Other", 4)}, "wb", 1},
        {"every setting of the camera linked", everySetting, "gain", 1},
        {"channels 1-10 used by another camera", tenOfB, "gain", 11},
        {"all 512 used", full, "gain", 1},
        {"a gap is filled", {sheetTestLink("Cam B", "Stage", 1), sheetTestLink("Cam B", "Stage", 3)}, "gain", 2},
    };
    for (const auto& c : cases) {
        Settings s = sheetTestShow(c.links, {"Stage", "Other"});
        // The empty show has no link list at all, so the count must be guarded before it is read.
        const std::size_t before = s.cameraLinks ? s.cameraLinks->size() : 0;
        ASSERT_TRUE(cls::addLink(s, "Cam A", {})) << c.label;
        ASSERT_EQ(s.cameraLinks->size(), before + 1) << c.label;
        const auto& made = s.cameraLinks->back();
        EXPECT_EQ(made.camera, "Cam A") << c.label;
        EXPECT_EQ(made.slot, "Stage") << c.label;  // always the first alias
        EXPECT_EQ(made.param, c.param) << c.label;
        EXPECT_EQ(made.channel, c.channel) << c.label;
        // A new link is on from the start, because on is stored as an absent enabled; its range
        // and lost value are absent too.
        EXPECT_FALSE(made.enabled || made.lo || made.hi || made.onLost) << c.label;
    }
}

TEST(CameraLinkSheet, InlineCameraAndAliasComeFirstEvenWithASheetCamera) {
    // The show has no camera and no alias: both are made, numbered past the
    // names already in use, and the link names the sheet's camera.
    Settings s;
    // The names in braces are not in the show but still count as used: camera 1 is taken, so 2 is
    // made, and universe 1 and 2 are taken, so 3 is made.
    ASSERT_TRUE(cls::addLink(s, "Cam Z", {"camera 1", "universe 1", "universe 2"}));
    ASSERT_TRUE(s.cameras);
    ASSERT_EQ(s.cameras->size(), 1u);
    EXPECT_EQ(s.cameras->front().name, "camera 2");
    EXPECT_EQ(s.cameras->front().host, "");
    EXPECT_FALSE(s.cameras->front().mac || s.cameras->front().followMAC || s.cameras->front().suspended);
    ASSERT_EQ(s.dmxAliases.size(), 1u);
    EXPECT_EQ(s.dmxAliases[0].name, "universe 3");
    EXPECT_EQ(s.dmxAliases[0].net, "sacn");
    EXPECT_EQ(s.dmxAliases[0].universe, 1);
    EXPECT_FALSE(s.dmxAliases[0].priority);
    EXPECT_EQ(s.cameraLinks->back().camera, "Cam Z");
    EXPECT_EQ(s.cameraLinks->back().slot, "universe 3");

    // Without a sheet camera the made one is taken; the universe stays 1
    // whatever the name's number.
    Settings t;
    // Neither A nor B is a numbered name, yet the new alias gets 3: numbering begins one past the
    // number of aliases present.
    t.dmxAliases = {DMXAlias{.name = "A"}, DMXAlias{.name = "B"}};
    EXPECT_EQ(cls::createDMXAliasInline(t, {}), "universe 3");
    EXPECT_EQ(t.dmxAliases.back().universe, 1);
    Settings u;
    // With nothing in the show and no names in use, both numbers start at 1, and the link refers
    // to the camera and alias just made.
    ASSERT_TRUE(cls::addLink(u, std::nullopt, {}));
    EXPECT_EQ(u.cameraLinks->back().camera, "camera 1");
    EXPECT_EQ(u.cameraLinks->back().slot, "universe 1");
}

// The block starts at the first free channel and needs 23 in a row. Only its last channel is
// checked against 512: 490 + 22 = 512 fits, 491 + 22 = 513 does not. Channels already used inside
// the block do not stop it.
TEST(CameraLinkSheet, WholeCorrectorChecksOnlyTheBlocksEnd) {
    struct Case {
        std::string label;
        std::vector<CameraLink> links;
        std::optional<cls::Row> row;
        std::size_t added;
        std::int64_t first;
    };
    // With 1 to 489 in use the first free channel is 490, and one more link moves it to 491, so
    // these two lists sit on either side of the limit.
    std::vector<CameraLink> to489, to490;
    for (int c = 1; c <= 489; ++c) to489.push_back(sheetTestLink("Cam B", "Stage", c));
    to490 = to489;
    to490.push_back(sheetTestLink("Cam B", "Stage", 490));
    // Channel 5 is free, 7 is used: the block from 5 shares 7.
    std::vector<CameraLink> gap{sheetTestLink("Cam B", "Stage", 1), sheetTestLink("Cam B", "Stage", 2),
                                sheetTestLink("Cam B", "Stage", 3), sheetTestLink("Cam B", "Stage", 4),
                                sheetTestLink("Cam B", "Stage", 7)};
    const std::vector<Case> cases{
        {"from 490", to489, cls::Row{"system", "linked 23 settings of 'Cam A' to Stage 490\u2013512"}, 23, 490},
        {"from 491", to490,
         cls::Row{"FAULT", "no room for 23 consecutive channels in Stage from 491 \u2014 nothing added"}, 0, 0},
        {"over a used channel", gap, cls::Row{"system", "linked 23 settings of 'Cam A' to Stage 5\u201327"}, 23, 5},
    };
    for (const auto& c : cases) {
        Settings s = sheetTestShow(c.links);
        // Read without a guard because each case here starts with at least one link; an empty case
        // would have no list.
        const std::size_t before = s.cameraLinks->size();
        const auto row = cls::addFullPersonality(s, "Cam A", {});
        // A row comes back for the refusal as well as for success, so the user is told either way;
        // proto separates the two.
        ASSERT_TRUE(row) << c.label;
        EXPECT_EQ(row->proto, c.row->proto) << c.label;
        EXPECT_EQ(row->message, c.row->message) << c.label;
        // A refused block adds nothing, not even the settings that would still have fitted.
        ASSERT_EQ(s.cameraLinks->size(), before + c.added) << c.label;
        if (!c.added) continue;
        const auto& all = CameraParams::all();
        for (std::size_t i = 0; i < c.added; ++i) {
            // Settings follow the order of CameraParams::all(), one channel each, so in the gap
            // case the first lands on 5 and the last on 5 + 22 = 27.
            const auto& l = (*s.cameraLinks)[before + i];
            EXPECT_EQ(l.param, all[i].id) << c.label;
            EXPECT_EQ(l.channel, c.first + std::int64_t(i)) << c.label;
            EXPECT_EQ(l.camera, "Cam A") << c.label;
        }
    }
}

// The ends lo and hi and the onLost value are in the units of the chosen setting, so they are
// dropped when the setting really changes. Picking the same setting again, or another alias, keeps
// them.
TEST(CameraLinkSheet, PickingStoresAndANewSettingClearsItsEnds) {
    auto ranged = sheetTestLink("Cam A", "Stage", 7);
    ranged.lo = -6;
    ranged.hi = 12;
    // Zero is a stored value and differs from absent, which is why the checks below use has_value.
    ranged.onLost = 0;
    struct Case {
        std::string column, value;
        bool makeNew;
        bool keepsEnds;
        std::string slot, param;
    };
    // In the last case value is empty and makeNew is set: the alias is created first, and its
    // name, universe 3, becomes the link's slot.
    const std::vector<Case> cases{
        {"cl-param", "wb", false, false, "Stage", "wb"},
        {"cl-param", "gain", false, true, "Stage", "gain"},
        {"cl-slot", "Other", false, true, "Other", "gain"},
        {"cl-slot", "", true, true, "universe 3", "gain"},
    };
    for (const auto& c : cases) {
        Settings s = sheetTestShow({ranged}, {"Stage", "Other"});
        EXPECT_EQ(cls::pick(s, 0, c.column, c.value, c.makeNew, {}), cls::Picked::stored) << c.value;
        const auto& l = s.cameraLinks->front();
        EXPECT_EQ(l.slot, c.slot);
        EXPECT_EQ(l.param, c.param);
        EXPECT_EQ(l.lo.has_value(), c.keepsEnds) << c.column << " " << c.value;
        EXPECT_EQ(l.hi.has_value(), c.keepsEnds);
        EXPECT_EQ(l.onLost.has_value(), c.keepsEnds);
        if (c.makeNew) EXPECT_EQ(s.dmxAliases.back().name, "universe 3");
    }
    // A stale row, or none, changes nothing and makes no alias.
    Settings s = sheetTestShow({ranged});
    const Settings before = s;
    // makeNew is set on purpose: if the alias were created before the row was checked, the link
    // would stay unchanged but the show would gain an unused alias. Comparing the whole Settings
    // catches that.
    EXPECT_EQ(cls::pick(s, 1, "cl-slot", "", true, {}), cls::Picked::nothing);
    EXPECT_EQ(cls::pick(s, std::nullopt, "cl-param", "wb", false, {}), cls::Picked::nothing);
    EXPECT_EQ(s, before);
}

// removeQuestion turns a row index into the dialog's words plus the link's identity, and
// removeLink later works from that identity. Between the two the list may change, so the index
// must not be kept.
TEST(CameraLinkSheet, RemoveAsksWithTheLinksWordsAndRemovesByIdentity) {
    const Settings shown = sheetTestShow({sheetTestLink("Cam A", "Stage", 7), sheetTestLink("Cam A", "Stage", 9, "x")});
    const auto gain = cls::removeQuestion(shown, 0);
    ASSERT_TRUE(gain);
    EXPECT_EQ(gain->caption, "confirm removal");
    EXPECT_EQ(gain->message,
              "the link from Stage ch 7 to \u201CCam A\u201D Gain \u2014 that channel stops reaching the camera");
    EXPECT_EQ(gain->note, "there is no undo \u2014 the document saves immediately");
    EXPECT_EQ(gain->confirmTitle, "Remove");
    EXPECT_EQ(gain->removedRow, "removed the link from Stage ch 7 to 'Cam A' Gain");
    // A setting the table does not have is named by its id.
    EXPECT_EQ(cls::removeQuestion(shown, 1)->removedRow, "removed the link from Stage ch 9 to 'Cam A' x");
    // Index 2 is one past the last link; like no index at all, it yields no question.
    EXPECT_FALSE(cls::removeQuestion(shown, 2));
    EXPECT_FALSE(cls::removeQuestion(shown, std::nullopt));

    // The link asked about goes, even after the list moved under it; once
    // gone, nothing else goes.
    Settings s = shown;
    // The insertion moves channel 7 from index 0 to index 1. Removing by the old index would
    // delete channel 1 instead.
    s.cameraLinks->insert(s.cameraLinks->begin(), sheetTestLink("Cam A", "Stage", 1));
    EXPECT_TRUE(cls::removeLink(s, gain->link));
    ASSERT_EQ(s.cameraLinks->size(), 2u);
    EXPECT_EQ((*s.cameraLinks)[0].channel, 1);
    EXPECT_EQ((*s.cameraLinks)[1].channel, 9);
    // A second removal with the same identity returns false and leaves the list alone, so a
    // repeated confirmation does no harm.
    EXPECT_FALSE(cls::removeLink(s, gain->link));
    EXPECT_EQ(s.cameraLinks->size(), 2u);

    // The only link removed leaves no list at all.
    Settings one = sheetTestShow({sheetTestLink("Cam A", "Stage", 7)});
    EXPECT_TRUE(cls::removeLink(one, one.cameraLinks->front().id));
    // The list returns to absent, the same state as a show that never had a link, so the two
    // compare equal in this field.
    EXPECT_FALSE(one.cameraLinks.has_value());
}

// Off is stored as false and on as no value, so switching a link off and on again restores its
// original stored form. The calls change the show directly and return the row that describes the
// change.
TEST(CameraLinkSheet, SwitchesStoreAbsentForOnAndSayWhat) {
    // Three links chosen so that a camera-wide switch must cross aliases, Stage and Booth, but
    // stop at Cam B.
    Settings s = sheetTestShow({sheetTestLink("Cam A", "Stage", 7), sheetTestLink("Cam A", "Booth", 2, "wb"),
                                sheetTestLink("Cam B", "Stage", 8)},
                               {"Stage", "Booth"}, {"Cam A", "Cam B"});
    auto row = cls::setLinkEnabled(s, 0, false);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->proto, "system");
    EXPECT_EQ(row->message, "unlinked Stage ch 7 \u2192 'Cam A' Gain");
    EXPECT_EQ((*s.cameraLinks)[0].enabled, false);
    row = cls::setLinkEnabled(s, 0, true);
    EXPECT_EQ(row->message, "linked Stage ch 7 \u2192 'Cam A' Gain");
    // An explicit true would also mean on, but would leave the show different from one never
    // switched.
    EXPECT_FALSE((*s.cameraLinks)[0].enabled.has_value());

    // Covers both links of Cam A with a single row, not one row for each link.
    row = cls::setCameraEnabled(s, "Cam A", false);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->message, "camera 'Cam A': every link off");
    EXPECT_EQ((*s.cameraLinks)[0].enabled, false);
    EXPECT_EQ((*s.cameraLinks)[1].enabled, false);  // on another alias too
    // Cam B shares the alias Stage with Cam A, so this fails if the switch matched by alias
    // instead of by camera.
    EXPECT_FALSE((*s.cameraLinks)[2].enabled.has_value());
    EXPECT_EQ(cls::setCameraEnabled(s, "Cam A", true)->message, "camera 'Cam A': every link on");
    EXPECT_FALSE((*s.cameraLinks)[1].enabled.has_value());

    // A stale tag, or a show without links, changes nothing.
    const Settings before = s;
    // With three links, 3 is one past the end and -1 is below the start; both bounds must be
    // checked before the list is indexed.
    EXPECT_FALSE(cls::setLinkEnabled(s, 3, false));
    EXPECT_FALSE(cls::setLinkEnabled(s, -1, false));
    EXPECT_EQ(s, before);
    Settings none;
    // Here the link list is absent, not empty, so both switches must test for it before reading;
    // they then return no row, and nothing is reported.
    EXPECT_FALSE(cls::setCameraEnabled(none, "Cam A", false));
    EXPECT_FALSE(cls::setLinkEnabled(none, 0, false));
}

}  // namespace
