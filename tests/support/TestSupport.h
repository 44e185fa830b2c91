#pragma once
// Helpers shared by every test executable.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace testsupport {

// The folder under <build>/grabs where pictures for review go, made if it is
// not there.
std::filesystem::path grabDir(const std::string& folder);
// Saves a picture of the widget as grabDir(folder) / name; false when it
// could not be written.
bool saveGrab(QWidget& widget, const std::string& folder, const std::string& name);

// A temporary HOME with its own XDG folders for the life of the object, so a
// test never reads or writes the real user's files.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;
    const std::filesystem::path& path() const { return root_; }
    std::filesystem::path configDir() const { return root_ / "config"; }
    std::filesystem::path stateDir() const { return root_ / "state"; }

private:
    std::filesystem::path root_;
    struct Saved {
        std::string name;
        bool had;
        std::string value;
    };
    std::vector<Saved> saved_;
};

// An environment variable set (or, with nothing, unset) for the life of the
// object, then put back as it was.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// A fresh temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return root_; }

private:
    std::filesystem::path root_;
};

// How long a test waits for something that normally takes a second or less:
// enough for a two-core machine busy with other work. A wait ends as soon as
// its condition holds, so this costs nothing when things go well.
inline constexpr std::chrono::milliseconds patience = std::chrono::seconds(30);

// Runs the Qt event loop of this thread until pred() holds or the timeout
// passes; returns pred()'s last answer.
bool waitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout = patience);

// Whether a device host ("127.0.0.9", "127.0.0.9:9990", "[::1]:80",
// "localhost") names this machine: 127.0.0.0/8, ::1 or localhost.
bool isLocal(const std::string& host);
// Tests never send off this machine: every fake device and every test double
// of a device client takes its host through here, which fails the running
// test for any other host. Returns the host unchanged.
std::string requireLocal(std::string host);

// A UDP port on 127.0.0.1 that was free a moment ago.
int freeUdpPort();
int freeTcpPort();

}  // namespace testsupport
