// The JSON conventions every model type shares: the written form, the read
// rules, and the failures with their key paths.
#include "model/JsonCodec.h"
#include "model/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace jsonio;

namespace {

// The strict sample: a missing or null host or port fails the read, while note may be absent.
// Strict does not mean closed, since keys that name no field are still ignored.
struct Port {
    std::string host;
    std::uint16_t port = 0;
    std::optional<std::string> note;

    static constexpr Reading jsonReading = Reading::strict;
    static constexpr auto jsonFields() {
        return std::make_tuple(field("host", &Port::host), field("port", &Port::port), field("note", &Port::note));
    }
    bool operator==(const Port&) const = default;
};

namespace sample {
// The payload of the "go" key. It declares no jsonReading, and a missing cue fails the read.
struct Go {
    static constexpr std::string_view jsonCase = "go";
    std::string cue;
    std::optional<std::int64_t> list;
    static constexpr auto jsonFields() { return std::make_tuple(field("cue", &Go::cue), field("list", &Go::list)); }
    bool operator==(const Go&) const = default;
};
// A case without fields is still written with a payload, the empty object in {"stop":{}}.
struct Stop {
    static constexpr std::string_view jsonCase = "stop";
    static constexpr auto jsonFields() { return std::make_tuple(); }
    bool operator==(const Stop&) const = default;
};
} // namespace sample

// A variant is written as an object whose one key is the case's jsonCase. The inherited
// constructors let Cmd{sample::Stop{}} work, and the order of the alternatives gives the indexes
// tested below: go is 0, stop is 1.
struct Cmd : std::variant<sample::Go, sample::Stop> {
    using JsonCases = std::variant<sample::Go, sample::Stop>;
    using JsonCases::JsonCases;
};

// The lenient sample: a key that is absent or null leaves the member at the initializer given
// here, so these defaults are part of what the tests expect. It holds both a double and a float
// because each has its own shortest text.
struct Show {
    Uuid id;
    bool on = true;
    std::string name = "untitled";
    std::optional<std::vector<std::string>> groups;
    std::vector<Port> ports;
    std::map<std::string, std::int64_t> counts;
    double gain = 1.0;
    float level = 0.5f;
    std::optional<Cmd> cmd;

    static constexpr Reading jsonReading = Reading::lenient;
    static constexpr auto jsonFields() {
        return std::make_tuple(field("id", &Show::id), field("on", &Show::on), field("name", &Show::name),
                               field("groups", &Show::groups), field("ports", &Show::ports),
                               field("counts", &Show::counts), field("gain", &Show::gain),
                               field("level", &Show::level), field("cmd", &Show::cmd));
    }
};

// A type whose form needs a reader of its own: "port" was once written as
// text, and both forms are read.
struct Legacy {
    std::string name;
    std::optional<std::uint16_t> port;
    bool on = true;

    static Legacy fromJson(const Reader& r) {
        Legacy v;
        v.name = required<std::string>(r, "name");
        // Text has to be picked out first; a number, a null or an absent key all go to the other
        // branch.
        if (auto p = r.find("port"); p && p->value().is_string()) {
            auto n = NumberText::parseInt64(p->string());
            // The next line dereferences n, so this relies on fail not returning. The range is
            // tested before the cast, which would otherwise turn 65536 into 0.
            if (!n || *n < 0 || *n > 65535) p->fail("not a port");
            v.port = static_cast<std::uint16_t>(*n);
        } else {
            // The shared reader checks the range itself, so a numeric 65536 fails with the same
            // message as in a described type.
            v.port = optional<std::uint16_t>(r, "port");
        }
        // Without the key, v.on keeps its initializer, true.
        ifPresent(r, "on", v.on);
        return v;
    }
    nlohmann::json toJson() const {
        nlohmann::json o = nlohmann::json::object();
        put(o, "name", name);
        // An unset port adds no key, as with optional fields in described types.
        put(o, "port", port);
        put(o, "on", on);
        return o;
    }
};

// Writes a value that is expected to be writable; a refusal is recorded as a failure and the text
// is still returned for comparison.
std::string writeOk(const nlohmann::json& j, Style style = Style::pretty) {
    auto w = writeText(j, style);
    EXPECT_TRUE(w.ok()) << w.error;
    return w.text;
}

} // namespace

TEST(JsonConventions, WritesSortedPrettyTextWithEscapedSolidus) {
    Show s;
    // Given in lower case on purpose: the expected text has it in upper case.
    s.id = *Uuid::parse("0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
    s.name = "a/b \"q\" \\ \t\x01 é";
    s.ports = {Port{"10.0.0.1", 8000, std::nullopt}};
    s.counts = {{"b", 2}, {"a", -1}};
    // A whole-valued double keeps its ".0", so its text still shows a floating-point number.
    s.gain = 5.0;
    // The float has to be shortened as a float: widened to double first, 0.1f would come out as
    // 0.10000000149011612.
    s.level = 0.1f;
    s.cmd = Cmd{sample::Stop{}};
    // Keys come out sorted, not in jsonFields order. The unset groups and the port's unset note
    // have no key at all.
    EXPECT_EQ(writeOk(write(s)),
              "{\n"
              "  \"cmd\" : {\n"
              "    \"stop\" : {}\n"
              "  },\n"
              "  \"counts\" : {\n"
              "    \"a\" : -1,\n"
              "    \"b\" : 2\n"
              "  },\n"
              "  \"gain\" : 5.0,\n"
              "  \"id\" : \"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D\",\n"
              "  \"level\" : 0.1,\n"
              "  \"name\" : \"a\\/b \\\"q\\\" \\\\ \\t\\u0001 é\",\n"
              "  \"on\" : true,\n"
              "  \"ports\" : [\n"
              "    {\n"
              "      \"host\" : \"10.0.0.1\",\n"
              "      \"port\" : 8000\n"
              "    }\n"
              "  ]\n"
              "}");
    EXPECT_EQ(writeOk(write(Port{"h/1", 1, "n"}), Style::compact), R"({"host":"h\/1","note":"n","port":1})");
    // An empty list stays on one line, even in the pretty style.
    EXPECT_EQ(writeOk(nlohmann::json::array()), "[]");
}

TEST(JsonConventions, NumbersAreWrittenInShortestRoundTripForm) {
    struct Case { nlohmann::json value; const char* text; };
    // The rows sit on both sides of the switch to exponent form: 0.0001 stays decimal and 0.00001
    // becomes 1e-05, while 123456789012345.0 is written out and 1e16 is not. The smallest 64-bit
    // integer is spelled as a subtraction because its digits alone do not fit a signed literal.
    const Case cases[] = {
        {write(0.1f), "0.1"},
        {write(1.0f), "1.0"},
        {write(16777216.0f), "16777216.0"},
        {write(3.4028235e38f), "3.4028235e+38"},
        {write(0.1), "0.1"},
        {write(-2.5), "-2.5"},
        {write(-0.0), "-0.0"},
        {write(1e16), "1e+16"},
        {write(123456789012345.0), "123456789012345.0"},
        {write(0.0001), "0.0001"},
        {write(0.00001), "1e-05"},
        {write(std::int64_t{-9223372036854775807 - 1}), "-9223372036854775808"},
        {write(std::uint16_t{65535}), "65535"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(writeOk(c.value), c.text);
        // And the text reads back as the same number.
        auto back = parseText(c.text);
        // Has to be an ASSERT, since the next line dereferences the value.
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(writeOk(*back.value), c.text);
    }
    // Each float written reads back as the same float, the largest included.
    for (float v : {0.1f, -0.0f, 1e-45f, std::numeric_limits<float>::max(), std::numeric_limits<float>::lowest(),
                    std::numeric_limits<float>::min(), 16777217.0f, 3.14159274f}) {
        auto f = decodeText<float>(writeOk(write(v)));
        ASSERT_TRUE(f.ok()) << v << " " << f.error.description();
        // Equality treats -0.0 and 0.0 as the same, so the sign of zero is covered by the text
        // comparison in the table above. The literal 16777217.0f has already been rounded to
        // 16777216 by the compiler.
        EXPECT_EQ(*f.value, v);
    }
    // Just beyond the halfway point above the largest float, about 3.40282357e38, so rounding to a
    // float would overflow. The table's 3.4028235e+38 is still the largest float itself.
    EXPECT_FALSE(decodeText<float>("3.4028236e+38").ok());
}

TEST(JsonConventions, NonFiniteNumbersAreRefusedWithTheirPath) {
    Show s;
    s.ports = {Port{"a", 1, {}}};
    struct Case { nlohmann::json value; const char* error; };
    nlohmann::json nanGain = write(s);
    // The library's own dump would write NaN as null, and the lenient reader takes null as absent:
    // the gain would silently come back as its default, 1.0. Refusing the write prevents that.
    nanGain["gain"] = std::nan("");
    nlohmann::json infInList = nlohmann::json::object({{"list", {1, 2, -std::numeric_limits<double>::infinity()}}});
    const Case cases[] = {
        {nanGain, "gain holds NaN (not a number), which a JSON file cannot store; nothing was written"},
        {infInList, "list[2] holds an infinite number, which a JSON file cannot store; nothing was written"},
        {write(std::numeric_limits<float>::infinity()),
         "the value holds an infinite number, which a JSON file cannot store; nothing was written"},
    };
    for (const auto& c : cases) {
        for (Style style : {Style::pretty, Style::compact}) {
            auto w = writeText(c.value, style);
            EXPECT_FALSE(w.ok());
            EXPECT_EQ(w.error, c.error);
            // A refusal leaves no partial text, so a caller cannot store half a document.
            EXPECT_TRUE(w.text.empty());
        }
    }
}

TEST(JsonConventions, BytesThatAreNotUtf8AreWrittenAsReplacementCharacters) {
    // A file we write must always read back.
    const std::string bad[] = {"\xff", "a\xc3", "\xed\xa0\x80", "\xc0\xaf", "\xf4\x90\x80\x80"};
    // In order: a byte that can't occur in UTF-8, a sequence cut off after its lead byte, an
    // encoded surrogate, an overlong form, and a code point beyond U+10FFFF.
    for (const auto& s : bad) {
        std::string text = writeOk(nlohmann::json(s));
        auto back = parseText(text);
        ASSERT_TRUE(back.ok()) << text;
        // The three bytes are U+FFFD, the replacement character, in UTF-8.
        EXPECT_NE(back.value->get<std::string>().find("\xEF\xBF\xBD"), std::string::npos);
    }
    EXPECT_EQ(writeOk(nlohmann::json("\xF0\x9F\x8E\xAD")), "\"\xF0\x9F\x8E\xAD\"");
}

TEST(JsonConventions, LenientReaderKeepsDefaultsIgnoresUnknownKeysAndNull) {
    auto r = decodeText<Show>(R"({"on": null, "groups": null, "unknown": [1, 2], "id": "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d",
                                 "ports": [{"host": "h", "port": 5.0, "note": null, "extra": 1}], "counts": {"x": 3, "y": null}})");
    ASSERT_TRUE(r.ok()) << r.error.description();
    const Show& s = *r.value;
    // An explicit null counts as absent, so the default true survives.
    EXPECT_TRUE(s.on);
    EXPECT_EQ(s.name, "untitled");
    EXPECT_FALSE(s.groups.has_value());
    // Port is strict, yet it takes 5.0 as the whole number 5, ignores "extra" and leaves the null
    // note unset.
    EXPECT_EQ(s.ports, (std::vector<Port>{Port{"h", 5, std::nullopt}}));
    // A null entry in a map is dropped, not stored as zero.
    EXPECT_EQ(s.counts, (std::map<std::string, std::int64_t>{{"x", 3}}));
    EXPECT_EQ(s.gain, 1.0);
    EXPECT_EQ(s.id.text(), "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
    // Written back: null and unknown keys are gone, the UUID is upper case,
    // an unset optional has no key.
    std::string text = writeOk(write(s));
    EXPECT_EQ(text.find("null"), std::string::npos);
    EXPECT_EQ(text.find("unknown"), std::string::npos);
    EXPECT_EQ(text.find("groups"), std::string::npos);
    EXPECT_EQ(text.find("note"), std::string::npos);
    EXPECT_NE(text.find("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"), std::string::npos);
    // And writing what was read back gives the same bytes.
    auto again = decodeText<Show>(text);
    ASSERT_TRUE(again.ok());
    // The texts are compared because Show has no equality operator; equal bytes also show that the
    // written form is stable after one pass.
    EXPECT_EQ(writeOk(write(*again.value)), text);
}

TEST(JsonConventions, TaggedVariantsNeedExactlyOneCaseKey) {
    // For a failing text the index is unused.
    struct Case { const char* text; bool ok; int index; };
    const Case cases[] = {
        {R"({"go": {"cue": "1"}})", true, 0},
        {R"({"stop": {}})", true, 1},
        {R"({"stop": {}, "other": 1})", true, 1},       // a key that names no case is ignored
        {R"({"stop": {}, "go": null})", true, 1},       // null counts as absent
        {R"({"stop": {"cue": 5}})", true, 1},           // payload keys that name no field are ignored
        {R"({})", false, 0},
        {R"({"other": {}})", false, 0},
        {R"({"go": {"cue": "1"}, "stop": {}})", false, 0},
    };
    for (const auto& c : cases) {
        auto r = decodeText<Cmd>(c.text);
        EXPECT_EQ(r.ok(), c.ok) << c.text;
        // The value may be read just when the decode succeeded. Having no case key and having two
        // give the same message, with an empty path because the fault lies in the top-level value.
        if (c.ok) EXPECT_EQ(static_cast<int>(r.value->index()), c.index) << c.text;
        else EXPECT_EQ(r.error, (ReadError{"", "Invalid number of keys found, expected one."})) << c.text;
    }
    auto w = encodeText(Cmd{sample::Go{"2.5", std::nullopt}}, Style::compact);
    EXPECT_EQ(w.text, R"({"go":{"cue":"2.5"}})");
}

TEST(JsonConventions, EveryFailureFailsTheWholeReadWithItsPath) {
    struct Case { const char* text; const char* path; const char* message; };
    // Paths join object keys with dots and put list positions, counted from zero, in brackets. A
    // map's key and a variant's case key are steps of the path too, as in counts.b and cmd.go.cue.
    // 1e300 is reported as out of range, not as a fraction, because it is a whole number.
    const Case cases[] = {
        {R"({"ports": [{"host": "a", "port": 1}, {"host": "b", "port": 70000}]})", "ports[1].port",
         "70000 is out of range (0 to 65535)"},
        {R"({"ports": [{"host": "a", "port": -1}]})", "ports[0].port", "-1 is out of range (0 to 65535)"},
        {R"({"ports": [{"host": "a", "port": 1.5}]})", "ports[0].port", "1.5 is not a whole number"},
        {R"({"ports": [{"host": "a", "port": 1e300}]})", "ports[0].port", "1e+300 is out of range (0 to 65535)"},
        {R"({"ports": [{"host": "a", "port": "80"}]})", "ports[0].port", "expected a whole number, found text"},
        {R"({"ports": [{"port": 80}]})", "ports[0].host", "required value is missing"},
        {R"({"ports": [{"host": null, "port": 80}]})", "ports[0].host", "required value is missing"},
        {R"({"ports": [{"host": "a", "port": 80, "note": 5}]})", "ports[0].note", "expected text, found a number"},
        {R"({"ports": {}})", "ports", "expected a list, found an object"},
        {R"({"on": "yes"})", "on", "expected true or false, found text"},
        {R"({"name": false})", "name", "expected text, found false"},
        {R"({"gain": [1]})", "gain", "expected a number, found a list"},
        {R"({"level": 1e39})", "level", "1e+39 does not fit a 32-bit float"},
        {R"({"id": "0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4"})", "id",
         "\"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4\" is not a UUID"},
        {R"({"id": "0A1B2C3D+4E5F-4A6B-8C7D-9E0F1A2B3C4D"})", "id",
         "\"0A1B2C3D+4E5F-4A6B-8C7D-9E0F1A2B3C4D\" is not a UUID"},
        {R"({"id": "0G1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"})", "id",
         "\"0G1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D\" is not a UUID"},
        {R"({"counts": {"a": 1, "b": "2"}})", "counts.b", "expected a whole number, found text"},
        {R"({"cmd": {"go": {"cue": "1"}, "stop": {}}})", "cmd", "Invalid number of keys found, expected one."},
        {R"({"cmd": {"go": {}}})", "cmd.go.cue", "required value is missing"},
        {R"({"cmd": {"go": {"cue": "1", "list": 0.5}}})", "cmd.go.list", "0.5 is not a whole number"},
        {R"({"cmd": {"go": 1}})", "cmd.go", "expected an object, found a number"},
        {R"([])", "", "expected an object, found a list"},
    };
    for (const auto& c : cases) {
        auto r = decodeText<Show>(c.text);
        // Show reads leniently, but one bad value deep inside fails the whole read; no default
        // takes its place.
        EXPECT_FALSE(r.ok()) << c.text;
        EXPECT_EQ(r.error.path, c.path) << c.text;
        EXPECT_EQ(r.error.message, c.message) << c.text;
    }
    EXPECT_EQ((ReadError{"ports[1].port", "x"}).description(), "ports[1].port: x");
    // With an empty path the message stands alone, without a leading colon.
    EXPECT_EQ((ReadError{"", "x"}).description(), "x");
}

TEST(JsonConventions, IntegerFieldsTakeWholeNumbersWithinTheirType) {
    struct Case { const char* text; std::optional<std::int64_t> value; };
    // What counts is the value, not the spelling: 5.0 and 1e3 are whole numbers.
    // 9223372036854775808 is one past the largest 64-bit value and fails instead of wrapping or
    // being clamped, as does 9.3e18.
    const Case cases[] = {
        {"5", 5}, {"5.0", 5}, {"-0", 0}, {"1e3", 1000},
        {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", std::nullopt}, {"18446744073709551616", std::nullopt},
        {"9.3e18", std::nullopt}, {"0.5", std::nullopt}, {"true", std::nullopt}, {"null", std::nullopt},
    };
    for (const auto& c : cases) {
        auto r = decodeText<std::int64_t>(c.text);
        // Comparing optionals checks both outcomes at once: an empty value stands for a failed
        // read.
        EXPECT_EQ(r.value, c.value) << c.text;
    }
    // 4294967296 is 2 to the 32nd and 256 is 2 to the 8th; plain truncation would turn both into
    // 0.
    EXPECT_FALSE(decodeText<std::int32_t>("4294967296").ok());
    EXPECT_FALSE(decodeText<std::uint8_t>("256").ok());
    EXPECT_TRUE(decodeText<std::uint8_t>("255").ok());
}

TEST(JsonConventions, TextThatIsNotOneJsonValueFailsToParse) {
    // Besides broken syntax, this refuses a second value after the first, a number too large for a
    // double, a lone surrogate escape and a raw byte that is not UTF-8. The writer replaces such
    // bytes; the reader does not repair them.
    for (const char* text : {"", "{", "{\"a\": 1,}", "{} {}", "1e400", "{\"a\": \"\\ud800\"}", "\"\xff\""}) {
        auto r = parseText(text);
        EXPECT_FALSE(r.ok()) << text;
        EXPECT_FALSE(r.error.message.empty());
        // The JSON library starts its messages with this tag, which must not reach the user.
        EXPECT_EQ(r.error.message.find("[json.exception"), std::string::npos) << r.error.message;
    }
    EXPECT_TRUE(decodeText<std::string>(R"("a\/b")").ok());
    EXPECT_EQ(*decodeText<std::string>(R"("a\/b")").value, "a/b");
}

TEST(JsonConventions, UuidsReadInEitherCaseAndWriteUpperCase) {
    auto u = Uuid::parse("abcdef01-2345-6789-abcd-ef0123456789");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->text(), "ABCDEF01-2345-6789-ABCD-EF0123456789");
    EXPECT_EQ(Uuid::parse(u->text()), u);
    Uuid a = Uuid::random(), b = Uuid::random();
    EXPECT_NE(a, b);
    // The version digit follows 8 digits, a hyphen, 4 digits and a hyphen, so its index is 8 + 1 +
    // 4 + 1 = 14. A random UUID is version 4.
    EXPECT_EQ(a.text()[14], '4');
    EXPECT_EQ(Uuid::parse(a.text()), a);
}

TEST(JsonConventions, HandWrittenReadersUseTheSameRules) {
    auto a = decodeText<Legacy>(R"({"name": "x", "port": "80"})");
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(a.value->port, 80);
    EXPECT_TRUE(a.value->on);
    // The old text form "80" is read but written back as a number, so saving converts it.
    EXPECT_EQ(encodeText(*a.value, Style::compact).text, R"({"name":"x","on":true,"port":80})");
    auto b = decodeText<std::vector<Legacy>>(R"([{"name": "x", "port": null, "on": false}])");
    ASSERT_TRUE(b.ok());
    EXPECT_FALSE((*b.value)[0].port.has_value());
    EXPECT_EQ(encodeText(*b.value, Style::compact).text, R"([{"name":"x","on":false}])");
    auto c = decodeText<std::vector<Legacy>>(R"([{"name": "x"}, {"name": "y", "port": 65536}])");
    // An error from a hand-written reader inside a list still gets the element's position put in
    // front of its key.
    EXPECT_EQ(c.error, (ReadError{"[1].port", "65536 is out of range (0 to 65535)"}));
    // Text that fails to parse leads to the type's own message, placed at the field's path by the
    // reader it was found with.
    EXPECT_EQ(decodeText<Legacy>(R"({"name": "x", "port": "http"})").error, (ReadError{"port", "not a port"}));
    auto d = decodeText<Legacy>(R"({"port": 1})");
    EXPECT_EQ(d.error, (ReadError{"name", "required value is missing"}));
}
