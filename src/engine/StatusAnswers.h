#pragma once
// Which "/parlane/status" queries get an answer. A query is a few bytes, the
// health message a few hundred, and over UDP the asking address can be
// forged: answered without a limit, the program would send a flood of
// larger datagrams at whoever a stranger names. So each asking address is
// answered at most `perAsker` times a second and all of them together at
// most `inAll` times a second; at most `maxAskers` addresses are
// remembered, and a new one beyond them waits until one's second has
// passed. Pure: the time is always given.
#include "platform/Clock.h"

#include <cstddef>
#include <string>
#include <unordered_map>

class StatusAnswers {
public:
    using Time = platform::MonoTime;

    static constexpr int perAsker = 4;
    static constexpr int inAll = 10;
    static constexpr std::size_t maxAskers = 1024;
    static constexpr std::chrono::seconds period{1};

    // Whether the query from this address may be answered now; an answer
    // allowed is counted.
    bool admit(const std::string& asker, Time now);
    std::size_t askersHeld() const { return askers_.size(); }

private:
    struct Count {
        Time since;
        int answered = 0;
    };
    // Restarts a count whose period has passed.
    static void roll(Count& c, Time now);

    std::unordered_map<std::string, Count> askers_;
    Count all_{Time::min(), 0};
};
