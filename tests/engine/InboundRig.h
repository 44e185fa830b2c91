#pragma once
// An application object listening to an in-memory MIDI system, and liblo's
// oscdump as the far end of an OSC action: what the inbound tests share.
#include "engine/EngineApp.h"
#include "platform/MidiMemory.h"
#include "platform/UserDefaults.h"
#include "support/LibloTools.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace inbound {

using testsupport::Oscdump;

// One monitor row as the tests compare it.
using Row = std::tuple<std::string, std::string, std::string, std::string>;  // source, proto, message, triggered

// The text of the row the gate leaves when it is switched off.
inline const std::string kDisabledText =
    "DISABLED \u2014 listening and logging continue; no trigger will send anything (a Recall button or a test "
    "button still does)";

// A cue of the show: its name, what fires it and what it sends.
inline CueEntry cue(std::string name, Trigger t, std::vector<Action> actions = {}) {
    CueEntry e;
    e.name = std::move(name);
    e.trigger = std::move(t);
    e.actions = std::move(actions);
    return e;
}

inline std::vector<Row> rowsFrom(const EngineApp& app, std::size_t from) {
    std::vector<Row> out;
    for (std::size_t i = from; i < app.rows.size(); ++i) {
        const auto& r = app.rows[i];
        out.emplace_back(r.source, r.proto, r.message, r.triggered);
    }
    return out;
}

struct Rig {
    testsupport::TempHome home;
    platform::UserDefaults defaults{platform::UserDefaults::standardPath()};
    std::shared_ptr<platform::MemoryMidiSystem> mem = std::make_shared<platform::MemoryMidiSystem>();
    std::unique_ptr<EngineApp> app;

    Rig() {
        platform::MidiSystem::setShared(mem);
        app = std::make_unique<EngineApp>(defaults);
        app->router.debounceDefaultMs = 0;
    }

    // An alias of the show, wired to an input port on this machine.
    void alias(MIDIAlias a, const std::string& port, bool rx) {
        app->machine.midiBindings[a.name] = MIDIBinding{.inPort = port, .rx = rx};
        app->doc.settings.midiAliases.push_back(std::move(a));
    }

    // Lets the main queue run everything queued so far.
    void settle() {
        bool done = false;
        platform::DispatchQueue::main()->async([&] { done = true; });
        testsupport::waitUntil([&] { return done; });
    }

    void bytes(platform::MidiEndpointRef source, std::vector<std::uint8_t> b) {
        ASSERT_TRUE(mem->injectBytes(source, b).ok());
        settle();
    }

    std::vector<Row> rowsSince(std::size_t from) const { return rowsFrom(*app, from); }
};


} // namespace inbound
