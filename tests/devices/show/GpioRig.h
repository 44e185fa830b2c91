#pragma once
// A live GPIO box client for the tests, with what it reported: its events,
// input changes (with the time each was first seen and the time it was
// reported) and baselines. Timings shortened; the host is checked local.
#include "devices/show/ModbusClient.h"
#include "devices/show/ClientLog.h"
#include "platform/Clock.h"
#include "support/TcpFake.h"
#include "support/TestSupport.h"

#include <functional>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct GpioInput {
    int index = 0;
    bool closed = false;
    platform::MonoTime seen;      // the time the client reported
    platform::MonoTime reported;  // when onInput was called
};

class GpioRig {
public:
    static ModbusClient::Options quick() {
        ModbusClient::Options o;
        o.timing.replyTimeout = 0.3;
        o.timing.answerGrace = 0.6;
        o.timing.retryBase = 0.1;
        o.timing.retryCap = 0.4;
        o.timing.connectDeadline = 0.8;
        return o;
    }

    // A host inside a network namespace the test made itself, which the
    // local-host check cannot know of.
    struct InOwnNamespace {};

    GpioRig(const std::string& name, const std::string& host, ModbusClient::Options options = quick())
        : GpioRig(InOwnNamespace{}, name, testsupport::requireLocal(host), options) {}
    GpioRig(InOwnNamespace, const std::string& name, const std::string& host, ModbusClient::Options options) {
        ModbusClient::Callbacks cb;
        cb.onState = [this] { ++stateChanges; };
        cb.onEvent = [this](const std::string& kind, const std::string& text) {
            log.add(kind, text);
            std::function<void(const std::string&)> hook;
            {
                std::lock_guard l(m);
                hook = onEventHook;
            }
            if (hook) hook(text);
        };
        cb.onInput = [this](int index, bool closed, platform::MonoTime at) {
            std::lock_guard l(m);
            inputs.push_back({index, closed, at, platform::monoNow()});
        };
        cb.onBaseline = [this](const std::vector<bool>& bits) {
            std::lock_guard l(m);
            baselines.push_back(bits);
        };
        client = ModbusClient::start(name, host, options, cb);
    }
    ~GpioRig() {
        hookEvents(nullptr);  // what it captured of the test may be gone already
        stopAndWait(client);
    }

    ModbusClient::State state() const { return client->snapshot().state; }
    bool connected() const { return state() == ModbusClient::State::connected; }
    std::vector<GpioInput> inputsSeen() const {
        std::lock_guard l(m);
        return inputs;
    }
    std::vector<std::vector<bool>> baselinesSeen() const {
        std::lock_guard l(m);
        return baselines;
    }
    // Called on the client's queue with the text of every event.
    void hookEvents(std::function<void(const std::string&)> hook) {
        std::lock_guard l(m);
        onEventHook = std::move(hook);
    }

    ClientLog log;
    std::atomic<int> stateChanges{0};  // each connect attempt makes two or more
    std::shared_ptr<ModbusClient> client;

private:
    mutable std::mutex m;
    std::vector<GpioInput> inputs;
    std::vector<std::vector<bool>> baselines;
    std::function<void(const std::string&)> onEventHook;
};

// Every "req TX UNIT PDU" line a Modbus fake printed, as the PDU in hex.
inline std::vector<std::string> requestsOf(const testsupport::TcpFake& fake) {
    std::vector<std::string> out;
    for (const auto& line : fake.lines()) {
        if (!line.starts_with("req ")) continue;
        out.push_back(line.substr(line.rfind(' ') + 1));
    }
    return out;
}
