#pragma once
// Probes an OSC→OSC cue of the running program from a thread of its own:
// sends the cue's message with oscsend, waits for the cue's answer in
// oscdump, and sends the next one a moment later, until stopped. Every probe
// is counted; one with no answer within its deadline is written down with
// the time it was sent.
#include "model/ParlaneDocument.h"
#include "support/LibloTools.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace programtest {

// A show the prober can probe: ENABLED from the start, listening for OSC on
// `inPort`, with the cue "Probe" that answers "/probe" by sending
// "/probe/out" to the destination "Probe" at 127.0.0.1:`outPort`; every
// probe fires, however close to the one before.
inline void makeProbeable(ParlaneDocument& show, int inPort, int outPort) {
    auto& s = show.settings;
    s.startEnabled = true;
    s.oscInEnabled = true;
    s.oscInPort = static_cast<std::uint16_t>(inPort);
    s.oscDestinations.push_back(
        OSCDestination{.name = "Probe", .host = "127.0.0.1", .port = static_cast<std::uint16_t>(outPort)});
    CueEntry probe;
    probe.name = "Probe";
    probe.trigger = trigger::OscAddress{"/probe"};
    probe.actions = {action::OscSend{.dest = "Probe", .address = "/probe/out"}};
    probe.debounceMs = 0;
    show.entries.push_back(probe);
}

// Probes until the cue of makeProbeable answers: the program's OSC port
// opens a moment after start-up. Empty once it answered, else why not.
inline std::string waitForProbeAnswer(testsupport::Oscdump& dump, const std::string& url) {
    using namespace std::chrono_literals;
    for (int i = 0; i < 300; ++i) {
        if (!testsupport::oscsend(url, "/probe")) return "oscsend (liblo-tools) is not installed";
        const auto line = dump.line(100ms);
        if (line && line->find("/probe/out") != std::string::npos) return {};
    }
    return "the probe cue never answered";
}

class OscProber {
public:
    struct Options {
        std::string url;                           // where the program listens, "osc.udp://127.0.0.1:N"
        std::string address;                       // what the cue is triggered by
        std::string answer;                        // the address the cue sends, as oscdump prints it
        std::chrono::milliseconds deadline{5000};  // for one probe's answer
        std::chrono::milliseconds every{250};      // between one answer and the next probe
    };

    // `dump` listens where the cue sends; the prober alone reads it until
    // stopped. Call from the thread whose network namespace the program is in:
    // the prober's thread starts there.
    OscProber(testsupport::Oscdump& dump, Options options) : dump_(dump), options_(std::move(options)) {
        thread_ = std::thread([this] { run(); });
    }
    ~OscProber() { stop(); }
    OscProber(const OscProber&) = delete;
    OscProber& operator=(const OscProber&) = delete;

    void stop() {
        {
            std::lock_guard l(m_);
            stopping_ = true;
        }
        cv_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    int sent() const { return sent_; }
    int answered() const { return answered_; }
    // One line per probe that was not answered, with its time since the start.
    std::vector<std::string> unanswered() const {
        std::lock_guard l(m_);
        return unanswered_;
    }

private:
    void run() {
        const auto start = std::chrono::steady_clock::now();
        for (;;) {
            const auto at = std::chrono::steady_clock::now();
            ++sent_;
            std::string missed;
            if (!testsupport::oscsend(options_.url, options_.address)) {
                missed = "oscsend failed";
            } else if (const auto line = dump_.line(options_.deadline); !line) {
                missed = "no answer";
            } else if (line->find(options_.answer) == std::string::npos) {
                missed = "answered \"" + *line + "\"";
            }
            if (missed.empty()) {
                ++answered_;
            } else {
                const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(at - start).count();
                std::lock_guard l(m_);
                unanswered_.push_back("probe sent " + std::to_string(ms) + " ms after the first: " + missed);
            }
            // Pacing between probes, cut short by stop().
            std::unique_lock l(m_);
            if (cv_.wait_for(l, options_.every, [this] { return stopping_; })) return;
        }
    }

    testsupport::Oscdump& dump_;
    const Options options_;
    mutable std::mutex m_;
    std::condition_variable cv_;
    bool stopping_ = false;
    std::atomic<int> sent_{0};
    std::atomic<int> answered_{0};
    std::vector<std::string> unanswered_;
    std::thread thread_;
};

}  // namespace programtest
