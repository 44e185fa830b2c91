// The names the editor's pop-ups offer: the show's own, then those created
// inline while the editor is open, each once.
#include "ui/editor/ActionEditorContext.h"

#include <gtest/gtest.h>

using Names = std::vector<std::string>;

TEST(ActionEditorContext, AliasNamesAreTheShowsThenTheCreatedOnesEachOnce) {
    // Both sources hold a repeat on purpose: "Sound" is one of the show's destinations and is also
    // created below, and "Desk" is created twice under "osc".
    ActionEditorContext ctx{.destNames = {"Lights", "Sound"}, .vhOutTitles = {}, .vhInTitles = {}, .vhPorts = {}};
    ctx.midiAliases = {MIDIAlias{.name = "Desk"}, MIDIAlias{.name = "Keys"}};
    ctx.created->add("osc", "Desk");
    ctx.created->add("osc", "Desk");
    ctx.created->add("osc", "Sound");
    // An empty name must not turn up as a blank item, so the "osc" list below ends at "Desk".
    ctx.created->add("osc", "");
    ctx.created->add("eos", "Ion");
    ctx.created->add("zzz", "Odd");
    const ActionEditorContext copy = ctx;  // copies share the one record
    // Adding through the const copy is expected to show in ctx as well: "Pad" comes after the
    // show's two MIDI names.
    copy.created->add("midi", "Pad");

    EXPECT_EQ(ctx.aliasNames("osc"), (Names{"Lights", "Sound", "Desk"}));
    EXPECT_EQ(ctx.aliasNames("midi"), (Names{"Desk", "Keys", "Pad"}));
    EXPECT_EQ(ctx.aliasNames("eos"), (Names{"Ion"}));
    EXPECT_EQ(ctx.aliasNames("zzz"), (Names{"Odd"}));
    EXPECT_EQ(ctx.aliasNames("dmx"), Names{});
    EXPECT_EQ(ctx.created->names("vh"), Names{});
}

TEST(ActionEditorContext, TestingFollowsTheLiveSwitchWhenThereIsOne) {
    ActionEditorContext ctx{.destNames = {}, .vhOutTitles = {}, .vhInTitles = {}, .vhPorts = {}};
    ctx.testMode = true;
    // With testModeNow unset, the fixed testMode answers; once set, the live function wins, even
    // when it says false against a testMode of true.
    EXPECT_TRUE(ctx.isTesting());
    bool live = false;
    ctx.testModeNow = [&live] { return live; };
    EXPECT_FALSE(ctx.isTesting());
    live = true;
    EXPECT_TRUE(ctx.isTesting());
    EXPECT_NE((VideohubPorts{{"a"}, {"b"}, true}), (VideohubPorts{{"a"}, {"b"}, false}));
}
