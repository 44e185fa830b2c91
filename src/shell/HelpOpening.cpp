#include "shell/HelpOpening.h"

#include <QUrl>

namespace HelpOpening {

namespace fs = std::filesystem;

namespace {

// The file's own path (the program's folder may be reached through a link,
// and "/.." goes up from where the folder really is); none when it is not
// a file there.
std::optional<fs::path> manualAt(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    fs::path real = fs::canonical(path, ec);
    if (ec) return std::nullopt;
    return real;
}

}  // namespace

std::optional<fs::path> findManual(const fs::path& programFolder, const std::vector<fs::path>& dataFolders) {
    if (!programFolder.empty()) {
        const fs::path beside = programFolder / ".." / "share" / "parlane" / "manual.html";
        if (auto found = manualAt(beside)) return found;
    }
    for (const auto& folder : dataFolders) {
        if (folder.empty()) continue;
        const fs::path there = folder / "parlane" / "manual.html";
        if (auto found = manualAt(there)) return found;
    }
    return std::nullopt;
}

std::string shownAs(const QUrl& url) {
    if (url.isLocalFile()) return url.toLocalFile().toStdString();
    return url.toString().toStdString();
}

std::string couldNotOpen(const QUrl& url, const std::string& reason) {
    return "could not open " + shownAs(url) + " \u2014 " + reason;
}

}  // namespace HelpOpening
