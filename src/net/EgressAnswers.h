#pragma once
// The interface a datagram to each host would leave by, as
// NetIfaces::egressInterface answers it, asked through one probe socket kept
// from question to question and remembered while nothing the answer depends
// on moves: the links, addresses, routes and routing rules of the network
// namespace the answers were made in. A platform::RouteWatch made before the
// first question hears of every such change, and all answers are forgotten
// at the next question after it; a change never leaves a stale answer behind
// it. When the watch cannot be made, every question goes to the kernel.
//
// Not thread-safe: one owner asks it (the OSC sender, on the action queue).
#include "platform/RouteWatch.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

class EgressAnswers {
public:
    EgressAnswers();
    ~EgressAnswers();
    EgressAnswers(const EgressAnswers&) = delete;
    EgressAnswers& operator=(const EgressAnswers&) = delete;

    // Absent for anything but a dotted IPv4 address, or when no route exists.
    // Nothing is sent. The probe and the watch are made at the first question,
    // in the asking thread's network namespace.
    std::optional<std::string> operator()(const std::string& host);

    // How many questions went to the kernel rather than to what was kept.
    std::size_t asked() const { return asked_; }

    // At most this many hosts are kept; one more forgets them all.
    static constexpr std::size_t kKept = 256;

private:
    int probe_ = -1;
    std::unique_ptr<platform::RouteWatch> watch_;
    std::unordered_map<std::string, std::optional<std::string>> answers_;
    std::size_t asked_ = 0;
};
