/*
 * Names the timed copies of a document, recognises those names again, and picks which of them are
 * too many. fileName() and parse() are two halves of one format, base, time stamp and optional
 * sequence number, so a change to one needs the same change in the other. prune() relies on
 * parse() to tell a document's own copies from other files in the list. Nothing here touches the
 * disk: the functions work on paths and names, and the caller acts on the result.
 */
#include "shell/BackupFiles.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace BackupFiles {

namespace {
constexpr std::string_view kExtension = ".parlane";
// "yyyy-MM-dd HH.mm.ss": 'd' stands for a digit, anything else for itself.
constexpr std::string_view kStampShape = "dddd-dd-dd dd.dd.dd";

bool fitsStamp(std::string_view text) {
    if (text.size() != kStampShape.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char want = kStampShape[i];
        if (want == 'd' ? (text[i] < '0' || text[i] > '9') : text[i] != want) return false;
    }
    return true;
}

// " (n)" with n written as this program writes it: 2 or more, no leading zero.
std::optional<int> sequenceOf(std::string_view text) {
    if (text.size() < 4 || text.substr(0, 2) != " (" || text.back() != ')') return std::nullopt;
    // Drops the two characters in front and the bracket behind: " (12)" has 5 characters, so 2 are
    // taken from position 2, giving "12".
    std::string_view digits = text.substr(2, text.size() - 3);
    // Six digits at most keeps the number well within an int.
    if (digits.empty() || digits.size() > 6 || digits.front() == '0') return std::nullopt;
    int n = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (ec != std::errc() || end != digits.data() + digits.size() || n < 2) return std::nullopt;
    return n;
}
} // namespace

std::string baseName(const std::filesystem::path& document) { return document.stem().string(); }

std::filesystem::path folder(const std::filesystem::path& document) {
    // The folder sits beside the document: "Show.parlane" has its copies in "Show backups".
    return document.parent_path() / (baseName(document) + " backups");
}

std::string stamp(platform::WallTime at) { return platform::formatLocal(at, "%Y-%m-%d %H.%M.%S"); }

std::string fileName(const std::string& base, const std::string& stampText, int sequence) {
    std::string name = base + " " + stampText;
    // The first copy of a second carries no number, so parse() reads a missing number as 1 and
    // refuses a written "(1)".
    if (sequence > 1) name += " (" + std::to_string(sequence) + ")";
    return name + std::string(kExtension);
}

std::optional<Parsed> parse(const std::string& base, const std::string& name) {
    std::string_view rest = name;
    // The shortest possible name; for the base "Show" that is 4 + 1 + 19 + 8 = 32 characters. The
    // indexing and cutting below rely on this check.
    if (rest.size() < base.size() + 1 + kStampShape.size() + kExtension.size()) return std::nullopt;
    // A longer base that starts the same way is turned down here or by the stamp: for "Show", the
    // rest of "Show 2 2024-…" begins with "2 2024", which does not fit.
    if (rest.substr(0, base.size()) != base || rest[base.size()] != ' ') return std::nullopt;
    rest.remove_prefix(base.size() + 1);
    if (rest.substr(rest.size() - kExtension.size()) != kExtension) return std::nullopt;
    rest.remove_suffix(kExtension.size());
    std::string_view stampText = rest.substr(0, kStampShape.size());
    if (!fitsStamp(stampText)) return std::nullopt;
    rest.remove_prefix(kStampShape.size());
    Parsed parsed{std::string(stampText), 1};
    if (rest.empty()) return parsed;
    auto sequence = sequenceOf(rest);
    if (!sequence) return std::nullopt;
    parsed.sequence = *sequence;
    return parsed;
}

// Names that parse() refuses are neither counted nor doomed, so foreign files in the folder are
// left alone.
Pruning prune(const std::string& base, const std::vector<std::string>& names, std::int64_t keep) {
    // At least the newest copy survives, even when keep is zero or negative.
    keep = std::max<std::int64_t>(keep, 1);
    std::vector<std::pair<Parsed, std::string>> ours;
    for (const auto& name : names) {
        if (auto parsed = parse(base, name)) ours.emplace_back(std::move(*parsed), name);
    }
    // The time text has fixed widths from the year down, so its text order is
    // its age order; copies of one second follow their sequence numbers.
    std::sort(ours.begin(), ours.end());
    Pruning result;
    result.listed = ours.size();
    if (static_cast<std::int64_t>(ours.size()) > keep) {
        auto excess = static_cast<std::size_t>(static_cast<std::int64_t>(ours.size()) - keep);
        // The oldest come first after the sort: with 53 copies and keep at 50, entries 0 to 2 are
        // doomed.
        for (std::size_t i = 0; i < excess; ++i) result.doomed.push_back(ours[i].second);
    }
    return result;
}

std::int64_t effKeep(const std::optional<std::int64_t>& backupKeep) {
    // No setting means 50; zero or less becomes 1.
    return std::max<std::int64_t>(backupKeep.value_or(50), 1);
}

} // namespace BackupFiles
