#pragma once
// The MSC cue ranges of one cue list, found by a cue number: the positions of
// the ranges whose span holds the number (lo <= number <= hi, bounds as
// written), without looking at the others. A range whose bounds hold no
// number (lo above hi, or not a number) is never found.
//
// Ranges are added in any order and sorted by their low bound at the first
// lookup after a change, with the highest high bound of each part of the
// sorted list kept beside it, so that a lookup skips every part that ends
// below the number. Like the router that owns it, used on the main thread
// only.
#include <cstddef>
#include <cstdint>
#include <vector>

class CueSpanIndex {
public:
    using Position = std::uint32_t;

    void add(double lo, double hi, Position at);
    void clear();
    std::size_t size() const { return spans_.size(); }

    // Appends the positions of the ranges holding value to out, in no
    // particular order.
    void containing(double value, std::vector<Position>& out) const;

private:
    struct Span {
        double lo;
        double hi;
        Position at;
    };
    // Sorted by lo once built; highest_[m] is the highest hi among the spans
    // of the part whose middle is m (the implicit halving of the list).
    mutable std::vector<Span> spans_;
    mutable std::vector<double> highest_;
    mutable bool built_ = true;

    void build() const;
    double fill(std::size_t first, std::size_t last) const;
    void visit(std::size_t first, std::size_t last, double value, std::vector<Position>& out) const;
};
