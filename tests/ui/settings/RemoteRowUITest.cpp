// The remote page's MIDI/MSC rows: what each kind shows, what the typed
// fields make of the trigger (or why none), and that a loaded trigger the
// pop-ups cannot show comes back unchanged.
#include "ui/settings/RemoteRowUI.h"

#include <gtest/gtest.h>

namespace {

using K = RemoteTrigger::Kind;

// What a user would have typed and chosen in one row. The constructor's defaults let a case stop
// at the last control that matters to it.
struct RemoteRowTyped {
    RemoteRowTyped(std::string kind_, std::string num_, std::string val_ = "", std::string cue_ = "",
                   std::string list_ = "", std::string cmd_ = "ALL_OFF", int ch_ = 0)
        : kind(std::move(kind_)), num(std::move(num_)), val(std::move(val_)), cue(std::move(cue_)),
          list(std::move(list_)), cmd(std::move(cmd_)), ch(ch_) {}
    std::string kind;
    std::string num, val, cue, list;
    std::string cmd;
    // The index in the channel pop-up, which is also the channel: 0 is "Any ch" and 16 is "ch 16".
    int ch;
};

// Sets the controls directly instead of through load(), so a case can hold texts that no stored
// trigger would give, such as "6O".
RemoteRowUI remoteRowTyped(const RemoteRowTyped& in) {
    RemoteRowUI row("midi enable");
    row.kindPopup.select(in.kind);
    row.numField.text = in.num;
    row.valField.text = in.val;
    row.cueField.text = in.cue;
    row.listField.text = in.list;
    row.cmdPopup.select(in.cmd);
    row.chPopup.selectIndex(in.ch);
    return row;
}

// Value and channel stay unset unless given. An unset value stands for any value, and an unset
// channel for "Any ch".
RemoteTrigger remoteMade(K kind, std::int64_t number, std::optional<std::int64_t> value = {},
                         std::optional<std::int64_t> channel = {}) {
    RemoteTrigger t;
    t.kind = kind;
    t.number = number;
    t.value = value;
    t.channel = channel;
    return t;
}

// The number defaults to 0 because that is what the row stores for a GO cue when its hidden number
// field is empty.
RemoteTrigger remoteGo(std::string cue, std::optional<std::string> list, std::int64_t number = 0) {
    RemoteTrigger t = remoteMade(K::mscGo, number);
    t.cue = std::move(cue);
    t.list = std::move(list);
    return t;
}

// As with a GO cue, the number is 0 when the hidden field holds nothing readable.
RemoteTrigger remoteCmd(std::string cmd, std::int64_t number = 0) {
    RemoteTrigger t = remoteMade(K::mscCmd, number);
    t.cmd = std::move(cmd);
    return t;
}

// One reading of a row; an empty `out` means the fields make no trigger.
struct RemoteReadCase {
    const char* what;
    RemoteRowTyped in;
    std::optional<RemoteTrigger> out;
};

TEST(RemoteRowRead, TypedFieldsMakeTheTriggerOrNone) {
    // Numbers are read strictly: "+60" passes, but " 60" and "6O" give no trigger. The top is 127,
    // except for programs, where 128 is still good and 129 is not. A CC value may be empty,
    // meaning any value, while a single blank is unreadable and refuses the row. A cue is trimmed
    // and must not end up empty; an empty list is stored as none. The hidden number is kept for GO
    // and command rows, but an unreadable one there becomes 0 instead of refusing the row.
    const std::vector<RemoteReadCase> cases{
        {"off", {"Off", "60"}, std::nullopt},
        {"note", {"MIDI note", "60"}, remoteMade(K::note, 60)},
        {"note empty", {"MIDI note", ""}, std::nullopt},
        {"note after a blank", {"MIDI note", " 60"}, std::nullopt},
        {"letter O for zero", {"MIDI note", "6O"}, std::nullopt},
        {"plus sign", {"MIDI note", "+60"}, remoteMade(K::note, 60)},
        {"note 128", {"MIDI note", "128"}, std::nullopt},
        {"note -1", {"MIDI note", "-1"}, std::nullopt},
        {"program 128", {"MIDI program", "128"}, remoteMade(K::pc, 128)},
        {"program 129", {"MIDI program", "129"}, std::nullopt},
        {"aftertouch ch 3", {"MIDI aftertouch", "5", "", "", "", "ALL_OFF", 3}, remoteMade(K::aftertouch, 5, {}, 3)},
        {"cc any value", {"MIDI CC", "7", ""}, remoteMade(K::cc, 7)},
        {"cc value ch 16", {"MIDI CC", "7", "127", "", "", "ALL_OFF", 16}, remoteMade(K::cc, 7, 127, 16)},
        {"cc unreadable value", {"MIDI CC", "7", "1x"}, std::nullopt},
        {"cc value of a blank", {"MIDI CC", "7", " "}, std::nullopt},
        {"cc value 128", {"MIDI CC", "7", "128"}, std::nullopt},
        {"cc value -1", {"MIDI CC", "7", "-1"}, std::nullopt},
        {"go trims the cue", {"MSC GO cue", "", "", " 12 ", ""}, remoteGo("12", std::nullopt)},
        {"go keeps the list", {"MSC GO cue", "", "", "12", "1.5"}, remoteGo("12", "1.5")},
        {"go list letter", {"MSC GO cue", "", "", "12", "1a"}, std::nullopt},
        {"go list comma", {"MSC GO cue", "", "", "12", "1,5"}, std::nullopt},
        {"go blank cue", {"MSC GO cue", "", "", "   ", ""}, std::nullopt},
        {"go reads the hidden number", {"MSC GO cue", "9", "", "3", ""}, remoteGo("3", std::nullopt, 9)},
        {"command", {"MSC command", "", "", "", "", "GO_OFF"}, remoteCmd("GO_OFF")},
        {"command keeps hidden number", {"MSC command", "42", "", "", "", "FIRE"}, remoteCmd("FIRE", 42)},
        {"command unreadable hidden number", {"MSC command", "x", "", "", "", "STOP"}, remoteCmd("STOP")},
    };
    for (const auto& c : cases) {
        auto row = remoteRowTyped(c.in);
        EXPECT_EQ(row.trigger(), c.out) << c.what;
    }
}

// Hiding a control does not take it out of the reading: what its field or pop-up still holds goes
// into the trigger.
TEST(RemoteRowRead, HiddenValueAndChannelAreStoredAsRead) {
    // A note row does not show the value field, yet its 99 is stored.
    auto row = remoteRowTyped({"MIDI note", "60", "99", "", "", "ALL_OFF", 2});
    EXPECT_EQ(row.trigger(), remoteMade(K::note, 60, 99, 2));
    // Both the value and the channel are hidden for a command; 5 and 4 are stored all the same.
    auto cmd = remoteRowTyped({"MSC command", "", "5", "", "", "RESET", 4});
    auto expected = remoteCmd("RESET");
    expected.value = 5;
    expected.channel = 4;
    EXPECT_EQ(cmd.trigger(), expected);
}

TEST(RemoteRowVisibility, EachKindShowsItsControls) {
    // Flags for the controls that come and go with the kind. The kind pop-up itself must show in
    // all cases and is checked separately.
    struct Shown {
        std::string kind;
        bool num, val, cue, list, cmd, ch;
    };
    const std::vector<Shown> cases{
        {"Off", false, false, false, false, false, false},
        {"MIDI note", true, false, false, false, false, true},
        {"MIDI CC", true, true, false, false, false, true},
        {"MIDI program", true, false, false, false, false, true},
        {"MIDI aftertouch", true, false, false, false, false, true},
        {"MSC GO cue", false, false, true, true, false, false},
        {"MSC command", false, false, false, false, true, false},
    };
    for (const auto& c : cases) {
        RemoteRowUI row("midi disable");
        // Typed before the kind is chosen, so the last check can tell that hiding the field did
        // not clear it.
        row.numField.text = "5";
        row.kindPopup.select(c.kind);
        (void)row.trigger();  // reading the row follows the chosen kind first
        EXPECT_EQ(row.numField.shown, c.num) << c.kind;
        EXPECT_EQ(row.valField.shown, c.val) << c.kind;
        EXPECT_EQ(row.cueField.shown && row.cueCapShown, c.cue) << c.kind;
        EXPECT_EQ(row.listField.shown && row.listCapShown, c.list) << c.kind;
        EXPECT_EQ(row.cmdPopup.shown, c.cmd) << c.kind;
        EXPECT_EQ(row.chPopup.shown, c.ch) << c.kind;
        EXPECT_TRUE(row.kindPopup.shown) << c.kind;
        EXPECT_EQ(row.numField.text, "5") << "hidden fields keep their text";
    }
}

TEST(RemoteRowLoad, StoredTriggersComeBackUnchanged) {
    RemoteTrigger oddCmd = remoteCmd("go_off");
    RemoteTrigger emptyCmd = remoteCmd("");
    // Beside ordinary triggers this holds ones the regular items cannot express: channels 17, 0
    // and -4 lie outside 1 to 16, and "go_off" and the empty command are not in the command list.
    // Each must come back exactly as stored, since a row read without an edit would otherwise
    // change the show.
    const std::vector<RemoteTrigger> stored{
        remoteMade(K::note, 60),
        remoteMade(K::cc, 7, 127, 16),
        remoteMade(K::pc, 128, std::nullopt, 1),
        remoteMade(K::note, 60, std::nullopt, 17),
        remoteMade(K::note, 60, std::nullopt, 0),
        remoteMade(K::aftertouch, 3, std::nullopt, -4),
        remoteGo("12", "1.5"),
        remoteGo("7", std::nullopt),
        remoteCmd("GO_OFF"),
        oddCmd,
        emptyCmd,
    };
    for (const auto& t : stored) {
        // A new row for each trigger, so no item or text left by an earlier one can help it come
        // back.
        RemoteRowUI row("midi enable");
        row.load(t);
        EXPECT_EQ(row.trigger(), t) << t.display();
    }
}

TEST(RemoteRowLoad, ExtraItemsShowTheStoredValueAndGoAway) {
    RemoteRowUI row("midi enable");
    row.load(remoteMade(K::note, 60, std::nullopt, 17));
    ASSERT_EQ(row.chPopup.title(), "ch 17");
    // The 17 regular items, "Any ch" and sixteen channels, plus the extra "ch 17".
    EXPECT_EQ(row.chPopup.items.size(), 18u);
    // The same row is loaded again, so this checks two things at once: the odd command gets an
    // item of its own, and the channel's extra item is removed.
    row.load(remoteCmd("go_off"));
    EXPECT_EQ(row.cmdPopup.title(), "go_off");
    EXPECT_EQ(row.chPopup.items.size(), 17u) << "a trigger without an odd channel drops the extra item";
    EXPECT_EQ(row.chPopup.title(), "Any ch");
    row.load(remoteCmd("FIRE"));
    EXPECT_EQ(row.cmdPopup.title(), "FIRE");
    // Back to the regular seven, so the "go_off" item went away with the trigger that needed it.
    EXPECT_EQ(row.cmdPopup.items.size(), 7u);
}

TEST(RemoteRowLoad, NoTriggerSelectsOffAndKeepsTheTexts) {
    RemoteRowUI row("midi enable");
    row.load(remoteGo("12", "3"));
    row.load(std::nullopt);
    EXPECT_EQ(row.kindPopup.title(), "Off");
    EXPECT_EQ(row.cueField.text, "12");
    EXPECT_EQ(row.listField.text, "3");
    // Checked before trigger() is called, so load() itself must have hidden the field.
    EXPECT_FALSE(row.cueField.shown);
    // The cue text left in the row would make a GO trigger on its own; the chosen kind decides,
    // and Off gives none.
    EXPECT_EQ(row.trigger(), std::nullopt);
}

TEST(RemoteRowLoad, ATriggerWithoutCommandLeavesTheCommandPopup) {
    RemoteRowUI row("midi enable");
    // The note loaded next has no command of its own, so the pop-up keeps RESUME. The channel
    // pop-up behaves differently and goes back to "Any ch" when a trigger has no channel.
    row.load(remoteCmd("RESUME"));
    row.load(remoteMade(K::note, 1));
    EXPECT_EQ(row.cmdPopup.title(), "RESUME");
}

TEST(RemoteRowItems, KindAndChannelItems) {
    RemoteRowUI row("midi enable");
    // Titles and order are both fixed here, and the tests above select kinds by these titles.
    EXPECT_EQ(row.kindPopup.items,
              (std::vector<std::string>{"Off", "MIDI note", "MIDI CC", "MIDI program", "MIDI aftertouch", "MSC GO cue",
                                        "MSC command"}));
    // Stops before front() and back(), which are undefined on an empty vector. With "Any ch" first
    // and "ch 16" last among 17 items, an item's index can stand for its channel number, as the
    // typed cases above rely on.
    ASSERT_EQ(row.chPopup.items.size(), 17u);
    EXPECT_EQ(row.chPopup.items.front(), "Any ch");
    EXPECT_EQ(row.chPopup.items.back(), "ch 16");
    EXPECT_EQ(row.cmdPopup.items.size(), 7u);
}

}  // namespace
