// A MAC address typed into a device table: stored in its one form, cleared
// by empty text, or refused with the row the operator reads, leaving the
// definition as it was.
#include "devices/discovery/MACEdit.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct MACTypedCase {
    std::string typed;
    std::optional<std::string> current;
    std::string kind;
    std::optional<std::string> stored;  // when not refused
};

}  // namespace

TEST(MACTyped, StoresTheNormalFormOrClears) {
    const std::vector<MACTypedCase> cases = {
        {"E8-9F-80-1-F9-69", std::nullopt, "videohub", "e8:9f:80:01:f9:69"},
        {"e8:9f:80:01:f9:69", "00:1b:21:0a:03:4c", "hyperdeck", "e8:9f:80:01:f9:69"},
        {" \t0:1B:21:A:3:4c\t ", std::nullopt, "galaxy", "00:1b:21:0a:03:4c"},
        {"\u00a000-1b-21-0a-03-4c\u00a0", std::nullopt, "ptz camera", "00:1b:21:0a:03:4c"},
        // Empty text, or only blanks, clears the learnt MAC.
        {"", "e8:9f:80:01:f9:69", "helo", std::nullopt},
        {" \t ", "e8:9f:80:01:f9:69", "eos console", std::nullopt},
        {"", std::nullopt, "camera", std::nullopt},
    };
    for (const MACTypedCase& c : cases) {
        SCOPED_TRACE(c.typed);
        const MACEdit edit = macTyped(c.typed, c.current, c.kind);
        EXPECT_FALSE(edit.refused);
        EXPECT_EQ(edit.mac, c.stored);
        EXPECT_EQ(edit.fault, "");
    }
}

TEST(MACTyped, RefusesWhatIsNoMacWithTheKindsFaultRow) {
    struct Refused {
        std::string typed;
        std::optional<std::string> current;
        std::string kind;
        std::string shown;
        std::string fault;
    };
    const std::vector<Refused> cases = {
        {"E8-9F-80-1-F9", "e8:9f:80:01:f9:69", "hyperdeck", "e8:9f:80:01:f9:69",
         "\u201cE8-9F-80-1-F9\u201d is not a MAC address \u2014 six hex pairs, like e8:9f:80:01:f9:69"},
        // The row quotes the text trimmed; the cell goes back to empty when
        // nothing was stored.
        {"  e89f8001f969\t", std::nullopt, "ptz camera", "",
         "\u201ce89f8001f969\u201d is not a MAC address \u2014 six hex pairs, like e8:9f:80:01:f9:69"},
        // A stored MAC from an older document is shown as it is kept.
        {"e8:9f:80:01:f9:6g", "E8-9F-80-01-F9-69", "eos console", "E8-9F-80-01-F9-69",
         "\u201ce8:9f:80:01:f9:6g\u201d is not a MAC address \u2014 six hex pairs, like e8:9f:80:01:f9:69"},
        {"camera 1", std::nullopt, "camera", "",
         "\u201ccamera 1\u201d is not a MAC address \u2014 six hex pairs, like e8:9f:80:01:f9:69"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.typed);
        const MACEdit edit = macTyped(c.typed, c.current, c.kind);
        EXPECT_TRUE(edit.refused);
        EXPECT_EQ(edit.shown, c.shown);
        EXPECT_EQ(edit.source, c.kind);
        EXPECT_EQ(edit.fault, c.fault);
    }
}
