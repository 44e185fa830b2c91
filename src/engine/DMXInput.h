#pragma once
// DMX into the application: the receiver's and sender's callbacks on the
// main queue, the current state fired on Enable and on a universe's first
// frame, and the camera links' fallback when their DMX is lost. Main
// thread.
#include "engine/DMXChangeHops.h"
#include "engine/InboundHandlers.h"
#include "model/CameraLink.h"
#include "platform/Dispatch.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class DMXInput : public virtual InboundHandlers {
public:
    ~DMXInput() override;

    // Once at start-up: the receiver's and sender's callbacks, and the
    // 1-second camera-loss timer.
    void wireDMXReceiver();
    // How much of what the DMX receiver reported one hop to the main queue
    // handles before it leaves the rest to the next; read by each hop.
    DMXChangeHops::Timing dmxHopTiming;
    std::unique_ptr<platform::TimerSource> cameraLossTimer;
    // Ends each tick of the camera-loss timer: device faults held while the
    // devices settled after launch are written once that time is over.
    // Answered by the device orchestration.
    virtual void closeSettlingWindow() = 0;

    // ---- Camera links whose DMX is lost
    std::set<std::string> cameraLostSlots;
    void checkCameraDMXLoss();
    void applyCameraLoss(const std::string& slot, const std::vector<CameraLink>& links);

    // ---- The current state, fired on Enable, on opening a show and on a
    // source's first frame or read
    void applyCurrentDMXState(const std::string& reason, const std::optional<std::string>& onlySlot) override;
    void applyCurrentGPIOState(const std::string& reason, const std::optional<std::string>& onlyBox) override;
    void applyFirstFrameState(const std::string& slot, const DMXReceiver::Levels* firstFrame) override;
    void applyFirstFramesState(const std::vector<DMXFirstFrame>& frames) override;
    std::optional<int> currentDMXLevel(const std::string& slot, std::int64_t channel) const;
    // Why an alias has no level, in a few words.
    std::string dmxLevelExcuse(const std::string& slot) const;
    bool isManual(const CameraLink& link) const;

    // An Art-Net node asked for a universe: the sender unicasts it there.
    void noteArtSubscriber(int universe, const std::string& ip);

private:
    // One current-state apply: its row's reason, the alias it is limited
    // to, and that alias's first frame when the levels are those and not
    // the receiver's newest.
    struct StatePass {
        std::string reason;
        std::optional<std::string> onlySlot;
        const DMXReceiver::Levels* firstFrame = nullptr;
    };
    // The applies in order, the show's triggers evaluated once for them all;
    // an apply of every alias comes alone.
    void applyDMXState(const std::vector<StatePass>& passes);
};
