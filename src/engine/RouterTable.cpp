/*
 * Keeps a list of cue entries beside hash maps from trigger keys to positions in that list, so
 * that an event looks up a few keys instead of testing each entry. A change goes into the list
 * first and into the maps second, because add() reads the entry back from the list by its
 * position. candidates() builds its keys from an event the same way add() builds them from a
 * trigger, so the two must be changed together. Fired entries share ownership of the list, which
 * is why it is replaced or copied, not altered, while they are held.
 */
#include "engine/RouterTable.h"

#include <algorithm>
#include <bit>
#include <type_traits>
#include <variant>

namespace {

// The kinds of whole-number keys.
enum class RouterKeyKind : std::uint8_t { note = 1, program, controller, videohub, gpio, eos, eosCue };

// An Eos cue number as a whole-number key: its bits, 0 and -0 made one.
std::int64_t cueKey(double value) { return std::bit_cast<std::int64_t>(value + 0.0); }

}  // namespace

std::size_t RouterTable::NumberKeyHash::operator()(const NumberKey& k) const noexcept {
    // Equal keys must hash alike, so a key for any second number has to carry 0 in that field, as
    // add() and candidates() both write it. A collision costs only time, since the map still
    // compares the keys in full.
    std::size_t h = std::hash<std::int64_t>{}(k.number);
    h = h * 1000003u ^ std::hash<std::int64_t>{}(k.second);
    return h * 31u + k.kind * 2u + (k.anySecond ? 1u : 0u);
}

RouterTable& RouterTable::operator=(std::vector<CueEntry> entries) {
    // A new table: the old one stays whole for the entries still held.
    entries_ = std::make_shared<std::vector<CueEntry>>(std::move(entries));
    ++generation_;
    reindex();
    return *this;
}

RouterTable& RouterTable::operator=(std::initializer_list<CueEntry> entries) {
    return *this = std::vector<CueEntry>(entries);
}

std::vector<CueEntry>& RouterTable::owned() {
    // An entry handed out by shared() holds the whole vector through this same count, so a count
    // above 1 means a holder may still be reading it. The copy leaves the old vector to those
    // holders.
    if (entries_.use_count() > 1) entries_ = std::make_shared<std::vector<CueEntry>>(*entries_);
    return *entries_;
}

void RouterTable::push_back(CueEntry entry) {
    owned().push_back(std::move(entry));
    ++generation_;
    add(static_cast<Position>(entries_->size() - 1));  // the last position keeps each key's list in order
}

void RouterTable::clear() {
    // A fresh vector instead of emptying the old one, which a fired entry may still share.
    entries_ = std::make_shared<std::vector<CueEntry>>();
    ++generation_;
    forgetIndex();
}

void RouterTable::forgetIndex() {
    osc_.clear();
    mscExact_.clear();
    mscRangeList_.clear();
    mscRangeAnyList_.clear();
    rangesById_.clear();
    dmx_.clear();
    numbers_.clear();
    longestOwnMs_ = 0;
    anyWithoutOwn_ = false;
}

void RouterTable::reindex() {
    forgetIndex();
    // Rising positions keep each key's list sorted, which candidates() relies on when a single
    // list is its whole answer.
    for (std::size_t i = 0; i < entries_->size(); ++i) add(static_cast<Position>(i));
}

void RouterTable::add(Position at) {
    const CueEntry& entry = (*entries_)[at];
    if (entry.debounceMs) longestOwnMs_ = std::max(longestOwnMs_, *entry.debounceMs);
    else anyWithoutOwn_ = true;

    // A channel (or list) the trigger leaves open is filed under "any".
    auto number = [&](RouterKeyKind kind, std::int64_t n, const std::optional<std::int64_t>& second) {
        // An absent second number becomes 0 with the flag set, so a trigger on channel 0 and one
        // on any channel land under different keys.
        numbers_[NumberKey{static_cast<std::uint8_t>(kind), n, second.value_or(0), !second}].push_back(at);
    };
    std::visit(
        [&](const auto& t) {
            using T = std::decay_t<decltype(t)>;
            if constexpr (std::is_same_v<T, trigger::MscExact>) {
                mscExact_[t.number].push_back(at);
            } else if constexpr (std::is_same_v<T, trigger::MscRange>) {
                if (t.list) mscRangeList_[*t.list].add(t.lo, t.hi, at);
                else mscRangeAnyList_.add(t.lo, t.hi, at);
                // A range is filed twice, by span and by id, so one GO can find the same position
                // both ways.
                rangesById_[entry.id].push_back(at);
            } else if constexpr (std::is_same_v<T, trigger::MidiNote>) {
                number(RouterKeyKind::note, t.note, t.channel);
            } else if constexpr (std::is_same_v<T, trigger::MidiProgram>) {
                number(RouterKeyKind::program, t.program, t.channel);
            } else if constexpr (std::is_same_v<T, trigger::MidiCC>) {
                number(RouterKeyKind::controller, t.cc, t.channel);
            } else if constexpr (std::is_same_v<T, trigger::OscAddress>) {
                osc_[t.address].push_back(at);
            } else if constexpr (std::is_same_v<T, trigger::VideohubRoute>) {
                number(RouterKeyKind::videohub, t.output, std::nullopt);
            } else if constexpr (std::is_same_v<T, trigger::DmxLevel>) {
                dmx_[t.slot][t.channel].push_back(at);
            } else if constexpr (std::is_same_v<T, trigger::EosCue>) {
                // One cue: filed under its number; any cue or a range of
                // them: under the list alone.
                if (t.lo && !t.hi) number(RouterKeyKind::eosCue, cueKey(*t.lo), t.list);
                else number(RouterKeyKind::eos, 0, t.list);
            } else if constexpr (std::is_same_v<T, trigger::GpioInput>) {
                number(RouterKeyKind::gpio, t.input, std::nullopt);
            } else {
                static_assert(std::is_same_v<T, trigger::Manual>);  // takes no event: not filed
            }
        },
        static_cast<const Trigger::JsonCases&>(entry.trigger));
}

std::int64_t RouterTable::longestWindowMs(std::int64_t defaultMs) const {
    const std::int64_t shows = std::max<std::int64_t>(0, defaultMs);
    if (entries_->empty()) return shows;
    // With own windows of 200 and 500 ms, one entry without its own and a default of 800, the
    // answer is 800. If each entry had its own it would be 500, whatever the default.
    return std::max(longestOwnMs_, anyWithoutOwn_ ? shows : 0);
}

void RouterTable::candidates(const InEvent& event, const std::optional<double>& mscValue, const Ids& rangesInside,
                             std::vector<Position>& out) const {
    out.clear();
    // At most four lists, each in table order, and for an MSC GO the ranges
    // in no order: merged into one.
    const Positions* found[4] = {};
    std::size_t count = 0;
    bool unique = false;
    auto take = [&](const Positions* p) {
        if (p && !p->empty()) found[count++] = p;
    };
    auto in = [](const auto& map, const auto& key) {
        using Found = const typename std::decay_t<decltype(map)>::mapped_type*;
        // The pointer reaches into the map itself, so it holds only while the table is unchanged;
        // null stands for a missing key.
        auto it = map.find(key);
        if (it == map.end()) return Found{};
        return Found{&it->second};
    };
    auto byNumber = [&](RouterKeyKind kind, std::int64_t n, std::optional<std::int64_t> second) {
        // An event for note 60 on channel 2 reads two lists: the triggers on channel 2 and those
        // that leave the channel open. Without a second number only the open ones are read.
        if (second) take(in(numbers_, NumberKey{static_cast<std::uint8_t>(kind), n, *second, false}));
        take(in(numbers_, NumberKey{static_cast<std::uint8_t>(kind), n, 0, true}));
    };
    std::visit(
        [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, inevent::Msc>) {
                // This match is on the cue number's text, so it is made even when the number has
                // no numeric value.
                take(in(mscExact_, e.number));
                // A GO without a number moves no range.
                if (!mscValue) return;
                if (e.list) {
                    if (const auto* spans = in(mscRangeList_, *e.list)) spans->containing(*mscValue, out);
                }
                mscRangeAnyList_.containing(*mscValue, out);
                for (const Uuid& id : rangesInside) {
                    if (const auto* ranges = in(rangesById_, id)) out.insert(out.end(), ranges->begin(), ranges->end());
                }
                // A range both holding the number and inside comes twice.
                unique = true;
            } else if constexpr (std::is_same_v<E, inevent::MidiNote>) {
                byNumber(RouterKeyKind::note, e.note, e.channel);
            } else if constexpr (std::is_same_v<E, inevent::MidiProgram>) {
                byNumber(RouterKeyKind::program, e.program, e.channel);
            } else if constexpr (std::is_same_v<E, inevent::MidiCC>) {
                byNumber(RouterKeyKind::controller, e.cc, e.channel);
            } else if constexpr (std::is_same_v<E, inevent::Osc>) {
                take(in(osc_, e.address));
            } else if constexpr (std::is_same_v<E, inevent::VhRoute>) {
                byNumber(RouterKeyKind::videohub, e.output, std::nullopt);
            } else if constexpr (std::is_same_v<E, inevent::Dmx>) {
                if (const auto* channels = in(dmx_, e.slot)) take(in(*channels, e.channel));
            } else if constexpr (std::is_same_v<E, inevent::Eos>) {
                // Up to four lists, as many as found can hold: the triggers on any cue or a range,
                // under this list and under any list, then those on the single cue, again under
                // both.
                byNumber(RouterKeyKind::eos, 0, e.event.list);
                if (auto value = EosCue::cueValue(e.event.cue))
                    byNumber(RouterKeyKind::eosCue, cueKey(*value), e.event.list);
            } else {
                static_assert(std::is_same_v<E, inevent::Gpio>);
                byNumber(RouterKeyKind::gpio, e.input, std::nullopt);
            }
        },
        static_cast<const InEvent::Variant&>(event));
    // Ranges were written straight to out, so whatever it holds by now is in no order and calls
    // for the sort, which also brings duplicates side by side for the unique step.
    const bool ranged = !out.empty();
    for (std::size_t i = 0; i < count; ++i) out.insert(out.end(), found[i]->begin(), found[i]->end());
    // Positions 4, 9 from one list and 2, 7 from another become 2, 4, 7, 9. One list alone is in
    // order already.
    if (count > 1 || ranged) std::sort(out.begin(), out.end());
    if (unique) out.erase(std::unique(out.begin(), out.end()), out.end());
}
