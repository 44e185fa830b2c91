// DMX events into the application: the net word a show's aliases are heard
// and sent by, the receiver's and sender's callbacks hopping to the main
// queue in order, and one console's sACN on a real socket.
#include "DMXApp.h"

#include "dmx/ArtNetPackets.h"
#include "dmx/E131Packets.h"
#include "engine/FoldedRows.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

// A namespace of its own: this file compiles in a batch with its neighbours,
// whose file-local names and using-declarations it shares otherwise.
namespace dmx_input_test {

using namespace std::chrono_literals;
using dmxin::cue;
using dmxin::iface;
using dmxin::Row;

namespace {

const std::string dash = "\u2014";

// Runs the body on a thread of its own, as the receiver's and sender's
// queues call their callbacks.
void fromOtherThread(const std::function<void()>& body) { std::thread(body).join(); }

}  // namespace

TEST(DMXNetWords, AnAliasIsHeardAndSentByItsCanonicalWord) {
    struct Case {
        std::string text;  // as the show file holds it
        bool sacn;
    };
    const std::vector<Case> cases = {{"sacn", true},    {"SACN", true},   {"sAcN", true}, {"artnet", false},
                                     {"ArtNet", false}, {"other", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE("net \"" + c.text + "\"");
        const std::string heard = c.sacn ? "sacn" : "artnet";
        const std::string other = c.sacn ? "artnet" : "sacn";
        dmxin::Rig rig;
        auto& app = *rig.app;
        app.doc.settings.dmxAliases = {DMXAlias{.name = "Desk", .net = c.text, .universe = 5}};
        app.doc.settings.remoteDMX = RemoteDMX{.net = c.text, .universe = 5, .channel = 512};
        const auto full = cue("Full", trigger::DmxLevel{"Desk", 1, 255, std::nullopt});
        app.router.entries = {full};

        // Levels of the other net belong to no alias.
        app.handleDMX(other, 5, 1, 255, "en0");
        EXPECT_EQ(app.timesFired(full), 0);
        EXPECT_FALSE(app.dmxSlot(other, 5, "en0"));
        ASSERT_TRUE(app.dmxSlot(heard, 5, "en0"));
        app.handleDMX(heard, 5, 1, 255, "en0");
        EXPECT_EQ(app.timesFired(full), 1);
        EXPECT_EQ(std::get<2>(app.rows.back()), "Desk \u00B7 u5 ch1 = 100% (255)");

        // The remote gate: seen in a first frame of its own net only, and
        // switched by a change.
        app.handleDMXBaseline(other, 5, 512, 255, "en0");
        app.handleDMXBaseline(heard, 5, 512, 0, "en0");
        EXPECT_EQ(app.rowsStarting("remote DMX gate seen"),
                  (std::vector<Row>{
                      {dash, "system", "remote DMX gate seen at 0 (disable side) \u2014 acting on CHANGES only"}}));
        app.handleDMX(heard, 5, 512, 255, "en0");
        EXPECT_TRUE(app.enabled);

        // A DMX step sends by the word.
        std::atomic<bool> done = false;
        app.execute({Action(action::DmxSet{"Desk", 2, 77})}, "test", false,
                    [&](const std::vector<std::string>&) { done = true; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return done.load(); }));
        EXPECT_EQ(app.dmxTx.level(heard, 5, 2), 77);
        EXPECT_FALSE(app.dmxTx.level(other, 5, 2));
        rig.settle();
    }
}

TEST(DMXCallbacks, ReceiverEventsBecomeRowsInOrder) {
    dmxin::Rig rig;
    auto& app = *rig.app;
    app.wireDMXReceiver();
    app.doc.settings.dmxAliases = {DMXAlias{.name = "Desk", .net = "sacn", .universe = 1}};
    fromOtherThread([&] {
        for (const char* kind : {"fault", "FAULT", "Fault", "system", "dmx", ""})
            app.dmxRx.onEvent(kind, std::string("kind ") + kind, "");
        app.dmxRx.onChange("sacn", 1, 4, 128, "en0");
        app.dmxRx.onEvent("system", "after the level", "");
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return app.rows.size() >= 8; }));
    rig.settle();
    EXPECT_EQ(app.rows, (std::vector<Row>{{"dmx", "FAULT", "kind fault"},
                                          {"dmx", "system", "kind FAULT"},
                                          {"dmx", "system", "kind Fault"},
                                          {"dmx", "system", "kind system"},
                                          {"dmx", "system", "kind dmx"},
                                          {"dmx", "system", "kind "},
                                          {"sACN", "SACN", "Desk \u00B7 u1 ch4 = 50% (128)"},
                                          {"dmx", "system", "after the level"}}));
}

// The changes of a burst and the receiver's notes among them ride on one hop
// to the main queue, in order: a hop queued right behind the first change's
// finds the whole burst handled. Any other hop of the receiver (a node
// asking for a universe) ends the burst, so rows keep the order of arrival.
TEST(DMXCallbacks, ABurstOfChangesSharesOneHopInOrder) {
    dmxin::Rig rig;
    auto& app = *rig.app;
    app.wireDMXReceiver();
    app.doc.settings.dmxAliases = {DMXAlias{.name = "Desk", .net = "sacn", .universe = 1}};
    std::size_t rowsBehindFirst = 0;
    fromOtherThread([&] {
        app.dmxRx.onChange("sacn", 1, 1, 255, "en0");
        platform::DispatchQueue::main()->async([&] { rowsBehindFirst = app.rows.size(); });
        for (int channel : {2, 3}) app.dmxRx.onChange("sacn", 1, channel, 255, "en0");
        app.dmxRx.onEvent("system", "between", "");
        app.dmxRx.onChange("sacn", 1, 4, 0, "en0");
        app.dmxRx.onArtSubscriber(9, "127.0.0.9");
        app.dmxRx.onChange("sacn", 1, 5, 0, "en0");
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return app.rows.size() >= 6; }));
    rig.settle();
    EXPECT_EQ(rowsBehindFirst, 5u);
    EXPECT_EQ(app.rows, (std::vector<Row>{{"sACN", "SACN", "Desk \u00B7 u1 ch1 = 100% (255)"},
                                          {"sACN", "SACN", "Desk \u00B7 u1 ch2 = 100% (255)"},
                                          {"sACN", "SACN", "Desk \u00B7 u1 ch3 = 100% (255)"},
                                          {"dmx", "system", "between"},
                                          {"sACN", "SACN", "Desk \u00B7 u1 ch4 = 0% (0)"},
                                          {"sACN", "SACN", "Desk \u00B7 u1 ch5 = 0% (0)"}}));
}

// A burst longer than a hop's share is handled a share per hop: what else
// reached the main queue meanwhile runs between the shares, and the rows
// still come in the order the changes did.
TEST(DMXCallbacks, ABurstLongerThanAHopsShareLetsTheMainQueueInBetween) {
    dmxin::Rig rig;
    auto& app = *rig.app;
    app.dmxHopTiming.mostPerHop = 2;
    app.wireDMXReceiver();
    app.doc.settings.dmxAliases = {DMXAlias{.name = "Desk", .net = "sacn", .universe = 1}};
    std::size_t rowsBehindFirst = 0;
    fromOtherThread([&] {
        app.dmxRx.onChange("sacn", 1, 1, 255, "en0");
        platform::DispatchQueue::main()->async([&] { rowsBehindFirst = app.rows.size(); });
        for (int channel : {2, 3, 4, 5}) app.dmxRx.onChange("sacn", 1, channel, 255, "en0");
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return app.rows.size() >= 5; }, std::chrono::seconds(30)));
    rig.settle();
    EXPECT_EQ(rowsBehindFirst, 2u);
    std::vector<Row> expected;
    for (int channel = 1; channel <= 5; ++channel)
        expected.push_back({"sACN", "SACN", "Desk \u00B7 u1 ch" + std::to_string(channel) + " = 100% (255)"});
    EXPECT_EQ(app.rows, expected);
}

// The last-message pane shows a burst's newest change once, at the burst's
// end; a change that fires is shown before its cue fires.
TEST(DMXCallbacks, ThePaneTakesABurstsNewestChangeAndAFiringChangeBeforeItsCue) {
    dmxin::Rig rig;
    auto& app = *rig.app;
    app.wireDMXReceiver();
    app.doc.settings.dmxAliases = {DMXAlias{.name = "Desk", .net = "sacn", .universe = 1}};
    const auto full = cue("Full", trigger::DmxLevel{"Desk", 9, 255, std::nullopt});
    app.router.entries = {full};
    fromOtherThread([&] {
        for (int channel : {1, 2}) app.dmxRx.onChange("sacn", 1, channel, 10, "en0");
        app.dmxRx.onChange("sacn", 1, 9, 255, "en0");
        app.dmxRx.onChange("sacn", 1, 3, 10, "en0");
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return app.rows.size() >= 4; }));
    rig.settle();
    ASSERT_EQ(app.paneAndFires.size(), 3u) << testing::PrintToString(app.paneAndFires);
    EXPECT_EQ(app.paneAndFires[0].rfind("pane sACN \u00B7 Desk \u00B7 u1 ch9 = 100% (255)", 0), 0u);
    EXPECT_EQ(app.paneAndFires[1], "fired");
    EXPECT_EQ(app.paneAndFires[2], "pane sACN \u00B7 Desk \u00B7 u1 ch3 = 4% (10)");
    EXPECT_EQ(app.timesFired(full), 1);
}

// A burst finds each change's alias through one index of the show's aliases,
// pins included; the changes held back come out later, folded, with the
// newest level's text, which the last-message pane then shows too.
TEST(DMXCallbacks, ABurstFindsEachChangesAliasAndFoldsHeldChangesWithTheNewestLevel) {
    dmxin::Rig rig;
    auto& app = *rig.app;
    app.wireDMXReceiver();
    app.doc.settings.dmxAliases = {DMXAlias{.name = "Anywhere", .net = "sacn", .universe = 1},
                                   DMXAlias{.name = "Booth", .net = "sacn", .universe = 1},
                                   DMXAlias{.name = "Stage", .net = "SACN", .universe = 2}};
    app.machine.slotInterfaces = {{"Booth", "en1"}};
    fromOtherThread([&] {
        app.dmxRx.onChange("sacn", 1, 4, 0, "en0");
        app.dmxRx.onChange("sacn", 1, 4, 0, "en1");
        app.dmxRx.onChange("sacn", 2, 4, 0, "en1");
        app.dmxRx.onChange("sacn", 3, 4, 0, "en1");
        for (int level : {51, 102, 153}) app.dmxRx.onChange("sacn", 2, 4, level, "en1");
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return app.rows.size() >= 4; }));
    rig.settle();
    EXPECT_EQ(app.rows, (std::vector<Row>{{"sACN", "SACN", "Anywhere \u00B7 u1 ch4 = 0% (0)"},
                                          {"sACN", "SACN", "Booth \u00B7 u1 ch4 = 0% (0)"},
                                          {"sACN", "SACN", "Stage \u00B7 u2 ch4 = 0% (0)"},
                                          {"sACN", "SACN", "u3 ch4 = 0% (0)"}}));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            app.flushFoldedRows();
            return app.rows.size() >= 5;
        },
        testsupport::patience));
    EXPECT_EQ(app.rows.back(), (Row{"sACN", "SACN", "Stage \u00B7 u2 ch4 = 60% (153)  (\u00D73)"}));
    // The pane's DMX line reads the level last heard, as the folded row does.
    ASSERT_FALSE(app.paneAndFires.empty());
    EXPECT_EQ(app.paneAndFires.back(), "pane sACN \u00B7 Stage \u00B7 u2 ch4 = 60% (153)");
}

// The aliases a burst is read with are the show's as they stand when it is
// handled: a name or pin edited in place between bursts is seen by the next.
TEST(DMXCallbacks, AnAliasOrPinEditedBetweenBurstsIsReadByTheNextBurst) {
    dmxin::Rig rig;
    auto& app = *rig.app;
    app.wireDMXReceiver();
    app.doc.settings.dmxAliases = {DMXAlias{.name = "Desk", .net = "sacn", .universe = 1}};
    const auto burst = [&](int channel) {
        const auto before = app.rows.size();
        fromOtherThread([&] { app.dmxRx.onChange("sacn", 1, channel, 0, "en0"); });
        EXPECT_TRUE(testsupport::waitUntil([&] { return app.rows.size() > before; }));
        rig.settle();
        return std::get<2>(app.rows.back());
    };
    EXPECT_EQ(burst(4), "Desk \u00B7 u1 ch4 = 0% (0)");
    app.doc.settings.dmxAliases[0].name = "Stage";
    EXPECT_EQ(burst(5), "Stage \u00B7 u1 ch5 = 0% (0)");
    app.machine.slotInterfaces["Stage"] = "en1";
    EXPECT_EQ(burst(6), "u1 ch6 = 0% (0)");
    app.machine.slotInterfaces["Stage"] = "en0";
    EXPECT_EQ(burst(7), "Stage \u00B7 u1 ch7 = 0% (0)");
    app.doc.settings.dmxAliases[0].universe = 2;
    EXPECT_EQ(burst(8), "u1 ch8 = 0% (0)");
}

// Ten thousand forged source CIDs on two universes, each heard once over
// ten seconds of the receiver's clock: the sources taken in and the active
// source change many times a second. Their rows are folded per universe
// and interface, sharing the pace of the network's rows, and every change
// is counted in a row.
TEST(DMXCallbacks, RowsOfForgedSACNSourcesAreFolded) {
    dmxin::Rig rig;
    auto& app = *rig.app;
    app.wireDMXReceiver();
    DMXReceiver::Config config;
    config.sacnUniverses = {1, 2};
    app.dmxRx.setConfig(config);
    std::atomic<long long> reports = 0;
    std::atomic<long long> changes = 0;
    const auto forward = app.dmxRx.onEvent;
    app.dmxRx.onEvent = [&](const std::string& kind, const std::string& text, const std::string& fold) {
        if (text.find(": source \u201C") != std::string::npos || text.find(": active source now ") != std::string::npos)
            ++reports;
        if (text.find(": active source now ") != std::string::npos) ++changes;
        forward(kind, text, fold);
    };
    const NetInterface en0{"en0", "en0", "127.0.9.1", "255.255.255.0"};
    constexpr std::uint32_t forged = 10000;
    fromOtherThread([&] {
        for (std::uint32_t i = 0; i < forged; ++i) {
            E131Packets::DataFields f;
            // Each forged CID smaller than the last, at the highest
            // priority: every one taken in becomes the active source.
            const std::uint32_t id = forged - i;
            for (std::size_t b = 0; b < 4; ++b) f.cid[b] = static_cast<std::uint8_t>(id >> (24 - 8 * b));
            f.priority = 200;
            f.universe = static_cast<std::uint16_t>(1 + i % 2);
            const auto mono = platform::MonoTime{} + std::chrono::hours(1) + std::chrono::milliseconds(i);
            const auto wall = platform::WallTime{} + std::chrono::milliseconds(i);
            app.dmxRx.handleSACN(E131Packets::data(f, {}), en0, {mono, wall});
        }
    });
    ASSERT_GT(changes.load(), 100);

    // The rows that say sources, and those that count what the pace held back.
    const auto rows = [&] {
        std::vector<std::string> out;
        for (const auto& prefix : {"sACN universe 1", "sACN universe 2", "\u2026 and "})
            for (const auto& r : app.rowsStarting(prefix)) out.push_back(std::get<2>(r));
        return out;
    };
    const auto counted = [&] {
        long long n = 0;
        for (const auto& row : rows()) {
            if (row.starts_with("\u2026 and ")) n += std::stoll(row.substr(std::string("\u2026 and ").size()));
            else n += foldedrows::standsFor(row);
        }
        return n;
    };
    // What was held back comes out once its window has passed.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        app.flushFoldedRows();
        return counted() >= reports.load();
    }));
    EXPECT_EQ(counted(), reports.load());
    EXPECT_LE(rows().size() * 4, static_cast<std::size_t>(reports.load())) << rows().size() << " rows";
    EXPECT_FALSE(app.rowsStarting("sACN universe 1 on en0: active source now ").empty());
}

TEST(DMXCallbacks, CallbacksAfterTheApplicationIsGoneDoNothing) {
    dmxin::Rig rig;
    rig.app->wireDMXReceiver();
    auto onEvent = rig.app->dmxRx.onEvent;
    fromOtherThread([&] { onEvent("fault", "late", ""); });
    rig.app.reset();
    rig.settle();  // the queued hop finds the application gone
    SUCCEED();
}

// Only the universes the show sends take subscribers, on the interfaces of
// the aliases that send them; offers of any other universe are not kept.
TEST(DMXCallbacks, ArtNetSubscribersAreNotedPerInterfaceOfTheAliasesTheShowSends) {
    dmxin::Rig rig;
    auto& app = *rig.app;
    app.wireDMXReceiver();
    app.doc.settings.dmxAliases = {
        DMXAlias{.name = "A", .net = "artnet", .universe = 3}, DMXAlias{.name = "B", .net = "ArtNet", .universe = 3},
        DMXAlias{.name = "C", .net = "artnet", .universe = 3}, DMXAlias{.name = "S", .net = "sacn", .universe = 3},
        DMXAlias{.name = "Other", .net = "artnet", .universe = 4}};
    app.machine.slotInterfaces = {{"A", "lo"}, {"C", "en3"}, {"S", "en1"}, {"Other", "en2"}};
    CueEntry sends;
    for (const char* slot : {"A", "B", "S"}) sends.actions.push_back(action::DmxSet{.slot = slot, .channel = 1});
    app.doc.entries = {sends};

    fromOtherThread([&] {
        app.dmxRx.onArtSubscriber(4, "127.0.0.23");  // only listened to
        app.dmxRx.onArtSubscriber(9, "127.0.0.22");  // no alias at all
        app.dmxRx.onArtSubscriber(3, "127.0.0.21");
    });
    // The sender says what it noted; its news come back as rows.
    ASSERT_TRUE(testsupport::waitUntil([&] { return app.rows.size() >= 2; }));
    rig.settle();
    EXPECT_EQ(app.rows, (std::vector<Row>{
                            {"dmx", "system", "Art-Net universe 3 on the default route: node 127.0.0.21 subscribed"},
                            {"dmx", "system", "Art-Net universe 3 on lo: node 127.0.0.21 subscribed"}}));
    EXPECT_EQ(app.dmxTx.subscriberCount(), 2u);
}

TEST(DMXCallbacks, SenderFaultsAreRows) {
    dmxin::Rig rig;
    auto& app = *rig.app;
    app.wireDMXReceiver();
    // sACN switched off for both IP versions: the sender keeps the level,
    // sends nothing and says so once.
    app.dmxTx.configure({}, 100, {""}, {}, false, false, false, std::nullopt);
    ASSERT_EQ(app.dmxTx.set("sacn", 1, 1, 10, ""), "ok");
    ASSERT_TRUE(testsupport::waitUntil([&] { return !app.rows.empty(); }));
    EXPECT_EQ(app.rows, (std::vector<Row>{{"dmx", "FAULT",
                                           "sACN is off for both IPv4 and IPv6 (Settings) \u2014 sACN levels are "
                                           "set but nothing is sent"}}));
}

TEST(DMXCallbacks, AConsolesSACNOnLoopbackFiresThroughTheMainQueue) {
    dmxin::Rig rig;
    auto& app = *rig.app;
    const NetInterface lo{"lo", "lo", "127.0.0.1", "255.0.0.0"};
    app.knownIfaces = {lo};
    app.doc.settings.dmxAliases = {DMXAlias{.name = "Desk", .net = "SACN", .universe = 1}};
    const auto warm = cue("Warm", trigger::DmxLevel{"Desk", 1, 100, 200}, true);
    app.router.entries = {warm};
    app.setEnabled(true);  // nothing heard yet: nothing applied
    app.wireDMXReceiver();

    DMXReceiver::Config config;
    config.sacnIfaces = {lo};
    config.sacnUniverses = {1};
    config.channels["sacn/1"] = {1};
    config.sacnPort = static_cast<std::uint16_t>(testsupport::freeUdpPort());
    app.dmxRx.configure(config);
    app.dmxRx.settle();
    app.dmxRx.settle();

    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(config.sacnPort);
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    E131Packets::DataFields fields;
    fields.cid = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    fields.universe = 1;
    auto send = [&](std::uint8_t sequence, std::uint8_t level) {
        fields.sequenceNumber = sequence;
        E131Packets::Levels levels{};
        levels[0] = level;
        const auto bytes = E131Packets::data(fields, levels);
        ASSERT_EQ(::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to),
                  static_cast<ssize_t>(bytes.size()));
    };

    // The first frame: the cue already inside its range fires.
    send(1, 150);
    ASSERT_TRUE(testsupport::waitUntil([&] { return app.timesFired(warm) == 1; }));
    // A change leaves the range: its row and the exit.
    send(2, 30);
    ASSERT_TRUE(testsupport::waitUntil([&] { return app.timesFired(warm) == 2; }));
    ::close(fd);
    rig.settle();

    std::vector<Row> dmxRows;
    for (const auto& r : app.rows)
        if (std::get<0>(r) == dash || std::get<0>(r) == "sACN")
            if (std::get<2>(r) != "ENABLED") dmxRows.push_back(r);
    EXPECT_EQ(dmxRows, (std::vector<Row>{
                           {dash, "system", "applied current DMX state (first frame of Desk): Warm \u25B6 WHEN MET"},
                           {"sACN", "SACN", "Desk \u00B7 u1 ch1 = 12% (30)"}}));
    EXPECT_EQ(app.currentDMXLevel("Desk", 1), 30);
}

// A desk powering up starts many universes at once. Their first frames
// ride on one hop to the main queue, as a burst of changes does: a hop
// queued right behind the first universe's finds every universe applied,
// each with its own row and fire, in the order they came; a change taken
// after a first frame is judged against the edges that frame left.
TEST(DMXCallbacks, FirstFramesOfManyUniversesShareOneHopAndKeepTheirOrder) {
    constexpr int universes = 48;
    dmxin::Rig rig;
    auto& app = *rig.app;
    std::vector<CueEntry> cues;
    DMXReceiver::Config config;
    for (int u = 1; u <= universes; ++u) {
        const std::string name = "U" + std::to_string(u);
        app.doc.settings.dmxAliases.push_back(DMXAlias{.name = name, .net = "sacn", .universe = u});
        cues.push_back(cue("cue " + name, trigger::DmxLevel{name, 1, 100, 200}, true));
        config.sacnUniverses.insert(u);
        config.channels["sacn/" + std::to_string(u)] = {1, 2};
    }
    app.doc.entries = cues;
    app.router.entries = cues;
    app.dmxSieve.setPlan(app.dmxSievePlan());
    app.setEnabled(true);
    // The universes fit in one hop's count; its time is the machine's, and
    // a loaded one under the sanitizers must not split them.
    app.dmxHopTiming.longestHop = std::chrono::seconds(60);
    app.wireDMXReceiver();
    app.dmxRx.setConfig(config);
    const NetInterface en0{"en0", "en0", "127.0.9.1", "255.255.255.0"};

    std::size_t appliedBehindFirst = 0;
    fromOtherThread([&] {
        const auto frame = [&](int u, std::uint8_t sequence, std::uint8_t level) {
            E131Packets::DataFields f;
            f.cid[0] = 0x42;
            f.universe = static_cast<std::uint16_t>(u);
            f.sequenceNumber = sequence;
            E131Packets::Levels l{};
            l[0] = level;
            app.dmxRx.handleSACN(E131Packets::data(f, l), en0);
        };
        frame(1, 1, 150);
        platform::DispatchQueue::main()->async(
            [&] { appliedBehindFirst = app.rowsStarting("applied current DMX state (first frame of").size(); });
        for (int u = 2; u <= universes; ++u) frame(u, 1, u % 2 ? 150 : 50);
        // Universe 1 leaves its range right after its first frame.
        frame(1, 2, 30);
    });
    rig.settle();

    EXPECT_EQ(appliedBehindFirst, static_cast<std::size_t>(universes));
    std::vector<Row> expected;
    for (int u = 1; u <= universes; ++u) {
        const std::string name = "U" + std::to_string(u);
        const bool met = u == 1 || u % 2;
        expected.push_back({dash, "system",
                            "applied current DMX state (first frame of " + name + "): cue " + name +
                                (met ? " \u25B6 WHEN MET" : " \u25B6 WHEN UNMET")});
    }
    EXPECT_EQ(app.rowsStarting("applied current DMX state"), expected);
    EXPECT_EQ(app.timesFired(cues[0]), 2);  // in, then out with the change
    for (int u = 2; u <= universes; ++u) EXPECT_EQ(app.timesFired(cues[static_cast<std::size_t>(u - 1)]), 1) << u;
}

TEST(DMXCallbacks, ACrossingJustAfterTheFirstFrameFiresInTheOrderOfTheFrames) {
    // The receiver takes a universe's first frames while the main queue is
    // busy: their hops wait there, and the first frame's current state must
    // be judged on that frame, not on the newest one the receiver holds.
    struct Case {
        std::vector<int> levels;  // of channel 1, frame by frame
        std::vector<std::string> fires;
    };
    const std::vector<Case> cases = {
        {{127, 128}, {"out", "in"}},
        {{128, 127}, {"in", "out"}},
        {{127, 128, 127}, {"out", "in", "out"}},
        {{127, 127, 128}, {"out", "in"}},
        {{200, 210}, {"in"}},
    };
    const NetInterface en0{"en0", "en0", "127.0.9.1", "255.255.255.0"};
    // With the sieve's plan made from the show, and without one (every
    // change handed on).
    for (const bool sifted : {false, true})
    for (const bool sacn : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(sacn ? "sACN" : "Art-Net") + ", first level " + std::to_string(c.levels[0]) +
                         ", " + std::to_string(c.levels.size()) + " frames" + (sifted ? ", sifted" : ""));
            dmxin::Rig rig;
            auto& app = *rig.app;
            app.doc.settings.dmxAliases = {DMXAlias{.name = "Desk", .net = sacn ? "sacn" : "artnet", .universe = 1}};
            const auto warm = cue("Warm", trigger::DmxLevel{"Desk", 1, 128, 255}, true);
            app.doc.entries = {warm};
            if (sifted) app.dmxSieve.setPlan(app.dmxSievePlan());
            app.router.entries = {warm};
            app.setEnabled(true);
            app.wireDMXReceiver();
            DMXReceiver::Config config;
            (sacn ? config.sacnUniverses : config.artUniverses) = {1};
            config.channels[sacn ? "sacn/1" : "artnet/1"] = {1};
            app.dmxRx.setConfig(config);

            // The main queue runs nothing until every frame is taken.
            fromOtherThread([&] {
                std::uint8_t sequence = 1;
                for (int level : c.levels) {
                    if (sacn) {
                        E131Packets::DataFields f;
                        f.cid[0] = 0x42;
                        f.universe = 1;
                        f.sequenceNumber = sequence++;
                        E131Packets::Levels l{};
                        l[0] = static_cast<std::uint8_t>(level);
                        app.dmxRx.handleSACN(E131Packets::data(f, l), en0);
                    } else {
                        ArtNetPackets::Levels l{};
                        l[0] = static_cast<std::uint8_t>(level);
                        app.dmxRx.handleArtNet(ArtNetPackets::dmx(sequence++, 1, l), "127.0.9.7", -1, en0);
                    }
                }
            });
            rig.settle();

            std::vector<std::string> fires;
            for (std::size_t i = 0; i < app.rows.size(); ++i) {
                const auto& text = std::get<2>(app.rows[i]);
                const auto& column = app.triggeredColumns[i];
                if (text.ends_with("WHEN UNMET") || column.ends_with("(exit)")) fires.push_back("out");
                else if (text.ends_with("WHEN MET") || column.ends_with("(enter)")) fires.push_back("in");
            }
            EXPECT_EQ(fires, c.fires);
            EXPECT_EQ(app.timesFired(warm), static_cast<int>(c.fires.size()));
        }
    }
}

}  // namespace dmx_input_test
