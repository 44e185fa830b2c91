#pragma once
// The router's edge state: for each entry id, whether the entry's lasting
// condition (an MSC cue range, a DMX level window, a GPIO input) held at the
// last event that concerned it. A missing id counts as outside.
//
// Read and written like a map from id to flag. Beside it, it keeps the ids
// held inside that an MSC range of the router's table carries: a GO visits
// those ranges whatever its cue number, since the GO that takes a range
// outside must reach it, while a range it falls outside of and was not
// inside is left alone. Every write goes through this class, so that set
// stays true however the state was written; after a change of the table it
// is made again from the stored state at its next reading.
#include "engine/EntryIdHash.h"
#include "engine/RouterTable.h"
#include "model/Uuid.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

class EdgeState {
public:
    using Map = std::unordered_map<Uuid, bool, EntryIdHash, EntryIdEqual>;
    using Ids = std::unordered_set<Uuid, EntryIdHash, EntryIdEqual>;

    // One id's flag, written through the state.
    class Slot {
    public:
        Slot& operator=(bool inside) {
            state_.set(id_, inside);
            return *this;
        }
        operator bool() const { return state_.inside(id_); }

    private:
        friend class EdgeState;
        Slot(EdgeState& state, const Uuid& id) : state_(state), id_(id) {}
        EdgeState& state_;
        Uuid id_;
    };

    explicit EdgeState(const RouterTable& table) : table_(table) {}
    EdgeState(const EdgeState&) = delete;
    EdgeState& operator=(const EdgeState&) = delete;

    Slot operator[](const Uuid& id) { return Slot(*this, id); }
    bool inside(const Uuid& id) const;
    void set(const Uuid& id, bool inside);
    // Sets the flag and answers what it was, with one lookup; a flag that
    // stays outside leaves no state behind.
    bool exchange(const Uuid& id, bool inside);
    // The stored flag; throws std::out_of_range when none is stored.
    bool at(const Uuid& id) const { return states_.at(id); }
    std::size_t count(const Uuid& id) const { return states_.count(id); }
    std::size_t erase(const Uuid& id);
    void clear();
    bool empty() const { return states_.empty(); }
    std::size_t size() const { return states_.size(); }
    const Map& stored() const { return states_; }

    // The ids held inside that an MSC range of the table carries.
    const Ids& rangesInside() const;

private:
    // Keeps the ids held inside in step with one changed flag.
    void changed(const Uuid& id, bool inside);

    const RouterTable& table_;
    Map states_;
    mutable Ids rangesInside_;
    mutable std::uint64_t rangesOfGeneration_ = 0;  // the table's generation rangesInside_ was made for
};
