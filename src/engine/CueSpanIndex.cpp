#include "engine/CueSpanIndex.h"

#include <algorithm>
#include <limits>

void CueSpanIndex::add(double lo, double hi, Position at) {
    // Written so that a bound that is not a number holds nothing either.
    if (!(lo <= hi)) return;
    spans_.push_back({lo, hi, at});
    built_ = false;
}

void CueSpanIndex::clear() {
    spans_.clear();
    highest_.clear();
    built_ = true;
}

void CueSpanIndex::build() const {
    std::sort(spans_.begin(), spans_.end(), [](const Span& a, const Span& b) { return a.lo < b.lo; });
    highest_.assign(spans_.size(), 0.0);
    fill(0, spans_.size());
    built_ = true;
}

double CueSpanIndex::fill(std::size_t first, std::size_t last) const {
    if (first >= last) return -std::numeric_limits<double>::infinity();
    const std::size_t mid = first + (last - first) / 2;
    const double h = std::max({spans_[mid].hi, fill(first, mid), fill(mid + 1, last)});
    highest_[mid] = h;
    return h;
}

void CueSpanIndex::containing(double value, std::vector<Position>& out) const {
    if (!built_) build();
    visit(0, spans_.size(), value, out);
}

void CueSpanIndex::visit(std::size_t first, std::size_t last, double value, std::vector<Position>& out) const {
    // The comparisons are written so that a value that is not a number ends
    // the walk at once: no span holds it.
    while (first < last) {
        const std::size_t mid = first + (last - first) / 2;
        if (!(highest_[mid] >= value)) return;  // this part ends below the value
        visit(first, mid, value, out);
        const Span& s = spans_[mid];
        if (!(s.lo <= value)) return;  // this span and all after it start above
        if (s.hi >= value) out.push_back(s.at);
        first = mid + 1;
    }
}
