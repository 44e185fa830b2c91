/*
 * Hands out one MIDI system for the whole process, making the ALSA one on first demand unless
 * another was set before; a mutex guards the pointer.
 */
#include "platform/Midi.h"

#include "platform/MidiAlsa.h"

#include <mutex>

namespace platform {

namespace {
std::mutex sharedLock;
std::shared_ptr<MidiSystem>& sharedSystem() {
    static std::shared_ptr<MidiSystem> system;
    return system;
}
} // namespace

std::shared_ptr<MidiSystem> MidiSystem::shared() {
    std::lock_guard lock(sharedLock);
    auto& s = sharedSystem();
    if (!s) s = std::make_shared<AlsaMidiSystem>();
    return s;
}

// After a null, the next shared() makes a new ALSA system.
void MidiSystem::setShared(std::shared_ptr<MidiSystem> system) {
    std::lock_guard lock(sharedLock);
    sharedSystem() = std::move(system);
}

std::optional<std::string> MidiSystem::missingNoticeOnce() {
    auto reason = missingReason();
    // The reason is tested first, so a call without one does not use up the notice.
    if (!reason || missingSaid_.exchange(true)) return std::nullopt;
    return reason;
}

} // namespace platform
