#include "shell/SessionLogs.h"

#include "platform/Text.h"

#include <algorithm>
#include <charconv>

namespace SessionLogs {

namespace {

const std::string kPrefix = "parlane ";
const std::string kSuffix = ".log";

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
    if (name.size() < kPrefix.size() + kSuffix.size()) return std::nullopt;
    if (name.compare(0, kPrefix.size(), kPrefix) != 0) return std::nullopt;
    if (name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0) return std::nullopt;
    auto middle = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    auto pieces = splitKeepingEmpty(middle, ' ');
    if (pieces.size() != 2 && pieces.size() != 3) return std::nullopt;
    if (!numericOfLength(pieces[0], 10, U'-')) return std::nullopt;
    if (!numericOfLength(pieces[1], 6, 0)) return std::nullopt;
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
    if (n < 2) return std::nullopt;
    k.part = n;
    return k;
}

std::vector<std::string> doomed(const std::vector<std::string>& names, int keep) {
    std::vector<std::pair<Key, std::string>> known;
    for (const auto& n : names) {
        if (auto k = key(n)) known.emplace_back(*k, n);
    }
    std::stable_sort(known.begin(), known.end(), [](const auto& a, const auto& b) {
        if (a.first.stamp != b.first.stamp) return a.first.stamp > b.first.stamp;
        return a.first.part > b.first.part;
    });
    std::size_t kept = keep < 1 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(keep), known.size());
    std::vector<std::string> out;
    for (std::size_t i = known.size(); i > kept; --i) out.push_back(known[i - 1].second);
    return out;
}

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

void LaunchParts::deleted(const Part& part) {
    if (gone_ == 0) goneFrom_ = part.from;
    goneTo_ = part.to;
    ++gone_;
}

std::string LaunchParts::goneRow() const {
    return "the session log deleted " + std::to_string(gone_) + (gone_ == 1 ? " older part" : " older parts") +
           " of this launch, with its lines from " + platform::formatLocalMillis(goneFrom_) + " to " +
           platform::formatLocalMillis(goneTo_) + ", to keep the launch within " + std::to_string(keep_) +
           " parts; the logs of earlier launches are kept";
}

} // namespace SessionLogs
