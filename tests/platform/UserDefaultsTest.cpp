#include "platform/UserDefaults.h"
#include "support/HeldFileLock.h"
#include "support/MountNamespace.h"
#include "support/TestSupport.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;
using platform::UserDefaults;
using namespace std::chrono_literals;

namespace {
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// How many times a file was put in place in its folder (each atomic write
// renames a new file onto it) since the watch began.
class Replacements {
public:
    explicit Replacements(const fs::path& file) : name_(file.filename().string()) {
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0) ::inotify_add_watch(fd_, file.parent_path().c_str(), IN_MOVED_TO);
    }
    ~Replacements() {
        if (fd_ >= 0) ::close(fd_);
    }
    Replacements(const Replacements&) = delete;
    Replacements& operator=(const Replacements&) = delete;
    bool watching() const { return fd_ >= 0; }
    int count() {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && name_ == event->name) ++count_;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return count_;
    }

private:
    std::string name_;
    int fd_ = -1;
    int count_ = 0;
};

// The value of one key, read from the file again and again on a thread of
// its own: every value the file was seen to hold, in order.
class KeyWatch {
public:
    KeyWatch(fs::path file, std::string key)
        : file_(std::move(file)), key_(std::move(key)), thread_([this] {
              while (!stop_) {
                  look();
                  std::this_thread::yield();
              }
          }) {}
    // Every value seen, once the watch has ended: the file as it is then is
    // read once more, since the watcher may have last looked before the
    // final write.
    std::vector<json> end() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
            look();
        }
        return seen_;
    }
    ~KeyWatch() { end(); }

private:
    void look() {
        const json read = json::parse(readAll(file_), nullptr, false);
        if (read.is_object() && read.contains(key_) && (seen_.empty() || seen_.back() != read[key_]))
            seen_.push_back(read[key_]);
    }

    const fs::path file_;
    const std::string key_;
    std::atomic<bool> stop_{false};
    std::vector<json> seen_;
    std::thread thread_;
};
} // namespace

TEST(UserDefaults, ValuesAndBytesSurviveAReload) {
    testsupport::TempHome home;
    auto path = UserDefaults::standardPath();
    EXPECT_EQ(path, home.configDir() / "Parlane" / "defaults.json");
    {
        UserDefaults d(path);
        EXPECT_FALSE(d.value("Parlane.newestOnTop"));
        d.setValue("Parlane.newestOnTop", true);
        d.setValue("Parlane.collapsedGroups", json::array({"House", "Band"}));
        d.setBytes("Parlane.machineConfig", R"({"interfaces":[{"name":"lo"}]})");
        d.setBytes("Parlane.blob", std::string("\x00\xff\x01", 3));
        d.setValue("gone", 1);
        d.remove("gone");
    }  // the store waits for its writes as it goes
    UserDefaults again(path);
    EXPECT_EQ(again.boolValue("Parlane.newestOnTop"), true);
    EXPECT_EQ(again.stringArray("Parlane.collapsedGroups"), (std::vector<std::string>{"House", "Band"}));
    EXPECT_EQ(again.bytes("Parlane.blob"), std::string("\x00\xff\x01", 3));
    EXPECT_FALSE(again.value("gone"));
    // The record is kept as readable JSON in the file, not as opaque bytes.
    auto file = json::parse(readAll(path));
    EXPECT_EQ(file["Parlane.machineConfig"]["interfaces"][0]["name"], "lo");
    EXPECT_EQ(json::parse(*again.bytes("Parlane.machineConfig")), file["Parlane.machineConfig"]);
    // Wrong types read as absent.
    EXPECT_FALSE(again.stringValue("Parlane.newestOnTop"));
}

TEST(UserDefaults, CorruptFileReadsEmptyAndIsKeptAside) {
    testsupport::TempDir dir;
    auto path = dir.path() / "defaults.json";
    for (const std::string damaged : {"{\"a\": tru", "[1,2,3]", "\xff\xfe"}) {
        { std::ofstream(path) << damaged; }
        UserDefaults d(path);
        EXPECT_FALSE(d.value("a"));
        ASSERT_TRUE(d.movedAside()) << damaged;
        EXPECT_EQ(readAll(*d.movedAside()), damaged);
        d.setValue("a", 1);
        d.flush();
        EXPECT_EQ(json::parse(readAll(path)), json({{"a", 1}}));
        // Every damaged copy is kept, none written over.
        EXPECT_EQ(readAll(*d.movedAside()), damaged);
    }
    int badCopies = 0;
    for (auto& e : fs::directory_iterator(dir.path()))
        if (e.path().extension() == ".bad") ++badCopies;
    EXPECT_EQ(badCopies, 3);
}

TEST(UserDefaults, ConcurrentWritersKeepEachOthersKeys) {
    testsupport::TempDir dir;
    auto path = dir.path() / "defaults.json";
    constexpr int kKeys = 40;
    // A second process and a second in-process store write at the same time.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        UserDefaults other(path);
        for (int i = 0; i < kKeys; ++i) {
            other.setValue("child." + std::to_string(i), i);
            other.flush();  // each key a write of its own, as the parent's may be
        }
        ::_exit(0);
    }
    UserDefaults a(path);
    UserDefaults b(path);
    std::thread t([&] {
        for (int i = 0; i < kKeys; ++i) {
            b.setValue("b." + std::to_string(i), i);
            b.flush();
        }
    });
    for (int i = 0; i < kKeys; ++i) {
        a.setValue("a." + std::to_string(i), i);
        a.flush();
    }
    t.join();
    a.flush();
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));

    auto file = json::parse(readAll(path));
    for (const char* prefix : {"a.", "b.", "child."})
        for (int i = 0; i < kKeys; ++i)
            EXPECT_EQ(file.value(prefix + std::to_string(i), -1), i) << prefix << i;
}

TEST(UserDefaults, AtomicWriteReportsAFailure) {
    testsupport::TempDir dir;
    { std::ofstream(dir.path() / "plain") << "x"; }
    EXPECT_NE(platform::writeFileAtomically(dir.path() / "plain" / "f.json", "new"), "");
    // A folder cannot be replaced by a file: the folder stays.
    fs::create_directories(dir.path() / "folder" / "inside");
    EXPECT_NE(platform::writeFileAtomically(dir.path() / "folder", "new"), "");
    EXPECT_TRUE(fs::is_directory(dir.path() / "folder" / "inside"));
    for (auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().rfind(".", 0), std::string::npos) << "temp file left behind";
}

TEST(UserDefaults, AtomicWriteLeavesTheOldFileInAReadOnlyFolder) {
    testsupport::TempDir dir;
    auto path = dir.path() / "f.json";
    ASSERT_EQ(platform::writeFileAtomically(path, "old"), "");
    // Read-only even to root (the test command's user): the folder mounted
    // read-only where the write happens.
    std::string refused;
    const auto made = testsupport::inMountNamespace({.readOnly = {dir.path()}}, [&] {
        refused = platform::writeFileAtomically(path, "new");
    });
    ASSERT_EQ(made, "");
    EXPECT_NE(refused, "");
    EXPECT_EQ(readAll(path), "old");
    for (auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().rfind(".", 0), std::string::npos) << "temp file left behind";
}

TEST(UserDefaults, AtomicWriteThroughASymbolicLinkWritesItsTarget) {
    testsupport::TempDir dir;
    auto real = dir.path() / "shows" / "real.parlane";
    fs::create_directories(real.parent_path());
    { std::ofstream(real) << "old"; }
    auto link = dir.path() / "link.parlane";
    fs::create_symlink(real, link);
    ASSERT_EQ(platform::writeFileAtomically(link, "new"), "");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readAll(real), "new");
}

TEST(UserDefaults, AValueIsKeptAtOnceAndTheFileGetsTheNewestOffTheCallersThread) {
    testsupport::TempDir dir;
    const auto path = dir.path() / "defaults.json";
    UserDefaults d(path);
    d.setValue("Parlane.plateMode", "night");
    d.setValue("n", 0);
    d.flush();
    const std::string before = readAll(path);
    Replacements replaced(path);
    ASSERT_TRUE(replaced.watching());
    KeyWatch watch(path, "n");

    // The disk is slow: every write of the file waits seconds behind
    // another writer.
    testsupport::HeldFileLock slow(path, 2s);
    ASSERT_TRUE(slow.held());
    constexpr int kChanges = 200;
    double longestMs = 0;
    for (int n = 1; n <= kChanges; ++n) {
        const std::string mode = n % 2 ? "day" : "night";
        const auto start = std::chrono::steady_clock::now();
        d.setValue("Parlane.plateMode", mode);
        d.setValue("n", n);
        longestMs = std::max(longestMs,
                             std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        // Every read sees the change at once.
        EXPECT_EQ(d.stringValue("Parlane.plateMode"), mode);
        EXPECT_EQ(d.value("n"), json(n));
    }
    EXPECT_LT(longestMs, 50) << "a change waited for the disk";
    EXPECT_TRUE(slow.held());
    EXPECT_EQ(readAll(path), before) << "written while the file's lock was held";

    slow.letGo();
    d.flush();
    EXPECT_EQ(json::parse(readAll(path)), json({{"Parlane.plateMode", "night"}, {"n", kChanges}}));
    // The changes waiting were replaced by newer ones, not written one by
    // one: the write under way when the disk was slow, then the newest.
    EXPECT_LE(replaced.count(), 2);
    // Never an older value after a newer one.
    const auto seen = watch.end();
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << json(seen).dump();
    EXPECT_EQ(seen.back(), json(kChanges));
}

TEST(UserDefaults, AWriteThatFailsIsToldOnTheMainThreadAndTheValueStaysForTheRun) {
    testsupport::TempDir dir;
    const auto folder = dir.path() / "Parlane";
    const auto path = folder / "defaults.json";
    UserDefaults d(path);
    // A plain file stands where the store's folder was: the write fails.
    fs::remove_all(folder);
    { std::ofstream(folder) << "in the way"; }
    struct Told {
        std::string failure;
        bool onMainThread;
    };
    std::vector<Told> told;
    const auto tell = [&](const std::string& failure) {
        told.push_back({failure, QThread::currentThread() == qApp->thread()});
    };
    d.setValue("Parlane.textScale", 1.5, tell);
    EXPECT_EQ(d.value("Parlane.textScale"), json(1.5));
    // Told by the main loop once the write has failed, without anyone
    // waiting for it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !told.empty(); }));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].failure.find(folder.string()), std::string::npos) << told[0].failure;
    EXPECT_TRUE(told[0].onMainThread);
    EXPECT_EQ(d.lastError(), told[0].failure);
    EXPECT_EQ(d.value("Parlane.textScale"), json(1.5));

    // Once the folder is back the next write succeeds, and a flush tells
    // it before it returns.
    fs::remove(folder);
    fs::create_directories(folder);
    d.setValue("Parlane.textScale", 2.0, tell);
    d.flush();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[1].failure, "");
    EXPECT_EQ(json::parse(readAll(path)), json({{"Parlane.textScale", 2.0}}));
}
