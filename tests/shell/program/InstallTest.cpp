// The program as installed: `cmake --install` of this build into a prefix of
// the test's own gives bin/parlane and share/parlane/manual.html, and the
// installed program, asked for its manual with Ctrl+?, hands that manual to
// the desktop's opener (the test's own xdg-open, first on its PATH).
#include "shell/program/ProgramRun.h"
#include "shell/program/VncKeys.h"
#include "support/NetnsThread.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <fstream>
#include <map>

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

// `cmake --install` of this build into the prefix; the install's own
// output when it fails.
std::string installInto(const fs::path& prefix) {
    const QString cmake = QStandardPaths::findExecutable("cmake");
    if (cmake.isEmpty()) return "cmake is not on PATH";
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(cmake, {"--install", PARLANE_BINARY_DIR, "--prefix", QString::fromStdString(prefix.string())});
    if (!install.waitForFinished(120000)) return "cmake --install did not finish";
    if (install.exitCode() != 0) return install.readAll().toStdString();
    return {};
}

}  // namespace

// The desktop's application list finds the program: a desktop entry that
// desktop-file-validate accepts, starting the installed program, with an
// icon of its own in the hicolor theme, scalable and in pixel sizes.
TEST(Install, ThePrefixHoldsADesktopEntryAndTheProgramsIcon) {
    testsupport::TempDir prefix;
    const std::string failed = installInto(prefix.path());
    ASSERT_TRUE(failed.empty()) << failed;
    const fs::path entry = prefix.path() / "share" / "applications" / "org.parlane.Parlane.desktop";
    ASSERT_TRUE(fs::is_regular_file(entry));
    const QString validate = QStandardPaths::findExecutable("desktop-file-validate");
    ASSERT_FALSE(validate.isEmpty()) << "desktop-file-validate (desktop-file-utils) is not installed";
    QProcess check;
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(validate, {QString::fromStdString(entry.string())});
    ASSERT_TRUE(check.waitForFinished(30000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();

    std::map<std::string, std::string> keys;
    for (const auto& line : installLines(entry))
        if (auto eq = line.find('='); eq != std::string::npos) keys[line.substr(0, eq)] = line.substr(eq + 1);
    EXPECT_EQ(keys["Type"], "Application");
    EXPECT_EQ(keys["Name"], "Parlane");
    EXPECT_EQ(keys["Exec"], "parlane");
    EXPECT_TRUE(fs::is_regular_file(prefix.path() / "bin" / keys["Exec"]));
    ASSERT_EQ(keys["Icon"], "org.parlane.Parlane");

    const fs::path theme = prefix.path() / "share" / "icons" / "hicolor";
    const fs::path scalable = theme / "scalable" / "apps" / (keys["Icon"] + ".svg");
    ASSERT_TRUE(fs::is_regular_file(scalable));
    {
        std::ifstream in(scalable);
        QXmlStreamReader xml(QByteArray::fromStdString(std::string((std::istreambuf_iterator<char>(in)), {})));
        ASSERT_TRUE(xml.readNextStartElement());
        EXPECT_EQ(xml.name().toString().toStdString(), "svg");
        EXPECT_EQ(xml.attributes().value("viewBox").toString().toStdString(), "0 0 256 256");
        while (!xml.atEnd()) xml.readNext();
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    }
    for (int pixels : {16, 32, 48, 64, 128, 256}) {
        const std::string size = std::to_string(pixels) + "x" + std::to_string(pixels);
        const QImage png(QString::fromStdString((theme / size / "apps" / (keys["Icon"] + ".png")).string()));
        ASSERT_FALSE(png.isNull()) << size;
        EXPECT_EQ(png.size(), QSize(pixels, pixels)) << size;
        // Transparent at its corner, the plate's ground inside.
        EXPECT_EQ(qAlpha(png.pixel(0, 0)), 0) << size;
        EXPECT_EQ(qAlpha(png.pixel(pixels / 2, pixels / 2)), 255) << size;
    }
}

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
