#pragma once
// Per-user preferences and the per-machine record: one JSON object in one
// file ($XDG_CONFIG_HOME/Parlane/defaults.json), keyed by the program's own
// key names. Every change is written at once and atomically, and a change
// re-reads the file under a lock first, so two writers never drop each
// other's keys. Reading and writing values needs <nlohmann/json.hpp> too. A file that cannot be read as a JSON object is moved aside
// (".bad") and the defaults start empty; it is never written over.
#include <nlohmann/json_fwd.hpp>

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class UserDefaults {
public:
    explicit UserDefaults(std::filesystem::path file);
    ~UserDefaults();

    // The one store of this user, at the standard place. The place is looked
    // up on every call: a process that changes $XDG_CONFIG_HOME (a test giving
    // itself a home of its own) gets the store of the new place, while the
    // stores handed out before stay as they were.
    static UserDefaults& standard();
    static std::filesystem::path standardPath();

    std::optional<nlohmann::json> value(const std::string& key) const;
    // Writes at once; false when the file could not be written (the value is
    // still kept for this run).
    bool setValue(const std::string& key, const nlohmann::json& v);
    bool remove(const std::string& key);

    // Bytes the program keeps as JSON text are stored as that JSON value, so
    // the file stays readable by hand; other bytes are kept base64-encoded.
    std::optional<std::string> bytes(const std::string& key) const;
    bool setBytes(const std::string& key, const std::string& data);

    // Typed conveniences: absent or of another type reads as nullopt.
    std::optional<bool> boolValue(const std::string& key) const;
    std::optional<std::string> stringValue(const std::string& key) const;
    std::optional<std::vector<std::string>> stringArray(const std::string& key) const;

    // Reads the file again (another process may have written it).
    void reload();

    const std::filesystem::path& path() const { return file_; }
    // Set when the last read found a damaged file and moved it aside.
    std::optional<std::filesystem::path> movedAside() const;
    // The last read found a damaged file that could not be moved aside.
    bool damagedInPlace() const;
    std::string lastError() const;

private:
    nlohmann::json readLocked();
    bool writeLocked(const nlohmann::json& obj);
    template <class F> bool modify(F&& change);

    std::filesystem::path file_;
    mutable std::mutex m_;
    // Held by pointer so that this header needs only the JSON library's
    // declarations: the files that merely hold a store do not parse it.
    std::unique_ptr<nlohmann::json> cache_;
    std::optional<std::filesystem::path> movedAside_;
    std::string lastError_;
    bool damagedInPlace_ = false;
};

// Writes bytes to a file so that the file is either the old one or the new
// one, never a mix: temp file in the same folder, fsync, rename, fsync of the
// folder. The folder must exist. Returns an empty string on success, else the
// reason.
std::string writeFileAtomically(const std::filesystem::path& file, const std::string& data);

} // namespace platform
