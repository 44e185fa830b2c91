// Day/Night and the text scale are kept at once and written by the defaults
// store off the main thread: a click on the window's switches never waits
// for the disk, however slow it is, and the quit (or the application object
// going) waits for the writes still on their way, so the file holds the
// last look the operator chose.
#include "shell/BusyAhead.h"
#include "shell/WindowTestSupport.h"
#include "support/HeldFileLock.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>

using namespace std::chrono_literals;

namespace {

std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct PreferenceWrites : shelltest::Window {};

}  // namespace

TEST_F(PreferenceWrites, TheSwitchesNeverWaitForTheDiskAndTheEndWaitsForTheirWrites) {
    struct Case {
        const char* what;
        std::function<void(PreferenceWrites&)> end;
    };
    const Case cases[] = {
        {"the application object goes", [](PreferenceWrites& t) { t.app.reset(); }},
        {"quit", [](PreferenceWrites& t) { t.app->terminateOnSignal(SIGTERM); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app = makeApp();
        app->setupLog();
        look(Plate::Mode::night, 1.25);
        app->setupWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(app->window));
        defaults.flush();
        const std::string before = fileText(defaults.path());

        // The disk is slow: every write of the file waits behind another
        // writer, until the main thread is seen waiting for it once that is
        // allowed, or for half a minute.
        std::atomic<bool> mayWait{false};
        const pid_t mainThread = ::gettid();
        testsupport::HeldFileLock slow(defaults.path(), 30s, [&] { return mayWait && shelltest::asleep(mainThread); });
        ASSERT_TRUE(slow.held());

        // Each click returns with the write still held: it did not wait.
        auto click = [&](const char* title) {
            ASSERT_TRUE(button(title)) << title;
            button(title)->click();
            EXPECT_TRUE(slow.held()) << title << " waited for the disk";
        };
        click("Night");
        EXPECT_EQ(Plate::mode(), Plate::Mode::day);
        EXPECT_EQ(QApplication::palette().color(QPalette::Window),
                  Plate::qtPalette(Plate::Mode::day).color(QPalette::Window));
        click("A+");
        EXPECT_EQ(Plate::scale(), 1.5);
        click("Day");
        click("Night");
        click("A+");
        click("A\u2212");
        click("A+");
        EXPECT_EQ(Plate::mode(), Plate::Mode::day);
        EXPECT_EQ(Plate::scale(), 1.75);
        EXPECT_EQ(fileText(defaults.path()), before) << "written while the disk held the write";

        mayWait = true;
        c.end(*this);
        EXPECT_FALSE(slow.held()) << "the end did not wait for the writes";
        const auto stored = nlohmann::json::parse(fileText(defaults.path()), nullptr, false);
        ASSERT_TRUE(stored.is_object());
        EXPECT_EQ(stored.value(Plate::modeKey, ""), "day");
        EXPECT_EQ(stored.value(Plate::scaleKey, 0.0), 1.75);
    }
}
