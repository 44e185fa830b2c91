// HyperDeck, PTZ and GALAXY steps run through the action runner reach real
// clients and, through them, fake devices on 127.0.0.1; a refusal is the
// step's row; and a device that floods or stalls never holds the main
// thread.
#include "devices/show/GalaxyRig.h"
#include "devices/video/DeckRig.h"
#include "engine/EngineApp.h"
#include "engine/MainThreadWatch.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace std::chrono_literals;

namespace {

// Members are built in the order they stand: app takes a reference to defaults, so defaults must
// come before it, and held comes before watch because the watch's callback appends to it. The
// tests share heard with the clients they create and read progress from its lines rather than
// sleeping.
struct DeviceSteps : ::testing::Test {
    testsupport::TempHome home;
    platform::UserDefaults defaults{platform::UserDefaults::standardPath()};
    EngineApp app{defaults};
    std::shared_ptr<devtest::Heard> heard = std::make_shared<devtest::Heard>();
    std::vector<double> held;
    std::shared_ptr<MainThreadWatch> watch = MainThreadWatch::create(0.05, 1.0);

    void SetUp() override {
        watch->setOnHeld([this](double seconds, platform::WallTime) { held.push_back(seconds); });
        watch->start();
    }
    void TearDown() override {
        // The watch stops before held is read, so the check covers the whole test. held.front() is
        // safe to stream although held is normally empty, because gtest evaluates the message only
        // when the expectation fails.
        watch->stop();
        EXPECT_TRUE(held.empty()) << "the main thread was held for " << held.front() << " s";
    }
    // Runs the list and blocks until its completion has been called. The counter and the log are
    // shared pointers captured by value, so a completion that comes after the wait has given up
    // still writes to live memory. A timeout is only a non-fatal failure and returns an empty log,
    // which is why callers assert the size before they index a row.
    std::vector<std::string> run(std::vector<Action> actions) {
        auto calls = std::make_shared<std::atomic<int>>(0);
        auto log = std::make_shared<std::vector<std::string>>();
        app.execute(std::move(actions), "Devices", true, [calls, log](const std::vector<std::string>& l) {
            *log = l;
            // The counter rises after the log is written; the waiting thread reads the log as soon
            // as it sees the count, so the other order could hand back a half-written list.
            ++*calls;
        });
        EXPECT_TRUE(testsupport::waitUntil([&] { return *calls > 0; }));
        return *log;
    }
    // The search resumes one character after each hit, so overlapping hits count too: "aa" is
    // found twice in "aaa". An empty text would match at every position.
    static std::size_t countOf(const std::string& all, const std::string& what) {
        std::size_t n = 0;
        for (auto at = all.find(what); at != std::string::npos; at = all.find(what, at + 1)) ++n;
        return n;
    }
};

}  // namespace

// Takes one deck through accepted records, a refusal while it is silent, and recovery after a
// flood. Each stage waits for a line in heard before the next begins, because the steps depend on
// the connection state at that moment.
TEST_F(DeviceSteps, RecordStepsSendTheirLinesAndStopAtTheFirstRefusal) {
    testsupport::TcpFake deckFake{{.script = "hyperdeck_fake.py"}};
    ASSERT_TRUE(deckFake.ok()) << deckFake.error();
    auto deck = decktest::deck(*heard, devtest::at(deckFake.port()));
    app.hyperdecks = {{"Deck", deck}};
    // The steps must not start earlier: without a connection the record is refused, as the stalled
    // part below shows.
    ASSERT_TRUE(heard->waitForPrefix("hdk: Deck: connected — "));

    auto log =
        run({action::HyperDeck{.device = "Deck", .cmd = "record"},
             action::HyperDeck{
                 .device = "Deck", .cmd = "record", .stampTimeOfDay = true, .nameClip = true, .namePrefix = "Show"}});
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find("sent"), std::string::npos) << log[0];
    EXPECT_NE(log[1].find(" · clip Show"), std::string::npos) << log[1];
    // Both the plain and the named command contain "record" once, so two hits mean both have
    // arrived. The wire is copied only after that.
    ASSERT_TRUE(deckFake.waitFor([&] { return countOf(deckFake.received(1), "record") == 2; }));
    const std::string wire = deckFake.received(1);
    // Only the plain command matches here, since the named one goes on with a colon after the
    // word.
    EXPECT_EQ(countOf(wire, "record\r\n"), 1u);
    EXPECT_EQ(countOf(wire, "record: name: Show"), 1u);
    EXPECT_EQ(countOf(wire, "\r\n"), countOf(wire, "\n"));  // every line ends in CR LF
    // The two timecode lines come first, so a stamped record is three lines.
    const auto named = wire.find("record: name: Show");
    // The text before the named record also holds the plain one, so a timecode line sent with the
    // plain record would raise this count to more than two.
    EXPECT_EQ(countOf(wire.substr(0, named), "timecode"), 2u) << wire;

    // The deck stalls, then floods: the step is refused, nothing more is sent.
    ASSERT_TRUE(deckFake.command("stall"));
    ASSERT_TRUE(heard->waitFor("fault: hyperdeck 'Deck' silent for 0.5 s — reconnecting"));
    ASSERT_TRUE(heard->waitFor("state: failed"));  // and not connected again without the deck's word
    log = run({action::HyperDeck{.device = "Deck", .cmd = "record", .stampTimeOfDay = true}});
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("Deck not connected"), std::string::npos) << log[0];
    ASSERT_TRUE(deckFake.command("serve"));
    ASSERT_TRUE(deckFake.command("close"));
    // The 2 asks for a second connected line. The first connection has already left one in heard,
    // which would satisfy a plain wait at once.
    ASSERT_TRUE(heard->waitForPrefix("hdk: Deck: connected — ", 2));
    ASSERT_TRUE(deckFake.command("flood 262145", 20s));
    ASSERT_TRUE(heard->waitFor("fault: hyperdeck 'Deck' buffer overflow — reconnecting"));
    ASSERT_TRUE(heard->waitForPrefix("hdk: Deck: connected — ", 3));
    ASSERT_TRUE(deckFake.sync());
    // Still the two records of the first run: the refused step was not kept back and sent after a
    // reconnect.
    EXPECT_EQ(countOf(deckFake.received(0), "record"), 2u);
    deck->shutdown();
}

// Recalls one preset the client accepts and one it refuses, then checks the exact bytes the camera
// got, so a refusal that still sent something would show.
TEST_F(DeviceSteps, PresetStepsReachTheCameraAndItsRefusalIsTheRow) {
    testsupport::TcpFake camFake{{.script = "ptz_fake.py"}};
    ASSERT_TRUE(camFake.ok()) << camFake.error();
    auto cam = decktest::camera(*heard, devtest::at(camFake.port()));
    app.ptzCameras = {{"Cam", cam}};
    ASSERT_TRUE(heard->waitForPrefix("ptz: Cam: connected — PTZOptics at "));

    auto log = run({action::Ptz{.device = "Cam", .cmd = "recall", .number = 12},
                    action::Ptz{.device = "Cam", .cmd = "recall", .number = 95}});
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find("sent"), std::string::npos) << log[0];
    EXPECT_NE(log[1].find("— nothing sent"), std::string::npos) << log[1];
    // Preset 12 travels as the byte 0x0c, just before the closing 0xff.
    const std::string recall12("\x81\x01\x04\x3f\x02\x0c\xff", 7);
    ASSERT_TRUE(camFake.waitFor([&] { return camFake.received(1).find(recall12) != std::string::npos; }));
    // The size is exact on purpose: 5 + 7 is 12 bytes, and a second recall of the same length
    // would make it 19.
    EXPECT_EQ(camFake.received(1).size(), 5u + 7u);  // the power inquiry and the one recall

    ASSERT_TRUE(camFake.command("flood 8193"));
    ASSERT_TRUE(heard->waitFor("fault: ptz 'Cam' buffer overflow — reconnecting"));
    ASSERT_TRUE(heard->waitForPrefix("ptz: Cam: connected — ", 2));
    cam->shutdown();
}

// Checks that a sent step is confirmed by the value read back, then that a step is refused during
// an outage and the client recovers from it.
TEST_F(DeviceSteps, GalaxyStepsAreSentAndReadBack) {
    testsupport::TcpFake galFake{{.script = "galaxy_fake.py"}};
    ASSERT_TRUE(galFake.ok()) << galFake.error();
    auto gal = galtest::client(*heard, galFake.port());
    app.galaxies = {{"Gal", gal}};
    ASSERT_TRUE(heard->waitForPrefix("system: galaxy 'Gal' connected ("));

    auto log = run({action::GalaxyControl{.device = "Gal", .path = "/test/mute", .value = "true"},
                    action::GalaxyRecall{.device = "Gal", .snapshot = 4}});
    ASSERT_EQ(log.size(), 2u);
    // The rows above show only that both steps ran. The confirmations are separate lines in heard,
    // so they are waited for here.
    ASSERT_TRUE(heard->waitFor("gal: 'Gal' /test/mute=true confirmed (/test/mute=true)"));
    ASSERT_TRUE(heard->waitFor("gal: 'Gal' recall snapshot 4 confirmed (/project/snapshot/active/id=4)"));

    // It stalls and takes no new connection: the client is not connected
    // again until it returns.
    ASSERT_TRUE(galFake.command("refuse"));
    ASSERT_TRUE(galFake.command("stall"));
    ASSERT_TRUE(heard->waitFor("fault: galaxy 'Gal' silent for 0.6 s — reconnecting"));
    ASSERT_TRUE(heard->waitFor("state: failed"));
    log = run({action::GalaxyControl{.device = "Gal", .path = "/test/mute", .value = "false"}});
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("galaxy 'Gal' not connected"), std::string::npos) << log[0];
    ASSERT_TRUE(galFake.command("back"));
    ASSERT_TRUE(heard->waitForPrefix("system: galaxy 'Gal' connected (", 2));
    // The outage ends once the processor answers, not at the connection: a
    // flood before that would be a later failure of the same outage.
    ASSERT_TRUE(heard->waitForPrefix("system: resolved: galaxy 'Gal' is answering at "));
    ASSERT_TRUE(galFake.command("flood 262145", 20s));
    ASSERT_TRUE(heard->waitFor("fault: galaxy 'Gal' buffer overflow — reconnecting"));
    ASSERT_TRUE(heard->waitForPrefix("system: galaxy 'Gal' connected (", 3));
    gal->shutdown();
}
