// The deck list the beacon carries: one entry per HyperDeck, read from real
// clients against the fake deck and from stand-ins whose snapshot a case
// sets, in the order and with the escaping the companion decodes.
#include "beacon/HealthBeacon.h"
#include "devices/video/DeckRig.h"
#include "support/TcpFake.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace std::chrono_literals;
using DeckSnap = HyperDeckClient::Snapshot;
using DeckLink = HyperDeckClient::State;

namespace {

// A deck whose snapshot the test sets; it connects nowhere.
class DeckStandIn : public HyperDeckClient {
public:
    DeckStandIn(std::string name, std::string host, DeckSnap snap)
        : HyperDeckClient(std::move(name), std::move(host), Inert{}), snap_(std::move(snap)) {}
    Snapshot snapshot() const override { return snap_; }

private:
    DeckSnap snap_;
};

std::shared_ptr<HyperDeckClient> standIn(const std::string& name, const std::string& host, DeckSnap snap = {}) {
    return std::make_shared<DeckStandIn>(name, host, std::move(snap));
}

std::vector<std::string> hostsIn(const std::string& field) {
    std::vector<std::string> hosts;
    for (const auto& entry : nlohmann::json::parse(field)) hosts.push_back(entry.at("host").get<std::string>());
    return hosts;
}

}  // namespace

TEST(BeaconDecks, NoDecksGiveADash) {
    EXPECT_EQ(HealthBeacon::decksField({}), "-");
    EXPECT_EQ(HealthBeacon::decksJSON({}), "-");
}

TEST(BeaconDecks, EntriesByNameInCodePointOrderOfTheComposedForm) {
    // The names never appear; each deck is told apart by its host.
    const std::vector<std::shared_ptr<HyperDeckClient>> decks = {
        standIn("deck", "127.0.0.2"), standIn("\u00C9cran", "127.0.0.3"),    // É precomposed
        standIn("Zulu", "127.0.0.4"), standIn("E\u0301clair", "127.0.0.5"),  // É typed as E and a combining accent
        standIn("Deck", "127.0.0.6"), standIn("Deck", "127.0.0.7"),          // the same name: kept in the order given
    };
    EXPECT_EQ(hostsIn(HealthBeacon::decksField(decks, 1)),
              (std::vector<std::string>{"127.0.0.6", "127.0.0.7", "127.0.0.4", "127.0.0.2", "127.0.0.5", "127.0.0.3"}));
}

TEST(BeaconDecks, EachEntryTakesWhatItsLinkAllows) {
    DeckSnap full;
    full.model = "HyperDeck Studio 4K/Pro";
    full.transport = "record";
    full.timecode = "01:00:00:00";
    full.slot = "2";
    full.clip = "7";
    full.recordingTime = 5400;
    full.slotStatus = "mounted";
    full.fault = "102 unsupported";
    struct Case {
        DeckLink link;
        DeckSnap snap;
        std::string want;
    };
    DeckSnap bare;  // as made: no model, every text "-"
    DeckSnap dashModel = full;
    dashModel.model = "-";
    dashModel.recordingTime.reset();
    const std::vector<Case> cases = {
        {DeckLink::connected, full,
         R"([{"at":1700000000,"clip":"7","fault":"102 unsupported","host":"127.0.0.1:9993","link":"connected",)"
         R"("model":"HyperDeck Studio 4K\/Pro","recordingTime":5400,"slot":"2","slotStatus":"mounted",)"
         R"("timecode":"01:00:00:00","transport":"record"}])"},
        // Not connected: the transport reads "-"; slot status and fault are
        // left out; what the deck said last about its media stays.
        {DeckLink::failed, full,
         R"([{"at":1700000000,"clip":"7","host":"127.0.0.1:9993","link":"failed",)"
         R"("model":"HyperDeck Studio 4K\/Pro","recordingTime":5400,"slot":"2","timecode":"01:00:00:00",)"
         R"("transport":"-"}])"},
        {DeckLink::connecting, bare,
         R"([{"at":1700000000,"host":"127.0.0.1:9993","link":"connecting","transport":"-"}])"},
        {DeckLink::connected, dashModel,
         R"([{"at":1700000000,"clip":"7","fault":"102 unsupported","host":"127.0.0.1:9993","link":"connected",)"
         R"("slot":"2","slotStatus":"mounted","timecode":"01:00:00:00","transport":"record"}])"},
    };
    for (const auto& c : cases) {
        auto snap = c.snap;
        snap.state = c.link;
        EXPECT_EQ(HealthBeacon::decksField({standIn("A", "127.0.0.1:9993", snap)}, 1700000000), c.want);
    }
}

TEST(BeaconDecks, TextsAreEscapedAsTheCompanionDecodesThemAndNonUtf8GivesNoList) {
    struct Case {
        std::string clip;
        std::string wantInJSON;  // the clip's value as written
    };
    const std::vector<Case> cases = {
        {"a/b", R"("a\/b")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"back\\slash", R"("back\\slash")"},
        {"tab\there\nline", R"("tab\there\nline")"},
        {std::string("bell\x07", 5), R"("bell\u0007")"},
        {"Caf\u00E9 \U0001F3AC", "\"Caf\u00E9 \U0001F3AC\""},  // UTF-8 as it is
    };
    for (const auto& c : cases) {
        DeckSnap snap;
        snap.clip = c.clip;
        const auto field = HealthBeacon::decksField({standIn("A", "127.0.0.1", snap)}, 5);
        EXPECT_NE(field.find("\"clip\":" + c.wantInJSON), std::string::npos) << field;
        EXPECT_EQ(nlohmann::json::parse(field).at(0).at("clip"), c.clip);
    }
    DeckSnap broken;
    broken.clip = "\xFF\xFEoops";
    EXPECT_EQ(HealthBeacon::decksField({standIn("A", "127.0.0.1", broken)}, 5), "-");
}

// Real clients against the fake deck.
TEST(BeaconDecks, LiveClientsConnectingAndConnected) {
    testsupport::TcpFake silent({.script = "hyperdeck_fake.py", .args = {"--no-info"}});
    testsupport::TcpFake deck({.script = "hyperdeck_fake.py", .args = {"--model", "-", "--status", "play"}});
    ASSERT_TRUE(silent.ok()) << silent.error();
    ASSERT_TRUE(deck.ok()) << deck.error();
    const std::string silentHost = "127.0.0.1:" + std::to_string(silent.port());
    const std::string deckHost = "127.0.0.1:" + std::to_string(deck.port());
    // The program's own times: a deck that never says who it is stays
    // connecting for 25 s before it counts as silent.
    auto waiting = std::make_shared<HyperDeckClient>("B waiting", silentHost);
    auto playing = std::make_shared<HyperDeckClient>("A playing", deckHost, decktest::quickDeck());
    waiting->start();
    playing->start();
    ASSERT_TRUE(silent.waitFor([&] { return silent.accepted() >= 1; }));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        const auto s = playing->snapshot();
        return s.state == DeckLink::connected && s.transport == "play" && s.slotStatus.has_value();
    }));

    const auto field = HealthBeacon::decksField({waiting, playing}, 42);
    const auto list = nlohmann::json::parse(field);
    ASSERT_EQ(list.size(), 2u) << field;

    const auto& a = list.at(0);
    EXPECT_EQ(a.at("host"), deckHost);
    EXPECT_EQ(a.at("link"), "connected");
    EXPECT_EQ(a.at("transport"), "play");
    EXPECT_FALSE(a.contains("model")) << field;  // the deck calls itself "-"
    EXPECT_EQ(a.at("slot"), "1");
    EXPECT_EQ(a.at("clip"), "3");
    EXPECT_EQ(a.at("timecode"), "00:01:02:03");
    EXPECT_EQ(a.at("slotStatus"), "mounted");
    EXPECT_EQ(a.at("recordingTime"), 5400);
    EXPECT_EQ(a.at("at"), 42);

    const auto& b = list.at(1);
    EXPECT_EQ(b.at("host"), silentHost);
    EXPECT_EQ(b.at("link"), "connecting");
    EXPECT_EQ(b.at("transport"), "-");
    EXPECT_FALSE(b.contains("slotStatus")) << field;
    EXPECT_FALSE(b.contains("fault")) << field;
    EXPECT_FALSE(b.contains("model")) << field;
    EXPECT_EQ(b.at("at"), 42);

    // Made now, the stamp is this second.
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const auto stamped = nlohmann::json::parse(HealthBeacon::decksField({playing})).at(0).at("at").get<std::int64_t>();
    EXPECT_LE(std::abs(stamped - now), 2);

    waiting->shutdown();
    playing->shutdown();
}
