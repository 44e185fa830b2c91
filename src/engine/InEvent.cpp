/*
 * Builds the repeat-suppression key of an inbound event and converts fire phases to and from their
 * text. signature() visits the event's variant and joins the chosen fields through Key. It also
 * supplies the entry that a default FiredEntry points to.
 */
#include "engine/InEvent.h"

#include "model/NumberText.h"

#include <type_traits>

namespace {

// Builds "kind|a|b|c" without a stream: no locale reaches the numbers.
class Key {
public:
    explicit Key(std::string_view kind) : text_(kind) {}
    Key& add(std::string_view piece) {
        text_ += '|';
        text_ += piece;
        return *this;
    }
    Key& add(std::int64_t n) { return add(NumberText::integer(n)); }
    // Moves the text out, so this must be the last call on a key.
    std::string take() { return std::move(text_); }

private:
    std::string text_;
};

} // namespace

std::string InEvent::signature() const {
    // The event is cast to its variant base below, so the visitor receives the message type
    // itself.
    return std::visit(
        [](const auto& e) -> std::string {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, inevent::Msc>) {
                Key k("msc");
                // A missing list or device ID becomes "*", which keeps the fields in fixed
                // positions: cue 5 with neither gives "msc|5|*|*".
                k.add(e.number).add(e.list ? std::string_view(*e.list) : std::string_view("*"));
                if (e.deviceID) k.add(*e.deviceID);
                else k.add("*");
                return k.take();
            } else if constexpr (std::is_same_v<T, inevent::MidiNote>) {
                return Key("note").add(e.note).add(e.velocity).add(e.channel).take();
            } else if constexpr (std::is_same_v<T, inevent::MidiProgram>) {
                return Key("pc").add(e.program).add(e.channel).take();
            } else if constexpr (std::is_same_v<T, inevent::MidiCC>) {
                return Key("cc").add(e.cc).add(e.value).add(e.channel).take();
            } else if constexpr (std::is_same_v<T, inevent::Osc>) {
                return Key("osc").add(e.address).take();
            } else if constexpr (std::is_same_v<T, inevent::VhRoute>) {
                // The external flag is left out, so a commanded and an outside change to the same
                // crosspoint share one key.
                return Key("vh").add(e.output).add(e.input).take();
            } else if constexpr (std::is_same_v<T, inevent::Dmx>) {
                return Key("dmx").add(e.slot).add(e.channel).add(e.value).take();
            } else if constexpr (std::is_same_v<T, inevent::Eos>) {
                // The cue goes in as written, so "12" and "012" give different keys although their
                // values are equal. Part and label are left out.
                return Key("eos").add(e.event.list).add(e.event.cue).add(EosCue::rawValue(e.event.action)).take();
            } else {
                // A new message type added to the variant fails to compile here until it has its
                // own branch.
                static_assert(std::is_same_v<T, inevent::Gpio>);
                return Key("gpio").add(e.device).add(e.input).add(e.closed ? "1" : "0").take();
            }
        },
        static_cast<const Variant&>(*this));
}

// Default objects share one empty entry, made on first use, so * and -> have an entry to read
// without an allocation for each object.
FiredEntry::FiredEntry() {
    static const auto none = std::make_shared<const CueEntry>();
    entry_ = none;
}

std::string_view FireResult::rawValue(Phase phase) {
    switch (phase) {
    case Phase::fire: return "fire";
    case Phase::rangeEnter: return "enter";
    case Phase::rangeExit: return "exit";
    }
    return "fire";
}

// The inverse of rawValue(); the comparison is exact, so "Enter" gives nothing.
std::optional<FireResult::Phase> FireResult::phaseFromRaw(std::string_view raw) {
    if (raw == "fire") return Phase::fire;
    if (raw == "enter") return Phase::rangeEnter;
    if (raw == "exit") return Phase::rangeExit;
    return std::nullopt;
}
