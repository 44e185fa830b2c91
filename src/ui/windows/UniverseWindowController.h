#pragma once
// One Universe window: the live levels of one received universe in a grid,
// a picker of every universe arriving, a picker of units and a one-line
// status. It knows nothing of the receiver: what it shows comes through the
// closures its opener sets, and a picked channel goes out through another.
// Any number can be open at once, each ticking on its own 1/15 s timer that
// holds the controller weakly.
#include "dmx/DMXReceiver.h"
#include "platform/Clock.h"
#include "ui/windows/LevelUnits.h"
#include "ui/windows/LiveWindow.h"
#include "ui/windows/UniverseTexts.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QTimer;
class UniverseGridView;

// The window itself: its closing is the controller's to handle.
using UniverseWindow = LiveWindow;

class UniverseWindowController : public std::enable_shared_from_this<UniverseWindowController> {
public:
    using Entry = DMXReceiver::Observed;

    // Builds the window; does not show it.
    UniverseWindowController();
    ~UniverseWindowController();
    UniverseWindowController(const UniverseWindowController&) = delete;
    UniverseWindowController& operator=(const UniverseWindowController&) = delete;

    // Owned here: kept when closed, gone with the controller.
    std::unique_ptr<UniverseWindow> window;
    UniverseGridView* grid = nullptr;
    QComboBox* picker = nullptr;
    QComboBox* unitsPicker = nullptr;
    QLabel* sourceLabel = nullptr;
    QPointer<QTimer> timer;

    std::function<std::vector<Entry>()> universes = [] { return std::vector<Entry>{}; };
    std::function<std::optional<DMXReceiver::Frame>(const Entry&)> frameFor = [](const Entry&) {
        return std::optional<DMXReceiver::Frame>{};
    };
    std::function<void(const Entry&, int channel, int value)> onPickChannel = [](const Entry&, int, int) {};
    std::function<void()> onClose = [] {};
    // The monotonic clock the status ages frames on; tests hold it still.
    std::function<platform::MonoTime()> monoNow = [] { return platform::monoNow(); };

    std::optional<Entry> current;
    std::vector<Entry> listed;
    UniverseTexts::Rate rate;

    // Fills the picker, shows the window in front and starts the tick.
    void show();
    void refreshList();
    void refillList(std::vector<Entry> list);
    void tick();
    void renderOnce() { tick(); }
    // The pickers' actions, run when the operator chooses an item.
    void pickedUniverse();
    void pickedUnits();
    // Stops the tick and tells the opener.
    void windowWillClose();
};
