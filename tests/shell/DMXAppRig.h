#pragma once
// An application object in a network namespace of the test's own, with
// this machine's rules and a show set on it as start-up would, and the DMX
// wired: the receiver's and sender's callbacks, the one-second camera-loss
// timer, the configuration from the show and the rules. Its sockets, the
// DMX queues' included, live in the namespace, so the sACN and Art-Net
// ports are the test's alone.
#include "shell/ShellTestSupport.h"
#include "support/NetnsThread.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace shelltest {

struct DMXAppRig : Home {
    NetnsHere ns;  // before the application object: its threads start in here
    std::unique_ptr<AppDelegate> app;

    void SetUp() override { REQUIRE_NETNS(ns); }
    void TearDown() override { app.reset(); }

    void start(const ParlaneDocument& show, const MachineConfig& machine) {
        app = makeApp();
        app->machine = machine;
        app->doc = show;
        app->wireDMXReceiver();
        app->applySettings();  // the DMX configuration too, as at start-up
        app->pushCueTable();
    }

    // The rows whose source, protocol and message are these.
    long rowsOf(const std::string& source, const std::string& proto, const std::string& message) const {
        return std::count_if(app->rows.begin(), app->rows.end(), [&](const MonRow& r) {
            return r.source == source && r.proto == proto && r.message == message;
        });
    }
    bool rowComes(const std::string& source, const std::string& proto, const std::string& message,
                  std::chrono::milliseconds within = testsupport::patience) {
        return testsupport::waitUntil([&] { return rowsOf(source, proto, message) > 0; }, within);
    }
    // Every row as one line, for a failing test's message.
    std::string allRows() const {
        std::string s;
        for (const auto& r : app->rows) s += r.source + " | " + r.proto + " | " + r.message + "\n";
        return s;
    }
};

}  // namespace shelltest
