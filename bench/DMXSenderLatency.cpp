// Harness: how closely the DMX sender keeps its sending schedule. The sender
// drives 64, then 512, sACN universes out of a veth pair in a network
// namespace of this program's own; a socket in a second namespace takes every
// datagram with its kernel arrival time (SO_TIMESTAMPNS, moved onto the
// monotonic clock). Measured, per universe:
//   - from `set` to the first datagram (the schedule: 5 ms after the first set);
//   - the two repeats (the schedule: 25 and 50 ms after the first send);
//   - the refresh (the schedule: every 0.9 s from the first set).
// Each as p50, p99 and max deviation from the schedule. Beside it, the floor
// on this machine: a bare thread that sleeps to the same absolute deadlines
// (clock_nanosleep, TIMER_ABSTIME) and sends the same datagrams.
//
// Needs root (it makes network namespaces). Bounded: about a minute.
#include "dmx/ArtNetWire.h"
#include "dmx/DMXSender.h"
#include "dmx/E131Packets.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <optional>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace DMXSenderLatencyBench {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Time = Clock::time_point;

// Both ends of the veth pair lie in one /24. The sending address also picks the interface that
// multicast leaves by, in Floor and in the sender's interface record.
constexpr const char* kTxAddress = "10.97.0.1";
constexpr const char* kRxAddress = "10.97.0.2";

// A thread with a network namespace of its own; work given to it runs there
// (and the threads it starts live there too).
class NsThread {
public:
    // Returns once the thread has tried to get its namespace, so ok() and tid() can be read
    // straight away. unshare moves just the calling thread: the thread that builds this object
    // stays in the namespace it was in.
    NsThread() {
        thread_ = std::thread([this] {
            ok_ = ::unshare(CLONE_NEWNET) == 0;
            tid_ = ::gettid();
            if (ok_) std::system("ip link set lo up");
            // Set after ok_ and tid_, which are plain fields: whoever sees started_ as true also
            // sees their final values.
            started_.store(true);
            for (;;) {
                std::function<void()> f;
                {
                    // The lock covers taking the work, not running it, so further work can be
                    // queued while f runs.
                    std::unique_lock l(m_);
                    cv_.wait(l, [this] { return stop_ || !work_.empty(); });
                    // An empty queue here means stop_ woke the thread. Work queued before the stop
                    // is still run, because the thread leaves only when nothing is left.
                    if (work_.empty()) return;
                    f = std::move(work_.front());
                    work_.erase(work_.begin());
                }
                f();
            }
        });
        while (!started_.load()) std::this_thread::sleep_for(1ms);
    }
    ~NsThread() {
        {
            std::lock_guard l(m_);
            stop_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    // Blocks until f has finished, which is why the queued lambda may capture f and done by
    // reference. Calling it from the namespace's own thread would wait for ever, and an exception
    // out of f would end the program.
    void run(const std::function<void()>& f) {
        std::atomic<bool> done{false};
        {
            std::lock_guard l(m_);
            work_.push_back([&] {
                f();
                done.store(true);
            });
        }
        cv_.notify_all();
        while (!done.load()) std::this_thread::sleep_for(100us);
    }
    // The shell is forked from the namespace's thread and so inherits its namespace. The command's
    // output is discarded; true means it exited with status 0.
    bool sh(const std::string& c) {
        int r = -1;
        run([&] { r = std::system((c + " >/dev/null 2>&1").c_str()); });
        return r == 0;
    }
    bool ok() const { return ok_; }
    // A thread id where `ip ... netns` takes a process id: it lets a command run in one namespace
    // put an interface into this one.
    pid_t tid() const { return tid_; }

private:
    std::thread thread_;
    std::mutex m_;
    std::condition_variable cv_;
    // work_ and stop_ are guarded by m_, and cv_ is notified after either changes.
    std::vector<std::function<void()>> work_;
    bool stop_ = false;
    std::atomic<bool> started_{false};
    bool ok_ = false;
    pid_t tid_ = 0;
};

// One datagram as received: seq and options are raw bytes of the packet, and `at` is on the
// monotonic clock, so it compares directly with the schedule's times.
struct Arrival {
    int universe;
    int seq;
    int options;
    Time at;
};

// Takes every sACN datagram that reaches its namespace, with its arrival time.
class Receiver {
public:
    // The socket is made, bound and joined to its groups inside the namespace. A socket keeps the
    // namespace it was made in, so the reading thread can be started from outside it.
    explicit Receiver(NsThread& ns, int universes) {
        ns.run([&] {
            fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            const int one = 1;
            ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
            ::setsockopt(fd_, SOL_SOCKET, SO_TIMESTAMPNS, &one, sizeof one);
            // 32 MiB, to hold a burst from hundreds of universes while the reading thread is
            // behind. The FORCE option goes past the system's limit for ordinary sockets and needs
            // privilege.
            const int big = 32 << 20;
            ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUFFORCE, &big, sizeof big);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(E131Packets::port);
            ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
            for (int u = 1; u <= universes; ++u) {
                ip_mreqn m{};
                ::inet_pton(AF_INET, ArtNetWire::sacn4Group(u).c_str(), &m.imr_multiaddr);
                // Names resolve in the calling thread's namespace, and veth1 exists in this one,
                // so the lookup has to happen inside ns.run.
                m.imr_ifindex = static_cast<int>(::if_nametoindex("veth1"));
                if (::setsockopt(fd_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &m, sizeof m) != 0)
                    std::fprintf(stderr, "join of universe %d refused: %s\n", u, std::strerror(errno));
            }
        });
        thread_ = std::thread([this] { loop(); });
    }
    ~Receiver() {
        // Stop, join, then close: the loop must be finished with fd_ before the descriptor goes.
        // The wait is short because the loop's poll times out after 50 ms.
        stop_.store(true);
        thread_.join();
        ::close(fd_);
    }
    // Hands over what has arrived and leaves the list empty. Called with its result ignored, it
    // clears out the datagrams of an earlier phase.
    std::vector<Arrival> take() {
        std::lock_guard l(m_);
        return std::exchange(arrivals_, {});
    }

private:
    void loop() {
        std::vector<std::uint8_t> buf(2048);
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
        while (!stop_.load()) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) != 1) continue;
            iovec io{buf.data(), buf.size()};
            // Built afresh for each datagram, because recvmsg overwrites the control length with
            // what it actually filled in.
            msghdr msg{};
            msg.msg_iov = &io;
            msg.msg_iovlen = 1;
            msg.msg_control = control;
            msg.msg_controllen = sizeof control;
            const ssize_t n = ::recvmsg(fd_, &msg, 0);
            // Drops failed reads (-1) and datagrams too short for the fixed offsets read below,
            // the highest of which is 114.
            if (n < 126) continue;
            timespec stamp{};
            bool stamped = false;
            for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
                if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                    std::memcpy(&stamp, CMSG_DATA(c), sizeof stamp);
                    stamped = true;
                }
            // The kernel stamps in real time, the schedule is monotonic. Both clocks are read
            // together and the datagram's age is taken off the monotonic one: stamped 2 ms before
            // `real`, it arrived at mono - 2 ms. A late wake-up of this thread therefore doesn't
            // count as a late datagram.
            const auto mono = Clock::now();
            const auto real = std::chrono::system_clock::now();
            Time at = mono;
            if (stamped) {
                const auto stampReal = std::chrono::system_clock::time_point(
                    std::chrono::duration_cast<std::chrono::system_clock::duration>(
                        std::chrono::seconds(stamp.tv_sec) + std::chrono::nanoseconds(stamp.tv_nsec)));
                at = mono - std::chrono::duration_cast<Clock::duration>(real - stampReal);
            }
            std::lock_guard l(m_);
            // The universe is two bytes, high byte first: 1 and 44 give 256 + 44 = 300.
            arrivals_.push_back({buf[113] << 8 | buf[114], buf[111], buf[112], at});
        }
    }

    int fd_ = -1;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex m_;
    std::vector<Arrival> arrivals_;
};

struct Stats {
    std::vector<double> ms;
    void add(Clock::duration d) { ms.push_back(std::chrono::duration<double, std::milli>(d).count()); }
    void print(const char* who, int universes, const char* what) {
        if (ms.empty()) {
            std::printf("%-7s %3d universes  %-26s no samples\n", who, universes, what);
            return;
        }
        // Sorts the samples in place, so their order of arrival is lost; ms.back() is then the
        // maximum.
        std::sort(ms.begin(), ms.end());
        // Nearest rank, with no interpolation. For 120 samples p99 is index 0.99 * 119 + 0.5 =
        // 118.31, cut to 118, one below the maximum at 119.
        auto pct = [&](double p) { return ms[std::min(ms.size() - 1, static_cast<std::size_t>(p * (ms.size() - 1) + 0.5))]; };
        std::printf("%-7s %3d universes  %-26s n %6zu  p50 %7.3f ms  p99 %7.3f ms  max %7.3f ms\n", who, universes,
                    what, ms.size(), pct(0.5), pct(0.99), ms.back());
    }
};

// An absolute deadline means a wait broken by a signal can restart with the same ts and not drift;
// one already past returns at once. clock_nanosleep returns its error directly and leaves errno
// alone.
void sleepUntil(Time t) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

// The floor: a bare thread in the sender's namespace, one socket, sleeping
// to absolute deadlines and sending the same packets.
class Floor {
public:
    // Made in the sender's namespace, where the socket stays, so sendAll may be called from a
    // thread outside it.
    explicit Floor(NsThread& ns) {
        ns.run([&] {
            fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            in_addr a{};
            ::inet_pton(AF_INET, kTxAddress, &a);
            ::setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_IF, &a, sizeof a);
            const int big = 8 << 20;
            ::setsockopt(fd_, SOL_SOCKET, SO_SNDBUFFORCE, &big, sizeof big);
        });
    }
    ~Floor() { ::close(fd_); }
    // Sends universes 1 to N one after another, so a high universe's lateness includes the time
    // spent sending those before it.
    void sendAll(int universes, std::uint8_t seq) {
        E131Packets::DataFields f;
        f.sequenceNumber = seq;
        E131Packets::Levels levels{};
        for (int u = 1; u <= universes; ++u) {
            f.universe = static_cast<std::uint16_t>(u);
            const auto bytes = E131Packets::data(f, levels);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(E131Packets::port);
            ::inet_pton(AF_INET, ArtNetWire::sacn4Group(u).c_str(), &to.sin_addr);
            ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        }
    }

private:
    int fd_ = -1;
};

// Groups each universe's arrivals of one round in order.
std::map<int, std::vector<Arrival>> byUniverse(const std::vector<Arrival>& all, Time from, Time to) {
    // Keeps arrivals in the half-open span from `from` up to but not including `to`. A universe
    // with none gets no entry, which callers must check for.
    std::map<int, std::vector<Arrival>> out;
    for (const auto& a : all)
        if (a.at >= from && a.at < to) out[a.universe].push_back(a);
    for (auto& [_, v] : out) std::sort(v.begin(), v.end(), [](auto& x, auto& y) { return x.at < y.at; });
    return out;
}

struct Round {
    Time start;
    // Index 0 is unused. The floor leaves the whole vector empty, having no `set` to time, and
    // changes() then skips the latency line.
    std::vector<Time> setAt;  // per universe, 1-based
};

void changes(const char* who, int universes, const std::vector<Round>& rounds, const std::vector<Arrival>& all,
             Clock::duration window) {
    Stats latency, first, second, third, batch;
    std::size_t missing = 0;
    for (const auto& r : rounds) {
        const auto got = byUniverse(all, r.start, r.start + window);
        // The earliest datagram of each of the three batches: the timer alone,
        // without the time it takes to send the whole batch.
        std::array<std::optional<Time>, 3> earliest;
        // Looks at every universe heard from, including those with fewer than three datagrams,
        // which the per-universe figures below leave out.
        for (const auto& [u, a] : got)
            for (std::size_t i = 0; i < std::min<std::size_t>(3, a.size()); ++i)
                if (!earliest[i] || a[i].at < *earliest[i]) earliest[i] = a[i].at;
        // Offsets from the round's start: the first send at 5 ms, then 25 and 50 ms after that.
        const Clock::duration due[3] = {5ms, 30ms, 55ms};
        for (std::size_t i = 0; i < 3; ++i)
            if (earliest[i]) batch.add(*earliest[i] - (r.start + due[i]));
        for (int u = 1; u <= universes; ++u) {
            auto it = got.find(u);
            if (it == got.end() || it->second.size() < 3) {
                ++missing;
                continue;
            }
            const auto& a = it->second;
            // The latency is a plain duration from the universe's own set, the others are
            // deviations from the round's schedule. Set at 2 ms and received at 5.2 ms gives a
            // latency of 3.2 ms and a deviation of 0.2 ms.
            if (!r.setAt.empty()) latency.add(a[0].at - r.setAt[static_cast<std::size_t>(u)]);
            first.add(a[0].at - (r.start + 5ms));
            second.add(a[1].at - (r.start + 30ms));
            third.add(a[2].at - (r.start + 55ms));
        }
    }
    if (!latency.ms.empty()) latency.print(who, universes, "set -> first datagram");
    first.print(who, universes, "first send (5 ms)");
    second.print(who, universes, "repeat (+25 ms)");
    third.print(who, universes, "repeat (+50 ms)");
    batch.print(who, universes, "earliest of each batch");
    if (missing) std::printf("%-7s %3d universes  %zu universe-rounds with fewer than three datagrams\n", who, universes, missing);
}

// Matches datagrams to deadlines by position, which relies on none being lost: one gap moves that
// universe's later ones a whole period off. skipFirst passes over the datagrams sent for the
// change itself.
void refreshes(const char* who, int universes, Time start, int ticks, const std::vector<Arrival>& all, int skipFirst) {
    Stats dev;
    const auto got = byUniverse(all, start, start + 100s);
    for (const auto& [u, a] : got) {
        for (std::size_t i = static_cast<std::size_t>(skipFirst); i < a.size(); ++i) {
            // With skipFirst 3, index 3 is refresh 1, due at 0.9 s, and index 12 is refresh 10,
            // due at 9 s.
            const auto k = static_cast<int>(i) - skipFirst + 1;
            if (k > ticks) break;
            dev.add(a[i].at - (start + k * 900ms));
        }
    }
    dev.print(who, universes, "refresh (every 0.9 s)");
}

} // namespace

}  // namespace DMXSenderLatencyBench

int main(int argc, char** argv) {
    using namespace DMXSenderLatencyBench;
    QCoreApplication app(argc, argv);
    NsThread tx;
    NsThread rx;
    if (!tx.ok() || !rx.ok()) {
        std::fprintf(stderr, "this harness makes network namespaces: run it as root\n");
        return 1;
    }
    // The order matters: the pair is made first, its far end directly in the receiver's namespace,
    // then each end gets its address and comes up. The membership limit is raised because one
    // socket joins up to 512 groups.
    const bool linked = tx.sh("ip link add veth0 type veth peer name veth1 netns " + std::to_string(rx.tid())) &&
                        tx.sh(std::string("ip addr add ") + kTxAddress + "/24 brd + dev veth0") &&
                        tx.sh("ip link set veth0 up") &&
                        rx.sh(std::string("ip addr add ") + kRxAddress + "/24 brd + dev veth1") &&
                        rx.sh("ip link set veth1 up") && rx.sh("sysctl -w net.ipv4.igmp_max_memberships=1024");
    if (!linked) {
        std::fprintf(stderr, "could not make the veth pair\n");
        return 1;
    }
    const auto folder = std::filesystem::temp_directory_path() / ("parlane-bench-dmx-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    platform::UserDefaults defaults(folder / "defaults.json");
    const NetInterface veth0{"veth0", "veth0", kTxAddress, "255.255.255.0"};

    for (const int universes : {64, 512}) {
        Receiver receiver(rx, universes);
        // Fewer rounds still give more samples at the larger size: 40 * 64 = 2560 against 20 * 512
        // = 10240.
        const int rounds = universes == 64 ? 40 : 20;
        // Has to reach well past the last repeat at 55 ms, or late datagrams would fall into the
        // next round; 512 universes get more room for their longer bursts.
        const auto window = universes == 64 ? 150ms : 250ms;

        // Changes: the refresh kept out of the way.
        {
            DMXSender::Timing timing;
            // An hour is far beyond this phase (40 rounds of 150 ms are 6 s), so no refresh is
            // taken for a repeat.
            timing.refresh = 3600s;
            timing.discoveryFirst = 3600s;
            std::unique_ptr<DMXSender> sender;
            // Built on the namespace's thread so that threads started during construction inherit
            // that namespace.
            tx.run([&] { sender = std::make_unique<DMXSender>(defaults, TxLedger::shared(), timing); });
            sender->configure({veth0}, 100, {}, {}, false, true, false, std::nullopt);
            sender->gate();
            receiver.take();
            std::vector<Round> done;
            for (int r = 0; r < rounds; ++r) {
                Round round;
                round.setAt.resize(static_cast<std::size_t>(universes) + 1);
                round.start = Clock::now();
                for (int u = 1; u <= universes; ++u) {
                    round.setAt[static_cast<std::size_t>(u)] = Clock::now();
                    // The value is the round's number, so it differs from the one before and each
                    // set is a real change.
                    sender->set("sacn", u, 1, r & 0xFF, "veth0");
                }
                done.push_back(round);
                std::this_thread::sleep_until(round.start + window);
            }
            // Gives the receiving thread time to pick up the last datagrams; their kernel stamps
            // are unaffected by the wait.
            std::this_thread::sleep_for(100ms);
            changes("sender", universes, done, receiver.take(), window);
        }
        {
            Floor floor(tx);
            receiver.take();
            std::vector<Round> done;
            // Only this thread writes `done`, and it is read after the join, so it needs no lock.
            std::thread bare([&] {
                for (int r = 0; r < rounds; ++r) {
                    Round round;
                    round.start = Clock::now();
                    sleepUntil(round.start + 5ms);
                    floor.sendAll(universes, 1);
                    sleepUntil(round.start + 30ms);
                    floor.sendAll(universes, 2);
                    sleepUntil(round.start + 55ms);
                    floor.sendAll(universes, 3);
                    done.push_back(round);
                    sleepUntil(round.start + window);
                }
            });
            bare.join();
            std::this_thread::sleep_for(100ms);
            changes("floor", universes, done, receiver.take(), window);
        }

        // The refresh, as the program runs it.
        const int ticks = 10;
        {
            std::unique_ptr<DMXSender> sender;
            // The default timing this time, unlike the changes phase.
            tx.run([&] { sender = std::make_unique<DMXSender>(defaults); });
            sender->configure({veth0}, 100, {}, {}, false, true, false, std::nullopt);
            sender->gate();
            receiver.take();
            const auto start = Clock::now();
            for (int u = 1; u <= universes; ++u) sender->set("sacn", u, 1, 1, "veth0");
            // 10 * 0.9 s + 0.3 s = 9.3 s: past the tenth refresh at 9 s and short of an eleventh
            // at 9.9 s.
            std::this_thread::sleep_until(start + ticks * 900ms + 300ms);
            sender.reset();
            // Skips three datagrams per universe: the first send and its two repeats, which the
            // sets above cause.
            refreshes("sender", universes, start, ticks, receiver.take(), 3);
        }
        {
            Floor floor(tx);
            receiver.take();
            const auto start = Clock::now();
            std::thread bare([&] {
                for (int k = 1; k <= ticks; ++k) {
                    sleepUntil(start + k * 900ms);
                    floor.sendAll(universes, static_cast<std::uint8_t>(k));
                }
            });
            bare.join();
            std::this_thread::sleep_for(100ms);
            // Nothing to skip: the bare thread's first datagram is already the one due at 0.9 s.
            refreshes("floor", universes, start, ticks, receiver.take(), 0);
        }
    }
    std::filesystem::remove_all(folder);
    return 0;
}
