// The older stored form of camera links and its conversion into links.
#include "model/LegacyCameraPatch.h"

#include "model/CameraParams.h"
#include "model/JsonCodec.h"

#include <gtest/gtest.h>

#include <limits>

using jsonio::decodeText;
using jsonio::encodeText;
using jsonio::Style;

TEST(LegacyCameraPatch, ReadsStrictlyAndRoundTrips) {
    // The keys are in sorted order because this same text is compared with the written form below.
    const char* full = R"({"camera":"Cam 1","enabled":false,"rows":[{"offset":0,"param":"gain"},)"
                       R"({"enabled":false,"offset":5,"param":"wb"}],"slot":"u1","start":10})";
    auto r = decodeText<LegacyCameraPatch>(full);
    ASSERT_TRUE(r.ok()) << r.error.description();
    // The positional order is camera, slot, start, enabled, rows, and within a row param, offset,
    // enabled.
    EXPECT_EQ(*r.value, (LegacyCameraPatch{"Cam 1", "u1", 10, false,
                                           std::vector<LegacyCameraPatch::Row>{{"gain", 0, std::nullopt},
                                                                               {"wb", 5, false}}}));
    EXPECT_EQ(encodeText(*r.value, Style::compact).text, full);

    auto bare = decodeText<LegacyCameraPatch>(R"({"camera":"C","slot":"S","start":1,"rows":null})");
    ASSERT_TRUE(bare.ok());
    // A null rows reads as unset, not as an empty list; the two convert differently, as the next
    // test shows.
    EXPECT_FALSE(bare.value->rows.has_value());
    EXPECT_EQ(encodeText(*bare.value, Style::compact).text, R"({"camera":"C","slot":"S","start":1})");

    struct Case { const char* text; const char* path; };
    // Strictness reaches into the rows: each needs both param and offset, and the path names the
    // row at fault.
    const Case cases[] = {
        {R"({"slot":"S","start":1})", "camera"},
        {R"({"camera":"C","start":1})", "slot"},
        {R"({"camera":"C","slot":"S"})", "start"},
        {R"({"camera":"C","slot":"S","start":1.5})", "start"},
        {R"({"camera":"C","slot":"S","start":1,"rows":[{"param":"gain"}]})", "rows[0].offset"},
        {R"({"camera":"C","slot":"S","start":1,"rows":[{"offset":0}]})", "rows[0].param"},
        {R"({"camera":"C","slot":"S","start":1,"rows":[{"offset":0,"param":"gain","enabled":"no"}]})",
         "rows[0].enabled"},
        {R"({"camera":"C","slot":"S","start":1,"rows":{}})", "rows"},
    };
    for (const auto& c : cases) {
        auto e = decodeText<LegacyCameraPatch>(c.text);
        ASSERT_FALSE(e.ok()) << c.text;
        EXPECT_EQ(e.error.path, c.path) << c.text;
    }
}

TEST(LegacyCameraPatch, WithoutRowsGivesTheFullDefaultLayout) {
    // Both enabled and rows are unset here.
    LegacyCameraPatch p{"Cam 1", "u1", 500, std::nullopt, std::nullopt};
    auto links = p.links();
    // One link per camera parameter, in the order of CameraParams::all(), on consecutive channels
    // from start. Starting at 500, the thirteenth lands on 500 + 12 = 512, the last channel of a
    // DMX universe, so none is dropped.
    ASSERT_EQ(links.size(), 13u);
    for (std::size_t i = 0; i < links.size(); ++i) {
        EXPECT_EQ(links[i].param, CameraParams::all()[i].id);
        EXPECT_EQ(links[i].channel, 500 + static_cast<std::int64_t>(i));
        EXPECT_EQ(links[i].camera, "Cam 1");
        EXPECT_EQ(links[i].slot, "u1");
        EXPECT_FALSE(links[i].enabled.has_value());
    }
    // Rows that are present but empty mean no links, unlike absent rows, which mean the full
    // layout.
    p.rows = std::vector<LegacyCameraPatch::Row>{};
    EXPECT_TRUE(p.links().empty());
}

TEST(LegacyCameraPatch, RowsGiveLinksSwitchedOffByPatchOrRow) {
    using Row = LegacyCameraPatch::Row;
    // With start 10, offsets 0, 2 and 3 give channels 10, 12 and 13. Offset 600 gives 610 and -20
    // gives -10, both outside a universe, so those rows yield no link. The largest 64-bit offset
    // would overflow if start were simply added to it, and it must be dropped too.
    const std::vector<Row> rows{{"gain", 0, std::nullopt}, {"tint", 2, false}, {"iris", 3, true},
                                {"wb", 600, std::nullopt}, {"lift.r", -20, std::nullopt},
                                {"wb", std::numeric_limits<std::int64_t>::max(), std::nullopt}};
    LegacyCameraPatch p{"Cam", "u", 10, std::nullopt, rows};
    auto links = p.links();
    ASSERT_EQ(links.size(), 3u);
    EXPECT_EQ(links[0].param, "gain");
    EXPECT_EQ(links[0].channel, 10);
    EXPECT_FALSE(links[0].enabled.has_value());
    EXPECT_EQ(links[1].param, "tint");
    EXPECT_EQ(links[1].channel, 12);
    EXPECT_EQ(links[1].enabled, false);
    EXPECT_EQ(links[2].param, "iris");
    EXPECT_EQ(links[2].channel, 13);
    // The row said enabled true, yet the link's switch is left unset: just "off" is carried over.
    EXPECT_FALSE(links[2].enabled.has_value());
    // The conversion keeps a link that valid() rejects, so getting a link back does not mean it is
    // usable.
    EXPECT_FALSE(links[2].valid());
    EXPECT_NE(links[0].id, links[1].id);

    p.enabled = false;
    // A patch that is off overrides its rows: iris is off too, although its own row says true.
    for (const auto& l : p.links()) EXPECT_EQ(l.enabled, false) << l.param;
}
