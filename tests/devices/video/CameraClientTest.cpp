// The camera client against a fake camera (tests/peers/camera_fake.py) on
// this machine: identification, coalesced and clamped writes, the seeding
// read, refusals, time-outs, its two connections, and every way an HTTP
// answer can fail, each said once and mended once the camera is back.
#include "devices/video/CameraRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

using namespace std::chrono_literals;
using camtest::param;

namespace {

// Each test gets its own fake camera, a record of what the client said, and a place for the
// client. A test gives the fake a rule, starts the client, waits for a line in heard, and then
// looks at the requests the fake received. The client works on a queue of its own, so a test waits
// for what should happen before it checks counts or states.
class CameraClientRig : public ::testing::Test {
protected:
    // A fatal failure here skips the test body, but googletest still runs TearDown, which is why
    // stop() has to accept that no client was made.
    void SetUp() override { ASSERT_TRUE(fake.ok()) << fake.error(); }
    void TearDown() override { stop(); }

    // Shuts the client down and waits until its last reference is gone, not just this one, since
    // work still on its queue may hold another. Without the wait, a late line from an old client
    // could land in heard after the next case has cleared it. The wait is bounded at 5 s and its
    // outcome is not checked here. It does nothing when there is no client, so it may be called
    // twice.
    void stop() {
        if (!cam) return;
        std::weak_ptr<CameraClient> gone = cam;
        cam->shutdown();
        cam.reset();
        testsupport::waitUntil([&] { return gone.expired(); }, 5s);
    }
    std::string host() const { return camtest::host(fake); }
    void start(CameraClient::Timing timing = camtest::quick()) { cam = camtest::camera(*heard, host(), timing); }
    bool connected() { return heard->waitFor("state: connected"); }
    // Counts from the start of the fake, refused and unanswered writes included, and is satisfied
    // by n or more. A test that reuses the fake has to add what was there before.
    bool puts(const std::string& path, int n, std::chrono::milliseconds timeout = testsupport::patience) {
        return fake.waitFor([&] { return camtest::count(fake, "PUT", path) >= n; }, timeout);
    }
    std::string said(const std::string& text) const { return text + "\n--- heard:\n" + dump(); }
    std::string dump() const {
        std::string out;
        for (const auto& t : heard->texts()) out += t + "\n";
        return out;
    }

    // Members are destroyed in reverse order, so the client's pointer goes before the record it
    // reports to and the fake it talks to.
    testsupport::TcpFake fake{camtest::fakeCamera()};
    std::shared_ptr<devtest::Heard> heard = std::make_shared<devtest::Heard>();
    std::shared_ptr<CameraClient> cam;
};

}  // namespace

TEST_F(CameraClientRig, IdentifiesTheCameraBeforeItCountsAsConnected) {
    start();
    ASSERT_TRUE(connected()) << dump();
    ASSERT_TRUE(fake.sync());
    EXPECT_TRUE(heard->has("system: camera 'Cam' is URSA Broadcast G2 (firmware 8.6) at " + host())) << dump();
    EXPECT_EQ(cam->detail(), "URSA Broadcast G2 · 8.6");
    EXPECT_EQ(cam->state(), CameraClient::State::connected);
    const auto asked = camtest::requests(fake, "GET");
    // Other reads may follow the identification, so only the first two are fixed: the product,
    // then the camera's identity.
    ASSERT_GE(asked.size(), 2u);
    EXPECT_EQ(asked[0].path, "system/product");
    EXPECT_EQ(asked[1].path, "camera/id");
}

// A status of 200 does not make a camera: the body has to be readable as a product. The client
// ends as failed, not as notACamera, which is kept for a device that names its product but has no
// /camera/id.
TEST_F(CameraClientRig, AWebServerAnsweringHtmlIsNoCamera) {
    ASSERT_TRUE(fake.command("rule GET system/product html"));
    start();
    const std::string noAnswer = "fault-timing: camera 'Cam': no answer from " + host() + " (HTTP 200)";
    ASSERT_TRUE(heard->waitFor(noAnswer)) << dump();
    EXPECT_EQ(cam->state(), CameraClient::State::failed);
    EXPECT_EQ(cam->detail(), "no answer from " + host() + " (HTTP 200)");
}

// It serves the product but has no camera identity: nothing is sent to it,
// it is not retried, and supervision asks again and says it again.
TEST_F(CameraClientRig, ADeviceWithoutACameraIdentityIsNotACamera) {
    ASSERT_TRUE(fake.command("rule GET camera/id status 404"));
    auto timing = camtest::quick();
    // With no grace, the supervise() below speaks at once instead of holding back because the
    // client has only just started.
    timing.supervisionGrace = 0;
    start(timing);
    const std::string notCamera = "fault: camera 'Cam': " + host() +
                                  " answers as URSA Broadcast G2, which is not a camera (no /camera/id, HTTP 404) — "
                                  "nothing will be sent to it";
    ASSERT_TRUE(heard->waitFor(notCamera)) << dump();
    // The state is said just after the fault, on the client's queue.
    EXPECT_TRUE(heard->waitFor("state: notACamera")) << dump();
    EXPECT_EQ(cam->state(), CameraClient::State::notACamera);
    EXPECT_EQ(cam->detail(), "URSA Broadcast G2 — not a camera");
    cam->set(param("gain"), 6);
    cam->supervise();
    ASSERT_TRUE(heard->waitFor(notCamera, 2)) << dump();
    ASSERT_TRUE(fake.sync());
    EXPECT_EQ(heard->countPrefix("system: camera 'Cam' had not been reached in "), 1) << dump();
    // One product request from start() and one from supervise(). A third would mean that the
    // client had also retried by itself.
    EXPECT_EQ(camtest::count(fake, "GET", "system/product"), 2);
    // The gain set above must never have left the client, not even during the second
    // identification.
    EXPECT_EQ(camtest::count(fake, "PUT", "video/gain"), 0);
}

TEST_F(CameraClientRig, AFaderMovingFastBecomesOneWriteAtOnceAndOneWithTheLastValue) {
    start();
    ASSERT_TRUE(connected()) << dump();
    // Taken before the first set, in seconds of the steady clock, to be compared with the times
    // the fake gives its requests.
    const double t0 = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    // The first value, 0.01, goes out at once. The other 19 arrive while that write is under way
    // or the interval is running, and each replaces the one before, so the second write carries
    // only 0.2. The keys nobody set go out at their neutral 0.0.
    for (int i = 1; i <= 20; ++i) cam->set(param("lift.r"), i / 100.0);
    ASSERT_TRUE(puts("colorCorrection/lift", 2)) << fake.lines().size();
    const auto written = camtest::requests(fake, "PUT", "colorCorrection/lift");
    ASSERT_EQ(written.size(), 2u);
    const auto first = written[0].json();
    const auto last = written[1].json();
    EXPECT_EQ(first, nlohmann::json::parse(R"({"red":0.01,"green":0.0,"blue":0.0,"luma":0.0})")) << first;
    EXPECT_EQ(last, nlohmann::json::parse(R"({"red":0.2,"green":0.0,"blue":0.0,"luma":0.0})")) << last;
    // The second began no sooner than the least interval after the first,
    // and not before the first was answered.
    EXPECT_GE(written[1].at - t0, 0.05);
    // The fake says a write was answered once its answer is out, so the
    // second write's request can be said first.
    ASSERT_TRUE(fake.waitFor([&] { return !camtest::answered(fake, "PUT", "colorCorrection/lift").empty(); }));
    const auto answeredAt = camtest::answered(fake, "PUT", "colorCorrection/lift");
    EXPECT_GE(written[1].at, answeredAt[0]);
}

TEST_F(CameraClientRig, ADeclaredGroupWaitsForItsReadAndKeepsTheKeysTheShowDoesNotDrive) {
    ASSERT_TRUE(fake.command(R"(value colorCorrection/lift {"red":0.1,"green":0.2,"blue":0.3,"luma":0.4})"));
    // Holding the read back by half a second leaves time for both sets to be made before the
    // answer, so a write that did not wait for it would be seen.
    ASSERT_TRUE(fake.command("rule GET colorCorrection/lift late 0.5"));
    // The last argument leaves the client unstarted, because the groups have to be declared before
    // start() for their read to come ahead of any write.
    cam = camtest::camera(*heard, host(), camtest::quick(), false);
    cam->declare({"colorCorrection/lift"});
    cam->start();
    ASSERT_TRUE(connected()) << dump();
    cam->set(param("lift.r"), 0.5);
    cam->set(param("gamma.g"), 1.5);
    ASSERT_TRUE(puts("colorCorrection/lift", 1)) << dump();
    ASSERT_TRUE(puts("colorCorrection/gamma", 1));

    const auto read = camtest::answered(fake, "GET", "colorCorrection/lift");
    ASSERT_EQ(read.size(), 1u);
    const auto lift = camtest::requests(fake, "PUT", "colorCorrection/lift");
    EXPECT_GE(lift[0].at, read[0]);
    // Red is the show's own 0.5; green, blue and luma are what the read brought. A write filled
    // with neutral values would have set those three to 0 on the camera.
    EXPECT_EQ(lift[0].json(), nlohmann::json::parse(R"({"red":0.5,"green":0.2,"blue":0.3,"luma":0.4})"));
    // A group the show did not declare is written at once, neutral where not set.
    const auto gamma = camtest::requests(fake, "PUT", "colorCorrection/gamma");
    EXPECT_LT(gamma[0].at, read[0]);
    EXPECT_EQ(gamma[0].json(), nlohmann::json::parse(R"({"red":0.0,"green":1.5,"blue":0.0,"luma":0.0})"));
}

// What was read of a group is kept for the life of the client: a camera
// that comes back is not read again, so its keys keep what the show saw.
TEST_F(CameraClientRig, AGroupIsReadOnceEvenAcrossAReconnection) {
    ASSERT_TRUE(fake.command(R"(value colorCorrection/lift {"red":0.1,"green":0.2,"blue":0.3,"luma":0.4})"));
    cam = camtest::camera(*heard, host(), camtest::quick(), false);
    cam->declare({"colorCorrection/lift"});
    cam->start();
    ASSERT_TRUE(connected()) << dump();
    // The read has to be answered before the camera goes away, or there would be no values to
    // keep.
    ASSERT_TRUE(fake.waitFor([&] { return camtest::answered(fake, "GET", "colorCorrection/lift").size() == 1; }));
    ASSERT_TRUE(fake.command("refuse"));
    cam->set(param("lift.r"), 0.5);
    // The first failure is that of the write, the second that of the identification tried after
    // it, so the camera is known to be away before its values are changed.
    ASSERT_TRUE(heard->waitFor("state: failed", 2, testsupport::patience)) << dump();
    // These values are the trap: a second read would bring 0.9 into green, blue and luma of the
    // write below.
    ASSERT_TRUE(fake.command(R"(value colorCorrection/lift {"red":0.9,"green":0.9,"blue":0.9,"luma":0.9})"));
    ASSERT_TRUE(fake.command("back"));
    ASSERT_TRUE(puts("colorCorrection/lift", 1)) << dump();
    EXPECT_EQ(camtest::count(fake, "GET", "colorCorrection/lift"), 1);
    EXPECT_EQ(camtest::requests(fake, "PUT", "colorCorrection/lift")[0].json(),
              nlohmann::json::parse(R"({"red":0.5,"green":0.2,"blue":0.3,"luma":0.4})"));
}

// A refusal is still an answer, so it must not be taken for a lost camera: there is one fault
// line, no failed state, and the next value is sent over the same client.
TEST_F(CameraClientRig, ARefusedWriteIsSaidAndTheCameraStaysConnected) {
    start();
    ASSERT_TRUE(connected()) << dump();
    ASSERT_TRUE(fake.command("rule PUT * status 400"));
    cam->set(param("gain"), 10);
    const std::string refused = "fault: camera 'Cam': PUT video/gain refused (HTTP 400)";
    ASSERT_TRUE(heard->waitFor(refused)) << dump();
    EXPECT_EQ(cam->state(), CameraClient::State::connected);
    ASSERT_TRUE(fake.command("serve"));
    cam->set(param("gain"), 12);
    // The refused write was received too and counts as the first, so the second is the one with
    // 12.
    ASSERT_TRUE(puts("video/gain", 2));
    EXPECT_EQ(camtest::requests(fake, "PUT", "video/gain")[1].json(), nlohmann::json::parse(R"({"gain":12})"));
    EXPECT_EQ(heard->count("state: failed"), 0) << dump();
}

TEST_F(CameraClientRig, AWriteThatTimesOutFailsAndValuesSetWhileAwayAreWrittenOnReturn) {
    start();
    ASSERT_TRUE(connected()) << dump();
    ASSERT_TRUE(fake.command("rule * * mute"));
    // Only the start of the line is compared, as the reason after the dash is not fixed by this
    // test.
    cam->set(param("gain"), 6);
    ASSERT_TRUE(heard->waitForPrefix("fault-timing: camera 'Cam': PUT video/gain failed — ", 1, testsupport::patience)) << dump();
    ASSERT_TRUE(heard->waitFor("state: failed"));
    // Away: only the last value of each key counts.
    cam->set(param("gain"), 20);
    cam->set(param("gain"), 21);
    // Waits for an identification to fail as well, so that the road back goes through a new
    // identification and not merely through another write.
    ASSERT_TRUE(heard->waitFor("fault-timing: camera 'Cam': no answer from " + host() + " — unreachable", 1, testsupport::patience))
        << dump();
    ASSERT_TRUE(fake.command("serve"));
    const std::string resolved = "system: resolved: camera 'Cam' is answering at " + host();
    ASSERT_TRUE(heard->waitFor(resolved, 1, testsupport::patience)) << dump();
    // The first of the two is the unanswered write of 6. The value 20 was overtaken while the
    // camera was away and 21 is what goes out last.
    ASSERT_TRUE(puts("video/gain", 2));
    const auto gain = camtest::requests(fake, "PUT", "video/gain");
    EXPECT_EQ(gain.back().json(), nlohmann::json::parse(R"({"gain":21})"));
    EXPECT_EQ(heard->count(resolved), 1);
}

TEST_F(CameraClientRig, WritesFailingTogetherStartOneRetry) {
    start();
    ASSERT_TRUE(connected()) << dump();
    // At first only writes are left unanswered, so that both are hanging at the same time. Then
    // everything is, before the writes time out, so that the identifications that follow hang too.
    ASSERT_TRUE(fake.command("rule PUT * mute"));
    cam->set(param("gain"), 6);
    cam->set(param("lift.r"), 0.5);
    ASSERT_TRUE(fake.waitFor([&] { return camtest::requests(fake, "PUT").size() >= 2; }));
    ASSERT_TRUE(fake.command("rule * * mute"));
    // Both writes fail, then two identifications: a second chain of retries
    // would start an identification while another is still waiting.
    ASSERT_TRUE(heard->waitFor("state: failed", 4, 15s)) << dump();
    EXPECT_EQ(heard->countPrefix("fault-timing: camera 'Cam': PUT "), 2) << dump();
    std::string previous;
    // Looks at the state lines alone, in order. One chain gives connecting, failed, connecting,
    // failed; two connecting lines in a row would be a second identification begun before the
    // first had ended.
    for (const auto& t : heard->texts()) {
        if (t.rfind("state: ", 0) != 0) continue;
        EXPECT_FALSE(t == "state: connecting" && previous == t) << dump();
        previous = t;
    }
    ASSERT_TRUE(fake.command("serve"));
    ASSERT_TRUE(heard->waitFor("system: resolved: camera 'Cam' is answering at " + host(), 1, 15s)) << dump();
    // What both writes carried goes out again.
    ASSERT_TRUE(puts("video/gain", 2));
    ASSERT_TRUE(puts("colorCorrection/lift", 2));
}

// Nine parameters on nine endpoints are set at once, and each answer is held for 0.1 s so that the
// writes pile up. They must share the two connections and still each go out exactly once: none
// lost in the queue, none sent twice.
TEST_F(CameraClientRig, NeverMoreThanTwoConnectionsToTheCamera) {
    start();
    ASSERT_TRUE(connected()) << dump();
    ASSERT_TRUE(fake.command("rule PUT * late 0.1"));
    const char* ids[] = {"gain",     "wb",       "tint",           "lift.r",   "gamma.r",
                         "ccgain.r", "offset.r", "contrast.pivot", "color.hue"};
    for (const char* id : ids) cam->set(param(id), param(id).neutral);
    // color.hue is set last, so its answer is the one to wait for before the others are counted.
    ASSERT_TRUE(
        fake.waitFor([&] { return camtest::answered(fake, "PUT", param("color.hue").endpoint).size() == 1; }, testsupport::patience));
    for (const char* id : ids) EXPECT_EQ(camtest::count(fake, "PUT", param(id).endpoint), 1) << id;
    EXPECT_LE(camtest::mostOpen(fake), 2);
}

// A body of 1000000 bytes is still read, while the table below has one of 2000000 refused, so the
// client's bound lies between them. The question mark stands where the firmware would be, as in
// \"URSA Broadcast G2 · 8.6\".
TEST_F(CameraClientRig, AnAnswerJustUnderTheBoundIsRead) {
    ASSERT_TRUE(fake.command("rule GET system/product oversize 1000000"));
    start();
    ASSERT_TRUE(connected()) << dump();
    EXPECT_EQ(cam->detail(), "Big · ?");
}

// Every way the HTTP road can fail: the text, said once; the failed state;
// the growing waits; one resolved line on return; and nothing set while
// away is lost.
TEST_F(CameraClientRig, HttpFaultsAreSaidOnceRetriedAndMended) {
    // The target of the redirect, on another loopback address. The client must report the 302 and
    // not follow it, so at the end this fake may not have accepted a single connection.
    testsupport::TcpFake elsewhere(camtest::fakeCamera("127.0.0.2"));
    ASSERT_TRUE(elsewhere.ok()) << elsewhere.error();
    // One way to break the camera and the command that mends it. afterConnecting chooses which
    // request meets the fault: the identification when false, a write to a connected camera when
    // true.
    struct Case {
        const char* name;
        std::vector<std::string> breakIt;  // before the client starts, or after it connected
        bool afterConnecting;
        std::string fault;  // the whole line, or its start when it ends in "— "
        const char* mend;
    };
    // The text depends on how far the exchange got. Where no usable HTTP answer came in time it
    // says unreachable; where a status arrived but the body could not be used it gives the status,
    // even when that is 200.
    const std::string h = host();
    const std::string unreachable = "fault-timing: camera 'Cam': no answer from " + h + " — unreachable";
    const std::string at200 = "fault-timing: camera 'Cam': no answer from " + h + " (HTTP 200)";
    const std::vector<Case> cases = {
        {"refused", {"refuse"}, false, unreachable, "back"},
        {"never answers", {"rule * * mute"}, false, unreachable, "serve"},
        {"answers too late", {"rule GET system/product late 2.5"}, false, unreachable, "serve"},
        {"garbage", {"rule GET system/product garbage"}, false, at200, "serve"},
        {"truncated", {"rule GET system/product truncated"}, false, at200, "serve"},
        {"oversized", {"rule GET system/product oversize 2000000"}, false, at200, "serve"},
        {"oversized, said so", {"rule GET system/product oversize 2000000 declared"}, false, at200, "serve"},
        {"redirected",
         {"rule GET system/product redirect http://" + camtest::host(elsewhere, "127.0.0.2") +
          "/control/api/v1/system/product"},
         false,
         "fault-timing: camera 'Cam': no answer from " + h + " (HTTP 302)",
         "serve"},
        {"dropped", {"refuse"}, true, "fault-timing: camera 'Cam': PUT video/gain failed — ", "back"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The old client must be gone before the record is cleared, and the fake must serve again
        // before the next fault is set, or one case would leak into the next.
        stop();
        heard->clear();
        ASSERT_TRUE(fake.command("serve"));
        // The fake is shared by all the cases and keeps its requests, so the write expected at the
        // end is counted from here.
        const auto putsBefore = camtest::count(fake, "PUT", "video/gain");
        if (!c.afterConnecting)
            for (const auto& line : c.breakIt) ASSERT_TRUE(fake.command(line));
        start();
        if (c.afterConnecting) {
            ASSERT_TRUE(connected()) << dump();
            for (const auto& line : c.breakIt) ASSERT_TRUE(fake.command(line));
        }
        // When the camera was broken before the start, this value waits for its return. In the
        // dropped case it is the write that discovers the fault, and it has to be sent again
        // afterwards.
        cam->set(param("gain"), 7);

        // The dash is three bytes in UTF-8 and the space one, hence the four bytes compared.
        const bool prefix = c.fault.size() >= 4 && c.fault.compare(c.fault.size() - 4, 4, "— ") == 0;
        ASSERT_TRUE(prefix ? heard->waitForPrefix(c.fault, 1, testsupport::patience) : heard->waitFor(c.fault, 1, testsupport::patience)) << dump();
        // Two more tries fail (the first of them may say a new text, as a
        // dropped camera that no longer answers at all does).
        ASSERT_TRUE(heard->waitFor("state: failed", 3, 15s)) << dump();
        EXPECT_EQ(cam->state(), CameraClient::State::failed);
        if (!prefix) EXPECT_EQ(heard->count(c.fault), 1) << dump();
        // Each try waited its turn: the base, then twice it.
        const auto failedAt = heard->times("state: failed");
        const auto triedAt = heard->times("state: connecting");
        const auto base = camtest::quick().retryBase;
        // After the first failure the wait is at least base * 1, after the second base * 2. The
        // millisecond taken off allows for rounding in the recorded times. Three failures have
        // been seen by now, so both of the tries looked for must already be in the record.
        for (std::size_t i = 0; i < 2; ++i) {
            const auto next = std::find_if(triedAt.begin(), triedAt.end(), [&](double t) { return t > failedAt[i]; });
            ASSERT_NE(next, triedAt.end()) << dump();
            EXPECT_GE(*next - failedAt[i], base * (1 << i) - 0.001) << i;
        }

        ASSERT_TRUE(fake.command(c.mend));
        const std::string resolved = "system: resolved: camera 'Cam' is answering at " + h;
        ASSERT_TRUE(heard->waitFor(resolved, 1, 15s)) << dump();
        // The value set while the camera was away, or lost with the dropped write, has to arrive
        // without being set again.
        ASSERT_TRUE(puts("video/gain", putsBefore + 1)) << dump();
        EXPECT_EQ(camtest::requests(fake, "PUT", "video/gain").back().json(), nlohmann::json::parse(R"({"gain":7})"));
        EXPECT_EQ(heard->count(resolved), 1) << dump();
    }
    EXPECT_EQ(elsewhere.accepted(), 0);
}

// Each host breaks the form host or host:port in its own way: a path, a user part, a space, and a
// port with no host in front. No fake is needed, since the client must give up before it tries to
// connect, and neither set() nor supervise() may change that.
TEST(CameraClientHost, AnUnusableHostIsSaidOnceAndNeverAsked) {
    for (const std::string host : {"a/b", "x@y", "cam era", ":80"}) {
        SCOPED_TRACE(host);
        auto heard = std::make_shared<devtest::Heard>();
        CameraDef def;
        def.name = "Cam";
        def.host = host;
        auto timing = camtest::quick();
        // Without a grace, supervise() has no reason to keep quiet, so its silence below shows
        // that an unusable address is not reported again.
        timing.supervisionGrace = 0;
        auto cam = std::make_shared<CameraClient>(def, timing);
        // Wired before start(), since the fault comes from the start itself and would otherwise be
        // missed.
        heard->wire(*cam, [](const CameraClient& c) { return CameraClient::rawValue(c.state()); });
        cam->start();
        const std::string said =
            "fault: camera 'Cam': “" + host + "” is not a usable host or host:port — not connecting";
        ASSERT_TRUE(heard->waitFor(said)) << host;
        EXPECT_EQ(cam->state(), CameraClient::State::failed);
        EXPECT_EQ(cam->detail(), "not a usable address");
        cam->set(camtest::param("gain"), 3);
        cam->supervise();
        cam->supervise();
        std::weak_ptr<CameraClient> gone = cam;
        cam->shutdown();
        cam.reset();
        // The counts are taken only once the client is gone, when nothing left on its queue can
        // add another line.
        ASSERT_TRUE(testsupport::waitUntil([&] { return gone.expired(); }, testsupport::patience));
        EXPECT_EQ(heard->count(said), 1);
        EXPECT_EQ(heard->count("state: connecting"), 0);
        EXPECT_EQ(heard->countPrefix("system: "), 0);
    }
}
