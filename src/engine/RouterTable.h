#pragma once
// The router's copy of the cue table, with an index of it by trigger key, so
// that an event is compared only with the entries it can concern instead of
// with the whole table: the OSC address; the MIDI note, controller or
// program with its channel; the MSC cue number; the DMX alias and channel;
// the Videohub output; the GPIO input; the Eos cue list, and for an Eos
// trigger on one cue the cue number too. MSC ranges are filed by cue list
// and found by the span that holds a GO's number (CueSpanIndex); the ranges
// the router holds inside are found by their id, since a GO outside them
// must still reach them. Every change of the table goes through this class,
// which keeps the index in step; reading is as from a vector.
//
// The entries the router fires are handed out shared with the table
// (shared()), not copied. A change while any of them is still held makes
// the table a copy of its own first, so a held entry never changes under
// its holder.
//
// The index only narrows: each entry it yields is still judged by the
// router's rules, and it yields the entries in table order. Enabled or not,
// in a switched-off group or not, every entry is indexed; the router skips
// those it must at match time.
#include "engine/CueSpanIndex.h"
#include "engine/EntryIdHash.h"
#include "engine/InEvent.h"
#include "model/CueEntry.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class RouterTable {
public:
    using Position = std::uint32_t;
    using Ids = std::unordered_set<Uuid, EntryIdHash, EntryIdEqual>;

    RouterTable() = default;
    RouterTable(const RouterTable&) = delete;
    RouterTable& operator=(const RouterTable&) = delete;

    // The whole table replaced, as on every save or load of the show.
    RouterTable& operator=(std::vector<CueEntry> entries);
    RouterTable& operator=(std::initializer_list<CueEntry> entries);
    void push_back(CueEntry entry);
    void clear();
    // Changes one entry in place; its keys follow the change.
    template <class Change>
    void edit(std::size_t i, Change&& change) {
        change(owned().at(i));
        ++generation_;
        reindex();
    }

    const std::vector<CueEntry>& list() const { return *entries_; }
    operator const std::vector<CueEntry>&() const { return *entries_; }
    std::size_t size() const { return entries_->size(); }
    bool empty() const { return entries_->empty(); }
    const CueEntry& operator[](std::size_t i) const { return (*entries_)[i]; }
    std::vector<CueEntry>::const_iterator begin() const { return entries_->begin(); }
    std::vector<CueEntry>::const_iterator end() const { return entries_->end(); }
    bool operator==(const std::vector<CueEntry>& other) const { return *entries_ == other; }
    // The entry at i, shared with the table as it is now.
    std::shared_ptr<const CueEntry> shared(std::size_t i) const { return {entries_, &(*entries_)[i]}; }

    // The positions of the entries whose trigger may take the event, in
    // table order, in out (emptied first). Manual triggers never appear.
    // For an MSC GO: mscValue is its cue number as a number, when it has
    // one, and rangesInside the ids of the ranges held inside; the ranges
    // yielded are those of its cue list (or of any list) whose span holds
    // the number, and every range carrying one of those ids. A GO without a
    // number yields no range. Other events take neither.
    void candidates(const InEvent& event, const std::optional<double>& mscValue, const Ids& rangesInside,
                    std::vector<Position>& out) const;

    // Whether an MSC range of the table carries this id.
    bool hasRange(const Uuid& id) const { return rangesById_.count(id) != 0; }
    // Counts every change of the table.
    std::uint64_t generation() const { return generation_; }

    // The longest repeat window of the table, switched-off entries included,
    // negative windows counting as 0; defaultMs for entries without their
    // own, and for an empty table.
    std::int64_t longestWindowMs(std::int64_t defaultMs) const;

private:
    // Whole-number keys: a kind, a number, and a second number or "any".
    struct NumberKey {
        std::uint8_t kind = 0;
        std::int64_t number = 0;
        std::int64_t second = 0;
        bool anySecond = false;
        bool operator==(const NumberKey&) const = default;
    };
    struct NumberKeyHash {
        std::size_t operator()(const NumberKey& k) const noexcept;
    };
    using Positions = std::vector<Position>;

    std::shared_ptr<std::vector<CueEntry>> entries_ = std::make_shared<std::vector<CueEntry>>();
    std::unordered_map<std::string, Positions> osc_;                                    // by address
    std::unordered_map<std::string, Positions> mscExact_;                               // by cue number
    std::unordered_map<std::string, CueSpanIndex> mscRangeList_;                        // ranges naming a cue list
    CueSpanIndex mscRangeAnyList_;                                                      // ranges of any list
    std::unordered_map<Uuid, Positions, EntryIdHash, EntryIdEqual> rangesById_;         // every MSC range by its id
    std::unordered_map<std::string, std::unordered_map<std::int64_t, Positions>> dmx_;  // alias, channel
    std::unordered_map<NumberKey, Positions, NumberKeyHash> numbers_;
    // For the longest window: the longest own window, and whether any
    // entry takes the show's.
    std::int64_t longestOwnMs_ = 0;
    bool anyWithoutOwn_ = false;
    std::uint64_t generation_ = 0;

    // The entries, made the table's own first if a fired entry still
    // shares them.
    std::vector<CueEntry>& owned();
    void add(Position at);
    void reindex();
    void forgetIndex();
};
