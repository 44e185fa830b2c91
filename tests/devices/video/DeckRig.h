#pragma once
// HyperDeck and PTZ clients with their times cut short and a record of what
// they say, for the tests that run them against tests/peers/hyperdeck_fake.py,
// ptz_fake.py or the bare tcp_fake.py.
#include "devices/DeviceHeard.h"
#include "devices/video/HyperDeckClient.h"
#include "devices/video/PTZClient.h"
#include "support/TcpFake.h"

namespace decktest {

// The program's times divided by 100; the connect deadline and the retry
// waits by 50, so a hung connect still takes longer than a refused one; the
// deck's silence and the camera's power gate by 50 and 10, so a loaded
// machine's slow answer is not taken for silence.
inline HyperDeckClient::Timing quickDeck() {
    HyperDeckClient::Timing t;
    t.retryBase = 0.06;
    t.retryCap = 0.6;
    t.connectDeadline = 0.2;
    t.supervisionGrace = 0.6;
    t.pollEvery = 0.1;
    t.silence = 0.5;
    t.lookupRetry = 0.02;
    t.answerWithin = 2.0;  // longer than a loaded machine takes to answer
    return t;
}

inline PTZClient::Timing quickCamera() {
    PTZClient::Timing t;
    t.retryBase = 0.06;
    t.retryCap = 0.6;
    t.connectDeadline = 0.2;
    t.supervisionGrace = 0.6;
    t.powerGate = 0.5;
    t.lookupRetry = 0.02;
    return t;
}

inline std::shared_ptr<HyperDeckClient> deck(devtest::Heard& heard, const std::string& host,
                                             HyperDeckClient::Timing timing = quickDeck()) {
    auto c = std::make_shared<HyperDeckClient>("Deck", host, timing);
    heard.wire(*c, [](const HyperDeckClient& d) { return HyperDeckClient::rawValue(d.snapshot().state); });
    c->start();
    return c;
}

inline std::shared_ptr<PTZClient> camera(devtest::Heard& heard, const std::string& host,
                                         PTZClient::Timing timing = quickCamera()) {
    auto c = std::make_shared<PTZClient>("Cam", host, timing);
    heard.wire(*c, [](const PTZClient& p) { return PTZClient::rawValue(p.snapshot().state); });
    c->start();
    return c;
}

}  // namespace decktest
