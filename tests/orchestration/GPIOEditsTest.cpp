// What the GPIO window's edits store in the show: channels in their normal
// form, lists grown and trimmed, a whole box on or off the Monitor strip,
// and nothing at all for a box the show no longer has.
#include "orchestration/GPIOEdits.h"

#include "model/JsonCodec.h"

#include <gtest/gtest.h>

namespace {

// Sets the name and leaves every other field at its default, so a stored channel compares equal to
// this only if the edit added nothing else to it.
GPIOChannel named(const std::string& name) {
    GPIOChannel c;
    c.name = name;
    return c;
}

// Both channel lists are left unset, so a list seen later in a test was made by the edit under
// test.
GPIOBoxDef gpioBox(const std::string& name) {
    GPIOBoxDef b;
    b.name = name;
    b.host = "127.0.0.1";
    return b;
}

}  // namespace

TEST(GPIOEdits, ChannelListsGrowWithBlanksAndLoseTrailingBlanks) {
    std::optional<std::vector<GPIOBoxDef>> boxes = std::vector<GPIOBoxDef>{gpioBox("Stage")};
    // A reference into the vector, so the checks below read what the edits stored. It holds as
    // long as the edits change the box in place and neither replace nor resize the list of boxes.
    auto& box = (*boxes)[0];
    box.inputChannels = std::vector<GPIOChannel>{named("door"), named("lift")};

    // Naming input 5 of a box holding 2: entries 3 and 4 blank, 5 named.
    ASSERT_TRUE(GPIOEdits::setChannel(boxes, "Stage", true, 5, named("fire")));
    // Stops the test before the dereference below if the edit dropped the list.
    ASSERT_TRUE(box.inputChannels);
    EXPECT_EQ(*box.inputChannels,
              (std::vector<GPIOChannel>{named("door"), named("lift"), {}, {}, named("fire")}));

    // Clearing the last named one drops it and every blank before it.
    ASSERT_TRUE(GPIOEdits::setChannel(boxes, "Stage", true, 5, named("   ")));
    // A name of three spaces counts as blank, so entry 5 becomes empty and entries 4 and 3 are
    // then trailing blanks too: five entries shrink to two, stopping at "lift".
    EXPECT_EQ(*box.inputChannels, (std::vector<GPIOChannel>{named("door"), named("lift")}));

    // Emptied altogether: the list is absent, not an empty list.
    ASSERT_TRUE(GPIOEdits::setChannel(boxes, "Stage", true, 2, {}));
    // Entry 2 went first and left "door" alone; clearing entry 1 now leaves nothing to keep.
    ASSERT_TRUE(GPIOEdits::setChannel(boxes, "Stage", true, 1, {}));
    EXPECT_FALSE(box.inputChannels);
    // The saved form must agree: the key is missing from the JSON, not there with an empty array.
    EXPECT_EQ(box.toJson().count("inputChannels"), 0u);
}

TEST(GPIOEdits, ChannelsAreStoredInTheirNormalForm) {
    struct Case {
        const char* what;
        bool isInput;
        GPIOChannel given;
        GPIOChannel stored;
    };
    // Every field is filled, with spaces and a tab around the name and the contact in upper case.
    // The same channel is stored once as an input and once as a relay, to show which fields each
    // kind keeps.
    GPIOChannel everything;
    everything.name = " \tfog machine  ";
    everything.debounceMs = 15;
    everything.contact = "NC";
    everything.onMonitor = true;
    GPIOChannel input;
    input.name = "fog machine";
    input.debounceMs = 15;
    input.onMonitor = true;
    GPIOChannel relay;
    relay.name = "fog machine";
    relay.contact = "nc";
    relay.onMonitor = true;
    // Each field is set, but to a value that means the same as unset, so nothing should be stored.
    GPIOChannel offFlags;
    offFlags.name = "   ";
    offFlags.contact = "no";
    offFlags.onMonitor = false;
    const std::vector<Case> cases{
        {"an input keeps debounce, never a contact", true, everything, input},
        {"a relay keeps nc, never a debounce", false, everything, relay},
        {"blank name, NO contact and a false flag store nothing", false, offFlags, {}},
    };
    // Each case starts from a new box, so no entry from the case before can keep a list alive.
    for (const auto& c : cases) {
        std::optional<std::vector<GPIOBoxDef>> boxes = std::vector<GPIOBoxDef>{gpioBox("Stage")};
        ASSERT_TRUE(GPIOEdits::setChannel(boxes, "Stage", c.isInput, 1, c.given)) << c.what;
        const auto& list = c.isInput ? (*boxes)[0].inputChannels : (*boxes)[0].relayChannels;
        // An expected blank channel means no list at all: the sole entry is a trailing blank and
        // is trimmed away with its list.
        if (c.stored == GPIOChannel{}) {
            EXPECT_FALSE(list) << c.what;
        } else {
            ASSERT_TRUE(list) << c.what;
            // Channel numbers start at 1, so channel 1 is the front entry.
            EXPECT_EQ(list->front(), c.stored) << c.what;
        }
    }
}

TEST(GPIOEdits, ContactGoesToNCAndBackToNothing) {
    std::optional<std::vector<GPIOBoxDef>> boxes = std::vector<GPIOBoxDef>{gpioBox("Stage")};
    GPIOChannel nc;
    nc.contact = "nc";
    ASSERT_TRUE(GPIOEdits::setChannel(boxes, "Stage", false, 2, nc));
    ASSERT_TRUE((*boxes)[0].relayChannels);
    // Setting relay 2 of a box with no list makes two entries: a blank one for relay 1, then the
    // contact at index 1.
    EXPECT_EQ((*boxes)[0].relayChannels->size(), 2u);
    EXPECT_EQ((*boxes)[0].relayChannels->at(1).contact, "nc");
    // With the contact gone both entries are blank, so the whole list goes.
    ASSERT_TRUE(GPIOEdits::setChannel(boxes, "Stage", false, 2, {}));
    EXPECT_FALSE((*boxes)[0].relayChannels);
}

TEST(GPIOEdits, MonitorSwitchStoresFlagOnlyEntriesAndOffLeavesNothing) {
    std::optional<std::vector<GPIOBoxDef>> boxes = std::vector<GPIOBoxDef>{gpioBox("Stage")};
    auto& box = (*boxes)[0];
    // The counts of inputs and relays decide how many entries the switch makes, as the box has no
    // channel lists yet.
    box.inputs = 8;
    box.relays = 8;
    ASSERT_TRUE(GPIOEdits::setOnMonitor(boxes, "Stage", true));
    GPIOChannel flag;
    flag.onMonitor = true;
    ASSERT_TRUE(box.inputChannels && box.relayChannels);
    EXPECT_EQ(*box.inputChannels, std::vector<GPIOChannel>(8, flag));
    EXPECT_EQ(*box.relayChannels, std::vector<GPIOChannel>(8, flag));
    // Inputs and relays are counted together: 8 + 8 = 16.
    EXPECT_EQ(box.monitoredCount(), 16);

    // The flag was all these entries held, so taking it away leaves blanks, which are trimmed
    // until both lists are absent.
    ASSERT_TRUE(GPIOEdits::setOnMonitor(boxes, "Stage", false));
    EXPECT_FALSE(box.inputChannels);
    EXPECT_FALSE(box.relayChannels);
}

TEST(GPIOEdits, EditsActOnTheFirstBoxOfANameAndNeverOnAMissingOne) {
    std::optional<std::vector<GPIOBoxDef>> boxes = std::vector<GPIOBoxDef>{gpioBox("Twin"), gpioBox("Twin")};
    ASSERT_TRUE(GPIOEdits::setChannel(boxes, "Twin", true, 1, named("door")));
    ASSERT_TRUE(GPIOEdits::setOnMonitor(boxes, "Twin", true));
    // Both edits went to the first "Twin"; the second one's lists stay unset.
    EXPECT_TRUE((*boxes)[0].inputChannels);
    EXPECT_FALSE((*boxes)[1].inputChannels);
    EXPECT_FALSE((*boxes)[1].relayChannels);

    // A copy of the whole list, so the comparison after the refused edits catches a change to
    // either box.
    const auto before = boxes;
    EXPECT_FALSE(GPIOEdits::setChannel(boxes, "Gone", true, 1, named("door")));
    // The box exists here, but channel 0 does not, as numbering starts at 1.
    EXPECT_FALSE(GPIOEdits::setChannel(boxes, "Twin", true, 0, named("door")));
    EXPECT_FALSE(GPIOEdits::setOnMonitor(boxes, "Gone", true));
    EXPECT_EQ(boxes, before);

    // With no list of boxes the edits report failure and must not create one.
    std::optional<std::vector<GPIOBoxDef>> none;
    EXPECT_FALSE(GPIOEdits::setChannel(none, "Twin", true, 1, named("door")));
    EXPECT_FALSE(GPIOEdits::setOnMonitor(none, "Twin", true));
    EXPECT_FALSE(none);
}
