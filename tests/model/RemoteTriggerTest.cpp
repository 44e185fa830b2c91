// Remote enable triggers: matching against received messages, the display
// text, the kind table and the JSON form; and the remote DMX switch.
#include "model/RemoteDMX.h"
#include "model/JsonCodec.h"
#include "model/RemoteTrigger.h"

#include <gtest/gtest.h>

// A namespace of its own: this file compiles in a batch with its neighbours,
// whose file-local names and using-declarations it shares otherwise.
namespace remote_trigger_test {

using jsonio::decodeText;
using jsonio::encodeText;
using jsonio::Style;
using namespace remoteEvent;
using Kind = RemoteTrigger::Kind;

namespace {

// Compact text has no spaces, so results can be compared directly with raw JSON literals. As a
// template it serves both RemoteTrigger and RemoteDMX.
template <class T>
std::string compact(const T& v) {
    auto w = encodeText(v, Style::compact);
    // EXPECT rather than ASSERT, because the fatal gtest macros need a function returning void. A
    // failed encode is therefore recorded and the test goes on with whatever text is there.
    EXPECT_TRUE(w.ok()) << w.error;
    return w.text;
}

} // namespace

// Number and text fields are compared exactly, while an unset channel, value or list is a
// wildcard. note60 accepts channels 1 and 16; note60ch2 accepts channel 2 and refuses 3. The kind
// is checked as well: Aftertouch{60, 5, 1} has the right number for note60 and still must not
// match.
TEST(RemoteTrigger, MatchesOnlyItsOwnKindAndFields) {
    const RemoteTrigger note60{.kind = Kind::note, .number = 60};
    const RemoteTrigger note60ch2{.kind = Kind::note, .number = 60, .channel = 2};
    const RemoteTrigger cc7is127{.kind = Kind::cc, .number = 7, .value = 127};
    const RemoteTrigger cc7{.kind = Kind::cc, .number = 7, .channel = 1};
    const RemoteTrigger pc7{.kind = Kind::pc, .number = 7};
    const RemoteTrigger at60{.kind = Kind::aftertouch, .number = 60, .channel = 16};
    const RemoteTrigger go5{.kind = Kind::mscGo, .cue = "5"};
    // A set list demands an equal list in the message. Against MscGo{"5", nullopt} go5 matches and
    // go5list2 does not, and "02" is not "2" because cues and lists are compared as text, not as
    // numbers.
    const RemoteTrigger go5list2{.kind = Kind::mscGo, .cue = "5", .list = "2"};
    // An unset cue is not a wildcard, unlike an unset list. It stands for the empty text, so it
    // matches a GO with cue "" and refuses cue "1". cmdUnset follows the same rule for commands.
    const RemoteTrigger goNoCue{.kind = Kind::mscGo};
    const RemoteTrigger allOff{.kind = Kind::mscCmd, .cmd = "ALL_OFF"};
    const RemoteTrigger cmdUnset{.kind = Kind::mscCmd};

    // The table holds pointers so that several rows can share one trigger. The triggers above must
    // outlive it, so they need to stay named locals, not temporaries.
    struct Case { const RemoteTrigger* trigger; RemoteEvent event; bool matches; };
    const Case cases[] = {
        {&note60, Note{60, 1, 1}, true},
        {&note60, Note{60, 127, 16}, true},
        {&note60, Note{61, 100, 1}, false},
        {&note60ch2, Note{60, 100, 2}, true},
        {&note60ch2, Note{60, 100, 3}, false},
        {&note60, Aftertouch{60, 5, 1}, false},
        {&cc7is127, CC{7, 127, 5}, true},
        {&cc7is127, CC{7, 126, 5}, false},
        {&cc7, CC{7, 0, 1}, true},
        {&cc7, CC{7, 0, 2}, false},
        {&cc7, PC{7, 1}, false},
        {&pc7, PC{7, 9}, true},
        {&pc7, CC{7, 0, 1}, false},
        {&pc7, PC{8, 1}, false},
        {&at60, Aftertouch{60, 99, 16}, true},
        {&at60, Aftertouch{60, 99, 15}, false},
        {&at60, Note{60, 99, 16}, false},
        {&go5, remoteEvent::MscGo{"5", "2"}, true},
        {&go5, remoteEvent::MscGo{"5", std::nullopt}, true},
        {&go5, remoteEvent::MscGo{"05", std::nullopt}, false},
        {&go5list2, remoteEvent::MscGo{"5", "2"}, true},
        {&go5list2, remoteEvent::MscGo{"5", std::nullopt}, false},
        {&go5list2, remoteEvent::MscGo{"5", "02"}, false},
        {&goNoCue, remoteEvent::MscGo{"", std::nullopt}, true},
        {&goNoCue, remoteEvent::MscGo{"1", std::nullopt}, false},
        {&go5, MscCmd{"5"}, false},
        {&allOff, MscCmd{"ALL_OFF"}, true},
        {&allOff, MscCmd{"all_off"}, false},
        {&cmdUnset, MscCmd{""}, true},
        {&cmdUnset, MscCmd{"STOP"}, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The index goes into the message because the rows have no names. Counting starts at 0, so
        // "case 2" is the note60 row with Note{61, 100, 1}.
        EXPECT_EQ(cases[i].trigger->matches(cases[i].event), cases[i].matches) << "case " << i;
    }
}

// The text shows the fields that count for the kind: a note drops its value of 5, and an mscCmd
// without a command shows "?" and ignores its number 3. Unset channel, value and list add nothing
// to the text. Numbers are printed as stored, with no range check, so -1 appears as "-1".
TEST(RemoteTrigger, DisplayText) {
    struct Case { RemoteTrigger trigger; const char* text; };
    const Case cases[] = {
        {{.kind = Kind::cc, .number = 7, .value = 127, .channel = 1}, "cc 7=127 ch 1"},
        {{.kind = Kind::cc, .number = 7}, "cc 7"},
        {{.kind = Kind::note, .number = 60, .value = 5}, "note 60"},
        {{.kind = Kind::pc, .number = 0, .channel = 16}, "pc 0 ch 16"},
        {{.kind = Kind::aftertouch, .number = -1}, "aftertouch -1"},
        {{.kind = Kind::mscGo, .cue = "5", .list = "2"}, "MSC GO 5 · list 2"},
        {{.kind = Kind::mscGo}, "MSC GO ?"},
        {{.kind = Kind::mscCmd, .cmd = "FIRE"}, "MSC FIRE"},
        {{.kind = Kind::mscCmd, .number = 3}, "MSC ?"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.trigger.display(), c.text);
}

TEST(RemoteTrigger, KindsInTheirOrderWithWordsAndLabels) {
    // Both tables are indexed in step with allKinds, and the loop takes its length from allKinds.
    // A new kind therefore needs a word and a label here at the same position.
    const char* words[] = {"note", "cc", "pc", "aftertouch", "mscGo", "mscCmd"};
    const char* labels[] = {"MIDI note", "MIDI CC", "MIDI program", "MIDI aftertouch", "MSC GO cue", "MSC command"};
    for (std::size_t i = 0; i < RemoteTrigger::allKinds.size(); ++i) {
        Kind k = RemoteTrigger::allKinds[i];
        EXPECT_EQ(RemoteTrigger::rawValue(k), words[i]);
        EXPECT_EQ(RemoteTrigger::label(k), labels[i]);
        // The reverse lookup must return the kind it started from, so a word shared by two kinds
        // would fail here for one of them.
        EXPECT_EQ(RemoteTrigger::kindNamed(words[i]), k);
    }
    // Lookup is case-sensitive, and an unknown word gives nullopt rather than a default kind.
    EXPECT_EQ(RemoteTrigger::kindNamed("Note"), std::nullopt);
    EXPECT_EQ(RemoteTrigger::mscCommands.front(), "ALL_OFF");
    EXPECT_EQ(RemoteTrigger::mscCommands.back(), "FIRE");
    EXPECT_EQ(RemoteTrigger::mscCommands.size(), 7u);
}

TEST(RemoteTrigger, JsonForm) {
    auto pc = decodeText<RemoteTrigger>(R"({"kind":"pc"})");
    ASSERT_TRUE(pc.ok());
    // A missing number reads as 0, not as "any number". The trigger then matches program 0, and
    // the 0 is written out explicitly on the next save.
    EXPECT_EQ(*pc.value, (RemoteTrigger{.kind = Kind::pc, .number = 0}));
    EXPECT_TRUE(pc.value->matches(PC{0, 9}));
    EXPECT_EQ(compact(*pc.value), R"({"kind":"pc","number":0})");

    auto empty = decodeText<RemoteTrigger>("{}");
    ASSERT_TRUE(empty.ok());
    EXPECT_EQ(*empty.value, RemoteTrigger{});
    EXPECT_EQ(compact(*empty.value), R"({"kind":"note","number":0})");

    // The keys stand in alphabetical order and the slash is escaped as \/ because the writer
    // produces exactly that, which lets the same literal serve as input and as expected output.
    // The fields that a mscGo trigger does not use, such as number and value, must survive too.
    const char* full = R"({"channel":3,"cmd":"STOP","cue":"1\/2","kind":"mscGo","list":"4","number":9,"value":10})";
    auto all = decodeText<RemoteTrigger>(full);
    ASSERT_TRUE(all.ok());
    EXPECT_EQ(all.value->cue, "1/2");
    EXPECT_EQ(compact(*all.value), full);
    EXPECT_EQ(compact(RemoteTrigger{.kind = Kind::cc, .number = 1, .value = std::nullopt}), R"({"kind":"cc","number":1})");

    struct Bad { const char* text; const char* path; };
    const Bad bad[] = {
        {R"({"kind":"sysex"})", "kind"}, {R"({"kind":5})", "kind"},       {R"({"number":"60"})", "number"},
        {R"({"number":1.5})", "number"}, {R"({"channel":true})", "channel"}, {R"({"cue":5})", "cue"},
        {R"([])", ""},
    };
    // The error path names the offending key. A wrong type at the top level, such as [], has no
    // key to name and gives an empty path.
    for (const auto& b : bad) {
        auto r = decodeText<RemoteTrigger>(b.text);
        ASSERT_FALSE(r.ok()) << b.text;
        EXPECT_EQ(r.error.path, b.path) << b.text;
    }
    EXPECT_EQ(decodeText<RemoteTrigger>(R"({"kind":"sysex"})").error.message,
              "\"sysex\" is not a remote trigger kind");
    // A null key is treated like a missing one, so it does not fail the read, even for kind, where
    // an unknown word does.
    EXPECT_TRUE(decodeText<RemoteTrigger>(R"({"kind":null,"value":null})").ok());
}

TEST(RemoteDMX, JsonFormWithArtNetWhenNoNetIsGiven) {
    auto r = decodeText<RemoteDMX>(R"({"universe":2,"channel":512})");
    ASSERT_TRUE(r.ok());
    // The braces fill net, universe and channel in that order, while the written text sorts its
    // keys: channel, net, universe. The default net is written out even though the input did not
    // give it.
    EXPECT_EQ(*r.value, (RemoteDMX{"artnet", 2, 512}));
    EXPECT_EQ(compact(*r.value), R"({"channel":512,"net":"artnet","universe":2})");

    auto empty = decodeText<RemoteDMX>("{}");
    ASSERT_TRUE(empty.ok());
    // Missing universe and channel read as 0 and the read still succeeds.
    EXPECT_EQ(*empty.value, (RemoteDMX{"artnet", 0, 0}));
    EXPECT_EQ(compact(*empty.value), R"({"channel":0,"net":"artnet","universe":0})");

    auto sacn = decodeText<RemoteDMX>(R"({"net":"sacn","universe":1,"channel":1})");
    ASSERT_TRUE(sacn.ok());
    EXPECT_EQ(sacn.value->net, "sacn");
    EXPECT_FALSE(decodeText<RemoteDMX>(R"({"channel":"1"})").ok());
}

}  // namespace remote_trigger_test
