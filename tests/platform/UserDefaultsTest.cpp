#include "platform/UserDefaults.h"
#include "support/MountNamespace.h"
#include "support/TestSupport.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::json;
using platform::UserDefaults;

namespace {
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
} // namespace

TEST(UserDefaults, ValuesAndBytesSurviveAReload) {
    testsupport::TempHome home;
    auto path = UserDefaults::standardPath();
    EXPECT_EQ(path, home.configDir() / "Parlane" / "defaults.json");
    {
        UserDefaults d(path);
        EXPECT_FALSE(d.value("Parlane.newestOnTop"));
        ASSERT_TRUE(d.setValue("Parlane.newestOnTop", true));
        ASSERT_TRUE(d.setValue("Parlane.collapsedGroups", json::array({"House", "Band"})));
        ASSERT_TRUE(d.setBytes("Parlane.machineConfig", R"({"interfaces":[{"name":"lo"}]})"));
        ASSERT_TRUE(d.setBytes("Parlane.blob", std::string("\x00\xff\x01", 3)));
        ASSERT_TRUE(d.setValue("gone", 1));
        ASSERT_TRUE(d.remove("gone"));
    }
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
        ASSERT_TRUE(d.setValue("a", 1));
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
        for (int i = 0; i < kKeys; ++i) other.setValue("child." + std::to_string(i), i);
        ::_exit(0);
    }
    UserDefaults a(path);
    UserDefaults b(path);
    std::thread t([&] {
        for (int i = 0; i < kKeys; ++i) b.setValue("b." + std::to_string(i), i);
    });
    for (int i = 0; i < kKeys; ++i) a.setValue("a." + std::to_string(i), i);
    t.join();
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
