// MSC reception: which receiving alias takes a message (the first that hears
// its device ID and format), and the one row every message leaves.
#include "InboundRig.h"

#include <gtest/gtest.h>

using inbound::Row;
using inbound::cue;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Feeds hand-built MSC payloads, without F0 and F7, to the app together with a list of candidate
// aliases, and compares the monitor rows that result. The first candidate whose device and format
// filters accept the message gives the row its name and decides which cue can match. One app
// serves the whole table, so rows pile up and a case looks just at those added since it began.
Bytes payload(int dev, int fmt, int cmd, const std::string& data = {}) {
    Bytes p{0x7F, static_cast<std::uint8_t>(dev), 0x02, static_cast<std::uint8_t>(fmt), static_cast<std::uint8_t>(cmd)};
    p.insert(p.end(), data.begin(), data.end());
    return p;
}

Bytes goPayload(int dev, int fmt, const std::string& cue, const std::string& list = {}) {
    std::string data = cue;
    data.push_back('\0');
    // An empty list leaves the field out altogether, so the payload ends with the cue's 00.
    if (!list.empty()) {
        data += list;
        data.push_back('\0');
    }
    return payload(dev, fmt, 0x01, data);
}

} // namespace

TEST(MSCReception, EachMessageGoesToTheFirstAliasThatHearsItOrSaysWhoItWasNotFor) {
    inbound::Rig rig;
    auto& app = *rig.app;
    // The cues differ in the alias name they ask for, so the cue that fires shows which alias took
    // the message. Their list is left open: cue 5 A also fires for a GO with list 2.
    app.router.entries = {cue("Cue 5 A", trigger::MscExact{"5", "A", std::nullopt, std::nullopt}),
                          cue("Cue 5 B", trigger::MscExact{"5", "B", std::nullopt, std::nullopt})};
    const MIDIAlias any{.name = "A"};
    const MIDIAlias dev12{.name = "A", .mscRxDeviceIDs = MSCAddress::IDList{1, 2}};
    const MIDIAlias hearsDev1{.name = "A", .mscRxDeviceIDs = MSCAddress::IDList{1}};
    const MIDIAlias hearsDev2Fmt1{.name = "B", .mscRxDeviceIDs = MSCAddress::IDList{2}, .mscRxFormats = MSCAddress::IDList{1}};
    using C = std::vector<EngineApp::MIDICandidate>;
    const C one{{any, "A"}};
    const C two{{hearsDev1, "A"}, {hearsDev2Fmt1, "B"}};
    const std::string lighting = " \u00B7 fmt 01 Lighting (General)";
    const std::string fired = "\u25B7 Cue 5 A \u2014 disabled";

    struct Case {
        const char* what;
        Bytes payload;
        C candidates;
        std::vector<Row> rows;
    };
    // Device 127 and format 7F get no special treatment: an alias with a filter must list them to
    // hear them. When no alias hears a message, its row goes under the first candidate and
    // triggers nothing. Format 00 is reported as an extension even though that alias hears device
    // 1 and the message is for 9, so this comes before the filters. Empty rows mean that the
    // payload leaves no trace.
    const std::vector<Case> cases = {
        {"GO with a list to an alias that hears anything", goPayload(1, 1, "5", "2"), one,
         {{"A", "MSC", "GO cue 5 \u00B7 list 2 \u00B7 dev 1" + lighting, fired}}},
        {"all-call to an alias hearing 1 and 2", goPayload(127, 1, "5", "2"), C{{dev12, "A"}},
         {{"A", "MSC",
           "GO cue 5 \u00B7 list 2 \u00B7 dev 127" + lighting + " \u2014 not for A (hears dev 1, 2 \u00B7 fmt any)",
           ""}}},
        {"only the second of two aliases hears device 2", goPayload(2, 1, "5"), two,
         {{"B", "MSC", "GO cue 5 \u00B7 dev 2" + lighting, "\u25B7 Cue 5 B \u2014 disabled"}}},
        {"neither of two hears device 3", goPayload(3, 1, "5"), two,
         {{"A", "MSC",
           "GO cue 5 \u00B7 dev 3" + lighting +
               " \u2014 not for A or B (A hears dev 1 \u00B7 fmt any; B hears dev 2 \u00B7 fmt 01)",
           ""}}},
        {"all types to an alias hearing format 01", goPayload(2, 0x7F, "5"), C{{hearsDev2Fmt1, "B"}},
         {{"B", "MSC", "GO cue 5 \u00B7 dev 2 \u00B7 fmt 7F All-types \u2014 not for B (hears dev 2 \u00B7 fmt 01)",
           ""}}},
        {"STOP", payload(1, 1, 0x02), one, {{"A", "MSC", "STOP \u00B7 dev 1" + lighting, ""}}},
        {"a cue with a letter is the command GO", goPayload(1, 1, "5A"), one,
         {{"A", "MSC", "GO \u00B7 dev 1" + lighting, ""}}},
        {"format 00, whoever would hear it", goPayload(9, 0, "5"), C{{hearsDev1, "A"}},
         {{"A", "MSC", "MSC extension (00) \u00B7 dev 9 \u2014 not supported, ignored", ""}}},
        {"command 00", payload(1, 1, 0x00), one,
         {{"A", "MSC", "MSC extension (00) \u00B7 dev 1 \u2014 not supported, ignored", ""}}},
        {"command 0C", payload(1, 1, 0x0C), one, {{"A", "MSC", "cmd 0x0C \u00B7 dev 1" + lighting, ""}}},
        {"TIMED_GO without cue fields", payload(1, 1, 0x04, std::string(5, '\0')), one,
         {{"A", "MSC", "GO cue  \u00B7 dev 1" + lighting, ""}}},
        {"TIMED_GO of cue 5", payload(1, 1, 0x04, std::string(5, '\0') + "5"), one,
         {{"A", "MSC", "GO cue 5 \u00B7 dev 1" + lighting, fired}}},
        {"not MSC", Bytes{0x7F, 1, 0x01, 1, 1}, one, {}},
        {"too short", Bytes{0x7F, 1, 0x02, 1}, one, {}},
        {"no candidates", goPayload(1, 1, "5"), C{}, {}},
    };
    for (const auto& c : cases) {
        // Must be read before the call, as the mark from which new rows are counted.
        const auto from = app.rows.size();
        app.handleMSCPayload(c.payload, c.candidates);
        EXPECT_EQ(rig.rowsSince(from), c.rows) << c.what;
    }

    // A GO suggests a cue for exactly what arrived, naming no alias.
    const auto from = app.rows.size();
    app.handleMSCPayload(goPayload(1, 1, "5", "2"), one);
    // The second field, which the cues above fill with an alias name, stays empty, so the
    // suggestion is not tied to A.
    EXPECT_EQ(app.rows.at(from).suggestedTrigger,
              std::optional<Trigger>(trigger::MscExact{"5", std::nullopt, "2", std::int64_t{1}}));
}
