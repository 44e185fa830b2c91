#pragma once
// What a device client said, kept for the test that runs it: its events
// (kind and text) and how often its state changed, gathered from the
// client's queue and read from the test's thread.
#include "support/TestSupport.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class ClientLog {
public:
    void add(const std::string& kind, const std::string& text) {
        std::lock_guard l(m_);
        events_.emplace_back(kind, text);
    }
    std::vector<std::pair<std::string, std::string>> events() const {
        std::lock_guard l(m_);
        return events_;
    }
    // How many events of this kind hold this text (the whole text).
    int count(const std::string& kind, const std::string& text) const {
        std::lock_guard l(m_);
        return static_cast<int>(std::count(events_.begin(), events_.end(), std::make_pair(kind, text)));
    }
    // How many events contain this piece, whatever their kind.
    int containing(const std::string& piece) const {
        std::lock_guard l(m_);
        return static_cast<int>(std::count_if(events_.begin(), events_.end(), [&](const auto& e) {
            return e.second.find(piece) != std::string::npos;
        }));
    }
    std::string dump() const {
        std::lock_guard l(m_);
        std::string out;
        for (const auto& [k, t] : events_) out += k + ": " + t + "\n";
        return out;
    }

private:
    mutable std::mutex m_;
    std::vector<std::pair<std::string, std::string>> events_;
};

// Shuts a client down and waits until it is gone: its queue may still be
// running a callback that writes to what the test keeps, so that must
// outlive it.
template <typename Client>
void stopAndWait(std::shared_ptr<Client>& client) {
    if (!client) return;
    std::weak_ptr<Client> gone = client;
    client->shutdown();
    client.reset();
    testsupport::waitUntil([&] { return gone.expired(); }, std::chrono::seconds(5));
}
