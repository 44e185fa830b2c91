/*
 * Produces random but repeatable model values from a seeded engine, building them from the bottom
 * up. Small draws for texts, numbers and optional values feed the trigger and action builders, and
 * entry() combines those into a complete cue entry. Every draw advances the same engine, so each
 * value depends on all the draws before it, and adding or reordering one changes everything that
 * follows. Numbers mix ordinary values with limits and raw bit patterns, because plain random bits
 * would rarely hit the small or the extreme ones.
 */
#pragma once
// Random model values for the round-trip property tests: every case of every
// variant, optional fields present or not, texts with escapes, "/", control
// characters and non-ASCII letters, numbers across their whole range.
#include "model/CueEntry.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

class ModelGenerator {
public:
    // The seed fixes the engine's own sequence, but the standard leaves the method of
    // uniform_int_distribution open, so another standard library may give other values for the
    // same seed.
    explicit ModelGenerator(std::uint64_t seed) : rng_(seed) {}

    bool coin() { return pick(2) == 0; }
    // Both bounds of the distribution are inclusive, hence n - 1. n must be at least 1, as 0 would
    // wrap to the largest size.
    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }

    std::string text() {
        static const char* pieces[] = {"a", "Go", "/", "\\", "\"", " ", "12", "1.5", "\t", "\n", "\x01", "\x7f",
                                       "\u00E9", "\u2192", "\xF0\x9F\x8E\xAD", "_", "-", "nan", "{", "}", ""};
        std::string s;
        // Joins zero to five pieces, so empty texts occur too. Pieces may combine into something
        // that looks like a number or JSON, such as "12" and "1.5" giving "121.5", and must still
        // come back as text.
        for (std::size_t n = pick(6); n > 0; --n) s += pieces[pick(std::size(pieces))];
        return s;
    }
    // The four equally likely groups are 0 to 127, -1000 to 68999, the three lowest 64-bit values,
    // and any 64-bit pattern of either sign.
    std::int64_t integer() {
        switch (pick(4)) {
        case 0: return static_cast<std::int64_t>(pick(128));
        case 1: return static_cast<std::int64_t>(pick(70000)) - 1000;
        case 2: return std::numeric_limits<std::int64_t>::min() + static_cast<std::int64_t>(pick(3));
        default: return static_cast<std::int64_t>(rng_());
        }
    }
    double number() {
        using L = std::numeric_limits<double>;
        // The last literal is 2^53 + 1, which a double cannot hold; it is stored as
        // 9007199254740992.
        static const double edges[] = {L::max(), L::lowest(), L::min(), L::denorm_min(), 1e16, 9007199254740993.0};
        switch (pick(6)) {
        case 5: return edges[pick(std::size(edges))];
        case 0: return static_cast<double>(pick(1000));
        case 1: return static_cast<double>(pick(100000)) / 100.0;
        // Negative zero compares equal to zero, so a lost sign shows only in the written text or
        // the sign bit.
        case 2: return -0.0;
        // The shift leaves 53 bits, which a double holds exactly, and ldexp then scales them by a
        // power of two from -100 to 99 without rounding.
        case 3: return std::ldexp(static_cast<double>(rng_() >> 11), static_cast<int>(pick(200)) - 100);
        default: {
            double d;
            // Random bits reach every exponent, including subnormal values. NaN and infinity are
            // drawn again, since JSON has no number for them and NaN is not even equal to itself.
            do {
                std::uint64_t bits = rng_();
                std::memcpy(&d, &bits, sizeof d);
            } while (!std::isfinite(d));
            return d;
        }
        }
    }
    float float32() {
        using L = std::numeric_limits<float>;
        static const float edges[] = {L::max(), L::lowest(), L::min(), L::denorm_min(), 0.1f, -0.0f};
        if (pick(4) == 0) return edges[pick(std::size(edges))];
        // Eighths from -100 to 149.875 are exact in binary, so these values carry no rounding of
        // their own.
        if (coin()) return static_cast<float>(pick(2000)) / 8.0f - 100.0f;
        float f;
        do {
            auto bits = static_cast<std::uint32_t>(rng_());
            std::memcpy(&f, &bits, sizeof f);
        } while (!std::isfinite(f));
        return f;
    }
    template <class T>
    std::optional<T> maybe(T v) {
        // The value is drawn by the caller before the coin is tossed, so the engine advances for
        // it even when the result is empty.
        return coin() ? std::optional<T>(std::move(v)) : std::nullopt;
    }
    std::optional<std::string> maybeText() { return maybe(text()); }
    std::optional<std::int64_t> maybeInt() { return maybe(integer()); }
    std::optional<bool> maybeBool() { return maybe(coin()); }

    OSCArg arg() {
        switch (pick(3)) {
        // The cast keeps the low 32 bits: the lowest 64-bit value plus 2 becomes 2.
        case 0: return OSCArg(static_cast<std::int32_t>(integer()));
        case 1: return OSCArg(float32());
        default: return OSCArg(text());
        }
    }

    Trigger trig() {
        using namespace trigger;
        // The range follows the number of cases in the variant, but the labels do not. A case
        // added to the variant needs a label here, otherwise its number falls to the default and
        // it is never produced.
        switch (pick(std::variant_size_v<Trigger::JsonCases>)) {
        // Braced lists are evaluated from left to right, so the fields are drawn in a fixed order;
        // arguments of an ordinary function call would not guarantee that.
        case 0: return MscExact{text(), maybeText(), maybeText(), maybeInt()};
        case 1: return MscRange{number(), number(), maybeBool(), maybeText(), maybeText(), maybeInt()};
        case 2: return MidiNote{integer(), maybeInt(), maybeText()};
        case 3: return MidiProgram{integer(), maybeInt(), maybeText()};
        case 4: return MidiCC{integer(), maybeInt(), maybeInt(), maybeText()};
        case 5: return OscAddress{text()};
        case 6: return VideohubRoute{integer(), maybeInt(), maybeBool(), maybeText()};
        case 7: return DmxLevel{text(), integer(), integer(), maybeInt()};
        case 8: return trigger::EosCue{maybeInt(), maybe(number()), maybe(number()), maybeText()};
        case 9: return GpioInput{integer(), maybeBool(), maybeText()};
        default: return Manual{};
        }
    }

    Action act() {
        using namespace action;
        // The same rule holds as for triggers: a number without a label ends in the default and
        // yields a Helo.
        switch (pick(std::variant_size_v<Action::JsonCases>)) {
        case 0: {
            std::vector<OSCArg> args;
            for (std::size_t n = pick(4); n > 0; --n) args.push_back(arg());
            return OscSend{text(), text(), args};
        }
        case 1: return MscGo{text(), maybeText()};
        case 2: return MscGoList{text(), text(), maybeText()};
        case 3: return MscCommand{text(), maybeText()};
        case 4: return MscFire{integer(), maybeText()};
        case 5: return MidiNoteOut{integer(), integer(), integer(), maybeText()};
        case 6: return MidiNoteOn{integer(), integer(), integer(), maybeText()};
        case 7: return MidiNoteOff{integer(), integer(), maybeText()};
        case 8: return MidiCCOut{integer(), integer(), integer(), maybeText()};
        case 9: return MidiPCOut{integer(), integer(), maybeText()};
        case 10: return MidiATOut{integer(), integer(), integer(), maybeText()};
        case 11: return DmxSet{text(), integer(), integer()};
        case 12: return action::VideohubRoute{integer(), integer(), maybeText()};
        case 13: return HyperDeck{text(), text(), maybeInt(), maybeBool(), maybeBool(), maybeText()};
        case 14: return Ptz{text(), text(), maybeInt()};
        case 15: return Wait{integer()};
        case 16: return LogMessage{text()};
        case 17: return GalaxyControl{text(), text(), text()};
        case 18: return GalaxyRecall{text(), integer(), maybeInt()};
        case 19: return GpioRelay{text(), integer(), text(), maybeInt()};
        default: return Helo{text(), text()};
        }
    }

    CueEntry entry() {
        CueEntry e;
        e.enabled = coin();
        e.name = text();
        e.trigger = trig();
        // Up to three actions and two exit actions are drawn, and either list may be empty.
        for (std::size_t n = pick(4); n > 0; --n) e.actions.push_back(act());
        for (std::size_t n = pick(3); n > 0; --n) e.exitActions.push_back(act());
        e.group = maybeText();
        e.notes = text();
        e.debounceMs = maybeInt();
        return e;
    }

private:
    // Copying the generator copies this state too, and both copies would then produce the same
    // values.
    std::mt19937_64 rng_;
};
