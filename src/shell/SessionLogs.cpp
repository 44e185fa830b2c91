/*
 * Recognises session log files by name, decides which to delete, and words the rows that report
 * it; it works on names and times and deletes nothing itself. There are two separate limits.
 * prune() holds the whole folder to a number of files, using key() to group them by launch, and
 * Pruning::row() describes the result. LaunchParts holds one launch to a number of parts: began()
 * hands back those beyond the limit, and deleted() records them for goneRow().
 */
#include "shell/SessionLogs.h"

#include "platform/Text.h"

#include <algorithm>
#include <charconv>
#include <map>

namespace SessionLogs {

namespace {

const std::string kPrefix = "parlane ";
const std::string kSuffix = ".log";

// Empty pieces are kept so that a doubled space in a name yields an extra piece and fails the
// checks in key().
std::vector<std::string> splitKeepingEmpty(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string::size_type start = 0;
    for (;;) {
        auto at = s.find(sep, start);
        if (at == std::string::npos) {
            out.push_back(s.substr(start));
            return out;
        }
        out.push_back(s.substr(start, at - start));
        start = at + 1;
    }
}

// Every character numeric (by its Unicode numeric property) or one of `also`,
// and exactly `count` characters.
bool numericOfLength(const std::string& piece, std::size_t count, char32_t also) {
    auto cps = platform::text::codePoints(piece);
    if (cps.size() != count) return false;
    return std::all_of(cps.begin(), cps.end(),
                       [also](char32_t c) { return c == also || platform::text::isNumeric(c); });
}

} // namespace

std::optional<Key> key(const std::string& name) {
    // This comes first: it keeps the subtraction for the suffix from wrapping below zero, and
    // prefix and suffix from overlapping.
    if (name.size() < kPrefix.size() + kSuffix.size()) return std::nullopt;
    if (name.compare(0, kPrefix.size(), kPrefix) != 0) return std::nullopt;
    if (name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0) return std::nullopt;
    auto middle = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    auto pieces = splitKeepingEmpty(middle, ' ');
    if (pieces.size() != 2 && pieces.size() != 3) return std::nullopt;
    // Only the form is checked, ten characters of digits and dashes, not whether they make a real
    // date.
    if (!numericOfLength(pieces[0], 10, U'-')) return std::nullopt;
    if (!numericOfLength(pieces[1], 6, 0)) return std::nullopt;
    // A name without a third piece is the launch's part 1.
    Key k{pieces[0] + " " + pieces[1], 1};
    if (pieces.size() == 2) return k;

    const std::string& third = pieces[2];
    if (third.rfind("part", 0) != 0) return std::nullopt;
    std::string digits = third.substr(4);
    if (digits.empty()) return std::nullopt;
    const char* first = digits.data();
    const char* last = digits.data() + digits.size();
    if (*first == '+') ++first;  // from_chars takes "-" but not "+"
    long long n = 0;
    auto [ptr, ec] = std::from_chars(first, last, n);
    if (ec != std::errc() || ptr != last || first == last) return std::nullopt;
    // "part1" is refused, because the first part carries no suffix; "part2" and "part+2" both give
    // 2.
    if (n < 2) return std::nullopt;
    k.part = n;
    return k;
}

Pruning prune(const std::vector<std::string>& names, int keep) {
    Pruning out;
    out.keep = std::max(keep, 0);
    // Each launch's files, oldest part first; the launches oldest first.
    std::map<std::string, std::vector<std::pair<long long, std::string>>> byLaunch;
    // Names that key() refuses are neither counted nor deleted. The order of launches is the
    // string order of their stamps.
    for (const auto& n : names)
        if (auto k = key(n)) byLaunch[k->stamp].emplace_back(k->part, n);
    std::vector<std::size_t> held;
    std::size_t total = 0;
    for (auto& [stamp, parts] : byLaunch) {
        std::stable_sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        held.push_back(parts.size());
        total += parts.size();
    }
    const auto budget = static_cast<std::size_t>(out.keep);
    std::vector<std::size_t> kept = held;
    if (total > budget) {
        // The share: the most files any launch keeps, as large as the folder
        // allows. Launches below it keep all theirs; the rest are cut to it,
        // and what room is left goes one file each to the newest of those.
        const auto within = [&](std::size_t share) {
            std::size_t sum = 0;
            for (auto h : held) sum += std::min(h, share);
            return sum;
        };
        // total > budget means at least one launch exists, so max_element has something to point
        // to.
        std::size_t low = 0, high = *std::max_element(held.begin(), held.end());
        while (low < high) {
            // Rounded up: with low 1 and high 2, rounding down would give 1 again and the loop
            // would not end.
            const std::size_t mid = low + (high - low + 1) / 2;
            if (within(mid) <= budget) low = mid;
            else high = mid - 1;
        }
        // With launches of 1, 5 and 3 files and a budget of 6, a share of 2 keeps 5 and a share of
        // 3 keeps 7, so low is 2 and room is 1. The newest launch gets that one, leaving 1, 2 and
        // 3. Room is always smaller than the number of launches cut, so the budget is used up
        // exactly.
        std::size_t room = budget - within(low);
        for (std::size_t i = held.size(); i-- > 0;) {
            kept[i] = std::min(held[i], low);
            if (held[i] > low && room > 0) {
                ++kept[i];
                --room;
            }
        }
    }
    // i follows the map in the same order in which held and kept were filled.
    std::size_t i = 0;
    for (const auto& [stamp, parts] : byLaunch) {
        const std::size_t gone = held[i] - kept[i];
        // The parts were sorted ascending, so the lowest part numbers go first.
        for (std::size_t p = 0; p < gone; ++p) out.doomed.push_back(parts[p].second);
        if (gone > 0) out.launches.push_back({stamp, static_cast<int>(held[i]), static_cast<int>(gone)});
        if (kept[i] > 0) ++out.launchesKept;
        ++i;
    }
    return out;
}

std::vector<std::string> doomed(const std::vector<std::string>& names, int keep) { return prune(names, keep).doomed; }

// Launches that lost some parts get a phrase each; those lost entirely share one, placed in front.
// A launch of 5 cut to 2 reads "the oldest 3 parts of the launch of …, which held 5".
std::string Pruning::row() const {
    if (doomed.empty()) return {};
    const auto count = [](std::size_t n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    std::vector<std::string> pieces;
    std::vector<const Launch*> whole;
    for (const auto& l : launches) {
        if (l.gone == l.held) {
            whole.push_back(&l);
            continue;
        }
        pieces.push_back("the oldest " + count(static_cast<std::size_t>(l.gone), "part", "parts") +
                         " of the launch of " + l.stamp + ", which held " + std::to_string(l.held));
    }
    // Whole launches go only once every launch is down to one file: the
    // oldest ones, in a row.
    if (whole.size() == 1) pieces.insert(pieces.begin(), "the log of the launch of " + whole.front()->stamp);
    else if (!whole.empty())
        pieces.insert(pieces.begin(), "the logs of the " + std::to_string(whole.size()) + " oldest launches, " +
                                          whole.front()->stamp + " to " + whole.back()->stamp);
    std::string text = "at launch the session log deleted " + count(doomed.size(), "file", "files") +
                       " to keep its folder within " +
                       count(static_cast<std::size_t>(keep), "file", "files") +
                       ", the launches holding the most parts first: ";
    for (std::size_t p = 0; p < pieces.size(); ++p) text += (p ? "; " : "") + pieces[p];
    return text + "; files of " + count(static_cast<std::size_t>(launchesKept), "launch", "launches") + " are kept";
}

// A part ends when the next begins, so its end time is taken from the new front after the pop.
// With a limit of 3, the start of part 4 returns part 1, ending where part 2 began. The limit
// counts as at least 1, so the newest part stays and front() is valid.
std::vector<LaunchParts::Part> LaunchParts::began(int index, platform::WallTime at) {
    kept_.emplace_back(index, at);
    std::vector<Part> beyond;
    while (kept_.size() > static_cast<std::size_t>(std::max(keep_, 1))) {
        const auto [oldest, from] = kept_.front();
        kept_.pop_front();
        beyond.push_back(Part{oldest, from, kept_.front().second});
    }
    return beyond;
}

// Call it oldest part first, the order began() returns: the first call fixes the start of the
// reported span and each call moves its end.
void LaunchParts::deleted(const Part& part) {
    if (gone_ == 0) goneFrom_ = part.from;
    goneTo_ = part.to;
    ++gone_;
}

// Has meaning only after deleted() has been called, which sets both times.
std::string LaunchParts::goneRow() const {
    return "the session log deleted " + std::to_string(gone_) + (gone_ == 1 ? " older part" : " older parts") +
           " of this launch, with its lines from " + platform::formatLocalMillis(goneFrom_) + " to " +
           platform::formatLocalMillis(goneTo_) + ", to keep the launch within " + std::to_string(keep_) +
           " parts; the logs of earlier launches are kept";
}

} // namespace SessionLogs
