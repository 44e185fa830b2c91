#pragma once
// The DMX part on its own, with a small stand-in for the rest of the
// application: rows are kept in a list, banner refreshes counted, and the
// machine's interfaces are the test's own (only the loopback one is real),
// so no socket is opened on an interface of the network.
#include "dmx/DMXGlue.h"
#include "model/CameraLink.h"
#include "platform/UserDefaults.h"
#include "support/StandInServices.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct GlueRow {
    std::string source;
    std::string proto;
    std::string message;
    bool operator==(const GlueRow&) const = default;
};

inline NetInterface loopback() { return {"lo", "lo", "127.0.0.1", "255.0.0.0"}; }

class GlueApp : public virtual DMXGlue, public virtual StandInServices {
public:
    explicit GlueApp(platform::UserDefaults& defaults) : AppServices(defaults) {
        machine = {};
        knownIfaces = {};
        ifaceSource.all = [this] { return ifaces; };
        ifaceSource.defaultRoute = [this] { return route; };
        ifaceSource.serviceNames = [this] { return services; };
    }
    ~GlueApp() override { endLifetime(); }

    // The machine as the configuration reads it.
    std::vector<NetInterface> ifaces;
    std::optional<std::string> route;
    NetIfaces::NameMap services;

    std::vector<GlueRow> rows;

    // No camera link is written below the device part.
    std::optional<std::string> writeLink(const CameraLink&, int) override { return std::nullopt; }
    // The rows written since the last call.
    std::vector<GlueRow> takeRows() { return std::exchange(rows, {}); }
    void endSettling() { launchedAt -= std::chrono::seconds(31); }

    void addRow(const std::string& source, const std::string& proto, const std::string& message,
                const std::string& triggered = {}, const std::optional<Trigger>& = std::nullopt) override {
        EXPECT_EQ(triggered, "");
        rows.push_back({source, proto, message});
    }
    void refreshRecall() override {}
    void markFired(const Uuid&, std::int64_t) override {}
    void showLastMessage(const std::string&, const std::string&, const std::string&) override {}
    void applyCurrentDMXState(const std::string&, const std::optional<std::string>&) override {}
    void applyCurrentGPIOState(const std::string&, const std::optional<std::string>&) override {}
};

// A test's application: a temporary home and preferences store.
struct GlueRig {
    testsupport::TempHome home;
    platform::UserDefaults defaults{platform::UserDefaults::standardPath()};
    GlueApp app{defaults};
};

inline GlueRow fault(std::string text) { return {"\u2014", "FAULT", std::move(text)}; }
inline GlueRow sys(std::string text) { return {"\u2014", "system", std::move(text)}; }
