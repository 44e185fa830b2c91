// Inbound events: the repeat key of every kind, and the words of a fire phase.
#include "engine/InEvent.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using Phase = FireResult::Phase;

// Pins the exact text of each key, so a change to field order, separator or the form of a missing
// value fails here.
TEST(InEvent, SignatureOfEveryKind) {
    struct Case {
        InEvent event;
        std::string signature;
    };
    // An absent optional MSC field is written as "*", while an empty cue stays empty, so the third
    // row gives "msc||*|127" and the two cannot be confused. Eos cue numbers are kept as text, so
    // "007" and "7" give different keys. A GPIO state becomes 1 or 0, and the box name comes
    // before the input number.
    const std::vector<Case> cases = {
        {inevent::Msc{"5", "Desk", std::nullopt, std::nullopt}, "msc|5|*|*"},
        {inevent::Msc{"5", "Desk", "2", 1}, "msc|5|2|1"},
        {inevent::Msc{"", "Desk", std::nullopt, 127}, "msc||*|127"},
        {inevent::MidiNote{60, 100, 1, "Keys"}, "note|60|100|1"},
        {inevent::MidiProgram{12, 16, "Keys"}, "pc|12|16"},
        {inevent::MidiProgram{-1, 1, "Keys"}, "pc|-1|1"},
        {inevent::MidiCC{7, 127, 3, "Keys"}, "cc|7|127|3"},
        {inevent::Osc{"/cue/go"}, "osc|/cue/go"},
        {inevent::VhRoute{4, 12, true, "Hub"}, "vh|4|12"},
        {inevent::Dmx{"house", 512, 255}, "dmx|house|512|255"},
        {inevent::Eos{{1, "12.5", 3, EosCue::Action::fire, "Act 1"}, "Main"}, "eos|1|12.5|fire"},
        {inevent::Eos{{2, "007", std::nullopt, EosCue::Action::stop, std::nullopt}, ""}, "eos|2|007|stop"},
        {inevent::Eos{{2, "7", std::nullopt, EosCue::Action::resume, std::nullopt}, ""}, "eos|2|7|resume"},
        {inevent::Gpio{3, true, "Stage"}, "gpio|Stage|3|1"},
        {inevent::Gpio{3, false, "Stage"}, "gpio|Stage|3|0"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.event.signature(), c.signature);
}

TEST(InEvent, WhatTheSignatureLeavesOutAndKeeps) {
    // The receiving alias or device is part of the key only for GPIO.
    EXPECT_EQ(InEvent(inevent::Msc{"5", "A", "1", 1}).signature(), InEvent(inevent::Msc{"5", "B", "1", 1}).signature());
    EXPECT_EQ(InEvent(inevent::MidiNote{60, 100, 1, "A"}).signature(),
              InEvent(inevent::MidiNote{60, 100, 1, "B"}).signature());
    // Both the external flag and the hub name differ here, yet each side gives "vh|1|2", so one
    // comparison covers both omissions.
    EXPECT_EQ(InEvent(inevent::VhRoute{1, 2, true, "A"}).signature(),
              InEvent(inevent::VhRoute{1, 2, false, "B"}).signature());
    EXPECT_NE(InEvent(inevent::Gpio{1, true, "A"}).signature(), InEvent(inevent::Gpio{1, true, "B"}).signature());
    // Velocity and controller value are part of it.
    EXPECT_NE(InEvent(inevent::MidiNote{60, 100, 1, ""}).signature(),
              InEvent(inevent::MidiNote{60, 99, 1, ""}).signature());
    // Only the middle number differs: "cc|7|1|1" against "cc|7|2|1".
    EXPECT_NE(InEvent(inevent::MidiCC{7, 1, 1, ""}).signature(), InEvent(inevent::MidiCC{7, 2, 1, ""}).signature());
    // The Eos part and label are not.
    EXPECT_EQ(InEvent(inevent::Eos{{1, "5", 1, EosCue::Action::fire, "a"}, ""}).signature(),
              InEvent(inevent::Eos{{1, "5", std::nullopt, EosCue::Action::fire, std::nullopt}, ""}).signature());
}

TEST(InEvent, PhaseWords) {
    const std::vector<std::pair<Phase, std::string>> words = {
        {Phase::fire, "fire"}, {Phase::rangeEnter, "enter"}, {Phase::rangeExit, "exit"}};
    // Each word is checked in both directions, so writing a phase and reading it back gives the
    // same phase.
    for (const auto& [phase, word] : words) {
        EXPECT_EQ(FireResult::rawValue(phase), word);
        EXPECT_EQ(FireResult::phaseFromRaw(word), phase);
    }
    // Matching is exact: other letter case, a trailing space or newline, the enumerator's own name
    // and empty text all give nullopt.
    for (const char* other : {"Enter", "EXIT", "rangeEnter", "fire ", "", "exit\n"})
        EXPECT_EQ(FireResult::phaseFromRaw(other), std::nullopt) << other;
    // Usable as a key.
    std::set<Phase> seen{Phase::fire, Phase::rangeEnter, Phase::rangeExit, Phase::fire};
    // Four values go in with fire twice; a size of 3 shows that the duplicate merges and that the
    // ordering keeps the three phases apart.
    EXPECT_EQ(seen.size(), 3u);
}
