#pragma once
// The names of the ZeroTier networks this machine's virtual interfaces belong
// to, asked of the ZeroTier service's local HTTP interface in the background,
// at most one question at a time, and trusted for a minute. No caller ever
// waits for the service: the interface list is built on the DMX queues too.
#include "net/NetworkManagerNames.h"
#include "net/ZeroTierFiles.h"
#include "platform/Clock.h"
#include "platform/Dispatch.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// The program's times for the ZeroTier question; tests shorten them.
struct ZeroTierTiming {
    double trustSeconds = 60.0;   // an answer, even an empty one, is reused this long
    double requestSeconds = 1.5;  // the request gives up once nothing has moved this long
    double answerSeconds = 2.0;   // the question ends this long after it was asked
};

class ZeroTierNames {
public:
    using Timing = ZeroTierTiming;

    // Reads the service's own files (looked up again for every question)
    // unless `files` names others.
    static std::shared_ptr<ZeroTierNames> create(std::optional<ZeroTierFiles::Paths> files = std::nullopt,
                                                 Timing timing = {});
    ~ZeroTierNames();
    ZeroTierNames(const ZeroTierNames&) = delete;
    ZeroTierNames& operator=(const ZeroTierNames&) = delete;

    // Interface name -> network name. The last answer; when that is older
    // than trustSeconds, or there is none yet, a question is started and the
    // old answer (or nothing) returned at once. Any thread.
    NetIfaces::NameMap names();

    // Some network is named: until then the supervision tick keeps asking,
    // as an empty answer is trusted like any other.
    bool known() const;

    // Asks the service unless a question is under way; `done`, when given,
    // runs on the main queue once the question under way (or the one just
    // started) has ended, whatever came of it. Callbacks run in the order
    // they were given; one given while the callbacks of an ended question
    // are being called waits for the next. Any thread; returns at once.
    void refresh(std::function<void()> done = {});

private:
    struct State {
        mutable std::mutex mutex;
        std::optional<std::pair<platform::MonoTime, NetIfaces::NameMap>> cache;
        bool fetching = false;
        std::vector<std::function<void()>> waiters;
    };

    ZeroTierNames(std::optional<ZeroTierFiles::Paths> files, Timing timing);
    static void ask(const std::shared_ptr<State>& state, const ZeroTierFiles::Paths& files, const Timing& timing,
                    QObject* queueContext);
    static void answered(const std::shared_ptr<State>& state, NetIfaces::NameMap names);

    std::optional<ZeroTierFiles::Paths> files_;
    Timing timing_;
    std::shared_ptr<State> state_;
    platform::QueuePtr queue_;
};
