/*
 * Feeds stall lengths and wall times to an AppDelegate and reads back its "system" rows, first
 * through noteMainHeld directly, then through the watch while this thread really sleeps. Both
 * tests move launchedAt back 45 s, past the first 30 s in which stalls leave no row.
 */
#include "shell/AppDelegate.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace std::chrono_literals;

namespace {
struct Stalls : ::testing::Test {
    testsupport::TempHome home;
    platform::UserDefaults defaults{platform::UserDefaults::standardPath()};
    AppDelegate app{defaults};
    std::vector<std::string> systemRows() {
        std::vector<std::string> out;
        for (const auto& r : app.rows)
            if (r.proto == "system") out.push_back(r.message);
        return out;
    }
};
} // namespace

TEST_F(Stalls, RowsAreSparseAndCountTheStallsBetween) {
    auto t = platform::wallNow();
    // Within the first 30 s: nothing, and nothing counted later.
    app.noteMainHeld(0.5, t);
    app.noteMainHeld(0.7, t + 1s);
    EXPECT_TRUE(app.rows.empty());

    app.launchedAt -= 45s;
    app.noteMainHeld(0.25, t);
    app.noteMainHeld(0.12, t + 2s);
    app.noteMainHeld(0.4, t + 4s);
    app.noteMainHeld(0.15, t + 9s);
    // 12 s after the first row a second one is due. It counts the stalls of 120, 400 and 150 ms
    // that got no row, so 3, longest 400. Had the early 500 and 700 ms been counted, it would say
    // 5 and 700.
    app.noteMainHeld(0.2, t + 12s);
    auto at = [&](platform::WallTime w) { return platform::formatLocalMillis(w).substr(11); };
    EXPECT_EQ(systemRows(),
              (std::vector<std::string>{
                  "Parlane was held 250 ms at " + at(t) + " — anything that arrived then waited that long",
                  "Parlane was held 200 ms at " + at(t + 12s) +
                      " — anything that arrived then waited that long (and 3 more since the last line, longest 400 ms)",
              }));
    EXPECT_EQ(app.rows[0].source, "—");
}

TEST_F(Stalls, ABlockedMainThreadGivesOneRow) {
    app.launchedAt -= 45s;
    app.startMainThreadWatch();
    // Let the watch probe a few times, then hold the main thread.
    testsupport::waitUntil([] { return false; }, 200ms);
    std::this_thread::sleep_for(300ms);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !systemRows().empty(); }, testsupport::patience));
    // Gives a wrong second row time to appear before the count is checked.
    testsupport::waitUntil([] { return false; }, 200ms);
    EXPECT_EQ(systemRows().size(), 1u);
    EXPECT_EQ(systemRows()[0].rfind("Parlane was held ", 0), 0u);
    app.mainWatch->stop();
}
