#pragma once
// The Monitor's row store and the cue table's rows, with the cue engine below
// them (whose folded rows the Monitor shows), and a small stand-in for the
// rest of the application: session-log lines are kept in a list, the last
// confirmation sheet is kept, the other calls counted.
#include "engine/CueEngine.h"
#include "platform/UserDefaults.h"
#include "ui/mainwindow/CueRows.h"
#include "ui/mainwindow/MonitorRows.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class MonitorApp : public virtual MonitorRows, public virtual CueRows {
public:
    explicit MonitorApp(platform::UserDefaults& defaults) : AppServices(defaults) {}
    ~MonitorApp() override { endLifetime(); }

    std::vector<std::string> logLines;
    int persisted = 0;
    int headerRefreshes = 0;
    int recallRefreshes = 0;

    void log(const std::string& text) override { logLines.push_back(text); }
    void persist() override { ++persisted; }
    void refreshHeader() override { ++headerRefreshes; }
    void refreshRecall() override { ++recallRefreshes; }
    int bannerRefreshes = 0;
    void refreshBanner() override { ++bannerRefreshes; }
    std::optional<std::string> writeLink(const CameraLink&, int) override { return std::nullopt; }
    void applyCurrentDMXState(const std::string&, const std::optional<std::string>&) override {}
    void applyCurrentGPIOState(const std::string&, const std::optional<std::string>&) override {}

    // The window's confirmation sheet: the last one asked for, whose confirm
    // a test may press.
    struct Sheet {
        std::string caption, message;
        std::optional<std::string> note, confirmTitle;
        std::function<void()> action;
    };
    std::optional<Sheet> sheet;
    void houseSheet(const std::string& caption, const std::string& message, const std::optional<std::string>& note,
                    const std::optional<std::string>& confirmTitle, std::function<void()> action) override {
        sheet = Sheet{caption, message, note, confirmTitle, std::move(action)};
    }
    int cuesTabShown = 0;
    void showCuesTab() override { ++cuesTabShown; }
};
