#pragma once
// The inbound handlers of DMX levels, Videohub route changes, Eos cue events
// and GPIO inputs, as a part of the application object. Main thread; the
// sources hop there first.
#include "dmx/DMXReceiver.h"
#include "engine/CueEngine.h"
#include "engine/DMXSlotIndex.h"
#include "devices/show/EosCue.h"
#include "model/DMXAlias.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class InboundHandlers : public virtual CueEngine {
public:
    // The side of the remote DMX gate channel last acted on (true: above 127).
    std::optional<bool> remoteDMXLast;
    void handleDMX(const std::string& net, std::int64_t universe, std::int64_t channel, std::int64_t value,
                   const std::string& iface);
    // What a burst's last shown level change puts in the last-message pane
    // and the beacon: the earlier ones of the burst would be overwritten
    // before anyone could see them.
    struct DMXLastShown {
        std::string beacon;
        std::string label;
    };
    // The same, the alias found in an index of the show's aliases made once
    // for a burst of changes, for a change the receive queue took at `at`;
    // `row` is its row's decision when the DMX sieve took it there. With
    // `lastShown`, a shown change that fires nothing leaves its pane text
    // there for the burst's end instead of showing it.
    void handleDMX(const std::string& net, std::int64_t universe, std::int64_t channel, std::int64_t value,
                   const std::string& iface, const DMXSlotIndex& slots, platform::MonoTime at,
                   std::optional<LogThrottle::Decision> row, std::optional<DMXLastShown>* lastShown = nullptr);
    // A held DMX row's text, as handleDMX makes it; `slot` is the alias's
    // name, empty when the universe has none.
    static std::string dmxRowText(const std::string& net, std::int64_t universe, std::int64_t channel,
                                  std::int64_t value, const std::string& slot);
    // The first levels of a universe the DMX receiver sees. `firstFrame`,
    // when given, holds every level of that first frame: the current state
    // is judged on it, not on a later frame whose changes are still on
    // their way here.
    void handleDMXBaseline(const std::string& net, std::int64_t universe, std::int64_t channel,
                           std::int64_t value, const std::string& iface,
                           const DMXReceiver::Levels* firstFrame = nullptr);
    // An alias heard for the first time whose current state is still to be
    // applied, judged on `levels` when given (they must outlive the apply).
    struct DMXFirstFrame {
        std::string slot;
        const DMXReceiver::Levels* levels = nullptr;
    };
    // The same for a first frame that came in a burst with others, its alias
    // found in the burst's index: the gate and the prime as above, but the
    // alias's current state is noted in `due` (once per alias) instead of
    // applied, so that a desk starting hundreds of universes at once costs
    // one current-state pass for them all (applyFirstFramesState), not one
    // each. Its caller applies `due` before anything else of the burst.
    void handleDMXBaseline(const std::string& net, std::int64_t universe, std::int64_t channel,
                           std::int64_t value, const std::string& iface, const DMXSlotIndex& slots,
                           const DMXReceiver::Levels* firstFrame, std::vector<DMXFirstFrame>& due);
    // The current state of an alias on its first frame; the DMX input part
    // judges it on the frame's own levels when they came along.
    virtual void applyFirstFrameState(const std::string& slot, const DMXReceiver::Levels* firstFrame);
    // The current state of several aliases on their first frames, in their
    // order; the DMX input part looks at the show's triggers once for all.
    virtual void applyFirstFramesState(const std::vector<DMXFirstFrame>& frames);
    // A first frame's level of the remote gate's channel tells the gate's side.
    void handleDMXBaselineGate(const std::string& net, std::int64_t universe, std::int64_t channel,
                               std::int64_t value);
    // Primes the router with a first frame's level of an alias, and notes
    // the alias in `due` unless its current state was applied already.
    void primeFirstFrame(const DMXAlias& alias, std::int64_t channel, std::int64_t value,
                         const DMXReceiver::Levels* firstFrame, std::vector<DMXFirstFrame>& due);
    // A note or fault of the DMX receiver; one with a fold key is folded
    // under it.
    void handleDMXReceiverEvent(const std::string& kind, const std::string& text, const std::string& fold = {});
    // A hub's route change; `late` when it is a route of this program's,
    // given up on as never confirmed, that took effect that many seconds
    // after it was sent: not external, said as late.
    void handleVideohubRoute(const std::string& device, std::int64_t output, std::int64_t input, bool external,
                             std::optional<double> late = std::nullopt);
    // The rows a device's peer makes go through the row throttle under keys
    // of one family per device: the kind's word and the device's name, a
    // "/" and "%" of the name written "%2F" and "%25" (a family ends at the
    // first "/"), so each device folds, and is paced, on its own.
    static std::string deviceRowFamily(const std::string& kindWord, const std::string& name);
    // One such row, folded under the family, "/" and its kind of row: the
    // latest of a key is shown with the count it stands for. A row that
    // tells the device's state is never held back by its family's pace, so
    // the device's own flood of lines never hides it; it stands for `lines`
    // of the state's lines, when some were folded on their way here.
    void addDeviceRow(const std::string& family, const std::string& kindOfRow, const std::string& source,
                      const std::string& proto, const std::string& message, bool state = false, int lines = 1);
    void handleEosCue(const EosCue::Event& event, const std::string& device,
                      const std::vector<FireResult>& alsoFired);
    void handleGPIOInput(const std::string& box, std::int64_t input, bool closed);
    // The DMX alias a universe received on an interface belongs to.
    std::optional<DMXAlias> dmxSlot(const std::string& net, std::int64_t universe, const std::string& iface) const;
    // Drives the camera settings linked to a DMX channel; the text of what it wrote.
    std::string cameraTrack(const std::optional<std::string>& slot, std::int64_t channel, std::int64_t value);
};
