// A flood of OSC datagrams with huge addresses leaves the main thread free:
// the rows keep a bounded part of each, and the Monitor's table takes them in
// its coalesced reloads.
#include "engine/MainThreadWatch.h"
#include "shell/AppDelegate.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QTableView>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pthread.h>
#include <time.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The main thread's own CPU time, sampled from another thread, so that a
// hold can be told apart: one the main thread spent working, or one in which
// a machine busy with other work did not run it.
class MainThreadWork {
public:
    MainThreadWork() {
        pthread_getcpuclockid(pthread_self(), &clock_);
        sampler_ = std::thread([this] {
            std::unique_lock l(m_);
            while (!stop_) {
                samples_.emplace_back(platform::wallNow(), cpu());
                if (samples_.size() > 6000) samples_.pop_front();  // a minute
                stopped_.wait_for(l, 10ms, [this] { return stop_; });  // a sample every 10 ms
            }
        });
    }
    ~MainThreadWork() {
        {
            std::lock_guard l(m_);
            stop_ = true;
        }
        stopped_.notify_all();
        sampler_.join();
    }
    // The main thread's CPU seconds from `since` until now (called on the
    // main thread as a hold ends).
    double since(platform::WallTime at) {
        std::lock_guard l(m_);
        double then = samples_.empty() ? 0 : samples_.front().second;
        for (const auto& [wall, used] : samples_)
            if (wall <= at) then = used;
        return cpu() - then;
    }

private:
    double cpu() const {
        timespec t{};
        clock_gettime(clock_, &t);
        return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
    }
    clockid_t clock_{};
    bool stop_ = false;
    std::mutex m_;
    std::condition_variable stopped_;
    std::deque<std::pair<platform::WallTime, double>> samples_;
    std::thread sampler_;
};

}  // namespace

TEST(OSCFlood, LargeDatagramsLeaveTheMainThreadFree) {
    testsupport::TempHome home;
    platform::UserDefaults defaults{platform::UserDefaults::standardPath()};
    AppDelegate app{defaults};
    const int port = testsupport::freeUdpPort();
    app.machine.ifaceRules = {IfaceRule{.name = "lo"}};
    app.doc.settings.oscInEnabled = true;
    app.doc.settings.oscInPort = static_cast<std::uint16_t>(port);
    app.doc.settings.oscInTCP = false;
    app.setupWindow();
    app.configureOSCIn();
    ASSERT_TRUE(testsupport::waitUntil([&] { return app.oscInUDP.contains("lo"); }));

    // Holds of a second or more, most of it the main thread's own work: the
    // fault held the main thread 0.5 to 3 s for every row, long after the
    // flood. A hold in which the main thread did not run is the machine's
    // other work, not this program's.
    std::vector<std::pair<double, double>> held;  // seconds, the main thread's CPU seconds in them
    MainThreadWork work;
    auto watch = MainThreadWatch::create(0.05, 1.0);
    watch->setOnHeld([&](double seconds, platform::WallTime sentAt) {
        const double worked = work.since(sentAt);
        if (worked >= 0.8) held.emplace_back(seconds, worked);
    });
    watch->start();

    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int buffer = 8 << 20;
    ::setsockopt(s, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    constexpr int kDatagrams = 170;
    for (int i = 0; i < kDatagrams; ++i) {
        // "/<unique>xxxx…" padded to a 4-byte boundary, then ",".
        std::string address = "/" + std::to_string(i) + std::string(65000, 'x');
        std::string packet = address;
        packet.append(4 - packet.size() % 4, '\0');
        packet += std::string(",\0\0\0", 4);
        ::sendto(s, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        if (i % 16 == 15) testsupport::waitUntil([] { return false; }, 5ms);
    }
    ::close(s);

    auto* table = app.window->findChild<QTableView*>("monitorTable");
    ASSERT_TRUE(table);
    ASSERT_TRUE(testsupport::waitUntil([&] { return table->model()->rowCount() >= 20; }, testsupport::patience));
    testsupport::waitUntil([] { return false; }, 1500ms);  // the Monitor's refreshes after the flood
    watch->stop();
    EXPECT_TRUE(held.empty()) << "main thread held " << held.front().first << " s, " << held.front().second
                              << " s of it working";
    for (const auto& r : app.rows) EXPECT_LE(r.message.size(), MonitorText::maxFieldBytes);
}
