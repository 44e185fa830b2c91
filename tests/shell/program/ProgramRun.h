#pragma once
// The built program as the operator starts it, for the tests that run it:
// one copy in a temporary home of its own (HOME and the XDG folders), shown
// offscreen, and that home's session log read back without time stamps.
#include "model/DocStore.h"
#include "model/MachineConfig.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace programtest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

inline const std::string kProgram = std::string(PARLANE_BINARY_DIR) + "/src/parlane";

// One copy of the program running in `home`.
class Program {
public:
    // `extra` adds to (or replaces in) the environment it is started with;
    // `program` is the build's own unless another copy (an installed one) is given.
    explicit Program(const fs::path& home, const QProcessEnvironment& extra = {}, const fs::path& program = kProgram) {
        QProcessEnvironment env;
        env.insert("PATH", qEnvironmentVariable("PATH"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", QString::fromStdString(home.string()));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString((home / "config").string()));
        env.insert("XDG_STATE_HOME", QString::fromStdString((home / "state").string()));
        env.insert("XDG_DATA_HOME", QString::fromStdString((home / "data").string()));
        env.insert("XDG_CACHE_HOME", QString::fromStdString((home / "cache").string()));
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString((home / "runtime").string()));
        for (auto name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (qEnvironmentVariableIsSet(name)) env.insert(name, qEnvironmentVariable(name));
        env.insert(extra);
        process_.setProcessEnvironment(env);
        process_.setProgram(QString::fromStdString(program.string()));
        process_.start();
        EXPECT_TRUE(process_.waitForStarted(int(testsupport::patience.count())));
    }
    ~Program() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    std::string stderrText() {
        err_ += process_.readAllStandardError().toStdString();
        return err_;
    }
    bool stderrHas(const std::string& text) {
        return testsupport::waitUntil([&] { return stderrText().find(text) != std::string::npos; }, testsupport::patience);
    }
    // SIGTERM, then the way the process ended: true when it ended by itself
    // with status 0 within `within` (a case that asks for a prompt quit
    // gives a bound of its own; the default only catches a quit that hangs).
    bool terminateCleanly(std::chrono::milliseconds within = 20s) {
        process_.terminate();
        if (!process_.waitForFinished(int(within.count()))) return false;
        stderrText();
        return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }
    // Waits (bounded) for the process to end without being asked; true when
    // it did, with status 0.
    bool quitsByItself() {
        if (process_.state() != QProcess::NotRunning && !process_.waitForFinished(20000)) return false;
        stderrText();
        return process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
    }
    bool running() const { return process_.state() == QProcess::Running; }
    qint64 pid() const { return process_.processId(); }
    // Waits (bounded) for the process to have ended, however it ended.
    bool ended() { return process_.state() == QProcess::NotRunning || process_.waitForFinished(20000); }
    const std::string& err() const { return err_; }

private:
    QProcess process_;
    std::string err_;
};

// Prepares a home: its folders, the user defaults and, when given, a last
// document.
struct Home {
    testsupport::TempDir dir;
    fs::path path = dir.path();

    Home() {
        for (auto sub : {"config", "state", "data", "cache", "runtime"}) fs::create_directories(path / sub);
        fs::permissions(path / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    }
    platform::UserDefaults defaults() const {
        return platform::UserDefaults(path / "config" / "Parlane" / "defaults.json");
    }
    // The show as the last document and this machine's record, as the
    // program finds them at launch.
    void prepare(const ParlaneDocument& show, const MachineConfig& machine) const {
        auto store = defaults();
        ASSERT_FALSE(DocStore::save(show, path / "Show.parlane"));
        DocStore::setLastURL(path / "Show.parlane", store);
        MachineConfig::setStore(&store);
        EXPECT_TRUE(machine.save());
        MachineConfig::setStore(nullptr);
    }

    // The session log lines of every launch so far, without time stamps.
    std::vector<std::string> logLines() const {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& f : fs::directory_iterator(path / "state" / "Parlane" / "logs", ec)) {
            std::ifstream in(f.path());
            for (std::string line; std::getline(in, line);) {
                auto cut = line.find("] ");
                out.push_back(cut == std::string::npos ? line : line.substr(cut + 2));
            }
        }
        return out;
    }
    // True once some line of the session log holds `part`.
    bool logHasPart(const std::string& part) const {
        return testsupport::waitUntil(
            [&] {
                for (const auto& l : logLines())
                    if (l.find(part) != std::string::npos) return true;
                return false;
            },
            testsupport::patience);
    }
    bool logHas(const std::string& line) const {
        return testsupport::waitUntil(
            [&] {
                auto lines = logLines();
                return std::find(lines.begin(), lines.end(), line) != lines.end();
            },
            testsupport::patience);
    }
};

}  // namespace programtest
