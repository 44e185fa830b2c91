#pragma once
// What the main window answers of the window parts' questions, in their
// tests: the last confirmation sheet asked for is kept (a test may press its
// confirm), the Cues tab brought forward is counted, which tab shows is the
// test's to say, and no recall grid is on screen. No current DMX or GPIO
// state is applied: the tests fire cues only by hand.
#include "ui/mainwindow/CueRows.h"
#include "ui/mainwindow/MonitorRows.h"

#include "support/StandInServices.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class WindowStandIn : public virtual MonitorRows, public virtual CueRows, public virtual StandInServices {
public:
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
    // The cue editor asked for: the entry it would open, and whether new.
    struct EditorRequest {
        CueEntry entry;
        bool isNew;
    };
    std::vector<EditorRequest> editorRequests;
    void presentEditor(const CueEntry& entry, bool isNew) override { editorRequests.push_back({entry, isNew}); }
    int cuesTabShown = 0;
    void showCuesTab() override { ++cuesTabShown; }
    bool cuesTabOnScreen = false;
    bool cuesTabShowing() const override { return cuesTabOnScreen; }
    RecallGridView* recallGridShown() override { return nullptr; }
    int universeWindowsAsked = 0;
    void showUniverseWindow() override { ++universeWindowsAsked; }
    void applyCurrentDMXState(const std::string&, const std::optional<std::string>&) override {}
    void applyCurrentGPIOState(const std::string&, const std::optional<std::string>&) override {}

protected:
    WindowStandIn() = default;
};
