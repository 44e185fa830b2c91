#include "platform/MidiAlsa.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(MidiAlsa, WithoutASequencerTheProgramRunsWithoutMidiAndSaysSoOnce) {
    struct stat st{};
    if (::stat("/dev/snd/seq", &st) == 0) GTEST_SKIP() << "this machine has a sequencer";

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
