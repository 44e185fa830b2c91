// Cue entries: defaults, the lenient reader, and failures inside a document.
#include "model/CueEntry.h"
#include "model/JsonCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using jsonio::decodeText;
using jsonio::encodeText;
using jsonio::Style;

namespace {

// The cue table as the show document holds it, for key paths from the root.
struct Table {
    // Decoding through this one list makes error paths begin at the list and carry the entry's
    // index, as in entries[1].enabled.
    std::vector<CueEntry> entries;
    // Lenient reading excuses absent and null values but not wrong types: an object in place of
    // the list still fails.
    static constexpr jsonio::Reading jsonReading = jsonio::Reading::lenient;
    static constexpr auto jsonFields() { return std::make_tuple(jsonio::field("entries", &Table::entries)); }
};

} // namespace

TEST(CueEntry, NewEntryDefaults) {
    // Default construction draws a new id each time, so two entries made side by side must differ.
    CueEntry a, b;
    EXPECT_NE(a.id, b.id);
    EXPECT_TRUE(a.enabled);
    EXPECT_EQ(a.trigger, Trigger(trigger::Manual{}));
    EXPECT_TRUE(a.actions.empty() && a.exitActions.empty() && a.name.empty() && a.notes.empty());
    EXPECT_FALSE(a.group || a.debounceMs);
    // Designated initialisers need CueEntry to remain an aggregate with name declared before
    // trigger. Fields left out keep their defaults, which is why enabled is still true.
    CueEntry c{.name = "Go", .trigger = trigger::MidiNote{.note = 60}};
    EXPECT_TRUE(c.enabled);
    EXPECT_EQ(c.name, "Go");
}

TEST(CueEntry, EmptyObjectReadsAsANewEntryAndWritesEveryRequiredKey) {
    auto r = decodeText<CueEntry>("{}");
    ASSERT_TRUE(r.ok());
    auto again = decodeText<CueEntry>("{}");
    EXPECT_NE(r.value->id, again.value->id);  // a fresh UUID at each load
    CueEntry e = *r.value;
    EXPECT_TRUE(e.enabled);
    EXPECT_EQ(e.trigger, Trigger(trigger::Manual{}));
    // Without a style argument the output is indented by two spaces, has a space on both sides of
    // the colon and keeps empty lists on one line. Keys are sorted, and the unset group and
    // debounceMs are left out altogether.
    auto w = encodeText(e);
    ASSERT_TRUE(w.ok());
    EXPECT_EQ(w.text, "{\n"
                      "  \"actions\" : [],\n"
                      "  \"enabled\" : true,\n"
                      "  \"exitActions\" : [],\n"
                      "  \"id\" : \"" + e.id.text() + "\",\n"
                      "  \"name\" : \"\",\n"
                      "  \"notes\" : \"\",\n"
                      "  \"trigger\" : {\n"
                      "    \"manual\" : {}\n"
                      "  }\n"
                      "}");
}

TEST(CueEntry, LenientKeysAndOptionalFields) {
    struct Case { const char* text; bool enabled; std::optional<std::int64_t> debounce; std::optional<std::string> group; };
    // A debounce of 0 is a set value and must survive as such, distinct from null or a missing
    // key. A null enabled falls back to true, and the unknown "colour" is ignored.
    const Case cases[] = {
        {R"({"enabled": null})", true, {}, {}},
        {R"({"enabled": false, "debounceMs": 0})", false, 0, {}},
        {R"({"group": "A", "debounceMs": null, "colour": "red"})", true, {}, "A"},
    };
    for (const auto& c : cases) {
        auto r = decodeText<CueEntry>(c.text);
        ASSERT_TRUE(r.ok()) << c.text;
        EXPECT_EQ(r.value->enabled, c.enabled);
        EXPECT_EQ(r.value->debounceMs, c.debounce);
        EXPECT_EQ(r.value->group, c.group);
        std::string written = encodeText(*r.value, Style::compact).text;
        // Compares two booleans, so the key must appear exactly when the optional holds a value,
        // including the 0 case.
        EXPECT_EQ(written.find("debounceMs") != std::string::npos, c.debounce.has_value()) << written;
        EXPECT_EQ(written.find("colour"), std::string::npos);
    }
    // A given id is kept rather than replaced by a fresh one, and its text form is upper case.
    auto id = decodeText<CueEntry>(R"({"id": "abcdef01-2345-4789-abcd-ef0123456789"})");
    ASSERT_TRUE(id.ok());
    EXPECT_EQ(id.value->id.text(), "ABCDEF01-2345-4789-ABCD-EF0123456789");
}

TEST(CueEntry, ABrokenEntryFailsTheWholeTableWithItsPath) {
    struct Case { const char* text; const char* path; const char* message; };
    // Paths use zero-based indexes and include the key that selects the kind of trigger or action,
    // as in trigger.midiNote.note. With both manual and mscExact present no single kind is
    // selected, so the error stops at the trigger itself. A kind's own required values, such as
    // the note or ms, stay required even though the entry around them is read leniently.
    const Case cases[] = {
        {R"({"entries": [{}, {"enabled": "yes"}]})", "entries[1].enabled", "expected true or false, found text"},
        {R"({"entries": [{"trigger": {"midiNote": {}}}]})", "entries[0].trigger.midiNote.note",
         "required value is missing"},
        {R"({"entries": [{}, {}, {}, {"trigger": {"mscExact": {"number": 12}}}]})", "entries[3].trigger.mscExact.number",
         "expected text, found a number"},
        {R"({"entries": [{"trigger": {"manual": {}, "mscExact": {"number": "1"}}}]})", "entries[0].trigger",
         "Invalid number of keys found, expected one."},
        {R"({"entries": [{"id": "not-a-uuid"}]})", "entries[0].id", "\"not-a-uuid\" is not a UUID"},
        {R"({"entries": [{"actions": [{"wait": {"ms": 1}}, {"wait": {}}]}]})", "entries[0].actions[1].wait.ms",
         "required value is missing"},
        {R"({"entries": [{"exitActions": {}}]})", "entries[0].exitActions", "expected a list, found an object"},
        {R"({"entries": [{"debounceMs": 2.5}]})", "entries[0].debounceMs", "2.5 is not a whole number"},
        {R"({"entries": {}})", "entries", "expected a list, found an object"},
    };
    for (const auto& c : cases) {
        auto r = decodeText<Table>(c.text);
        ASSERT_FALSE(r.ok()) << c.text;
        EXPECT_EQ(r.error.path, c.path) << c.text;
        EXPECT_EQ(r.error.message, c.message) << c.text;
    }
}

TEST(CueEntry, AnEntryHoldingNaNOrInfinityIsNeverWritten) {
    Table t;
    // The first entry stays a plain default, so the reported index 1 shows that the path points at
    // the bad entry and not just at the list.
    t.entries.resize(2);
    t.entries[1].trigger = trigger::MscRange{.lo = std::nan(""), .hi = 2};
    auto w = encodeText(t);
    EXPECT_FALSE(w.ok());
    // The text must be empty on failure, so that no half-written document can reach a caller.
    EXPECT_TRUE(w.text.empty());
    EXPECT_EQ(w.error, "entries[1].trigger.mscRange.lo holds NaN (not a number), which a JSON file cannot store; "
                       "nothing was written");
    // The first bad value is cleared before the next is planted, leaving one possible culprit for
    // the message.
    t.entries[1].trigger = trigger::Manual{};
    t.entries[0].actions = {action::OscSend{"A", "/x", {OSCArg(std::numeric_limits<float>::infinity())}}};
    w = encodeText(t);
    // The path follows the JSON form of the argument, where a float sits under the key "float" and
    // then "_0".
    EXPECT_EQ(w.error, "entries[0].actions[0].oscSend.args[0].float._0 holds an infinite number, which a JSON file "
                       "cannot store; nothing was written");
}
