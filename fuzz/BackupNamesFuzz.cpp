// Recognising backup copies among whatever names a backup folder holds (it
// is an ordinary folder: anyone may put files there). The first line is the
// show's name, the first byte the number of copies kept, every further line
// a file name. A recognised name must be exactly the name this program
// writes for its time and number, and pruning may only ever pick such names.
#include "shell/BackupFiles.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
void check(bool ok) {
    if (!ok) std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto keep = static_cast<std::int64_t>(static_cast<std::int8_t>(data[0]));
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    lines.push_back(text.substr(start));
    const std::string base = lines.front();
    std::vector<std::string> names(lines.begin() + 1, lines.end());

    std::size_t ours = 0;
    for (const auto& name : names) {
        auto parsed = BackupFiles::parse(base, name);
        if (!parsed) continue;
        ++ours;
        check(parsed->sequence >= 1 && parsed->sequence <= 999'999);
        check(BackupFiles::fileName(base, parsed->stamp, parsed->sequence) == name);
    }
    auto pruning = BackupFiles::prune(base, names, keep);
    check(pruning.listed == ours);
    const auto kept = std::max<std::int64_t>(keep, 1);
    const auto excess = std::max<std::int64_t>(static_cast<std::int64_t>(ours) - kept, 0);
    check(static_cast<std::int64_t>(pruning.doomed.size()) == excess);
    for (const auto& doomed : pruning.doomed) {
        check(BackupFiles::parse(base, doomed).has_value());
        check(std::find(names.begin(), names.end(), doomed) != names.end());
    }
    return 0;
}
