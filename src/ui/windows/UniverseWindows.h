#pragma once
// The part of the application object that opens Universe windows and makes
// a cue from a channel picked in one. It builds on every window part below
// it; the window frame builds on it.
#include "ui/settings/DeviceTables.h"
#include "ui/windows/UniverseWindowController.h"

#include <memory>
#include <string>
#include <vector>

class UniverseWindows : public virtual DeviceTables {
public:
    UniverseWindows() = default;
    ~UniverseWindows() override;

    // The open Universe windows in opening order; the list keeps them alive.
    std::vector<std::shared_ptr<UniverseWindowController>> universeWindows;

    // One more window, shown (the menu item's and the Monitor's button's command).
    void showUniverseWindow() override;
    // A new window wired to the receiver and placed below and right of the
    // last, already in the list.
    std::shared_ptr<UniverseWindowController> newUniverseWindow();
    // A cue whose trigger is the channel's level ± 5 on the universe's alias,
    // or the sheet saying no alias names that universe.
    void makeCueFromChannel(const std::string& net, int universe, const std::string& iface, int channel, int value);
};
