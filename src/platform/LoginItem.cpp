/*
 * Turns starting at login on or off by writing, reading and deleting one autostart desktop entry.
 * No state is cached: status() parses the file anew on each call, so edits made by other programs
 * count. The program path passes through two layers of escaping on its way into the file, and
 * status() must peel them off in the opposite order.
 */
#include "platform/LoginItem.h"

#include "platform/UserDefaults.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

// A variable that is set but empty counts as unset. Without either one the entry lands under the
// temporary directory.
fs::path configHome() {
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return x;
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".config";
    return fs::temp_directory_path();
}

// Undoes desktopExecQuote for the first argument of an Exec line.
std::string firstExecArgument(const std::string& exec) {
    std::string out;
    std::size_t i = 0;
    while (i < exec.size() && exec[i] == ' ') ++i;
    if (i < exec.size() && exec[i] == '"') {
        for (++i; i < exec.size() && exec[i] != '"'; ++i) {
            // The character after a backslash is taken as it is, so an escaped quote does not end
            // the argument.
            if (exec[i] == '\\' && i + 1 < exec.size()) ++i;
            out += exec[i];
        }
        return out;
    }
    while (i < exec.size() && exec[i] != ' ') out += exec[i++];
    return out;
}

// Desktop entry string values escape backslashes themselves (\\ for \).
std::string unescapeValue(const std::string& v) {
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '\\' && i + 1 < v.size()) {
            char n = v[++i];
            out += n == 's' ? ' ' : n == 'n' ? '\n' : n == 't' ? '\t' : n == 'r' ? '\r' : n;
        } else {
            out += v[i];
        }
    }
    return out;
}

// Applied after desktopExecQuote, so a backslash is escaped twice: the path /a$b is quoted as
// "/a\$b" and stored as "/a\\$b".
std::string escapeValue(const std::string& v) {
    std::string out;
    for (char c : v) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

} // namespace

std::string desktopExecQuote(const std::string& path) {
    std::string out = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

LoginItem::LoginItem(fs::path executable) : executable_(std::move(executable)) {}

fs::path LoginItem::entryPath() { return configHome() / "autostart" / "parlane.desktop"; }

fs::path LoginItem::currentExecutable() {
    std::error_code ec;
    // /proc/self/exe links to the running binary; on failure the path is empty, which
    // registerItem() refuses.
    auto p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : p;
}

LoginItem::Status LoginItem::status() const {
    std::ifstream in(entryPath());
    if (!in) return Status::notRegistered;
    // Other groups than [Desktop Entry] do not count. An entry the desktop is told to
    // skip (Hidden=true, or GNOME's own switch turned off) starts nothing at
    // login: it reads as off, whatever its program.
    std::string line;
    std::optional<std::string> program;
    bool inEntry = true;  // until another group begins
    bool skipped = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with("[")) {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry) continue;
        // The first Exec line wins. Value escapes are undone before the quoting, since
        // registerItem() applied them last: \\$ becomes \$, then $.
        if (line.starts_with("Exec=") && !program) program = firstExecArgument(unescapeValue(line.substr(5)));
        else if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") skipped = true;
    }
    if (skipped) return Status::notRegistered;
    // Existing is not enough: the file must be executable by this user.
    if (!program || program->empty() || ::access(program->c_str(), X_OK) != 0) return Status::notFound;
    return Status::enabled;
}

std::string LoginItem::registerItem() {
    if (executable_.empty()) return "the path of this program could not be found";
    std::ostringstream entry;
    entry << "[Desktop Entry]\n"
          << "Type=Application\n"
          << "Name=Parlane\n"
          << "Comment=Cue translator for live shows\n"
          << "Exec=" << escapeValue(desktopExecQuote(executable_.string())) << "\n"
          << "Terminal=false\n"
          << "X-GNOME-Autostart-enabled=true\n";
    std::error_code ec;
    fs::create_directories(entryPath().parent_path(), ec);  // a failure shows in the write
    return writeFileAtomically(entryPath(), entry.str());
}

std::string LoginItem::unregisterItem() {
    std::error_code ec;
    // Removing a file that is not there sets no error, so unregistering twice succeeds.
    fs::remove(entryPath(), ec);
    if (ec) return "could not remove " + entryPath().string() + ": " + ec.message();
    return {};
}

} // namespace platform
