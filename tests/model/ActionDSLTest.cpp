// The action text form, the quoted-word tokenizer, and the round trip of
// OSC arguments through their display text and back.
#include "model/ActionDSL.h"
#include "model/NumberText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <random>

using ActionDSL::Token;

// Each row renders one action. A device suffix depends on whether the optional is set, not on its
// text: an MscGo with no device ends after the cue, while one holding an empty string still prints
// the arrow and a trailing blank.
TEST(ActionDSL, TextFormOfEachCase) {
    using namespace action;
    struct Case { Action action; const char* line; };
    // For DMX the raw value is printed as stored and only the percentage is limited: 300 shows
    // 100% and -4 shows 0%. The percentage is rounded, so 2 of 255 (0.78%) shows 1% and 1 (0.39%)
    // shows 0%. A Galaxy path gets the short form only when its channel reads as a 64-bit integer:
    // "+07" becomes 7, while "x", a lone "+" and the twenty-digit number fall back to "set" with
    // the path untouched. The 500 ms default appears for the exact command "pulse", not for
    // "Pulse" or "toggle".
    const Case cases[] = {
        {Wait{.ms = 250}, "wait 250"},
        {MscGoList{.cue = "12", .list = "3", .device = "Desk"}, "msc 12 3 -> Desk"},
        {MscGo{.cue = "12"}, "msc 12"},
        {MscGo{.cue = "12", .device = ""}, "msc 12 -> "},
        {MscCommand{.cmd = "ALL_OFF", .device = "Desk"}, "msccmd ALL_OFF -> Desk"},
        {MscFire{.macro = 7}, "mscfire 7"},
        {MidiNoteOut{.note = 60, .velocity = 100, .channel = 1, .device = "Keys"}, "note 60 100 1 -> Keys"},
        {MidiNoteOn{.note = -1, .velocity = 0, .channel = 16}, "noteon -1 0 16"},
        {MidiNoteOff{.note = 60, .channel = 2, .device = "Keys"}, "noteoff 60 2 -> Keys"},
        {MidiCCOut{.cc = 7, .value = 127, .channel = 1}, "cc 7 127 1"},
        {MidiPCOut{.program = 5, .channel = 3, .device = "Desk"}, "pc 5 3 -> Desk"},
        {MidiATOut{.note = 60, .value = 64, .channel = 1}, "at 60 64 1"},
        {DmxSet{.slot = "house", .channel = 5, .value = 128}, "dmx house 5 128   \u00B7 50%"},
        {DmxSet{.slot = "house", .channel = 5, .value = 300}, "dmx house 5 300   \u00B7 100%"},
        {DmxSet{.slot = "house", .channel = 5, .value = 2}, "dmx house 5 2   \u00B7 1%"},
        {DmxSet{.slot = "house", .channel = 5, .value = 1}, "dmx house 5 1   \u00B7 0%"},
        {DmxSet{.slot = "house", .channel = 5, .value = -4}, "dmx house 5 -4   \u00B7 0%"},
        {VideohubRoute{.output = 3, .input = 7, .device = "Hub"}, "vh 3 7 -> Hub"},
        {VideohubRoute{.output = 3, .input = 7}, "vh 3 7"},
        {OscSend{.dest = "A", .address = "/go", .args = {}}, "osc A /go"},
        {OscSend{.dest = "A", .address = "/go", .args = {std::string("1 2"), std::int32_t{3}}}, "osc A /go \"1 2\" 3"},
        {OscSend{.dest = "A", .address = "/go", .args = {0.5f, std::string("go"), std::string("12")}},
         "osc A /go 0.5 go \"12\""},
        {HyperDeck{.device = "Deck", .cmd = "goto", .number = 4}, "hdk goto 4 -> Deck"},
        {HyperDeck{.device = "Deck", .cmd = "record", .stampTimeOfDay = true},
         "hdk record \u00B7 timecode = time of day -> Deck"},
        {HyperDeck{.device = "Deck", .cmd = "stop", .nameClip = true, .namePrefix = "Act 1"},
         "hdk stop \u00B7 clip Act_1_<date>_<time> -> Deck"},
        {Ptz{.device = "Cam", .cmd = "recall", .number = 2}, "ptz recall 2 -> Cam"},
        {Ptz{.device = "Cam", .cmd = "home"}, "ptz home -> Cam"},
        {LogMessage{.text = "a \"b\" -> c"}, "log a \"b\" -> c"},
        {GalaxyControl{.device = "Main", .path = "/processing/input/3/mute", .value = "true"},
         "gal Main mute in 3 on"},
        {GalaxyControl{.device = "Main", .path = "/processing/input/3/mute", .value = "1"}, "gal Main mute in 3 off"},
        {GalaxyControl{.device = "Main", .path = "/processing/output/12/gain", .value = "-6.5"},
         "gal Main gain out 12 -6.5"},
        {GalaxyControl{.device = "Main", .path = "/processing/input/x/mute", .value = "true"},
         "gal Main set /processing/input/x/mute true"},
        {GalaxyControl{.device = "Main", .path = "output//+07//mute", .value = "true"}, "gal Main mute out 7 on"},
        {GalaxyControl{.device = "Main", .path = "/mute", .value = "true"}, "gal Main set /mute true"},
        {GalaxyControl{.device = "Main", .path = "/out/99999999999999999999/gain", .value = "0"},
         "gal Main set /out/99999999999999999999/gain 0"},
        {GalaxyControl{.device = "Main", .path = "/out/-9223372036854775808/gain", .value = "0"},
         "gal Main gain out -9223372036854775808 0"},
        {GalaxyControl{.device = "Main", .path = "/out/+/gain", .value = "0"}, "gal Main set /out/+/gain 0"},
        {GalaxyRecall{.device = "Main", .snapshot = 4}, "gal Main recall 4"},
        {GalaxyRecall{.device = "Main", .snapshot = 4, .exclusion = 3}, "gal Main recall 4 3"},
        {GpioRelay{.device = "Box", .relay = 2, .cmd = "pulse"}, "gpio 2 pulse 500 -> Box"},
        {GpioRelay{.device = "Box", .relay = 2, .cmd = "pulse", .ms = 120}, "gpio 2 pulse 120 -> Box"},
        {GpioRelay{.device = "Box", .relay = 2, .cmd = "toggle", .ms = 120}, "gpio 2 toggle -> Box"},
        {GpioRelay{.device = "Box", .relay = 2, .cmd = "Pulse"}, "gpio 2 Pulse -> Box"},
        {Helo{.device = "Helo", .cmd = "stop streaming"}, "helo stop streaming -> Helo"},
    };
    for (const auto& c : cases) EXPECT_EQ(ActionDSL::text({c.action}), c.line);

    // No actions give an empty text. With several, the newline stands between lines and not after
    // the last, and an empty log message keeps the blank that follows the word "log".
    EXPECT_EQ(ActionDSL::text({}), "");
    EXPECT_EQ(ActionDSL::text({Wait{.ms = 250}, MscGo{.cue = "1", .device = "Desk"}, LogMessage{.text = ""}}),
              "wait 250\nmsc 1 -> Desk\nlog ");
}

// Only the space splits words; a tab, a newline and a no-break space stay inside the word. A quote
// anywhere makes the whole word quoted and joins what touches it, so x"y z"w is the single word
// "xy zw". An unclosed quote runs to the end of the line.
TEST(ActionDSL, TokenizeQuoted) {
    struct Case { std::string line; std::vector<Token> tokens; };
    // Inside quotes a backslash escapes only a quote or another backslash, so the one in "C:\x"
    // stays. In "a\" the final quote is escaped, which leaves the word open and its text ending in
    // a quote. Outside quotes a backslash is plain text and cannot stop the next quote from
    // opening.
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"a  \"b c\" 12", {{"a", false}, {"b c", true}, {"12", false}}},
        {"\"\"", {{"", true}}},
        {"x\"y z\"w", {{"xy zw", true}}},
        {"\"a b", {{"a b", true}}},
        {"a\tb", {{"a\tb", false}}},
        {" go  \"\" 1.5 ", {{"go", false}, {"", true}, {"1.5", false}}},
        {"a\nb\u00A0c", {{"a\nb\u00A0c", false}}},
        // The escape that OSCArg::display writes, and only inside quotes.
        {R"("say \"hi\"")", {{"say \"hi\"", true}}},
        {R"("C:\\my show\\")", {{"C:\\my show\\", true}}},
        {R"("C:\x" C:\x)", {{"C:\\x", true}, {"C:\\x", false}}},
        {R"(a\"b c")", {{"a\\b c", true}}},
        {R"("a\")", {{"a\"", true}}},
        {R"("a\)", {{"a\\", true}}},
        // A combining mark after a quote or a blank does not hide it.
        {"\"\u0301x\" \u0301", {{"\u0301x", true}, {"\u0301", false}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ActionDSL::tokenizeQuoted(c.line), c.tokens) << c.line;
        // The plain tokenizer must agree with the quoted one on the words, so its expected list is
        // taken from the same row with the flags dropped.
        std::vector<std::string> texts;
        for (const auto& t : c.tokens) texts.push_back(t.text);
        EXPECT_EQ(ActionDSL::tokenize(c.line), texts) << c.line;
    }
}

namespace {

// The cue editor's reading of one word of an OSC argument field: a quoted
// word is a string; any other word an integer when it reads as one, else a
// float when it reads as one, else a string.
OSCArg readBack(const Token& t) {
    // This test has to come first: the string "12" is displayed in quotes, and looking at its
    // digits before the flag would turn it into an integer.
    if (t.quoted) return OSCArg(t.text);
    if (NumberText::readsAsInt32(t.text)) {
        std::string_view s = t.text;
        // std::from_chars accepts a leading minus but not a plus, so "+7" must lose its sign or v
        // would stay 0.
        if (s.front() == '+') s.remove_prefix(1);
        std::int32_t v = 0;
        std::from_chars(s.data(), s.data() + s.size(), v);
        return OSCArg(v);
    }
    // Floats are tried only after integers, so "3" is an int32 and "1.5" a float.
    if (auto f = NumberText::parseFloat32(t.text)) return OSCArg(*f);
    return OSCArg(t.text);
}

std::string randomText(std::mt19937_64& rng) {
    // The pieces are chosen to collide with the syntax: quotes, backslashes, blanks and fragments
    // that can join into numbers, such as "1.5" and "e3". A string that looks like a number must
    // come back as a string.
    static const char* pieces[] = {"a",  "Go", "\"", "\\", " ",  "  ", "\t", "\n", "12",  "-7",  "+",    "1.5",
                                   "e3", "0x", "nan", "inf", "\u0301", "\u00E9", "\u00A0", "\xF0\x9F\x8E\xAD",
                                   "\\\"", "\"\"", "/", ",", "\r", "\x00"};
    std::string s;
    // Zero to six pieces. Zero gives the empty string, which survives only if it is displayed as a
    // quoted empty word.
    std::size_t n = rng() % 7;
    for (std::size_t i = 0; i < n; ++i) {
        if (rng() % 8 == 0) {
            s += static_cast<char>(rng() % 256);  // any byte at all
        } else {
            // A string_view built from a C string stops at the first zero byte, so the "\x00"
            // entry arrives empty. The next line takes that as the sign to append one real zero
            // byte.
            std::string_view p = pieces[rng() % std::size(pieces)];
            s += p.empty() ? std::string(1, '\0') : std::string(p);
        }
    }
    return s;
}

OSCArg randomArg(std::mt19937_64& rng) {
    switch (rng() % 4) {
    // The cast keeps the low 32 bits, so negative numbers and the whole int32 range can occur.
    case 0: return OSCArg(static_cast<std::int32_t>(rng()));
    // Multiples of 1/64 from -156.25 to 156.25, which a float holds exactly. Whole values occur
    // too: 64 / 64 gives 1.0, whose text must not read back as an integer. NaN cannot occur; it
    // would fail the equality check even after a perfect trip.
    case 1: return OSCArg(static_cast<float>(static_cast<std::int32_t>(rng() % 20001) - 10000) / 64.0f);
    default: return OSCArg(randomText(rng));
    }
}

} // namespace

// Every argument list shown in an action's text and read back word by word
// as the cue editor does comes back as it was: opening and confirming a cue
// never changes its OSC arguments.
TEST(ActionDSL, OSCArgumentsRoundTripThroughDisplayAndTokenizer) {
    // The fixed seed makes the random sequence the same on each run, so a failing field can be
    // reproduced.
    std::mt19937_64 rng(20240611);
    for (int round = 0; round < 20000; ++round) {
        std::vector<OSCArg> args;
        for (std::size_t n = 1 + rng() % 4; n > 0; --n) args.push_back(randomArg(rng));
        std::string field;
        // The blank goes before each argument but the first. This relies on display() giving at
        // least one character, even for an empty string.
        for (const auto& a : args) field += (field.empty() ? "" : " ") + a.display();

        auto tokens = ActionDSL::tokenizeQuoted(field);
        // A wrong word count must end the test here, because the loop below indexes tokens by the
        // position of the argument.
        ASSERT_EQ(tokens.size(), args.size()) << field;
        for (std::size_t i = 0; i < args.size(); ++i) {
            ASSERT_EQ(readBack(tokens[i]), args[i]) << field;
            // The index tells which type is held, so a float 1 that came back as the integer 1 is
            // caught as a change of type.
            ASSERT_EQ(readBack(tokens[i]).index(), args[i].index()) << field;
        }
    }
}
