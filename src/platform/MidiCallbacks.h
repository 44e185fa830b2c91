#pragma once
// The callbacks of one MIDI client or input port, shared between a backend's
// tables and the thread that calls them. The lock is held while a callback
// runs, so dispose() returning means it is not running and never runs again;
// it is recursive so a callback may dispose of its own client.
#include "platform/Midi.h"

#include <mutex>

namespace platform {

struct MidiCallbacks {
    std::recursive_mutex m;
    bool live = true;
    MidiSystem::NotifyFn notify;
    MidiSystem::ReceiveFn receive;

    void dispose() {
        std::lock_guard lock(m);
        live = false;
        notify = nullptr;
        receive = nullptr;
    }
    void notifyNow(MidiNotice notice) {
        std::lock_guard lock(m);
        if (live && notify) notify(notice);
    }
    void receiveNow(const MidiEventList& packets, std::uint64_t connectionRef) {
        std::lock_guard lock(m);
        if (live && receive) receive(packets, connectionRef);
    }
};

} // namespace platform
