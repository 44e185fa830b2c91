#pragma once
// What the shell answers of the parts' calls up to the rest of the program,
// in a part's tests: session-log lines are kept, saves and the header's and
// banner's refreshes counted. Every test's stand-in for the application
// object builds on it and answers, besides, what the parts above its own
// would (a row, a fire mark, the recall page, a camera link's write).
#include "services/AppServices.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

class StandInServices : public virtual AppServices {
public:
    std::vector<std::string> logLines;
    int persisted = 0;
    int headerRefreshes = 0;
    int bannerRefreshes = 0;

    void log(const std::string& text) override { logLines.push_back(text); }
    void persist() override { ++persisted; }
    void refreshHeader() override { ++headerRefreshes; }
    void refreshBanner() override { ++bannerRefreshes; }
    int settingsApplied = 0;
    int settingsUIRefreshes = 0;
    void applySettings() override { ++settingsApplied; }
    void refreshSettingsUI() override { ++settingsUIRefreshes; }
    // The names of the lists a part's test fills; the shell's answer covers
    // every kind.
    std::set<std::string> knownAliasNames() const override {
        std::set<std::string> names;
        const auto& s = doc.settings;
        for (const auto& d : s.oscDestinations) names.insert(d.name);
        for (const auto& m : s.midiAliases) names.insert(m.name);
        for (const auto& d : s.dmxAliases) names.insert(d.name);
        for (const auto& h : s.effVideohubs()) names.insert(h.name);
        if (s.gpioBoxes)
            for (const auto& b : *s.gpioBoxes) names.insert(b.name);
        if (s.eosConsoles)
            for (const auto& e : *s.eosConsoles) names.insert(e.name);
        return names;
    }

protected:
    StandInServices() = default;
};
