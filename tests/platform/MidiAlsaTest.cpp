#include "platform/MidiAlsa.h"
#include "support/MountNamespace.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The test's body, run where /dev/snd/seq does not exist.
void withoutSequencer() {
    platform::AlsaMidiSystem midi;
    const std::string reason =
        "MIDI is off: this computer has no ALSA sequencer (/dev/snd/seq is missing) — Parlane runs without MIDI";
    EXPECT_EQ(midi.missingReason(), reason);

    auto client = midi.createClient("Parlane", [](platform::MidiNotice) {});
    EXPECT_FALSE(client.ok());
    EXPECT_TRUE(client.status.midiMissing);
    EXPECT_EQ(client.status.reason, reason);
    EXPECT_FALSE(midi.createInputPort(client.value, "in", nullptr).ok());
    EXPECT_FALSE(midi.createSource(client.value, "Parlane Out").ok());
    EXPECT_TRUE(midi.sources().empty());
    EXPECT_TRUE(midi.destinations().empty());
    const std::uint8_t note[] = {0x90, 0x48, 0x7F};
    EXPECT_FALSE(midi.send(1, 2, note).ok());
    EXPECT_FALSE(midi.sendFromSource(1, note).ok());
    midi.disposeClient(client.value);

    EXPECT_EQ(midi.missingNoticeOnce(), reason);
    EXPECT_EQ(midi.missingNoticeOnce(), std::nullopt);
}

} // namespace

TEST(MidiAlsa, WithoutASequencerTheProgramRunsWithoutMidiAndSaysSoOnce) {
    // On a machine with a sequencer, its folder is covered by an empty one
    // for the thread that runs the test.
    testsupport::Mounts hide;
    struct stat st{};
    if (::stat("/dev/snd", &st) == 0) hide.emptied.push_back("/dev/snd");
    ASSERT_EQ(testsupport::inMountNamespace(hide, withoutSequencer), "");
}
