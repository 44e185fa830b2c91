// The program as installed: `cmake --install` of this build into a prefix of
// the test's own gives bin/parlane and share/parlane/manual.html, and the
// installed program, asked for its manual with Ctrl+?, hands that manual to
// the desktop's opener (the test's own xdg-open, first on its PATH).
#include "shell/program/ProgramRun.h"
#include "shell/program/VncKeys.h"
#include "support/NetnsThread.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using programtest::Home;
using programtest::Program;
using programtest::VncKeys;

namespace {

std::vector<std::string> installLines(const fs::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

}  // namespace

TEST(Install, ThePrefixHoldsTheProgramAndItsManualWhichTheInstalledProgramOpens) {
    NetnsHere ns;  // a new show's beacon multicasts: keep it off this machine's networks
    REQUIRE_NETNS(ns);
    const QString cmake = QStandardPaths::findExecutable("cmake");
    ASSERT_FALSE(cmake.isEmpty()) << "cmake is not on PATH";
    testsupport::TempDir prefix;
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(cmake, {"--install", PARLANE_BINARY_DIR, "--prefix", QString::fromStdString(prefix.path().string())});
    ASSERT_TRUE(install.waitForFinished(120000));
    ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();

    const fs::path program = prefix.path() / "bin" / "parlane";
    const fs::path manual = prefix.path() / "share" / "parlane" / "manual.html";
    ASSERT_TRUE(fs::is_regular_file(program));
    EXPECT_TRUE((fs::status(program).permissions() & fs::perms::owner_exec) != fs::perms::none);
    ASSERT_TRUE(fs::is_regular_file(manual));
    {
        std::ifstream in(manual);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_NE(text.find("<title>Parlane Manual</title>"), std::string::npos);
    }

    // The desktop's opener, as the installed program finds it.
    testsupport::TempDir tools;
    const fs::path calls = tools.path() / "opened";
    {
        std::ofstream script(tools.path() / "xdg-open");
        script << "#!/bin/sh\nprintf '%s\\n' \"$#:$1\" >> '" << calls.string() << "'\n";
    }
    fs::permissions(tools.path() / "xdg-open", fs::perms::owner_all);

    Home home;
    const int port = VncKeys::freePort();
    QProcessEnvironment env;
    env.insert("QT_QPA_PLATFORM", QString::fromStdString("vnc:size=1024x768:port=" + std::to_string(port)));
    env.insert("PATH", QString::fromStdString(tools.path().string()) + ":" + qEnvironmentVariable("PATH"));
    // No system data folder plays a part: the manual is the prefix's own.
    env.insert("XDG_DATA_DIRS", QString::fromStdString((home.path / "data").string()));
    Program parlane(home.path, env, program);
    VncKeys keys;
    ASSERT_TRUE(keys.connect(port)) << parlane.stderrText();

    // Ctrl+?, pressed again until the window has come up and taken it.
    const auto giveUp = std::chrono::steady_clock::now() + 30s;
    while (installLines(calls).empty() && std::chrono::steady_clock::now() < giveUp) {
        ASSERT_TRUE(keys.chord({VncKeys::control, '?'}));
        testsupport::waitUntil([&] { return !installLines(calls).empty(); }, 500ms);
    }
    const auto opened = installLines(calls);
    ASSERT_FALSE(opened.empty()) << parlane.stderrText();
    const std::string expected = "1:" + QUrl::fromLocalFile(QString::fromStdString(fs::canonical(manual).string()))
                                            .toString(QUrl::FullyEncoded)
                                            .toStdString();
    for (const auto& line : opened) EXPECT_EQ(line, expected);
    // Qt's VNC platform leaves its own allocations at exit, which the leak
    // check counts against the program's status: only its end is asked for.
    parlane.terminateCleanly();
    ASSERT_TRUE(parlane.ended());
    for (const auto& line : home.logLines()) {
        EXPECT_EQ(line.find("could not open"), std::string::npos) << line;
        EXPECT_EQ(line.find("manual is missing"), std::string::npos) << line;
    }
}
