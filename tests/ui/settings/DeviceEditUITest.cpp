// What a typed device cell becomes without widgets: the column each cell
// edits (the GALAXY's cells only theirs), ports and units held to what the
// devices take, camera-link channels and values refused with the texts the
// operator reads, and hosts without the blanks that keep a device from
// connecting.
#include "ui/settings/DeviceEditUI.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using DeviceEditUI::CellEdit;
using DeviceEditUI::DeviceColumn;
using Field = DeviceColumn::Field;

// Runs tables of typed strings through the DeviceEditUI functions and compares what they return,
// with no field, window or show behind them. The first two tests cover deviceColumn, which turns a
// column identifier and the GALAXY flag into a kind and a field, or into nothing. The parser tests
// that follow get a CellEdit back, and deviceEditOutcome flattens it to one string so that a case
// can state its result as text. For a refused edit they also check who reports it, the fault's
// wording and what the cell is to show again. The last two tests compare plain returned strings.
TEST(DeviceEditUI, EachColumnEditsItsOwnKindAndTheGalaxyCellsOnlyTheirs) {
    struct Case {
        const char* column;
        bool galaxyCell;
        std::optional<DeviceColumn> edits;
    };
    // The identifier must match exactly: "vh-host" with a trailing blank edits nothing, so
    // identifiers are not trimmed the way typed text is. The flag counts in both directions, which
    // is why "g-port" appears once with each value.
    const Case cases[] = {
        {"g-name", true, DeviceColumn{DeviceKind::galaxy, Field::name}},
        {"g-port", true, DeviceColumn{DeviceKind::galaxy, Field::port}},
        {"g-mac", true, DeviceColumn{DeviceKind::galaxy, Field::mac}},
        {"g-port", false, {}},  // a GALAXY column in another table
        {"vh-host", true, {}},  // another kind's column in the GALAXY table
        {"vh-mac", false, DeviceColumn{DeviceKind::videohub, Field::mac}},
        {"hdk-host", false, DeviceColumn{DeviceKind::hyperdeck, Field::host}},
        {"ptz-mac", false, DeviceColumn{DeviceKind::ptz, Field::mac}},
        {"helo-name", false, DeviceColumn{DeviceKind::helo, Field::name}},
        {"eos-host", false, DeviceColumn{DeviceKind::eos, Field::host}},
        {"gpio-unit", false, DeviceColumn{DeviceKind::gpio, Field::unit}},
        {"cam-mac", false, DeviceColumn{DeviceKind::camera, Field::mac}},
        {"cl-channel", false, DeviceColumn{DeviceKind::camera, Field::linkChannel}},
        {"cl-lo", false, DeviceColumn{DeviceKind::camera, Field::linkLo}},
        {"cl-hi", false, DeviceColumn{DeviceKind::camera, Field::linkHi}},
        {"cl-lost", false, DeviceColumn{DeviceKind::camera, Field::linkLost}},
        // The OSC destination table commits its own; these commit nothing.
        {"d-port", false, {}},
        {"gpio-mac", false, {}},
        {"vh-port", false, {}},
        {"vh-follow", false, {}},
        {"vh-host ", false, {}},
        {"", false, {}},
        {"", true, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeviceEditUI::deviceColumn(c.column, c.galaxyCell), c.edits)
            << '"' << c.column << "\" galaxy cell " << c.galaxyCell;
}

TEST(DeviceEditUI, EveryCommittingColumnBelongsToTheKindOfItsPrefix) {
    // The cl- columns are left out on purpose: they edit fields of DeviceKind::camera under a
    // prefix of their own, so the comparison of prefixes below would not hold for them.
    const char* columns[] = {"g-name",   "g-host",   "g-port",    "g-mac",     "vh-name",   "vh-host",   "vh-mac",
                             "hdk-name", "hdk-host", "hdk-mac",   "gpio-name", "gpio-host", "gpio-unit", "ptz-name",
                             "ptz-host", "ptz-mac",  "helo-name", "helo-host", "helo-mac",  "eos-name",  "eos-host",
                             "eos-mac",  "cam-name", "cam-host",  "cam-mac"};
    for (const std::string column : columns) {
        // Only the g- columns may be asked for as GALAXY cells. "gpio-name" does not start with
        // "g-", so it is asked for with false like the other kinds.
        const bool galaxy = column.starts_with("g-");
        const auto edits = DeviceEditUI::deviceColumn(column, galaxy);
        // This has to stop the test, because the lines below dereference edits.
        ASSERT_TRUE(edits) << column;
        // The hyphen is kept on both sides, so "gpio-unit" is cut to "gpio-" and compared with the
        // kind's prefix plus "-". Without it a prefix that merely begins like another could pass.
        EXPECT_EQ(std::string(deviceKindWords(edits->kind).prefix) + "-", column.substr(0, column.find('-') + 1))
            << column;
        // A MAC column only where the kind has a word for its refusals.
        EXPECT_EQ(edits->field == Field::mac, column.ends_with("-mac")) << column;
        if (edits->field == Field::mac) EXPECT_FALSE(deviceKindWords(edits->kind).macWord.empty()) << column;
    }
}

// An outcome as text: "ignore", "unset", the stored value, or "refuse".
template <class T>
std::string deviceEditOutcome(const CellEdit<T>& edit) {
    using Outcome = typename CellEdit<T>::Outcome;
    // The outcome is read before the value: an edit without a value would otherwise read as
    // "unset" even where it was ignored or refused.
    if (edit.outcome == Outcome::ignore) return "ignore";
    if (edit.outcome == Outcome::refuse) return "refuse";
    if (!edit.value) return "unset";
    // Default stream formatting drops trailing zeros, so a double typed as 1e2 comes out as "100"
    // and 0.25 stays "0.25".
    std::ostringstream out;
    out << *edit.value;
    return out.str();
}

TEST(DeviceEditUI, AGalaxyPortIsAUsablePortAsTyped) {
    struct Case {
        const char* typed;
        const char* outcome;
    };
    // An empty port is ignored, not refused, and a leading plus is accepted. Blanks are not
    // trimmed here, unlike in the unit and channel cells, so " 80" is refused although 80 is in
    // range.
    const Case cases[] = {{"25003", "25003"}, {"65535", "65535"}, {"1", "1"},          {"+80", "80"},
                          {"0", "refuse"},    {"-0", "refuse"},   {"99999", "refuse"}, {"", "ignore"},
                          {"-1", "refuse"},   {" 80", "refuse"},  {"80.0", "refuse"},  {"port", "refuse"}};
    for (const auto& c : cases) {
        // The last argument is the port the GALAXY has now. It plays no part in judging the typed
        // text and comes back only in a refusal, as the port kept.
        const auto edit = DeviceEditUI::galaxyPort(c.typed, "Gal", 25003);
        EXPECT_EQ(deviceEditOutcome(edit), c.outcome) << '"' << c.typed << '"';
        if (!edit.refused()) {
            EXPECT_TRUE(edit.fault.empty());
            continue;
        }
        // Said from the GALAXY, which keeps its port: the cell shows it again.
        EXPECT_EQ(edit.source, "Gal");
        // The typed text is quoted untouched: for " 80" the blank stands inside the quotation
        // marks.
        EXPECT_EQ(edit.fault, std::string("\u201c") + c.typed +
                                  "\u201d is not a UDP port \u2014 use 1\u201365535. Gal stays on port 25003.");
        EXPECT_EQ(edit.shown, "25003");
    }
}

TEST(DeviceEditUI, AGPIOUnitIsZeroTo255AndOneIsKeptUnset) {
    const std::string tail = " is not a Modbus unit id — a number from 0 to 255 (most boxes answer to 1)";
    struct Case {
        const char* typed;
        // The unit held before the edit, which decides only what a refused cell shows again: 7
        // gives "7", no unit gives an empty cell, and 0 gives "0", so a stored zero is not
        // mistaken for an unset unit.
        std::optional<std::int64_t> stored;
        const char* outcome;
        std::string fault, shown;
    };
    // Typing 1 clears the stored unit just as a blank cell does, while 0 is a value of its own.
    // The text is trimmed before it is judged and quoted, so " -1 " is refused as “-1” without its
    // blanks.
    const Case cases[] = {
        {"1", 7, "unset", "", ""},
        {"0", 7, "0", "", ""},
        {"255", {}, "255", "", ""},
        {" 17\t", {}, "17", "", ""},
        {"\u00A017\u2003", {}, "17", "", ""},  // blanks pasted from elsewhere
        {"+5", {}, "5", "", ""},
        {"", 7, "unset", "", ""},
        {"   ", 7, "unset", "", ""},
        {"256", 7, "refuse", "\u201C256\u201D" + tail, "7"},
        {" -1 ", {}, "refuse", "\u201C-1\u201D" + tail, ""},
        {"one", 0, "refuse", "\u201Cone\u201D" + tail, "0"},
        {"1.0", {}, "refuse", "\u201C1.0\u201D" + tail, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.typed + '"');
        const auto edit = DeviceEditUI::gpioUnit(c.typed, c.stored);
        EXPECT_EQ(deviceEditOutcome(edit), c.outcome);
        // Compared for accepted text too, where it must be empty; the source and the shown text
        // are looked at only after a refusal.
        EXPECT_EQ(edit.fault, c.fault);
        if (edit.refused()) {
            EXPECT_EQ(edit.source, "gpio");
            EXPECT_EQ(edit.shown, c.shown);
        }
    }
}

TEST(DeviceEditUI, ALinkChannelIs1To512AndARefusalNamesTheChannelKept) {
    struct Case {
        const char* typed;
        const char* outcome;
    };
    // A blank channel is refused, where a blank port is ignored and a blank unit means unset. The
    // twenty-digit number is too large for 64 bits and must be refused, not wrapped or cut down to
    // something in range.
    const Case cases[] = {{"512", "512"},   {"1", "1"},        {" 12 ", "12"},    {"+3", "3"},
                          {"0", "refuse"},  {"513", "refuse"}, {"", "refuse"},    {"  ", "refuse"},
                          {"-4", "refuse"}, {"1.5", "refuse"}, {"ch1", "refuse"}, {"99999999999999999999", "refuse"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.typed + '"');
        const auto edit = DeviceEditUI::linkChannel(c.typed, 40);
        EXPECT_EQ(deviceEditOutcome(edit), c.outcome);
        if (!edit.refused()) continue;
        EXPECT_EQ(edit.source, "—");
        // Unlike the port and unit refusals, this one names the channel kept and does not quote
        // the typed text.
        EXPECT_EQ(edit.fault, "a DMX channel is 1–512 — 40 kept");
        EXPECT_EQ(edit.shown, "40");
    }
}

TEST(DeviceEditUI, ALinksValuesAreFiniteNumbersOrUnset) {
    const std::string endTail = " is not a number — leave it blank for the setting's own end";
    const std::string lostTail = " is not a number — leave it blank to hold the last value";
    struct Case {
        bool lost;  // the value on DMX loss, else an end of the range
        const char* typed;
        const char* outcome;
        std::string fault;
    };
    // The infinities and NaN are refused although number parsers commonly accept them. For the
    // loss value a dash means hold only when it is the whole text: "-" unsets, "--" is refused and
    // "-0.5" is a number. A range end is quoted as typed apart from its outer blanks, so "NaN"
    // keeps its capitals there.
    const Case cases[] = {
        {false, "", "unset", ""},
        {false, " \t", "unset", ""},
        {false, "0.25", "0.25", ""},
        {false, " -3 ", "-3", ""},
        {false, "+2", "2", ""},
        {false, "1e2", "100", ""},
        {false, "abc", "refuse", "\u201Cabc\u201D" + endTail},
        {false, " inf ", "refuse", "\u201Cinf\u201D" + endTail},
        {false, "NaN", "refuse", "\u201CNaN\u201D" + endTail},
        {false, "1,5", "refuse", "\u201C1,5\u201D" + endTail},
        {false, "hold", "refuse", "\u201Chold\u201D" + endTail},  // only the loss value holds
        {true, "HOLD", "unset", ""},
        {true, " Hold ", "unset", ""},
        {true, "-", "unset", ""},
        {true, "", "unset", ""},
        {true, "1e2", "100", ""},
        {true, "0", "0", ""},
        {true, "-0.5", "-0.5", ""},
        {true, "inf", "refuse", "\u201Cinf\u201D" + lostTail},
        {true, "NaN", "refuse", "\u201Cnan\u201D" + lostTail},  // the row quotes it lower-cased
        {true, "--", "refuse", "\u201C--\u201D" + lostTail},
        {true, "Holdx", "refuse", "\u201Choldx\u201D" + lostTail},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lost ? "lost " : "end ") + '"' + c.typed + '"');
        const auto edit = c.lost ? DeviceEditUI::linkLost(c.typed) : DeviceEditUI::linkEnd(c.typed);
        EXPECT_EQ(deviceEditOutcome(edit), c.outcome);
        EXPECT_EQ(edit.fault, c.fault);
        if (edit.refused()) {
            EXPECT_EQ(edit.source, "—");
            // The sheet's reload shows the stored value.
            EXPECT_FALSE(edit.shown);
        }
    }
}

TEST(DeviceEditUI, EveryHostLosesItsBlanksAtEitherEnd) {
    struct Case {
        const char* typed;
        const char* host;
    };
    // Only the ends are trimmed, including the no-break and ideographic spaces; "a b" keeps its
    // inner blank and a port suffix is left alone. A cell of nothing but blanks becomes an empty
    // host, with no refusal.
    const Case cases[] = {{" 127.0.0.1:9990\t", "127.0.0.1:9990"},
                          {"\u00A0booth.local\u3000", "booth.local"},
                          {"127.0.0.5", "127.0.0.5"},
                          {"a b", "a b"},
                          {"   ", ""},
                          {"", ""}};
    for (const auto& c : cases) EXPECT_EQ(DeviceEditUI::deviceHost(c.typed), c.host) << '"' << c.typed << '"';
}

TEST(DeviceEditUI, APasswordThatCannotFollowItsHELOAsksForItAgain) {
    // The arguments are the old name, the new name and the reason. The reason is passed without a
    // full stop, since the sentence adds one before asking for the password again.
    EXPECT_EQ(DeviceEditUI::heloPasswordMoveFault("helo 1", "Booth", "the keyring is locked"),
              "the password saved for HELO 'helo 1' could not follow it to 'Booth' — the keyring is locked. Save it "
              "again: Password…");
}

}  // namespace
