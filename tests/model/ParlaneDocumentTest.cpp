// The show document as a value: its reader and writer, the version kept as
// read, the camera-patch migration and the MSC migration, and the alias
// operations it passes on to the cue table.
#include "model/JsonCodec.h"
#include "model/ParlaneDocument.h"

#include <gtest/gtest.h>

#include <cmath>

using jsonio::decodeText;
using jsonio::encodeText;

namespace {

// Exercises the show document as a plain value that is read, changed, written and compared with
// ==. Reading leaves an unset MSC mark unset, so the MSC migration is a separate call on the
// document afterwards. That migration and the one for camera patches work on the settings and must
// settle after one run, which the tests check by running them again. Alias operations and the
// search for MSC actions go through the cues, disabled ones included. This helper reports a
// refused text as a failure but returns a default document, so the calling test goes on.
ParlaneDocument read(std::string_view text) {
    auto r = decodeText<ParlaneDocument>(text);
    EXPECT_TRUE(r.ok()) << r.error.description();
    return r.ok() ? *r.value : ParlaneDocument{};
}

// Builds a cue from its two action lists; members not named here keep the defaults of CueEntry.
// The lists are taken by value and then moved, so a caller's own vector stays intact.
CueEntry entry(std::vector<Action> actions, std::vector<Action> exitActions = {}, bool enabled = true) {
    CueEntry e;
    e.enabled = enabled;
    e.actions = std::move(actions);
    e.exitActions = std::move(exitActions);
    return e;
}

// Builds an old-style patch. Each row holds a parameter name, an offset added to start and an
// optional enabled mark, so start 101 with offset 1 means channel 102.
LegacyCameraPatch patch(std::string camera, std::string slot, std::int64_t start,
                        std::optional<std::vector<LegacyCameraPatch::Row>> rows) {
    LegacyCameraPatch p;
    p.camera = std::move(camera);
    p.slot = std::move(slot);
    p.start = start;
    p.rows = std::move(rows);
    return p;
}

} // namespace

TEST(ParlaneDocument, NewDocumentAndEmptyFileAreTheSame) {
    ParlaneDocument fresh;
    EXPECT_EQ(fresh.version, 1);
    EXPECT_EQ(fresh.version, ParlaneDocument::currentVersion);
    EXPECT_TRUE(fresh.entries.empty());
    EXPECT_FALSE(fresh.disabledGroups);
    EXPECT_FALSE(fresh.recall);
    // A new show is born with the MSC mark set, so adoptMSCNoDefault finds nothing to do in it.
    EXPECT_EQ(fresh.settings.mscNoDefault, std::optional<bool>(true));
    EXPECT_EQ(fresh.settings, Settings{});

    EXPECT_EQ(read("{}"), fresh);
    // Null counts as absent, everywhere at the top level.
    EXPECT_EQ(read(R"({"version": null, "settings": null, "entries": null, "disabledGroups": null, "recall": null})"),
              fresh);

    // A settings object without the MSC mark is not a new show's settings:
    // the mark stays unset for the MSC migration to see.
    EXPECT_FALSE(read(R"({"settings": {}})").settings.mscNoDefault);

    // A new document writes its three plain keys and nothing unset.
    auto w = encodeText(fresh);
    ASSERT_TRUE(w.ok()) << w.error;
    // Parsed again so that the checks do not depend on spacing or on the order of the keys.
    auto j = nlohmann::json::parse(w.text);
    EXPECT_EQ(j.size(), 3u);
    EXPECT_EQ(j["version"], 1);
    EXPECT_EQ(j["entries"], nlohmann::json::array());
    EXPECT_EQ(j["settings"]["mscNoDefault"], true);
    // Searching the whole text also catches an unset member written as null deep inside the
    // settings.
    EXPECT_EQ(w.text.find("null"), std::string::npos);
}

TEST(ParlaneDocument, OptionalPartsAreWrittenOnlyWhenSet) {
    ParlaneDocument doc;
    doc.disabledGroups = std::vector<std::string>{"Act 2", "Tech"};
    doc.recall = RecallGrid{};
    // The grid has to be set on the line before, since add is reached through the optional.
    // emplace_back returns the new cue, so the button points at a cue that is in the table.
    doc.recall->add(doc.entries.emplace_back().id, 0, 0, "House");
    doc.entries.push_back(entry({action::Wait{.ms = 500}}));

    auto w = encodeText(doc);
    ASSERT_TRUE(w.ok()) << w.error;
    auto j = nlohmann::json::parse(w.text);
    EXPECT_EQ(j["disabledGroups"], nlohmann::json({"Act 2", "Tech"}));
    EXPECT_EQ(j["recall"]["buttons"].size(), 1u);
    EXPECT_EQ(read(w.text), doc);

    // An empty list of groups is set, and stays set.
    doc.disabledGroups = std::vector<std::string>{};
    EXPECT_EQ(read(encodeText(doc).text).disabledGroups, std::optional<std::vector<std::string>>(std::vector<std::string>{}));
}

TEST(ParlaneDocument, AnyBadPartFailsTheWholeDocumentWithItsPath) {
    struct Case {
        const char* text;
        const char* path;  // where the error says it failed
    };
    // Several rows sit just past a limit or after a good element. 1e300 is a whole number but too
    // large for a 64-bit integer, 70000 is above the highest port, and the bad trigger is in the
    // second cue, so the index in the path is tested too. The recall row lacks its cols.
    const Case cases[] = {
        {"[]", ""},
        {"\"show\"", ""},
        {"{\"version\": 1.5}", "version"},
        {"{\"version\": \"1\"}", "version"},
        {"{\"version\": 1e300}", "version"},
        {"{\"entries\": {}}", "entries"},
        {"{\"disabledGroups\": [\"Act 1\", 2]}", "disabledGroups[1]"},
        {"{\"settings\": {\"oscInPort\": 70000}}", "settings.oscInPort"},
        {"{\"settings\": {\"gpioBoxes\": [{\"name\": \"Box\", \"onMonitor\": \"yes\"}]}}", "settings.gpioBoxes[0]"},
        {"{\"settings\": {\"cameraPatches\": [{\"camera\": \"Cam\", \"slot\": \"FOH\"}]}}", "settings.cameraPatches[0]"},
        {"{\"entries\": [{}, {\"trigger\": {\"manual\": {}, \"mscExact\": {}}}]}", "entries[1].trigger"},
        {"{\"entries\": [{\"id\": \"not-a-uuid\"}]}", "entries[0].id"},
        {"{\"recall\": {\"rows\": 4, \"buttons\": []}}", "recall"},
    };
    for (const auto& c : cases) {
        auto r = decodeText<ParlaneDocument>(c.text);
        ASSERT_FALSE(r.ok()) << c.text;
        // Only the start of the path is compared, so an error may point deeper than the row says.
        // An empty path matches any error; for those two rows only the refusal and its message
        // count.
        EXPECT_EQ(r.error.path.rfind(c.path, 0), 0u) << c.text << " failed at " << r.error.description();
        EXPECT_FALSE(r.error.message.empty()) << c.text;
    }
    // A trigger takes exactly one case, as an OSC argument does, and reports a second one with the
    // shared message.
    auto twoCases = decodeText<ParlaneDocument>(R"({"entries": [{"trigger": {"manual": {}, "mscExact": {}}}]})");
    EXPECT_EQ(twoCases.error.message, jsonio::kInvalidCaseCount);
}

TEST(ParlaneDocument, VersionIsKeptAsReadAndNewerFilesAreNamed) {
    // Covers a newer, the current, a zero and a negative version. Writing must give back the
    // number that was read and not raise or lower it to currentVersion.
    for (std::int64_t v : {std::int64_t{7}, std::int64_t{1}, std::int64_t{0}, std::int64_t{-3}}) {
        auto doc = read("{\"version\": " + std::to_string(v) + "}");
        EXPECT_EQ(doc.version, v);
        EXPECT_EQ(nlohmann::json::parse(encodeText(doc).text)["version"], v);
    }
    ParlaneDocument newer;
    newer.version = 7;
    // The warning depends on the version being above currentVersion: 7 is, while 1 and 0 are not
    // and give no text. The file name comes from the caller.
    EXPECT_EQ(newer.newerVersionWarning("Matinee.parlane"),
              std::optional<std::string>(
                  "Matinee.parlane was written by a newer Parlane (v7); unknown settings may be lost if you save."));
    EXPECT_FALSE(ParlaneDocument{}.newerVersionWarning("Matinee.parlane"));
    newer.version = 0;
    EXPECT_FALSE(newer.newerVersionWarning("Matinee.parlane"));
}

TEST(ParlaneDocument, CameraPatchesBecomeLinksOnlyWhereNoLinksAreSet) {
    // Gives channels 101 + 0 = 101 and 101 + 1 = 102. An unset enabled mark counts as on, so only
    // "wb" ends up disabled.
    const LegacyCameraPatch gainAndWb = patch("Cam 1", "FOH", 101, std::vector<LegacyCameraPatch::Row>{
                                                                        {"gain", 0, std::nullopt},
                                                                        {"wb", 1, false},
                                                                    });
    const LegacyCameraPatch tint = patch("Cam 2", "Stage", 7, std::vector<LegacyCameraPatch::Row>{{"tint", 2, std::nullopt}});
    // 512 + 1 = 513 lies beyond 512, the last channel of a DMX universe, so this row gives no
    // link.
    const LegacyCameraPatch offTheEnd = patch("Cam 3", "FOH", 512, std::vector<LegacyCameraPatch::Row>{{"gain", 1, std::nullopt}});
    // Channel and enabled are left alone here; the expected 1 and true are the defaults of a link.
    CameraLink kept;
    kept.camera = "Cam 9";
    kept.param = "gain";
    kept.slot = "FOH";

    using Patches = std::optional<std::vector<LegacyCameraPatch>>;
    using Links = std::optional<std::vector<CameraLink>>;
    struct Case {
        const char* what;
        Patches patches;
        Links links;
        // Expected links as camera/param/channel/enabled, or unset.
        std::optional<std::vector<std::tuple<std::string, std::string, std::int64_t, bool>>> expected;
    };
    // Whether links are set decides, not how many there are: a list that is set but empty blocks
    // the conversion just as a full one does. A conversion that finds nothing leaves the links
    // unset and does not store an empty list.
    const Case cases[] = {
        {"no patches", std::nullopt, std::nullopt, std::nullopt},
        {"two patches, no links", std::vector{gainAndWb, tint}, std::nullopt,
         std::vector<std::tuple<std::string, std::string, std::int64_t, bool>>{
             {"Cam 1", "gain", 101, true}, {"Cam 1", "wb", 102, false}, {"Cam 2", "tint", 9, true}}},
        {"links set but empty", std::vector{gainAndWb}, std::vector<CameraLink>{},
         std::vector<std::tuple<std::string, std::string, std::int64_t, bool>>{}},
        {"links set", std::vector{gainAndWb}, std::vector<CameraLink>{kept},
         std::vector<std::tuple<std::string, std::string, std::int64_t, bool>>{{"Cam 9", "gain", 1, true}}},
        {"empty patch list", std::vector<LegacyCameraPatch>{}, std::nullopt, std::nullopt},
        {"patches that yield no link", std::vector{offTheEnd}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        ParlaneDocument doc;
        doc.settings.cameraPatches = c.patches;
        doc.settings.cameraLinks = c.links;
        doc.migrateCameraPatches();
        // The patches go in every row, also where existing links kept them from being converted.
        EXPECT_FALSE(doc.settings.cameraPatches) << c.what;
        ASSERT_EQ(doc.settings.cameraLinks.has_value(), c.expected.has_value()) << c.what;
        // Where no links are expected the row ends here, before the optionals are dereferenced.
        if (!c.expected) continue;
        const auto& links = *doc.settings.cameraLinks;
        ASSERT_EQ(links.size(), c.expected->size()) << c.what;
        for (std::size_t i = 0; i < links.size(); ++i) {
            const auto& [camera, param, channel, enabled] = (*c.expected)[i];
            EXPECT_EQ(links[i].camera, camera) << c.what << " #" << i;
            EXPECT_EQ(links[i].param, param) << c.what << " #" << i;
            EXPECT_EQ(links[i].channel, channel) << c.what << " #" << i;
            EXPECT_EQ(links[i].effEnabled(), enabled) << c.what << " #" << i;
        }
        // Once the patches are gone nothing converts again.
        auto after = doc;
        doc.migrateCameraPatches();
        EXPECT_EQ(doc, after) << c.what;
    }
}

TEST(ParlaneDocument, SendsMSCLooksAtEveryListOfEveryCue) {
    const Action msc[] = {action::MscGo{.cue = "1"}, action::MscGoList{.cue = "1", .list = "2"},
                          action::MscCommand{.cmd = "STOP"}, action::MscFire{.macro = 3}};
    const Action other[] = {action::MidiNoteOut{.note = 60, .velocity = 100, .channel = 1},
                            action::OscSend{.dest = "QLab", .address = "/go"}, action::Wait{.ms = 10}};
    for (const auto& a : msc) {
        ParlaneDocument inActions;
        // The MSC action is the second action of the second cue, so a search that stops at the
        // first of either misses it.
        inActions.entries = {entry({}), entry({action::Wait{.ms = 1}, a})};
        EXPECT_TRUE(inActions.sendsMSC()) << a.summary();
        ParlaneDocument inExitOfDisabled;
        // Here the action is in the exit list of a disabled cue, and it still counts.
        inExitOfDisabled.entries = {entry({}, {a}, false)};
        EXPECT_TRUE(inExitOfDisabled.sendsMSC()) << a.summary();
    }
    ParlaneDocument none;
    // Each action goes into both lists, so neither may mistake plain MIDI or OSC output for MSC.
    for (const auto& a : other) none.entries.push_back(entry({a}, {a}));
    // An MSC trigger hears MSC; it sends none.
    none.entries.back().trigger = trigger::MscExact{.number = "1"};
    EXPECT_FALSE(none.sendsMSC());
    EXPECT_FALSE(ParlaneDocument{}.sendsMSC());
}

TEST(ParlaneDocument, MSCMigrationKeepsWhereAShowWasSending) {
    // The only MSC action is an exit action of a disabled cue, so the migration must search as
    // widely as sendsMSC does.
    const auto firesMacroOnExit = entry({action::OscSend{.dest = "QLab", .address = "/go"}},
                                        {action::MscFire{.macro = 7, .device = "Desk"}}, false);
    struct Case {
        const char* what;
        std::optional<bool> noDefault;
        std::optional<std::int64_t> deviceID;
        bool sends;
        bool answer;
        std::optional<bool> noDefaultAfter;
        std::optional<std::int64_t> deviceIDAfter;
    };
    // An unset mark becomes true, but a stored false stays false: it is a choice, not a missing
    // value. 127 is filled in only when the mark is unset, the show sends MSC and no device is
    // stored. A stored 5 is kept, and a show that sends no MSC gets the mark but no device.
    const Case cases[] = {
        {"sends MSC, never set a device", std::nullopt, std::nullopt, true, true, true, 127},
        {"sends MSC to its own device", std::nullopt, 5, true, false, true, 5},
        {"sends no MSC", std::nullopt, std::nullopt, false, false, true, std::nullopt},
        {"already migrated", true, std::nullopt, true, false, true, std::nullopt},
        {"chose no default", false, std::nullopt, true, false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        ParlaneDocument doc;
        doc.settings.mscNoDefault = c.noDefault;
        doc.settings.mscOutDeviceID = c.deviceID;
        if (c.sends) doc.entries.push_back(firesMacroOnExit);
        // Copied to show that the migration changes settings and leaves the cues as they are.
        const auto entriesBefore = doc.entries;
        // The answer tells whether a device was filled in, not whether anything changed: the
        // second and third rows gain the mark and still answer false.
        EXPECT_EQ(doc.adoptMSCNoDefault(), c.answer) << c.what;
        EXPECT_EQ(doc.settings.mscNoDefault, c.noDefaultAfter) << c.what;
        EXPECT_EQ(doc.settings.mscOutDeviceID, c.deviceIDAfter) << c.what;
        EXPECT_EQ(doc.entries, entriesBefore) << c.what;
        // A second run (the next load of the saved file) changes nothing.
        auto after = doc;
        EXPECT_FALSE(doc.adoptMSCNoDefault()) << c.what;
        EXPECT_EQ(doc, after) << c.what;
    }
}

TEST(ParlaneDocument, AliasNamesAreRenamedAndCountedAcrossTheCueTable) {
    CueEntry cue;
    // The name "A" stands in four places, in four different members: the trigger's device, the
    // device of MscGo, the dest of OscSend and the slot of the exit action DmxSet. Wait holds no
    // name. All four count as the same alias, which gives the 4 below.
    cue.trigger = trigger::MidiNote{.note = 60, .device = "A"};
    cue.actions = {action::MscGo{.cue = "1", .device = "A"}, action::Wait{.ms = 10},
                   action::OscSend{.dest = "A", .address = "/go"}};
    cue.exitActions = {action::DmxSet{.slot = "A", .channel = 1, .value = 0}};
    CueEntry other;
    other.enabled = false;
    other.exitActions = {action::Ptz{.device = "B", .cmd = "home"}};
    ParlaneDocument doc;
    doc.entries = {cue, other};
    // Kept to check that renaming edits the cue in place and does not give it a new id.
    const auto id = cue.id;

    // With no known names, each name in use is dangling and is counted once per use. "B" stands
    // only in a disabled cue and is still found.
    EXPECT_EQ(doc.danglingAliasNames({}), (std::map<std::string, int>{{"A", 4}, {"B", 1}}));
    // An empty new name is refused and nothing is touched; the next call still finds all four uses
    // of "A".
    EXPECT_EQ(doc.renameAlias("A", ""), 0);
    EXPECT_EQ(doc.renameAlias("A", "C"), 4);
    EXPECT_EQ(doc.entries[0].id, id);
    // "C" now counts as known, so its four uses are no longer reported and only "B" is left.
    EXPECT_EQ(doc.danglingAliasNames({"C"}), (std::map<std::string, int>{{"B", 1}}));
    EXPECT_TRUE(ParlaneDocument{}.danglingAliasNames({}).empty());
}
