#pragma once
// A DMX sender living in a network namespace of the test's own, joined by a
// veth pair (veth0 10.92.1.1 and fd00:1::1 here, veth1 10.92.1.2 and
// fd00:1::2 in the peer's namespace), with a temporary defaults store (its
// CID), a ledger of its own, and what it says through onLog and onInfo.
#include "dmx/DMXSender.h"
#include "net/TxLedger.h"
#include "platform/UserDefaults.h"
#include "support/NetnsProcess.h"
#include "support/NetnsThread.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class SenderRig : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tx.ok() && rx.ok()) << "these tests make network namespaces: run them as root";
        ASSERT_TRUE(vethPair(tx, "veth0", rx, "veth1", "10.92.1"));
    }
    void TearDown() override { sender.reset(); }

    // The sender's queue thread is started from the namespace's thread, so
    // its sockets are the namespace's.
    void make(DMXSender::Timing timing = {}) {
        sender.reset();
        tx.run([&] { sender = std::make_unique<DMXSender>(defaults, ledger, timing); });
        sender->onLog([this](const std::string& s) {
            std::lock_guard l(m);
            logs.push_back(s);
            logTimes.push_back(platform::monoNow());
        });
        sender->onInfo([this](const std::string& s) {
            std::lock_guard l(m);
            infos.push_back(s);
        });
    }

    static NetInterface veth0() { return {"veth0", "veth0", "10.92.1.1", "255.255.255.0"}; }

    struct Config {
        bool v4 = true;
        bool v6 = false;
        std::int64_t priority = 100;
        std::optional<std::string> name;
        std::set<std::string> sacnOff;
        std::set<std::string> artOff;
        bool legacy = false;
        std::vector<NetInterface> ifaces{veth0()};
    };
    void configure(const Config& c) {
        sender->configure(c.ifaces, c.priority, c.artOff, c.sacnOff, c.legacy, c.v4, c.v6, c.name);
    }

    std::vector<std::string> logLines() {
        sender->gate();  // everything queued before has run
        std::lock_guard l(m);
        return logs;
    }
    std::vector<std::string> infoLines() {
        sender->gate();
        std::lock_guard l(m);
        return infos;
    }
    std::int64_t counted(const std::string& iface, const std::string& kind) {
        sender->gate();
        const auto all = ledger.snapshot();
        auto i = all.find(iface);
        if (i == all.end()) return 0;
        auto k = i->second.find(kind);
        return k == i->second.end() ? 0 : k->second;
    }

    static void pause(std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }

    testsupport::TempHome home;
    platform::UserDefaults defaults{platform::UserDefaults::standardPath()};
    TxLedger ledger;
    NetnsThread tx;
    NetnsThread rx;
    std::unique_ptr<DMXSender> sender;
    std::mutex m;
    std::vector<std::string> logs;
    std::vector<platform::MonoTime> logTimes;
    std::vector<std::string> infos;
};
