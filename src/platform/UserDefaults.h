#pragma once
// Per-user preferences and the per-machine record: one JSON object in one
// file ($XDG_CONFIG_HOME/Parlane/defaults.json), keyed by the program's own
// key names. Reading and writing values needs <nlohmann/json.hpp> too.
//
// A change is kept at once, and every read of the store sees it at once;
// the file is written off the calling thread, on a queue of its own
// ("parlane.defaults", one per file), so the main thread never waits for
// the disk. The stores of one file in this process share that queue and the
// changes still to write: a change waiting is replaced by a newer one of
// the same key, the newest is written, and never an older after a newer.
// Each write re-reads the file under a lock first, so two writers (two
// processes) never drop each other's keys, and is atomic and synced.
// flush() waits for the writes on their way; the store's destructor and
// the quit call it. Where no application object runs (a tool, the process's
// last moments) no queue does either, and a change is written at once. A
// file that cannot be read as a JSON object is moved aside (".bad") and the
// defaults start empty; it is never written over.
#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class UserDefaults {
public:
    // How the write that carried a change went: empty when the file holds it
    // (or a newer value of its key), else the reason it does not. Called on
    // the main thread.
    using Written = std::function<void(const std::string& failure)>;

    explicit UserDefaults(std::filesystem::path file);
    // Waits for the changes on their way to the file (flush()).
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    // The one store of this user, at the standard place. The place is looked
    // up on every call: a process that changes $XDG_CONFIG_HOME (a test giving
    // itself a home of its own) gets the store of the new place, while the
    // stores handed out before stay as they were.
    static UserDefaults& standard();
    static std::filesystem::path standardPath();

    std::optional<nlohmann::json> value(const std::string& key) const;
    // Keep the change and hand it to the file's queue; they return before
    // anything is written. A write that fails leaves the value kept for this
    // run; written, if given, hears how the write went.
    void setValue(const std::string& key, const nlohmann::json& v, Written written = {});
    void remove(const std::string& key, Written written = {});

    // Bytes the program keeps as JSON text are stored as that JSON value, so
    // the file stays readable by hand; other bytes are kept base64-encoded.
    std::optional<std::string> bytes(const std::string& key) const;
    void setBytes(const std::string& key, const std::string& data, Written written = {});
    // Several keys at once: they reach the file in one write, all or none.
    void setBytes(const std::vector<std::pair<std::string, std::string>>& entries, Written written = {});

    // Typed conveniences: absent or of another type reads as nullopt.
    std::optional<bool> boolValue(const std::string& key) const;
    std::optional<std::string> stringValue(const std::string& key) const;
    std::optional<std::vector<std::string>> stringArray(const std::string& key) const;

    // Blocks until every change handed to this file so far (by any store of
    // it in this process) is written or has failed. On the main thread the
    // outcomes of those writes are told here, before it returns.
    void flush();

    // Reads the file again (another process may have written it), after the
    // changes on their way.
    void reload();

    const std::filesystem::path& path() const { return file_; }
    // Set when the last read found a damaged file and moved it aside.
    std::optional<std::filesystem::path> movedAside() const;
    // The last read found a damaged file that could not be moved aside.
    bool damagedInPlace() const;
    // Why the last read or write of the file that failed did.
    std::string lastError() const;

private:
    struct Writes;
    struct Change;
    void hand(std::vector<Change> changes, Written written);
    void read();

    std::filesystem::path file_;
    std::shared_ptr<Writes> writes_;
    mutable std::mutex m_;
    // Held by pointer so that this header needs only the JSON library's
    // declarations: the files that merely hold a store do not parse it.
    std::unique_ptr<nlohmann::json> cache_;
    std::optional<std::filesystem::path> movedAside_;
    bool damagedInPlace_ = false;
};

// Writes bytes to a file so that the file is either the old one or the new
// one, never a mix: temp file in the same folder, fsync, rename, fsync of the
// folder. The folder must exist. Returns an empty string on success, else the
// reason.
std::string writeFileAtomically(const std::filesystem::path& file, const std::string& data);

} // namespace platform
