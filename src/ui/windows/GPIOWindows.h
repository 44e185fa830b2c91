#pragma once
// The part of the application object that opens the GPIO window and stores
// what the operator edits in it: one channel's settings, or a whole box on
// or off the Monitor page's strip. It builds on the Settings tab's parts;
// the window frame builds on it.
#include "model/GPIOChannel.h"
#include "ui/settings/DeviceTables.h"
#include "ui/windows/GPIOWindowController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class GPIOWindows : public virtual DeviceTables {
public:
    GPIOWindows() = default;
    ~GPIOWindows() override;

    // The one GPIO window while it is open.
    std::shared_ptr<GPIOWindowController> gpioWindow;

    // Opens the window, or brings it forward, on the box of the row selected
    // in the Settings tab's GPIO table, else on the box it shows (the first
    // when new): the "GPIO Window…" item's and "Channels…"'s command.
    void showGPIOView() override;
    // Stores channel n (from 1) of the box, saves, applies the settings (a
    // new debounce reaches the running client) and refreshes the window. A
    // box no longer in the show: nothing.
    void setGPIOChannel(const std::string& box, bool isInput, std::int64_t n, const GPIOChannel& channel);
    // Every channel of the box on the Monitor page's strip, or none; saves
    // and refreshes the strip and the window. The running clients are left
    // alone: the flag is only what the Monitor shows.
    void setGPIOOnMonitor(const std::string& box, bool on);
    // The open window stays on a box renamed in the Settings tab.
    void gpioBoxRenamed(const std::string& from, const std::string& to) override;
    // The Monitor's strip and the open window, after the boxes changed.
    void refreshGPIOViews() override;
    // What the application reads of a box's client: nothing without one.
    std::optional<GPIOLive> gpioLive(const std::string& box);
};
