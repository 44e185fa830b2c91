#pragma once
// Helpers shared by every test executable.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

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
    struct Saved { std::string name; bool had; std::string value; };
    std::vector<Saved> saved_;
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

// Runs the Qt event loop of this thread until pred() holds or the timeout
// passes; returns pred()'s last answer.
bool waitUntil(const std::function<bool()>& pred,
               std::chrono::milliseconds timeout = std::chrono::seconds(5));

// A UDP port on 127.0.0.1 that was free a moment ago.
int freeUdpPort();
int freeTcpPort();

} // namespace testsupport
